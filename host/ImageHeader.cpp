#include "ImageHeader.h"

#include <cstdint>
#include <string>

namespace host {

namespace {

/// A PNG's signature, IHDR length and type (8 each), width and height (8), depth and colour type.
constexpr std::size_t kPngHeader = 26;
constexpr std::uint16_t kExtraSamplesTag = 338;
constexpr std::size_t kTiffEntry = 12;

/// The `bytes`-byte unsigned number at `at` of `b`, which the caller has checked `b` holds.
std::uint32_t number(std::string const& b, std::size_t at, int bytes, bool little) {
    std::uint32_t v = 0;
    for (int i = 0; i < bytes; ++i) {
        auto const byte = static_cast<std::uint8_t>(b[at + static_cast<std::size_t>(little ? bytes - 1 - i : i)]);
        v = (v << 8) | byte;
    }
    return v;
}

/// The stream's bytes [at, at + n) into `out`; false when the stream of `size` bytes holds fewer.
/// Compared as `n > size - at`, since `at + n` can wrap.
bool readAt(std::istream& in, std::uint64_t size, std::uint64_t at, std::size_t n, std::string& out) {
    if (at > size || n > size - at)
        return false;
    out.assign(n, '\0');
    in.clear();
    in.seekg(static_cast<std::streamoff>(at));
    in.read(out.data(), static_cast<std::streamsize>(n));
    return in && static_cast<std::size_t>(in.gcount()) == n;
}

/// PNG: colour types 4 (grey with alpha) and 6 (RGB with alpha) carry one alpha channel.
ImageHeader pngAlpha(std::string const& head) {
    if (head.size() < kPngHeader || head.compare(12, 4, "IHDR") != 0)
        return {};
    auto const colourType = static_cast<std::uint8_t>(head[25]);
    return {IMAGERESULT_OK, colourType == 4 || colourType == 6 ? 1 : 0};
}

/// TIFF: the first directory's ExtraSamples entry counts the extra channels, taken as alpha.
ImageHeader tiffAlpha(std::istream& in, std::uint64_t size, std::string const& head) {
    bool const little = head[0] == 'I';
    std::uint64_t const ifd = number(head, 4, 4, little);
    std::string bytes;
    if (!readAt(in, size, ifd, 2, bytes))
        return {};
    std::size_t const entries = number(bytes, 0, 2, little);
    if (!readAt(in, size, ifd + 2, entries * kTiffEntry, bytes))
        return {};
    ImageHeader h{IMAGERESULT_OK, 0};
    for (std::size_t e = 0; e < bytes.size(); e += kTiffEntry) {
        if (number(bytes, e, 2, little) != kExtraSamplesTag)
            continue;
        std::uint32_t const count = number(bytes, e + 4, 4, little);
        if (count > static_cast<std::uint32_t>(kMaxExtraSamples))
            return {};
        h.alpha = static_cast<Int32>(count);
    }
    return h;
}

} // namespace

ImageHeader readImageHeader(std::istream& in) {
    in.clear();
    in.seekg(0, std::ios::end);
    std::streamoff const end = in.tellg();
    if (!in || end < 0)
        return {};
    auto const size = static_cast<std::uint64_t>(end);
    std::string head;
    if (!readAt(in, size, 0, size < kPngHeader ? static_cast<std::size_t>(size) : kPngHeader, head) || head.size() < 8)
        return {};
    if (head.compare(0, 8, "\x89PNG\r\n\x1a\n") == 0)
        return pngAlpha(head);
    if (head.compare(0, 4, "II*\0", 4) == 0 || head.compare(0, 4, "MM\0*", 4) == 0)
        return tiffAlpha(in, size, head);
    return {};
}

} // namespace host
