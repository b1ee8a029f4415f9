#pragma once
/// The host's scalar type names, as its interface spells them.

#include <cstdint>

using Int32 = std::int32_t;
using UInt32 = std::uint32_t;
using Int64 = std::int64_t;
using Float = double;
using Float64 = double;
using Bool = bool;
using UChar = unsigned char;
