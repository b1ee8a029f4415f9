// Feeds arbitrary bytes as an image file through the stand-in's header reading, which a texture
// named by a plant file meets. Beyond not reading outside the bytes, an answer must be one the
// host gives, and it may depend only on bytes inside the file: bytes appended after a header
// that read whole change nothing.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "ImageHeader.h"

namespace {

host::ImageHeader read(std::string const& bytes) {
    std::istringstream in(bytes);
    return host::readImageHeader(in);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, std::size_t size) {
    std::string bytes(reinterpret_cast<char const*>(data), size);
    host::ImageHeader const h = read(bytes);
    if (h.result == IMAGERESULT_WRONGTYPE) {
        if (h.alpha != 0)
            std::abort();
        return 0;
    }
    if (h.result != IMAGERESULT_OK || h.alpha < 0 || h.alpha > host::kMaxExtraSamples)
        std::abort();
    bytes.append(16, '\xff');
    host::ImageHeader const longer = read(bytes);
    if (longer.result != h.result || longer.alpha != h.alpha)
        std::abort();
    return 0;
}
