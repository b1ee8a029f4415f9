#pragma once
/// The arrays of a geometry object or tag (points, polygons, segments, UVW coordinates, line
/// parameters): entries of a trivially copyable type, grown as a whole. New entries read as zero,
/// as the host promises; what that costs is only what the memory asks for. Room for a growth comes
/// zeroed from the allocator (`heap::allocateArray`), which clears nothing that the system handed
/// out zeroed already, so room the caller never writes is never touched; only room kept from a
/// shrink is cleared by hand. A copy is copied once, never cleared first.

#include <cstddef>
#include <cstring>
#include <type_traits>
#include <utility>

#include "HostHeap.h"

namespace host {

template <typename T> class GeometryArray {
    static_assert(std::is_trivially_copyable_v<T>, "entries are copied and cleared as bytes");

public:
    GeometryArray() = default;
    GeometryArray(GeometryArray const& o) : GeometryArray() { *this = o; }
    GeometryArray(GeometryArray&& o) noexcept
        : data_(std::exchange(o.data_, nullptr)), size_(std::exchange(o.size_, 0)),
          capacity_(std::exchange(o.capacity_, 0)) {}
    GeometryArray& operator=(GeometryArray const& o) {
        if (this == &o)
            return *this;
        if (o.size_ > capacity_) {
            // Made before the old room goes, so that a failed allocation leaves this as it was.
            T* room = static_cast<T*>(heap::allocateArray(bytes(o.size_), false));
            free();
            data_ = room;
            capacity_ = o.size_;
        }
        if (o.size_)
            std::memcpy(static_cast<void*>(data_), o.data_, bytes(o.size_));
        size_ = o.size_;
        return *this;
    }
    GeometryArray& operator=(GeometryArray&& o) noexcept {
        if (this != &o) {
            free();
            data_ = std::exchange(o.data_, nullptr);
            size_ = std::exchange(o.size_, 0);
            capacity_ = std::exchange(o.capacity_, 0);
        }
        return *this;
    }
    ~GeometryArray() { free(); }

    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    T* data() { return data_; }
    T const* data() const { return data_; }
    T* begin() { return data_; }
    T* end() { return data_ + size_; }
    T const* begin() const { return data_; }
    T const* end() const { return data_ + size_; }
    T& operator[](std::size_t i) { return data_[i]; }
    T const& operator[](std::size_t i) const { return data_[i]; }

    /// n entries: what fits is kept, what is new is zero. Grown past its room, the array takes at
    /// least half as much again, so that growing a step at a time stays linear; that room costs
    /// nothing until it is written. Throws std::bad_alloc, leaving the array as it was.
    void resize(std::size_t n) {
        if (n <= capacity_) {
            if (n > size_)
                std::memset(static_cast<void*>(data_ + size_), 0, bytes(n - size_));
            size_ = n;
            return;
        }
        std::size_t const grown = capacity_ + capacity_ / 2;
        std::size_t const room = n > grown ? n : grown;
        T* fresh = static_cast<T*>(heap::allocateArray(bytes(room), true));
        if (size_)
            std::memcpy(static_cast<void*>(fresh), data_, bytes(size_));
        free();
        data_ = fresh;
        size_ = n;
        capacity_ = room;
    }

private:
    static std::size_t bytes(std::size_t n) { return n * sizeof(T); }
    void free() noexcept {
        heap::releaseArray(data_, bytes(capacity_));
        data_ = nullptr;
        size_ = capacity_ = 0;
    }

    T* data_ = nullptr;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
};

} // namespace host
