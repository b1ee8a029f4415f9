#pragma once
/// Icons. The stand-in does not read image files: a bitmap loaded by name keeps the name and the
/// scale, so that a registration can record which icon it was given.

#include "HostString.h"

class BaseBitmap {
public:
    BaseBitmap(String const& name, Float scale) : name_(name), scale_(scale) {}
    String GetFileName() const { return name_; }
    Float GetScale() const { return scale_; }

private:
    String name_;
    Float scale_;
};

/// A bitmap loaded from the plug-in's resource folder by file name, freed with the holder.
class AutoBitmap {
public:
    explicit AutoBitmap(String const& name, Float scale = 1.0) : bitmap_(name, scale) {}
    operator BaseBitmap*() { return &bitmap_; }

private:
    BaseBitmap bitmap_;
};
