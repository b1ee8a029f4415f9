/*
 * Holds text as Unicode characters in char32_t and turns it back into bytes on demand. The
 * C-string constructor decodes UTF-8 with decodeUtf8 and keeps any byte that starts no valid
 * sequence as its own character. encoded, through appendUtf8 or a Latin-1 cut, is the one way back
 * to bytes, and GetCString and GetCStringLen both go through it. Filename works on the characters
 * of its path with '/' and '.' as the markers.
 */
#include "HostString.h"

#include <algorithm>
#include <charconv>
#include <cstring>

namespace {

/// The length of the valid UTF-8 sequence at p (at most n bytes), with its character in cp; 0
/// when none starts there (overlong forms, surrogates and values past U+10FFFF are not valid).
std::size_t decodeUtf8(unsigned char const* p, std::size_t n, char32_t& cp) {
    unsigned char const b = p[0];
    std::size_t len;
    char32_t min;
    if (b < 0x80) {
        cp = b;
        return 1;
    } else if ((b & 0xE0) == 0xC0) {
        // The lead byte's top bits give the length and its low bits start cp; min is the smallest
        // value that needs this length, so an overlong form like C0 80, which decodes to 0, fails
        // the later check.
        len = 2, cp = b & 0x1F, min = 0x80;
    } else if ((b & 0xF0) == 0xE0) {
        len = 3, cp = b & 0x0F, min = 0x800;
    } else if ((b & 0xF8) == 0xF0) {
        len = 4, cp = b & 0x07, min = 0x10000;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the text starts no character.
    if (len > n)
        return 0;
    for (std::size_t i = 1; i < len; ++i) {
        if ((p[i] & 0xC0) != 0x80)
            return 0;
        cp = (cp << 6) | (p[i] & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return len;
}

// Writes the shortest UTF-8 form of c, the inverse of decodeUtf8: U+00E9 gives 0xC0 | 3 = C3 and
// 0x80 | 0x29 = A9.
void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

char32_t lowerAscii(char32_t c) {
    return (c >= U'A' && c <= U'Z') ? c - U'A' + U'a' : c;
}

} // namespace

String::String(char const* text) {
    if (!text)
        return;
    auto const* p = reinterpret_cast<unsigned char const*>(text);
    std::size_t n = std::strlen(text);
    chars_.reserve(n); // no more characters than bytes
    while (n > 0) {
        char32_t cp;
        std::size_t len = decodeUtf8(p, n, cp);
        // A lone byte E9 (a three-byte lead with only one byte left) falls back to U+00E9, so
        // Latin-1 text reads back unchanged.
        if (len == 0) {
            cp = *p;
            len = 1;
        }
        chars_ += cp;
        p += len;
        n -= len;
    }
}

String String::operator+(String const& o) const {
    String r;
    r.chars_.reserve(chars_.size() + o.chars_.size());
    r.chars_ = chars_;
    r.chars_ += o.chars_;
    return r;
}

String& String::operator+=(String const& o) {
    chars_ += o.chars_;
    return *this;
}

std::string String::encoded(STRINGENCODING e) const {
    std::string out;
    for (char32_t c : chars_) {
        if (e == STRINGENCODING_UTF8)
            appendUtf8(out, c);
        else
            out += c < 256 ? static_cast<char>(static_cast<unsigned char>(c)) : '?';
    }
    return out;
}

Int32 String::GetCStringLen(STRINGENCODING e) const {
    return static_cast<Int32>(encoded(e).size());
}

void String::GetCString(char* buf, Int32 max, STRINGENCODING e) const {
    if (!buf || max < 1)
        return;
    std::string const text = encoded(e);
    // Keeps one byte for the terminator. The cut counts bytes of the encoded text, not characters.
    std::size_t const n = std::min(text.size(), static_cast<std::size_t>(max - 1));
    std::memcpy(buf, text.data(), n);
    buf[n] = '\0';
}

String String::SubStr(Int32 start, Int32 count) const {
    // A start past the end clamps to the length and gives an empty string; substr itself limits a
    // count that runs past the end.
    std::size_t const from = static_cast<std::size_t>(std::clamp<Int32>(start, 0, GetLength()));
    std::size_t const n = static_cast<std::size_t>(std::max<Int32>(count, 0));
    return String(chars_.substr(from, n));
}

Bool String::FindFirst(String const& what, Int32* pos, Int32 start) const {
    // Start may equal the length, where only an empty what is found.
    if (start < 0 || start > GetLength())
        return false;
    std::size_t const at = chars_.find(what.chars_, static_cast<std::size_t>(start));
    if (at == String::Chars::npos)
        return false;
    if (pos)
        *pos = static_cast<Int32>(at);
    return true;
}

String String::IntToString(Int32 v) {
    // Digits and a sign are ASCII: each byte is its own character.
    char digits[16];
    // The longest Int32 form, "-2147483648", is 11 bytes, so 16 always holds it.
    char const* const end = std::to_chars(digits, digits + sizeof digits, v).ptr;
    return String(Chars(static_cast<char const*>(digits), end));
}

Filename Filename::operator+(Filename const& o) const {
    if (!Content())
        return o;
    if (!o.Content())
        return *this;
    String::Chars const& left = path_.chars();
    // Both sides have content here, so back() and front() exist. "a" + "b" gives "a/b", and "a/" +
    // "b" adds no second slash.
    if (left.back() == U'/' || o.path_.chars().front() == U'/')
        return Filename(path_ + o.path_);
    return Filename(path_ + String("/") + o.path_);
}

Filename Filename::GetFile() const {
    String::Chars const& s = path_.chars();
    std::size_t const slash = s.rfind(U'/');
    return slash == String::Chars::npos ? *this : Filename(String(s.substr(slash + 1)));
}

Filename Filename::GetDirectory() const {
    String::Chars const& s = path_.chars();
    std::size_t const slash = s.rfind(U'/');
    if (slash == String::Chars::npos)
        return Filename();
    // "/x" has its slash at 0 and gives "/"; "a/b" gives "a".
    return Filename(slash == 0 ? String("/") : String(s.substr(0, slash)));
}

String Filename::GetSuffix() const {
    String::Chars const file = GetFile().path_.chars();
    std::size_t const dot = file.rfind(U'.');
    // "a.tar.gz" gives "gz"; ".hidden" has its dot at 0 and gives nothing.
    if (dot == String::Chars::npos || dot == 0)
        return String();
    return String(file.substr(dot + 1));
}

Bool Filename::CheckSuffix(String const& s) const {
    String::Chars const a = GetSuffix().chars();
    String::Chars const& b = s.chars();
    // The sizes are compared first, so std::equal never reads past the end of b.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char32_t x, char32_t y) {
               return lowerAscii(x) == lowerAscii(y);
           });
}
