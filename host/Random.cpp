#include "Random.h"

#include <cmath>
#include <cstdint>

namespace {

/// A 64-bit integer mixer (the finaliser of splitmix64): neighbouring inputs give unrelated outputs.
std::uint64_t mix(std::uint64_t z) {
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}

/// The top 53 bits as a value in [0, 1).
Float unit(std::uint64_t z) {
    return static_cast<Float>(z >> 11) * (1.0 / 9007199254740992.0);
}

/// The lattice value of a whole-numbered point, in [-1, 1).
Float lattice(std::int64_t x, std::int64_t y, std::int64_t z) {
    std::uint64_t h = mix(static_cast<std::uint64_t>(x) * 0x9e3779b97f4a7c15ULL);
    h = mix(h ^ static_cast<std::uint64_t>(y) * 0xc2b2ae3d27d4eb4fULL);
    h = mix(h ^ static_cast<std::uint64_t>(z) * 0x165667b19e3779f9ULL);
    return 2.0 * unit(h) - 1.0;
}

Float smooth(Float t) {
    return t * t * (3.0 - 2.0 * t);
}

Float lerp(Float a, Float b, Float t) {
    return a + (b - a) * t;
}

} // namespace

void Random::Init(UInt32 seed) {
    state_ = seed;
}

Float Random::Get01() {
    state_ += 0x9e3779b97f4a7c15ULL;
    return unit(mix(state_));
}

Float Random::Get11() {
    return 2.0 * Get01() - 1.0;
}

Float SNoise(Vector64 const& p) {
    Float const fx = std::floor(p.x), fy = std::floor(p.y), fz = std::floor(p.z);
    auto const x = static_cast<std::int64_t>(fx), y = static_cast<std::int64_t>(fy),
               z = static_cast<std::int64_t>(fz);
    Float const u = smooth(p.x - fx), v = smooth(p.y - fy), w = smooth(p.z - fz);
    // The cell's corner values blended along x, then y, then z.
    auto row = [&](std::int64_t j, std::int64_t k) { return lerp(lattice(x, j, k), lattice(x + 1, j, k), u); };
    return lerp(lerp(row(y, z), row(y + 1, z), v), lerp(row(y, z + 1), row(y + 1, z + 1), v), w);
}
