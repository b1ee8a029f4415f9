#pragma once
/// The host's text: `String`, a sequence of Unicode characters, and `Filename`, a path held as a
/// String. Plug-in code converts a String to a C string only through `GetCString` in an encoding.

#include <string>
#include <utility>

#include "HostHeap.h"
#include "HostTypes.h"

/// Encodings of `String::GetCString`.
enum STRINGENCODING : Int32 {
    /// The host's 8-bit encoding (Latin-1); a character above 255 becomes '?'.
    STRINGENCODING_8BIT = 0,
    STRINGENCODING_UTF8 = 1,
};

class String {
public:
    /// The characters, held on the host's heap.
    using Chars = std::basic_string<char32_t, std::char_traits<char32_t>, host::heap::Allocator<char32_t>>;

    String() = default;
    /// Reads UTF-8; a byte that starts no valid sequence is taken as its 8-bit character, so a
    /// C string made in the 8-bit encoding reads back unchanged.
    String(char const* text);

    String operator+(String const& o) const;
    String& operator+=(String const& o);
    bool operator==(String const& o) const = default;

    /// The number of characters.
    Int32 GetLength() const { return static_cast<Int32>(chars_.size()); }
    /// True when the string has at least one character.
    Bool Content() const { return !chars_.empty(); }

    /// The number of bytes of the string converted in encoding e, without a terminator.
    Int32 GetCStringLen(STRINGENCODING e = STRINGENCODING_8BIT) const;
    /// Writes the converted string and a terminating 0 into buf: at most max - 1 bytes of text,
    /// cut where the buffer ends. Nothing is written when max is below 1.
    void GetCString(char* buf, Int32 max, STRINGENCODING e = STRINGENCODING_8BIT) const;

    /// The characters from start on, at most count of them (clamped to the string).
    String SubStr(Int32 start, Int32 count) const;
    /// Finds what at or after start; writes its position to pos (when not null).
    Bool FindFirst(String const& what, Int32* pos, Int32 start = 0) const;

    /// The host's decimal form of v.
    static String IntToString(Int32 v);

    /// The characters, for the host's own code.
    Chars const& chars() const { return chars_; }

private:
    friend class Filename;
    explicit String(Chars chars) : chars_(std::move(chars)) {}
    std::string encoded(STRINGENCODING e) const;
    Chars chars_;
};

/// A path. Parts are joined with '/'.
class Filename {
public:
    Filename() = default;
    Filename(String const& path) : path_(path) {}
    Filename(char const* path) : path_(path) {}

    /// This path followed by `o`, with one '/' between them; an empty side gives the other.
    Filename operator+(Filename const& o) const;
    bool operator==(Filename const& o) const = default;

    String GetString() const { return path_; }
    Bool Content() const { return path_.Content(); }
    /// The last part: what follows the last '/', or the whole path without one.
    Filename GetFile() const;
    /// Everything before the last '/'; empty without one, "/" for a file at the root.
    Filename GetDirectory() const;
    /// What follows the last '.' of the last part; empty without one, and for a part whose only
    /// '.' is its first character (".hidden").
    String GetSuffix() const;
    /// True when the suffix equals s, ignoring the case of ASCII letters.
    Bool CheckSuffix(String const& s) const;

private:
    String path_;
};
