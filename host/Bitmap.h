#pragma once
/// Bitmaps. Icons are not read: a bitmap loaded by name keeps the name and the scale, so that a
/// registration can record which icon it was given. A bitmap made with `Alloc` and loaded with
/// `Init` reads only the image file's header (PNG and TIFF), enough to know its alpha channels;
/// it keeps no pixels.

#include "HostString.h"

/// Answers of `BaseBitmap::Init`.
enum : Int32 {
    IMAGERESULT_OK = 1,
    IMAGERESULT_NOTEXISTING = -1,
    IMAGERESULT_WRONGTYPE = -2,
};

class BaseBitmap {
public:
    BaseBitmap(String const& name, Float scale) : name_(name), scale_(scale) {}
    String GetFileName() const { return name_; }
    Float GetScale() const { return scale_; }

    /// An empty bitmap; null when the allocation fails.
    static BaseBitmap* Alloc();
    static void Free(BaseBitmap*& bm);
    /// Loads the image's header: IMAGERESULT_OK, IMAGERESULT_NOTEXISTING for a file that does not
    /// open or is no regular file (a folder), IMAGERESULT_WRONGTYPE for one that is neither PNG
    /// nor TIFF or whose header is cut short or points outside the file; either failure leaves no
    /// alpha channel. The frame is not used (the stand-in has no movies).
    Int32 Init(Filename const& name, Int32 frame = -1, Bool* isMovie = nullptr);
    /// The number of alpha channels of the loaded image (0 before a successful `Init`).
    Int32 GetChannelCount() const { return alphaChannels_; }

private:
    String name_;
    Float scale_;
    Int32 alphaChannels_ = 0;
};

/// A bitmap loaded from the plug-in's resource folder by file name, freed with the holder.
class AutoBitmap {
public:
    explicit AutoBitmap(String const& name, Float scale = 1.0) : bitmap_(name, scale) {}
    operator BaseBitmap*() { return &bitmap_; }

private:
    BaseBitmap bitmap_;
};
