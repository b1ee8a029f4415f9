#include "Chunk.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

#include "vd/Count.h"
#include "vd/Message.h"

namespace vd {

// Blocks

Chunk::~Chunk() {
    // Blocks are torn down from a work list rather than by recursion, so that the depth of a
    // tree never decides the depth of the stack.
    // Children go on the list last first, so that blocks are freed in file order, the order
    // in which they were allocated: the walk through memory is then forward.
    std::vector<std::unique_ptr<Chunk>> pending;
    for (auto child = children.rbegin(); child != children.rend(); ++child)
        pending.push_back(std::move(child->second));
    children.clear();
    while (!pending.empty()) {
        std::unique_ptr<Chunk> c = std::move(pending.back());
        pending.pop_back();
        if (!c) // a child moved out of the tree leaves its place empty
            continue;
        for (auto child = c->children.rbegin(); child != c->children.rend(); ++child)
            pending.push_back(std::move(child->second));
        c->children.clear();
    }
}

namespace {

bool closesBlock(std::string_view line) {
    if (line.back() != '}')
        return false;
    auto opens = std::count(line.begin(), line.end(), '{');
    auto closes = std::count(line.begin(), line.end(), '}');
    return closes > opens;
}

} // namespace

/// The memory in which the blocks of one parse live and keep their lines: large pieces handed
/// out in order, each block and each block's lines one run of words.
struct Chunk::Text {
    // Small enough to come from the allocator's heap rather than a mapping of its own.
    static constexpr std::size_t kPieceWords = 2048;

    std::vector<std::unique_ptr<std::size_t[]>> pieces;
    std::size_t* free = nullptr;
    std::size_t room = 0; // words left at `free`
    // The input as the root read it: its lines are views into these pieces, so that no byte
    // of a line is copied.
    std::vector<std::unique_ptr<char[]>> input;

    /// A copy of `line` in this memory.
    std::string_view keep(std::string_view line) {
        if (line.empty())
            return line;
        auto* at = reinterpret_cast<char*>(allocate((line.size() + sizeof(std::size_t) - 1) / sizeof(std::size_t)));
        std::copy(line.begin(), line.end(), at);
        return std::string_view(at, line.size());
    }

    std::size_t* allocate(std::size_t words) {
        if (words > room) {
            if (words > kPieceWords / 4) {
                // A large block gets a piece of its own; the current piece stays in use.
                pieces.push_back(std::make_unique_for_overwrite<std::size_t[]>(words));
                return pieces.back().get();
            }
            pieces.push_back(std::make_unique_for_overwrite<std::size_t[]>(kPieceWords));
            free = pieces.back().get();
            room = kPieceWords;
        }
        std::size_t* at = free;
        free += words;
        room -= words;
        return at;
    }
};

/// What an open block has collected so far: views of its lines, which already live in the
/// parse's memory. Drafts are kept per level and reused, so that a block costs no allocation
/// of its own for its lines, however many it has.
struct Chunk::Draft {
    Chunk* block = nullptr;
    std::vector<std::string_view> lines;
    std::vector<std::pair<std::string, std::unique_ptr<Chunk>>> children;
    // Where the block opened, counted from the parse's first line; 0 for the parse's own block.
    std::size_t openedAt = 0;

    void start(Chunk* b, std::size_t line = 0) {
        block = b;
        openedAt = line;
        lines.clear();
        children.clear();
    }
};

/// Where `parse` takes its lines from. The root reads to the end of the input anyway, so it
/// reads large pieces at once into the parse's memory and cuts its lines out of them; a deeper
/// block reads line by line, so that it stops right after its own closing line, and copies
/// each line it keeps.
class Chunk::Reader {
public:
    Reader(std::istream& in, bool whole, Text& text) : in_(in), whole_(whole), text_(text) {}

    /// The next line without its line feed; false at the end of the input. Valid as long as
    /// the parse's memory when `lasting`, else until the next call.
    bool next(std::string_view& line) {
        if (!whole_) {
            if (!std::getline(in_, line_))
                return false;
            line = line_;
            return true;
        }
        for (;;) {
            // Before the first read there is no piece to search.
            if (auto const* feed = at_ == size_ ? nullptr
                                                : static_cast<char const*>(std::memchr(buffer_ + at_, '\n', size_ - at_))) {
                std::size_t stop = static_cast<std::size_t>(feed - buffer_);
                line = std::string_view(buffer_ + at_, stop - at_);
                at_ = stop + 1;
                return true;
            }
            if (!fill()) {
                // A last line without a line feed.
                if (at_ == size_)
                    return false;
                line = std::string_view(buffer_ + at_, size_ - at_);
                at_ = size_;
                return true;
            }
        }
    }

