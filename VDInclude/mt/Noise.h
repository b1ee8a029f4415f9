#pragma once
/// One-dimensional smooth noise: a fixed table of 256 random values blended by a cosine window.
/// A noise object has no state after construction, so `get` is safe to call from any thread.

#include <array>
#include <cmath>
#include <cstdint>

#include "mt/Random.h"

namespace mt {

/// The blend weight of a lattice point at signed distance d: 1 at 0, 0.5 at 1, 0 from 2 on.
inline double cosfilter(double d) {
    double a = std::fabs(d);
    if (a >= 2.0)
        return 0.0;
    return (std::cos(a * 3.141592653589793 * 0.5) + 1.0) * 0.5;
}

/// Abstract one-dimensional noise.
class Noise {
public:
    virtual ~Noise() = default;
    virtual double get(double x) const = 0;
};

/// Value noise over 256 table entries in [-1, 1]. For x <= -1 every lattice point reads entry 0,
/// so the noise is flat there; for x >= 1 it repeats with period 256.
class ValueNoise : public Noise {
public:
    /// Table filled from seed 4357.
    ValueNoise() { noiseTabInit(Random::kDefaultSeed); }

    /// Refills the table from a fresh generator with the given seed; always true.
    bool noiseTabInit(unsigned long seed) {
        Random random(seed);
        for (double& entry : table_)
            entry = 1.0 - 2.0 * random.get();
        return true;
    }

    /// A value in [-1, 1]: the cosine-weighted mean of the table at the lattice points around x.
    double get(double x) const override {
        double base = std::floor(x);
        double sum = 0.0;
        double weights = 0.0;
        for (int k = -1; k <= 2; ++k) {
            double xi = base + k;
            double w = cosfilter(xi - x);
            sum += table_[index(xi)] * w;
            weights += w;
        }
        // The nearest lattice point lies within 1 of x and weighs at least 0.5, so weights > 0.
        return sum / weights;
    }

    /// Entry i of the table, 0 <= i < 256.
    double entry(int i) const { return table_[static_cast<std::size_t>(i)]; }

private:
    // Entry for a lattice point: the point modulo 256 truncated toward zero; points below 0, NaN
    // and infinities read entry 0. Below 2^53 a lattice point is an exact integer, so integer
    // arithmetic gives fmod's result without its cost.
    static std::size_t index(double xi) {
        if (xi >= 0.0 && xi < 9007199254740992.0)
            return static_cast<std::size_t>(static_cast<std::int64_t>(xi) % 256);
        double r = std::fmod(xi, 256.0);
        if (!(r >= 0.0))
            return 0;
        return static_cast<std::size_t>(static_cast<int>(r));
    }

    std::array<double, 256> table_{};
};

} // namespace mt
