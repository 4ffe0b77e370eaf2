/*
 * Value, Range and RangeInclusive all draw through NextUint and so share one sequence: the order
 * of calls since Seed decides what each of them gets.
 */
#include "engine/core/Random.h"

namespace engine {

void Random::Seed(uint64_t seed) {
    _state = 0;
    // Forced odd, which the generator needs for its full period of 2^64.
    _increment = (seed << 1u) | 1u;
    NextUint();
    _state += 0x853c49e6748fea9bULL ^ seed;
    NextUint();
}

uint32_t Random::NextUint() {
    const uint64_t old = _state;
    _state = old * 6364136223846793005ULL + _increment;
    const auto xorshifted = static_cast<uint32_t>(((old >> 18u) ^ old) >> 27u);
    const auto rot = static_cast<uint32_t>(old >> 59u);
    return (xorshifted >> rot) | (xorshifted << ((-rot) & 31u));
}

float Random::Value() {
    return static_cast<float>(NextUint() >> 8) * (1.0f / 16777216.0f);
}

float Random::Range(float min, float max) {
    const float u = static_cast<float>(NextUint() >> 8) * (1.0f / 16777215.0f); // [0, 1]
    return min + (max - min) * u;
}

int Random::RangeInclusive(int min, int max) {
    // An empty or reversed range returns without drawing, so the sequence doesn't move on.
    if (max <= min) {
        return min;
    }
    const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(max) - min) + 1;
    // Rejection keeps every value equally likely.
    const uint64_t limit = (uint64_t{1} << 32) - ((uint64_t{1} << 32) % span);
    uint64_t r;
    // For a span of 10 the limit is 4294967290, so the six highest draws are thrown away.
    do {
        r = NextUint();
    } while (r >= limit);
    return static_cast<int>(static_cast<int64_t>(min) + static_cast<int64_t>(r % span));
}

} // namespace engine
