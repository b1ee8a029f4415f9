#pragma once
/// The host's typed record stream for plug-in data on disk, in memory: a sequence of typed values
/// (Int32, Float, String). A read answers false at the end or when the next value is of another
/// type, and then does not advance.

#include <cstddef>
#include <utility>
#include <variant>
#include <vector>

#include "HostString.h"

class HyperFile {
public:
    using Value = std::variant<Int32, Float, String>;

    HyperFile() = default;
    /// A file that holds these values, read from the start.
    explicit HyperFile(std::vector<Value> values) : values_(std::move(values)) {}

    Bool WriteInt32(Int32 v) { return write(v); }
    Bool WriteFloat(Float v) { return write(v); }
    Bool WriteString(String const& v) { return write(v); }
    Bool ReadInt32(Int32* v) { return read(v); }
    Bool ReadFloat(Float* v) { return read(v); }
    Bool ReadString(String* v) { return read(v); }

    /// Everything written (or given), in order.
    std::vector<Value> const& values() const { return values_; }
    /// The number of values read so far.
    std::size_t position() const { return position_; }
    /// Fault on purpose: after n more successful writes every write answers false and stores nothing.
    void failWritesAfter(std::size_t n) { writesLeft_ = n; }

private:
    template <typename T> Bool write(T const& v) {
        if (writesLeft_ == 0)
            return false;
        if (writesLeft_ != kUnlimited)
            --writesLeft_;
        values_.emplace_back(v);
        return true;
    }
    template <typename T> Bool read(T* v) {
        if (!v || position_ >= values_.size())
            return false;
        T const* p = std::get_if<T>(&values_[position_]);
        if (!p)
            return false;
        *v = *p;
        ++position_;
        return true;
    }

    static constexpr std::size_t kUnlimited = static_cast<std::size_t>(-1);
    std::vector<Value> values_;
    std::size_t position_ = 0;
    std::size_t writesLeft_ = kUnlimited;
};
