#pragma once
// Replaces the global operator new of the benchmark program that includes this header (include it
// from one file only) so that the program can measure the heap: the live bytes and their peak
// while `accounting` is set. Off during timed cases, which then pay one test per call.

#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace benchsupport {

inline std::atomic<bool> accounting{false};
inline std::atomic<long long> liveBytes{0};
inline std::atomic<long long> peakBytes{0};

inline void* countedNew(std::size_t size) {
    void* p = std::malloc(size ? size : 1);
    if (!p)
        throw std::bad_alloc();
    if (!accounting.load(std::memory_order_relaxed))
        return p;
    long long const bytes = static_cast<long long>(malloc_usable_size(p));
    long long const now = liveBytes.fetch_add(bytes) + bytes;
    long long peak = peakBytes.load();
    while (now > peak && !peakBytes.compare_exchange_weak(peak, now)) {
    }
    return p;
}

inline void countedDelete(void* p) {
    if (!p)
        return;
    if (accounting.load(std::memory_order_relaxed))
        liveBytes.fetch_sub(static_cast<long long>(malloc_usable_size(p)));
    std::free(p);
}

/// The heap's peak above its level at construction, while the object lives. Blocks made before
/// and freed meanwhile count negative, so the peak is never overstated.
class HeapPeak {
public:
    HeapPeak() : before_(liveBytes.load()) {
        peakBytes.store(before_);
        accounting = true;
    }
    ~HeapPeak() { accounting = false; }
    HeapPeak(HeapPeak const&) = delete;
    HeapPeak& operator=(HeapPeak const&) = delete;
    /// Bytes live now above the start.
    long long live() const { return liveBytes.load() - before_; }
    /// The highest that has been so far.
    long long peak() const { return peakBytes.load() - before_; }

private:
    long long before_;
};

} // namespace benchsupport

// Kept out of line: once inlined, the compiler takes malloc/free for a mismatch with the new- and
// delete-expressions around them.
[[gnu::noinline]] void* operator new(std::size_t size) {
    return benchsupport::countedNew(size);
}
[[gnu::noinline]] void* operator new[](std::size_t size) {
    return benchsupport::countedNew(size);
}
[[gnu::noinline]] void operator delete(void* p) noexcept {
    benchsupport::countedDelete(p);
}
[[gnu::noinline]] void operator delete[](void* p) noexcept {
    benchsupport::countedDelete(p);
}
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept {
    benchsupport::countedDelete(p);
}
[[gnu::noinline]] void operator delete[](void* p, std::size_t) noexcept {
    benchsupport::countedDelete(p);
}
