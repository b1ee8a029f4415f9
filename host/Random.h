#pragma once
/// The host's random generator and signed noise. Both are the stand-in's own deterministic
/// functions (host/README.md): the same seed gives the same sequence, the same point the same
/// noise, on every machine.

#include <cstdint>

#include "HostMath.h"

class Random {
public:
    /// Restarts the sequence from a seed.
    void Init(UInt32 seed);
    /// The next value in [0, 1).
    Float Get01();
    /// The next value in [-1, 1): one draw, 2 * Get01() - 1.
    Float Get11();

private:
    std::uint64_t state_ = 0;
};

/// Smooth signed noise of a point, in [-1, 1]: values at whole-numbered points interpolated
/// with a smooth step.
Float SNoise(Vector64 const& p);
