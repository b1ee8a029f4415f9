#pragma once
/// The lowest layer of the classic plant file: lines grouped into a tree of named, brace-delimited
/// blocks, and the small text helpers with which the record readers take each line apart.
/// Nothing here knows a keyword; the meaning of lines and blocks belongs to the record readers.
///
/// Plant files are outside input. Every helper stays inside its text, and every number goes
/// through `readDouble`/`readInt`, which never produce a value the rest of the engine cannot
/// take (no NaN, no infinity, no out-of-range int).

#include <cstddef>
#include <cstdint>
#include <istream>
#include <iterator>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "mt/Point.h"

namespace vd {

// Blocks

/// One brace-delimited block of a plant file; the whole file is the root block (level 0).
/// A line that ends in "{" opens a sub-block named by the text before its first space; a line
/// that ends in "}" and holds more "}" than "{" closes the block (the text before that brace is
/// kept as a line). Every other non-empty line is kept verbatim, without its carriage returns.
///
/// A plant file has millions of short lines, and an allocation per line, or even per block,
/// would cost more than reading them: the blocks of one parse live in large pieces of memory
/// that they share, and the lines of the root's parse are views into the input as it was read
/// into that memory, never copied. The views that `lines` hands
/// out stay valid as long as some block of that parse lives, also when blocks are moved.
class Chunk {
    struct Text;

public:
    /// The lines of a block: a read-only sequence of views, in file order.
    class Lines {
    public:
        class iterator {
        public:
            using iterator_category = std::forward_iterator_tag;
            using value_type = std::string_view;
            using difference_type = std::ptrdiff_t;
            using pointer = void;
            using reference = std::string_view;

            iterator() = default;
            iterator(Lines const* lines, std::size_t index) : lines_(lines), index_(index) {}
            std::string_view operator*() const { return (*lines_)[index_]; }
            iterator& operator++() {
                ++index_;
                return *this;
            }
            iterator operator++(int) {
                iterator before = *this;
                ++index_;
                return before;
            }
            bool operator==(iterator const& o) const { return index_ == o.index_; }

        private:
            Lines const* lines_ = nullptr;
            std::size_t index_ = 0;
        };

        std::size_t size() const { return count_; }
        bool empty() const { return count_ == 0; }
        /// Line i; no bounds check.
        std::string_view operator[](std::size_t i) const { return data_[i]; }
        std::string_view front() const { return (*this)[0]; }
        iterator begin() const { return iterator(this, 0); }
        iterator end() const { return iterator(this, count_); }

    private:
        friend class Chunk;
        // The memory of the parse, shared by its blocks; null for a block that no parse filled.
        std::shared_ptr<Text const> text_;
        // A view of each line, into the same memory.
        std::string_view const* data_ = nullptr;
        std::size_t count_ = 0;
    };

    /// Deepest nesting level `parse` accepts; a deeper block fails the read.
    static constexpr unsigned int maxLevel = 256;

    Chunk() = default;
    explicit Chunk(unsigned int level) : level(level) {}
    virtual ~Chunk();
    Chunk(Chunk const&) = delete;
    Chunk& operator=(Chunk const&) = delete;

    /// The sub-blocks that `parse` makes live in the memory of their parse, next to their lines,
    /// rather than in an allocation each; deleting one destroys it and leaves its memory to the
    /// parse, which frees it with its last block. Blocks made with `new` are freed as usual.
    static void operator delete(Chunk* block, std::destroying_delete_t);

    /// Reads lines into this block until its closing line or the end of the input; sub-blocks
    /// are read into new children. Lines may be of any length. At level 0 a stray closing
    /// brace is skipped with a warning (the text before it is kept) and the reading goes on,
    /// so the root reads the input to its end; a block of a deeper level stops reading right
    /// after its closing line.
    /// False when the stream has failed before the first read, and when a block would be
    /// nested deeper than `maxLevel` (an error names the line; what was read before remains).
    /// Ending inside an open block is not an error: the open blocks keep what they read, and a
    /// warning names the innermost of those this parse opened with the line that opened it.
    bool parse(std::istream& in);

