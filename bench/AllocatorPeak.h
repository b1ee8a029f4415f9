#pragma once
// The heap peak of a case as the allocator counts it. The host's geometry arrays come straight
// from malloc, past operator new, so HeapPeak alone misses the bulk of a large import. With
// jemalloc in the process its own peak of the calling thread counts every block, whichever way it
// came; without it the peak falls back to HeapPeak's (operator new only), and `whole()` says so.
// Includes HeapPeak.h, which replaces operator new: include it from one file only.

#include <dlfcn.h>

#include <cstddef>
#include <cstdint>
#include <optional>

#include "HeapPeak.h"

namespace benchsupport {

class AllocatorPeak {
public:
    AllocatorPeak() {
        if (ctl_ && ctl_("thread.peak.reset", nullptr, nullptr, nullptr, 0) == 0)
            return;
        ctl_ = nullptr;
        fallback_.emplace();
    }
    AllocatorPeak(AllocatorPeak const&) = delete;
    AllocatorPeak& operator=(AllocatorPeak const&) = delete;

    /// Whether the peak counts every block (the allocator's own count), not only operator new's.
    bool whole() const { return ctl_ != nullptr; }
    /// The most the thread has held above its level at construction, in bytes.
    long long peak() const {
        if (fallback_)
            return fallback_->peak();
        std::uint64_t bytes = 0;
        std::size_t size = sizeof bytes;
        return ctl_("thread.peak.read", &bytes, &size, nullptr, 0) == 0 ? static_cast<long long>(bytes) : -1;
    }

private:
    using Mallctl = int (*)(char const*, void*, std::size_t*, void*, std::size_t);
    Mallctl ctl_ = reinterpret_cast<Mallctl>(::dlsym(RTLD_DEFAULT, "mallctl"));
    std::optional<HeapPeak> fallback_;
};

} // namespace benchsupport