    bool lasting() const { return whole_; }

private:
    // Reads more after the unfinished line; false at the end. A piece that is full is left to
    // the lines cut from it, and the unfinished line moves to a new one.
    bool fill() {
        if (ended_)
            return false;
        std::size_t pending = size_ - at_;
        if (capacity_ - size_ < kRead / 2) {
            // A line longer than a piece gets a larger one.
            std::size_t capacity = std::max(2 * pending, kRead);
            text_.input.push_back(std::make_unique_for_overwrite<char[]>(capacity));
            char* piece = text_.input.back().get();
            if (pending > 0)
                std::copy(buffer_ + at_, buffer_ + size_, piece);
            buffer_ = piece;
            capacity_ = capacity;
            at_ = 0;
            size_ = pending;
        }
        std::streamsize got = in_.rdbuf()->sgetn(buffer_ + size_, static_cast<std::streamsize>(capacity_ - size_));
        if (got <= 0) {
            // As a line-by-line read that went to the end leaves the stream.
            in_.setstate(std::ios::eofbit | std::ios::failbit);
            ended_ = true;
            return false;
        }
        size_ += static_cast<std::size_t>(got);
        return true;
    }

    // Large enough that few lines straddle two pieces, small enough to come from the
    // allocator's heap.
    static constexpr std::size_t kRead = std::size_t(1) << 16;

