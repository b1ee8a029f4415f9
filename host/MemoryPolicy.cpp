#include "MemoryPolicy.h"

#include <dlfcn.h>

#include <cstddef>
#include <cstdio>
#include <fstream>
#include <string>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

// jemalloc reads this at its first allocation (a weak symbol in the library that a program's own
// definition overrides). thp:always asks for huge pages on every extent jemalloc maps, which under
// the system's `madvise` mode is what turns them on; where the system has them off, the request is
// ignored. The decay times of -1 keep freed pages for reuse instead of purging them: a rebuild frees
// as much as the next one makes. Without jemalloc in the process the string is never read.
extern "C" {
extern char const* malloc_conf;
char const* malloc_conf = "thp:always,metadata_thp:auto,dirty_decay_ms:-1,muzzy_decay_ms:-1";
}

namespace host {

namespace {

using Mallctl = int (*)(char const*, void*, std::size_t*, void*, std::size_t);

/// jemalloc's control interface when jemalloc serves this process's allocations.
Mallctl jemalloc() {
    return reinterpret_cast<Mallctl>(::dlsym(RTLD_DEFAULT, "mallctl"));
}

bool sanitized() {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    return true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
    return true;
#else
    return false;
#endif
#else
    return false;
#endif
}

/// The system's transparent huge page mode: "always", "madvise" or "never" ("unknown" where it
/// does not say).
std::string hugePageMode() {
    std::ifstream in("/sys/kernel/mm/transparent_hugepage/enabled");
    std::string word;
    while (in >> word)
        if (word.size() > 2 && word.front() == '[' && word.back() == ']')
            return word.substr(1, word.size() - 2);
    return "unknown";
}

} // namespace

void applyMemoryPolicy() {
    if (sanitized() || jemalloc())
        return;
#if defined(__GLIBC__)
    // Freed memory stays in the process, and large blocks come from the heap rather than from
    // mappings of their own, which glibc would hand back at each free.
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    mallopt(M_TOP_PAD, 64 << 20);
    mallopt(M_MMAP_MAX, 0);
#endif
}

std::string memoryPolicy() {
    std::string const pages = "transparent huge pages " + hugePageMode();
    if (sanitized())
        return "the sanitizer's allocator";
    if (Mallctl const ctl = jemalloc()) {
        char const* version = nullptr;
        char const* thp = nullptr;
        std::size_t size = sizeof(char const*);
        ctl("version", &version, &size, nullptr, 0);
        size = sizeof(char const*);
        ctl("opt.thp", &thp, &size, nullptr, 0);
        std::string line = std::string("jemalloc ") + (version ? version : "?") + ": huge pages asked for (";
        line += thp ? thp : "?";
        return line + "), " + pages + ", freed memory kept";
    }
    return "the system allocator: freed memory kept, no huge pages asked for (" + pages + ")";
}

} // namespace host
