#pragma once
/// The abstract reader of classic plant files. It never builds anything itself: a concrete
/// loader implements the operations that the reading of a file calls.

#include <cstring>

namespace vd {

class VdrLoader {
public:
    virtual ~VdrLoader() = default;

    /// The header test: true exactly when `size` is at least 12 and the first 12 bytes are
    /// "Version 0.93". Later bytes are not examined. `probe` may be null when `size` is 0.
    virtual bool identify(unsigned char const* probe, unsigned int size) const {
        static constexpr char header[] = "Version 0.93";
        constexpr unsigned int length = sizeof(header) - 1;
        return size >= length && std::memcmp(probe, header, length) == 0;
    }

    /// The frame count of the file's Queue block. The result is not examined.
    virtual bool setNFrames(int frames) = 0;
};

} // namespace vd
