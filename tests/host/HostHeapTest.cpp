#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <vector>

#include "HostHeap.h"

namespace {

bool aligned(void* p) {
    return reinterpret_cast<std::uintptr_t>(p) % __STDCPP_DEFAULT_NEW_ALIGNMENT__ == 0;
}

struct Sized : host::FromHostHeap {
    virtual ~Sized() = default;
};
struct Larger : Sized {
    char payload[200] = {};
};

} // namespace

TEST(HostHeap, KeepsFreedBlocksOfASizeForTheNextOfThatSize) {
    if (!host::heap::kKeepsBlocks)
        GTEST_SKIP() << "nothing is kept under AddressSanitizer";
    struct Row {
        std::size_t freed;
        std::size_t asked;
        bool sameBlock;
        char const* why;
    } const rows[] = {
        {24, 24, true, "the same size"},
        {24, 32, true, "both round up to 32 bytes"},
        {32, 33, false, "33 bytes round up to the next class"},
        {host::heap::kLargestPooled, host::heap::kLargestPooled, true, "the largest kept size"},
    };
    for (Row const& r : rows) {
        void* p = host::heap::allocate(r.freed);
        host::heap::release(p, r.freed);
        void* q = host::heap::allocate(r.asked);
        EXPECT_EQ(q == p, r.sameBlock) << r.why;
        host::heap::release(q, r.asked);
    }
}

TEST(HostHeap, BlocksAreAlignedAndWhole) {
    // Every size, kept or not, including one no class holds; writing all of each block is what
    // AddressSanitizer checks the size against.
    std::vector<std::size_t> const sizes{1, 15, 16, 17, 100, host::heap::kLargestPooled, host::heap::kLargestPooled + 1,
                                         10000};
    for (int round = 0; round < 2; ++round) // the second round takes the blocks the first kept
        for (std::size_t n : sizes) {
            auto* p = static_cast<unsigned char*>(host::heap::allocate(n));
            EXPECT_TRUE(aligned(p)) << n;
            for (std::size_t i = 0; i < n; ++i)
                p[i] = static_cast<unsigned char>(i);
            host::heap::release(p, n);
        }
    host::heap::release(nullptr, 16); // ignored
}

TEST(HostHeap, KeepsAtMostItsShareOfASize) {
    if (!host::heap::kKeepsBlocks)
        GTEST_SKIP() << "nothing is kept under AddressSanitizer";
    // Blocks of the size kept by earlier tests are taken out of the way first.
    std::vector<void*> earlier(host::heap::kKeptPerSize);
    for (void*& p : earlier)
        p = host::heap::allocate(48);
    std::size_t const n = host::heap::kKeptPerSize + 10;
    std::vector<void*> blocks(n);
    for (void*& p : blocks)
        p = host::heap::allocate(48);
    for (void* p : blocks)
        host::heap::release(p, 48);
    // The last blocks freed beyond the share went back to the system; the share is handed out
    // newest first.
    std::set<void*> const kept(blocks.begin(), blocks.begin() + static_cast<std::ptrdiff_t>(host::heap::kKeptPerSize));
    std::vector<void*> again(host::heap::kKeptPerSize);
    for (void*& p : again) {
        p = host::heap::allocate(48);
        EXPECT_TRUE(kept.count(p)) << "a block beyond the share was kept";
    }
    for (void* p : again)
        host::heap::release(p, 48);
    for (void* p : earlier)
        host::heap::release(p, 48);
}

TEST(HostHeap, ObjectsAreFreedWithTheirOwnSize) {
    if (!host::heap::kKeepsBlocks)
        GTEST_SKIP() << "nothing is kept under AddressSanitizer";
    // Freed through the base, the larger object's block goes to its own size's list.
    Sized* big = new Larger;
    void* const where = big;
    delete big;
    Sized* small = new Sized;
    EXPECT_NE(static_cast<void*>(small), where);
    delete small;
    Sized* again = new Larger;
    EXPECT_EQ(static_cast<void*>(again), where);
    delete again;
}
