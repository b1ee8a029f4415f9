#pragma once
// Replaces the global operator new of the benchmark program that includes this header (include it
// from one file only) so that a benchmark can count the heap allocations its timed calls make.

#include <atomic>
#include <cstdlib>
#include <new>

namespace benchsupport {
inline std::atomic<long> allocations{0};
}

// All kept out of line: once inlined, the compiler takes malloc/free for a mismatch with the
// new- and delete-expressions around them.
[[gnu::noinline]] void* operator new(std::size_t size) {
    benchsupport::allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
[[gnu::noinline]] void operator delete(void* p) noexcept {
    std::free(p);
}
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
