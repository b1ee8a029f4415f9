#pragma once
/// Single-precision RGB colour.

#include <ostream>

namespace mt {

class Color {
public:
    /// White.
    constexpr Color() : r_(1.0f), g_(1.0f), b_(1.0f) {}
    /// A grey of value v.
    constexpr explicit Color(float v) : r_(v), g_(v), b_(v) {}
    /// Three doubles, each narrowed to float.
    explicit Color(double* rgb)
        : r_(static_cast<float>(rgb[0])), g_(static_cast<float>(rgb[1])), b_(static_cast<float>(rgb[2])) {}
    constexpr Color(float r, float g, float b) : r_(r), g_(g), b_(b) {}

    constexpr float r() const { return r_; }
    constexpr float g() const { return g_; }
    constexpr float b() const { return b_; }

private:
    float r_, g_, b_;
};

inline std::ostream& operator<<(std::ostream& os, Color const& c) {
    return os << "(" << c.r() << ", " << c.g() << ", " << c.b() << ")";
}

} // namespace mt
