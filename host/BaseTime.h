#pragma once
/// A point in host time, in seconds.

#include <cmath>

#include "HostTypes.h"

class BaseTime {
public:
    BaseTime() = default;
    explicit BaseTime(Float seconds) : seconds_(seconds) {}
    /// The time of frame `frame` at `fps` frames per second.
    BaseTime(Float frame, Float fps) : seconds_(fps != 0.0 ? frame / fps : 0.0) {}

    Float Get() const { return seconds_; }
    /// The whole frame the time falls in at fps frames per second: seconds * fps rounded down,
    /// where a value within 1e-6 below a whole number counts as that number (so the time of a
    /// frame reads back as that frame despite rounding).
    Int32 GetFrame(Float fps) const { return static_cast<Int32>(std::floor(seconds_ * fps + 1e-6)); }

private:
    Float seconds_ = 0.0;
};
