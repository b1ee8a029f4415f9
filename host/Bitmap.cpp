#include "Bitmap.h"

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>

#include "HostState.h"

namespace {

/// The header bytes the stand-in reads at most: enough for a PNG's IHDR and a TIFF's first
/// directory in every file it is given.
constexpr std::size_t kHeaderBytes = 64 * 1024;

std::uint32_t read(std::string const& b, std::size_t at, int bytes, bool little) {
    std::uint32_t v = 0;
    for (int i = 0; i < bytes; ++i) {
        auto const byte = static_cast<std::uint8_t>(b[at + static_cast<std::size_t>(little ? bytes - 1 - i : i)]);
        v = (v << 8) | byte;
    }
    return v;
}

/// PNG: colour types 4 (grey with alpha) and 6 (RGB with alpha) carry one alpha channel.
Int32 pngAlpha(std::string const& b, Int32& alpha) {
    // Signature (8), IHDR length and type (8), width and height (8), depth (1), colour type (1).
    if (b.size() < 26 || b.compare(12, 4, "IHDR") != 0)
        return IMAGERESULT_WRONGTYPE;
    auto const colourType = static_cast<std::uint8_t>(b[25]);
    alpha = colourType == 4 || colourType == 6 ? 1 : 0;
    return IMAGERESULT_OK;
}

/// TIFF: the first directory's ExtraSamples entry (338) counts the extra channels, taken as alpha.
Int32 tiffAlpha(std::string const& b, Int32& alpha) {
    bool const little = b[0] == 'I';
    std::uint32_t const ifd = read(b, 4, 4, little);
    if (ifd + 2 > b.size())
        return IMAGERESULT_WRONGTYPE;
    std::uint32_t const entries = read(b, ifd, 2, little);
    if (ifd + 2 + std::uint64_t{entries} * 12 > b.size())
        return IMAGERESULT_WRONGTYPE;
    alpha = 0;
    for (std::uint32_t i = 0; i < entries; ++i) {
        std::size_t const e = ifd + 2 + std::size_t{i} * 12;
        if (read(b, e, 2, little) == 338)
            alpha = static_cast<Int32>(read(b, e + 4, 4, little));
    }
    return IMAGERESULT_OK;
}

} // namespace

BaseBitmap* BaseBitmap::Alloc() {
    if (host::allocationFails())
        return nullptr;
    return new BaseBitmap(String(), 1.0);
}

void BaseBitmap::Free(BaseBitmap*& bm) {
    delete bm;
    bm = nullptr;
}

Int32 BaseBitmap::Init(Filename const& name, Int32, Bool* isMovie) {
    if (isMovie)
        *isMovie = false;
    alphaChannels_ = 0;
    std::ifstream in(host::utf8(name.GetString()), std::ios::binary);
    if (!in)
        return IMAGERESULT_NOTEXISTING;
    std::string bytes(kHeaderBytes, '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    name_ = name.GetString();
    Int32 alpha = 0;
    Int32 result = IMAGERESULT_WRONGTYPE;
    if (bytes.size() >= 8 && bytes.compare(0, 8, "\x89PNG\r\n\x1a\n") == 0)
        result = pngAlpha(bytes, alpha);
    else if (bytes.size() >= 8 && (bytes.compare(0, 4, "II*\0", 4) == 0 || bytes.compare(0, 4, "MM\0*", 4) == 0))
        result = tiffAlpha(bytes, alpha);
    if (result == IMAGERESULT_OK)
        alphaChannels_ = alpha;
    return result;
}