    std::istream& in_;
    bool whole_;
    Text& text_;
    bool ended_ = false;
    std::string line_;        // line by line: the line just read
    char* buffer_ = nullptr;  // whole input: the current piece of the parse's memory
    std::size_t capacity_ = 0;
    std::size_t at_ = 0;      // where the next line starts
    std::size_t size_ = 0;    // bytes read into the piece
};

void Chunk::operator delete(Chunk* block, std::destroying_delete_t) {
    // The parse's memory may hold the block itself: it must outlive the block's destruction.
    std::shared_ptr<Text const> memory = std::move(block->lines.text_);
    bool inParseMemory = block->inParseMemory_;
    block->~Chunk();
    if (!inParseMemory)
        ::operator delete(block);
}

void Chunk::take(Draft& draft, std::shared_ptr<Text> const& text) {
    std::size_t n = draft.lines.size();
    lines.text_ = text;
    lines.data_ = nullptr;
    lines.count_ = n;
    if (n > 0) {
        static_assert(sizeof(std::string_view) % sizeof(std::size_t) == 0 &&
                      alignof(std::string_view) <= alignof(std::size_t));
        auto* data = reinterpret_cast<std::string_view*>(
            text->allocate(n * (sizeof(std::string_view) / sizeof(std::size_t))));
        std::uninitialized_copy(draft.lines.begin(), draft.lines.end(), data);
        lines.data_ = data;
    }
    children.clear();
    children.reserve(draft.children.size());
    for (auto& child : draft.children)
        children.push_back(std::move(child));
    draft.children.clear();
    draft.block = nullptr;
}

bool Chunk::parse(std::istream& in) {
    if (in.fail())
        return false;
    auto text = std::make_shared<Text>();
    Reader reader(in, level == 0, *text);
    // The open blocks, innermost last; kept on the heap so that nesting costs no stack.
    std::vector<Draft> drafts(1);
    std::size_t depth = 0;
    drafts[0].start(this);
    // Reading goes on after what this block already holds, copied into this parse's memory,
    // which is all the block will keep.
    for (std::string_view line : lines)
        drafts[0].lines.push_back(text->keep(line));
    for (auto& child : children)
        drafts[0].children.push_back(std::move(child));
    auto finishAll = [&] {
        for (std::size_t d = depth + 1; d-- > 0;)
            drafts[d].block->take(drafts[d], text);
    };

    auto keepLine = [&](std::string_view line) { return reader.lasting() ? line : text->keep(line); };

    std::string_view line;
    std::size_t lineNumber = 0;
    while (reader.next(line)) {
        ++lineNumber;
        if (!line.empty() && line.front() == '\r')
            line.remove_prefix(1);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (line.empty())
            continue;
        Draft& draft = drafts[depth];
        if (line.back() == '{') {
            unsigned int childLevel = draft.block->level + 1;
            if (childLevel > maxLevel) {
                msg.error("Plant file blocks nested deeper than " + std::to_string(maxLevel) +
                          " levels at line " + std::to_string(lineNumber) + ": reading stopped");
                finishAll();
                return false;
            }
            static_assert(alignof(Chunk) <= alignof(std::size_t));
            constexpr std::size_t chunkWords =
                (sizeof(Chunk) + sizeof(std::size_t) - 1) / sizeof(std::size_t);
            Chunk* opened = new (text->allocate(chunkWords)) Chunk(childLevel);
            opened->inParseMemory_ = true;
            opened->lines.text_ = text;
            std::unique_ptr<Chunk> child(opened);
            draft.children.emplace_back(std::string(line.substr(0, line.find(' '))), std::move(child));
            if (++depth == drafts.size())
                drafts.emplace_back();
            drafts[depth].start(opened, lineNumber);
            continue;
        }
        if (closesBlock(line)) {
            if (line.size() > 1)
                draft.lines.push_back(keepLine(line.substr(0, line.size() - 1)));
            if (depth > 0) {
                draft.block->take(draft, text);
                --depth;
                continue;
            }
            if (level > 0) {
                take(draft, text);
                return true;
            }
            // A closing brace at the top level closes nothing: dropping the rest of the file
            // over it would lose data without a word.
            msg.warning("Stray \"}\" at line " + std::to_string(lineNumber) + " of the plant file skipped");
            continue;
        }
        draft.lines.push_back(keepLine(line));
    }
    // The file format lets the input end inside open blocks, and stored files rely on it; but a
    // file cut short reads so too, and loses what was cut without a word. The innermost open
    // block is where the input stopped.
    if (depth > 0) {
        Draft const& innermost = drafts[depth];
        std::string const& name = drafts[depth - 1].children.back().first;
        std::string const around =
            depth > 1 ? " (and the " + std::to_string(depth - 1) + " block" + (depth > 2 ? "s" : "") + " around it)"
                      : "";
        msg.warning("Plant file ends inside the block \"" + name + "\" opened at line " +
                    std::to_string(innermost.openedAt) + around + ": read as if closed at the end");
    }
    finishAll();
    return true;
}

// Text helpers

namespace {

constexpr bool isBlank(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

/// The first `c` in `text` at or after `from`, or npos. Record lines are short, so a plain loop
/// beats a library call per search.
std::size_t findChar(std::string_view text, char c, std::size_t from = 0) {
    for (std::size_t i = from; i < text.size(); ++i)
        if (text[i] == c)
            return i;
    return std::string_view::npos;
}

} // namespace

std::string_view trimView(std::string_view text) {
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

std::string_view tokenizeView(std::string_view& text, char delimiter) {
    std::size_t at = findChar(text, delimiter);
    std::string_view head = text.substr(0, at);
    text = at == std::string_view::npos ? std::string_view() : trimView(text.substr(at + 1));
    return head;
}

std::string_view delimitedView(std::string_view& text, char open, char close) {
    std::size_t first = findChar(text, open);
    if (first == std::string_view::npos)
        return {};
    std::size_t last = findChar(text, close, first + 1);
    if (last == std::string_view::npos)
        return {};
    std::string_view inner = text.substr(first + 1, last - first - 1);
    text.remove_prefix(last + 1);
    return inner;
}

KeywordLine splitKeyword(std::string_view line) {
    KeywordLine k;
    k.value = line;
    k.keyword = tokenizeView(k.value, ' ');
    return k;
}

std::string tokenize(std::string& text, unsigned char delimiter) {
    std::string_view rest(text);
    std::string head(tokenizeView(rest, static_cast<char>(delimiter)));
    text = std::string(rest);
    return head;
}

std::string trim(std::string const& text) {
    return std::string(trimView(text));
}

std::string delimited(std::string& text, unsigned char open, unsigned char close) {
    std::string_view rest(text);
    std::string inner(delimitedView(rest, static_cast<char>(open), static_cast<char>(close)));
    text = std::string(rest);
    return inner;
}

std::string quoteDelimited(std::string& text) {
    return delimited(text, '"', '"');
}

// Numbers

namespace {

/// The common short form [-]digits[.digits] with at most 15 significant digits and nothing
/// number-like after it. Such a mantissa and the power of ten are both exact doubles, so one
/// division gives the correctly rounded value, the same as the general conversion. False for
/// every other text, which then takes the general path.
bool readShortDecimal(char const* p, char const* end, double& value, std::size_t& used) {
    char const* const start = p;
    bool negative = p != end && *p == '-';
    if (negative)
        ++p;
    static constexpr double powers[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                        1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    // One loop over digits and the point: a number costs a few instructions a digit and one
    // hard-to-predict branch, where it ends. A longer mantissa may wrap, but it is refused below.
    std::uint64_t mantissa = 0;
    std::ptrdiff_t digits = 0;
    char const* point = nullptr;
    for (; p != end; ++p) {
        auto digit = static_cast<unsigned char>(*p - '0');
        if (digit < 10) {
            mantissa = mantissa * 10 + digit;
            ++digits;
        } else if (*p == '.' && !point) {
            point = p;
        } else {
            break;
        }
    }
    std::ptrdiff_t fraction = point ? p - point - 1 : 0;
    if (digits == 0 || digits > 15)
        return false;
    // An exponent needs the general conversion.
    if (p != end && (*p == 'e' || *p == 'E'))
        return false;
    double v = static_cast<double>(mantissa) / powers[fraction];
    value = negative ? -v : v;
    used += static_cast<std::size_t>(p - start);
    return true;
}

} // namespace

namespace {

/// The general conversion of the number at `first`, for what the short form does not take.
double readGeneralDecimal(std::string_view text, char const* first, std::size_t& used) {
    char const* last = text.data() + text.size();
    double value = 0.0;
    auto [end, error] = std::from_chars(first, last, value, std::chars_format::general);
    if (error == std::errc::invalid_argument)
        return 0.0;
    used = static_cast<std::size_t>(end - text.data());
    if (error == std::errc() && std::isfinite(value))
        return value;
    msg.warning("Number \"" + std::string(first, end) + "\" in the plant file is out of range and read as 0");
    return 0.0;
}

/// `readDouble` of `text`, also giving in `used` how far the reading went: past the blanks,
/// the sign and the number, and never past the first comma, which no number holds. Small, so
/// that the readers of number lists take the common case without a call.
double readDoubleAt(std::string_view text, std::size_t& used) {
    std::size_t i = 0;
    while (i < text.size() && isBlank(text[i]))
        ++i;
    used = i;
    // from_chars takes no plus sign; a sign after the plus is no number, as for atof.
    if (i < text.size() && text[i] == '+') {
        used = ++i;
        if (i < text.size() && text[i] == '-')
            return 0.0;
    }
    char const* first = text.data() + i;
    if (double quick; readShortDecimal(first, text.data() + text.size(), quick, used))
        return quick;
    return readGeneralDecimal(text, first, used);
}

} // namespace

double readDouble(std::string_view text) {
    std::size_t used;
    return readDoubleAt(text, used);
}

int readInt(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && isBlank(text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    // Saturate well above the int range so that the accumulation itself cannot overflow.
    constexpr long long cap = static_cast<long long>(std::numeric_limits<int>::max()) + 1;
    long long magnitude = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        magnitude = std::min(cap, magnitude * 10 + (text[i] - '0'));
    long long value = negative ? -magnitude : magnitude;
    return static_cast<int>(
        std::clamp<long long>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

std::uint16_t readUint16(std::string_view text) {
    return static_cast<std::uint16_t>(std::clamp(readInt(text), 0, 0xffff));
}

float toFloat(double value) {
    constexpr double most = std::numeric_limits<float>::max();
    if (std::isnan(value))
        return std::numeric_limits<float>::quiet_NaN();
    return static_cast<float>(std::clamp(value, -most, most));
}

int toInt(double value) {
    if (std::isnan(value))
        return 0;
    if (value <= static_cast<double>(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    if (value >= static_cast<double>(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    return static_cast<int>(value);
}

int toCount(double value, int smallest) {
    return std::max(toInt(boundCount(value, resolutionLimit)), smallest);
}

std::uint16_t readHex(std::string_view text) {
    if (text.size() < 3 || text[0] != '0' || text[1] != 'x')
        return 0;
    unsigned int value = 0;
    for (std::size_t i = 2; i < text.size(); ++i) {
        char c = text[i];
        unsigned int digit;
        if (c >= '0' && c <= '9')
            digit = static_cast<unsigned int>(c - '0');
        else if (c >= 'a' && c <= 'f')
            digit = static_cast<unsigned int>(c - 'a' + 10);
        else if (c >= 'A' && c <= 'F')
            digit = static_cast<unsigned int>(c - 'A' + 10);
        else
            break;
        // Only the low 16 bits are kept, so dropping the high ones on the way changes nothing.
        value = (value * 16 + digit) & 0xffffu;
    }
    return static_cast<std::uint16_t>(value);
}

// Arrays

bool getArray3(std::string_view text, double* out) {
    // Each field is read where it starts and the next comma is looked for only after the
    // number: the same values as reading each comma-separated field on its own, since a number
    // never holds a comma and leading blanks are skipped either way.
    for (int i = 0; i < 3; ++i) {
        std::size_t used;
        out[i] = readDoubleAt(text, used);
        std::size_t comma = findChar(text, ',', used);
        text = comma == std::string_view::npos ? std::string_view() : text.substr(comma + 1);
    }
    return true;
}

bool getBracketArray3(std::string_view text, double* out) {
    return getArray3(delimitedView(text, '{', '}'), out);
}

bool getBracketVectorArray3(std::string_view text, mt::Point* out) {
    for (int g = 0; g < 3; ++g) {
        double values[3];
        getArray3(delimitedView(text, '{', '}'), values);
        for (int p = 0; p < 3; ++p)
            out[p][g] = values[p];
    }
    return true;
}

} // namespace vd
