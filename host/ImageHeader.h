#pragma once
/// The reading of an image file's header behind `BaseBitmap::Init` (rule 147): which kind of
/// image it is and how many alpha channels it has. A texture is a file from anywhere, so every
/// offset and count read from it is checked against the length of the stream before it is
/// followed; a header that points outside the file or is cut short is a wrong type, never a read
/// past the end.

#include <istream>

#include "Bitmap.h"

namespace host {

/// What an image's header says.
struct ImageHeader {
    /// IMAGERESULT_OK, or IMAGERESULT_WRONGTYPE for bytes that are neither PNG nor TIFF or whose
    /// header is cut short, points outside them or holds a count no image has.
    Int32 result = IMAGERESULT_WRONGTYPE;
    /// The alpha channels, 0 to `kMaxExtraSamples`; 0 unless the result is IMAGERESULT_OK.
    Int32 alpha = 0;
};

/// The most extra channels a TIFF can have: its samples per pixel are a 16-bit count.
constexpr Int32 kMaxExtraSamples = 0xFFFF;

/// Reads the header of the image `in` holds, seeking from its start. Reads a PNG's first 26
/// bytes and a TIFF's first directory wherever it lies (at most 2 + 65535 * 12 bytes), never the
/// pixels.
ImageHeader readImageHeader(std::istream& in);

} // namespace host