    /// The block's own lines, in file order.
    Lines lines;
    /// The sub-blocks in file order with their names; a name may repeat. Owned.
    std::vector<std::pair<std::string, std::unique_ptr<Chunk>>> children;
    /// Nesting depth: 0 for the root, parent + 1 for a sub-block.
    unsigned int level = 0;

private:
    struct Draft;
    class Reader;
    /// Gives this block the draft's lines (packed into the text's memory) and children.
    void take(Draft& draft, std::shared_ptr<Text> const& text);

    bool inParseMemory_ = false;
};

// Text helpers: consuming forms

/// Splits `text` at the first `delimiter`: returns the part before it (untrimmed) and leaves
/// the part after it, trimmed, in `text`. Without the delimiter: returns all of `text` and
/// leaves it empty.
std::string tokenize(std::string& text, unsigned char delimiter);
/// `text` without ASCII white space (space, \t, \n, \v, \f, \r) at both ends.
std::string trim(std::string const& text);
/// The characters between the first and second double quote; `text` keeps what follows the
/// second one. Fewer than two quotes: the empty string, `text` unchanged. No escapes.
std::string quoteDelimited(std::string& text);
/// The characters between the first `open` and the first `close` after it; `text` keeps what
/// follows that `close`. No such pair: the empty string, `text` unchanged.
std::string delimited(std::string& text, unsigned char open, unsigned char close);

// Text helpers: views into a line, for the record readers

/// As `tokenize`, on a view.
std::string_view tokenizeView(std::string_view& text, char delimiter);
/// As `trim`, on a view.
std::string_view trimView(std::string_view text);
/// As `delimited`, on a view.
std::string_view delimitedView(std::string_view& text, char open, char close);
/// A keyword line: the keyword before the first space (only code 32 separates) and the
/// trimmed value after it; a line without a space is all keyword with an empty value.
struct KeywordLine {
    std::string_view keyword;
    std::string_view value;
};
KeywordLine splitKeyword(std::string_view line);

// Numbers

/// A decimal number read like the classic `atof`: leading white space skipped, the longest
/// prefix that forms a number converted, the rest ignored; no number gives 0. Hexadecimal
/// floats are not numbers here. A value that is not finite or not representable ("nan", "inf",
/// 1e999) reads as 0 with a warning, so no such value ever leaves the reader.
double readDouble(std::string_view text);
/// A decimal int read like the classic `atoi`; a value beyond the int range clamps to it.
int readInt(std::string_view text);
/// `readInt` clamped to the 16-bit unsigned range.
std::uint16_t readUint16(std::string_view text);
/// Narrows to float, clamping to the float range (a finite double never becomes infinite).
float toFloat(double value);
/// Truncates toward zero to int, clamping to the int range; NaN gives 0.
int toInt(double value);
/// A resolution taken from a file's number (already truncated, floored or ceiled as its use
/// asks): held to `resolutionLimit` (vd/Count.h), then `toInt` of it, raised to `smallest` when
/// below. Never negative for a non-negative `smallest`, never above the limit.
int toCount(double value, int smallest);
/// A hex word "0x..." (lowercase x): hex digits accumulate until the first other character;
/// the low 16 bits are returned. Shorter than 3 characters or another prefix: 0.
std::uint16_t readHex(std::string_view text);

// Arrays

/// Three comma-separated numbers; a missing field gives 0, fields after the third are
/// ignored. Always true.
bool getArray3(std::string_view text, double* out);
/// The first brace group of `text` read with `getArray3`; no group gives 0, 0, 0. Always true.
bool getBracketArray3(std::string_view text, double* out);
/// Three brace groups in a row; group g gives coordinate g of the three points, so {a}{b}{c}
/// make the points (a0, b0, c0), (a1, b1, c1), (a2, b2, c2). Missing values are 0. Always true.
bool getBracketVectorArray3(std::string_view text, mt::Point* out);

} // namespace vd
