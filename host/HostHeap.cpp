#include "HostHeap.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace host::heap {

namespace {

constexpr std::size_t kGrain = 16;
constexpr std::size_t kSizes = kLargestPooled / kGrain;

/// The size class of a block of 1 to kLargestPooled bytes.
std::size_t sizeClass(std::size_t bytes) {
    return (bytes - 1) / kGrain;
}

bool pooled(std::size_t bytes) {
    return bytes - 1 < kLargestPooled; // 0 wraps round and goes to the system
}

/// The freed blocks of one thread, a list per size class threaded through the blocks themselves.
class FreeLists {
public:
    FreeLists() = default;
    FreeLists(FreeLists const&) = delete;
    FreeLists& operator=(FreeLists const&) = delete;
    ~FreeLists();

    void* take(std::size_t c) {
        Block* b = head_[c];
        if (!b)
            return nullptr;
        head_[c] = b->next;
        --count_[c];
        return b;
    }
    bool keep(void* p, std::size_t c) {
        if (count_[c] >= kKeptPerSize)
            return false;
        auto* b = static_cast<Block*>(p);
        b->next = head_[c];
        head_[c] = b;
        ++count_[c];
        return true;
    }
    void releaseAll() noexcept {
        for (std::size_t c = 0; c < kSizes; ++c) {
            while (void* p = take(c))
                ::operator delete(p);
        }
    }

private:
    struct Block {
        Block* next;
    };
    Block* head_[kSizes] = {};
    std::uint32_t count_[kSizes] = {};
};

// Set once the thread's lists have been destroyed: objects freed later in the thread's (or the
// program's) end go straight back to the system. Trivially destroyed, so it can still be read.
thread_local bool listsGone = false;
thread_local FreeLists lists;

FreeLists::~FreeLists() {
    releaseAll();
    listsGone = true;
}

} // namespace

void* allocate(std::size_t bytes) {
    if (!kKeepsBlocks || !pooled(bytes))
        return ::operator new(bytes);
    std::size_t const c = sizeClass(bytes);
    if (!listsGone)
        if (void* p = lists.take(c))
            return p;
    // Every block of a class has the class's full size, whichever list it ends on.
    return ::operator new((c + 1) * kGrain);
}

void release(void* p, std::size_t bytes) noexcept {
    if (!p)
        return;
    if (!kKeepsBlocks || !pooled(bytes)) {
        // Unsized: clang leaves sized deallocation off unless asked.
        ::operator delete(p);
        return;
    }
    std::size_t const c = sizeClass(bytes);
    if (listsGone || !lists.keep(p, c))
        ::operator delete(p);
}

namespace {

/// Small arrays share the kept blocks of their size; the rest, and every array where nothing is
/// kept, come from malloc or calloc and go back to free.
bool keptArray(std::size_t bytes) {
    return kKeepsBlocks && pooled(bytes);
}

} // namespace

void* allocateArray(std::size_t bytes, bool zeroed) {
    if (bytes == 0)
        return nullptr;
    if (keptArray(bytes)) {
        void* p = allocate(bytes);
        if (zeroed)
            std::memset(p, 0, bytes);
        return p;
    }
    void* p = zeroed ? std::calloc(1, bytes) : std::malloc(bytes);
    if (!p)
        throw std::bad_alloc();
    return p;
}

void releaseArray(void* p, std::size_t bytes) noexcept {
    if (!p)
        return;
    if (keptArray(bytes))
        release(p, bytes);
    else
        std::free(p);
}

} // namespace host::heap
