// Shakes' swings: each swing's end comes from a hash of the shake's seed and the swing's
// number, so a shake is the same on every run from its seed alone. A starting
// shake works its swings out once into ShakePaths (pooled by size); one too long for that
// works out the swing under way on each update.
#include "engine/tween/TweenMath.h"

namespace engine {

using namespace tween_detail;

namespace {

uint32_t Hash(uint32_t seed, uint32_t peak, uint32_t salt) {
    uint64_t x = (static_cast<uint64_t>(seed) << 32) ^ (static_cast<uint64_t>(peak) << 3) ^ salt;
    x += 0x9e3779b97f4a7c15ull;
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ull;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebull;
    return static_cast<uint32_t>((x ^ (x >> 31)) >> 32);
}

float Uniform(uint32_t h) {
    return static_cast<float>(h >> 8) * (1.0f / 16777216.0f);
}

Vec3 UnitVector(uint32_t a, uint32_t b) {
    const float z = 2.0f * Uniform(a) - 1.0f;
    const float phi = 2.0f * kPi * Uniform(b);
    const float r = std::sqrt(std::max(0.0f, 1.0f - z * z));
    return {r * std::cos(phi), r * std::sin(phi), z};
}

/// Direction of swing `peak` (1..): straight back from the previous one, strayed by up to
/// `randomness` degrees.
Vec3 PeakDirection(uint32_t seed, Vec3 base, int peak, float randomness) {
    const auto p = static_cast<uint32_t>(peak);
    const Vec3 straight = (peak & 1) ? base : -base;
    if (randomness <= 0) {
        return straight;
    }
    Vec3 axis = glm::cross(base, UnitVector(Hash(seed, p, 2), Hash(seed, p, 3)));
    if (glm::length(axis) < 1e-4f) {
        axis = glm::cross(base, std::fabs(base.x) < 0.9f ? kRight : kUp);
    }
    const float angle = randomness * Uniform(Hash(seed, p, 4));
    return AngleAxis(angle, axis) * straight;
}

} // namespace

namespace tween_detail {

Vec3 BaseDirection(uint32_t seed) {
    return UnitVector(Hash(seed, 0, 0), Hash(seed, 0, 1));
}

Vec3 ShakePeak(const Cold& r, Vec3 base, int i) {
    if (i <= 0 || i > r.peaks) {
        return Vec3(0); // at rest before the first swing and after the last
    }
    const bool fadeOut = r.mode != 0;
    const float amplitude =
        fadeOut ? 1.0f - static_cast<float>(i - 1) / static_cast<float>(r.peaks) : 1.0f;
    return PeakDirection(r.seed, base, i, r.extra.w) * Xyz(r.extra) * amplitude;
}

void PrepareShake(const Cold& r, Vec3* path) {
    const Vec3 base = BaseDirection(r.seed);
    for (int i = 0; i <= r.peaks + 1; ++i) {
        path[i] = ShakePeak(r, base, i);
    }
}

// ---- shake paths ----------------------------------------------------------------------------

ShakePaths::ShakePaths() : _free(32), _carved(32, 0) {
    _points.reserve(1024);
    // A path given back goes on its class's list: room for as many as were ever carved, so
    // that a shake which ends never allocates.
    for (std::vector<uint32_t>& free : _free) {
        free.reserve(64);
    }
}

int ShakePaths::SizeClass(int points) {
    int c = 2;
    while ((1 << c) < points) {
        ++c;
    }
    return c;
}

uint32_t ShakePaths::Allocate(int points) {
    std::vector<uint32_t>& free = _free[static_cast<size_t>(SizeClass(points))];
    if (!free.empty()) {
        const uint32_t at = free.back();
        free.pop_back();
        return at;
    }
    uint32_t& carved = _carved[static_cast<size_t>(SizeClass(points))];
    if (++carved > free.capacity()) {
        free.reserve(static_cast<size_t>(carved) * 2);
    }
    const auto at = static_cast<uint32_t>(_points.size());
    _points.resize(_points.size() + (size_t{1} << SizeClass(points)));
    return at;
}

void ShakePaths::Reserve(size_t count, int points) {
    const auto k = static_cast<size_t>(SizeClass(points));
    std::vector<uint32_t>& free = _free[k];
    // Every path made is either out or on the free list, so `count` made ever are enough.
    if (_carved[k] >= count) {
        return;
    }
    free.reserve(std::max(free.capacity(), 2 * count));
    // On top of the room the store had, which other shakes may be counting on.
    _points.reserve(_points.capacity() + ((count - _carved[k]) << k));
    while (_carved[k] < count) {
        ++_carved[k];
        free.push_back(static_cast<uint32_t>(_points.size()));
        _points.resize(_points.size() + (size_t{1} << k));
    }
}

void ShakePaths::Free(uint32_t at, int points) {
    _free[static_cast<size_t>(SizeClass(points))].push_back(at);
}

} // namespace tween_detail

} // namespace engine
