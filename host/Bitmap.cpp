#include "Bitmap.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include "HostState.h"
#include "ImageHeader.h"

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
    std::string const path = host::utf8(name.GetString());
    // A folder, a device or a pipe is no image file (and a pipe would keep the open waiting).
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error))
        return IMAGERESULT_NOTEXISTING;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return IMAGERESULT_NOTEXISTING;
    name_ = name.GetString();
    host::ImageHeader const header = host::readImageHeader(in);
    alphaChannels_ = header.alpha;
    return header.result;
}
