#pragma once
/// The stand-in's own heap for what it makes per node: the nodes themselves, the plug-in data
/// attached to them, their point and polygon arrays, containers and names. A host keeps the
/// freed blocks of its common sizes for the next node rather than handing each one back to the
/// system allocator: a generator frees its last copies and makes as many new ones at every
/// rebuild, and the system allocator, which caches only a few blocks of a size, would otherwise
/// sort and merge thousands of them each time. The stand-in does the same, so that what a rebuild
/// costs is what the host's memory manager would make it cost.
///
/// Blocks up to `kLargestPooled` bytes are kept per size (a multiple of 16) on lists of the thread
/// that freed them, at most `kKeptPerSize` of a size; larger blocks, and everything once the
/// thread's lists are gone, come from and go back to the system allocator. A block is freed with
/// the size it was asked for. Under AddressSanitizer nothing is kept, so that a use after free is
/// still found.

#include <cstddef>
#include <new>

namespace host::heap {

inline constexpr std::size_t kLargestPooled = 1024;
inline constexpr std::size_t kKeptPerSize = 512;

/// Whether freed blocks are kept at all (not under AddressSanitizer).
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kKeepsBlocks = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kKeepsBlocks = false;
#else
inline constexpr bool kKeepsBlocks = true;
#endif
#else
inline constexpr bool kKeepsBlocks = true;
#endif

/// A block of at least `bytes` bytes, aligned as `operator new` aligns; throws std::bad_alloc.
void* allocate(std::size_t bytes);
/// Frees a block from `allocate` with the size asked for; null is ignored.
void release(void* p, std::size_t bytes) noexcept;

/// A block for an array of `bytes` bytes (see `GeometryArray`), zeroed when asked: a large one
/// comes from the system allocator's `calloc`, which clears only memory it had handed out before,
/// never pages fresh from the system. Throws std::bad_alloc; null for 0 bytes.
void* allocateArray(std::size_t bytes, bool zeroed);
/// Frees a block from `allocateArray` with the size asked for; null is ignored.
void releaseArray(void* p, std::size_t bytes) noexcept;

/// The allocator of the stand-in's own arrays and strings.
template <typename T> class Allocator {
public:
    using value_type = T;
    Allocator() = default;
    template <typename U> Allocator(Allocator<U> const&) noexcept {}
    T* allocate(std::size_t n) { return static_cast<T*>(heap::allocate(n * sizeof(T))); }
    void deallocate(T* p, std::size_t n) noexcept { heap::release(p, n * sizeof(T)); }
    template <typename U> bool operator==(Allocator<U> const&) const noexcept { return true; }
};

} // namespace host::heap

namespace host {

/// A base that gives a class `new` and `delete` from the stand-in's heap. The class is freed
/// through a virtual destructor, which hands `delete` the size of what is freed.
class FromHostHeap {
public:
    static void* operator new(std::size_t bytes) { return heap::allocate(bytes); }
    static void* operator new(std::size_t bytes, std::nothrow_t const&) noexcept {
        try {
            return heap::allocate(bytes);
        } catch (...) {
            return nullptr;
        }
    }
    static void operator delete(void* p, std::size_t bytes) noexcept { heap::release(p, bytes); }
};

} // namespace host
