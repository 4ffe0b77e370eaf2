// The run's random numbers: one seeded generator (PCG32), so that the same seed and the same
// input give the same game frame for frame, on every platform.
#pragma once

#include <cstdint>

namespace engine {

class Random {
public:
    explicit Random(uint64_t seed = 1) { Seed(seed); }
    void Seed(uint64_t seed);

    uint32_t NextUint();
    /// Uniform in [0, 1).
    float Value();
    /// Uniform in [min, max].
    float Range(float min, float max);
    /// Uniform integer in [min, max], both ends included ("80 to 95").
    int RangeInclusive(int min, int max);

private:
    uint64_t _state = 0;
    uint64_t _increment = 0;
};

} // namespace engine
