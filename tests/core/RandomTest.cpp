/*
 * Tests that mt::Random's get() returns the reference generator's 32-bit word divided by
 * 4294967295, so 0xffffffff would map to exactly 1.0. ReferenceMT is a separate copy of that
 * generator. Its constructor fills the 624-word state and leaves the index at the end, so the
 * first word() call regenerates the whole state before tempering one word. The tests compare the
 * two over several seeds and regenerations, and check that equal seeds agree, that seed() restarts
 * a sequence and that seed bits above 32 are dropped.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "mt/Random.h"

namespace {

// The 1998 reference generator written out as published (genrand with sgenrand), kept apart
// from the engine's code so that each checks the other.
class ReferenceMT {
public:
    // Each further word is 69069 times the one before, kept to 32 bits. The loop leaves mti at N,
    // so the first word() call regenerates the state.
    explicit ReferenceMT(unsigned long seed) {
        mt[0] = seed & 0xffffffffUL;
        for (mti = 1; mti < N; mti++)
            mt[mti] = (69069UL * mt[mti - 1]) & 0xffffffffUL;
    }

    unsigned long word() {
        static unsigned long const mag01[2] = {0x0UL, 0x9908b0dfUL};
        unsigned long y;
        // Regeneration runs in three loops because mt[kk + M] would run past the end. From kk =
        // 227 (N - M) on, the offset M - N wraps to the front, so kk = 227 reads mt[0]. The last
        // word pairs with mt[0] and reads mt[396].
        if (mti >= N) {
            int kk;
            for (kk = 0; kk < N - M; kk++) {
                // y joins the top bit of one word with the low 31 bits of the next, and mag01
                // picks the constant by y's low bit without a branch.
                y = (mt[kk] & 0x80000000UL) | (mt[kk + 1] & 0x7fffffffUL);
                mt[kk] = mt[kk + M] ^ (y >> 1) ^ mag01[y & 0x1UL];
            }
            for (; kk < N - 1; kk++) {
                y = (mt[kk] & 0x80000000UL) | (mt[kk + 1] & 0x7fffffffUL);
                mt[kk] = mt[kk + (M - N)] ^ (y >> 1) ^ mag01[y & 0x1UL];
            }
            y = (mt[N - 1] & 0x80000000UL) | (mt[0] & 0x7fffffffUL);
            mt[N - 1] = mt[M - 1] ^ (y >> 1) ^ mag01[y & 0x1UL];
            mti = 0;
        }
        // Takes one word and tempers it. The final mask keeps 32 bits where unsigned long is wider
        // than 32 bits.
        y = mt[mti++];
        y ^= (y >> 11);
        y ^= (y << 7) & 0x9d2c5680UL;
        y ^= (y << 15) & 0xefc60000UL;
        y ^= (y >> 18);
        return y & 0xffffffffUL;
    }

private:
    static constexpr int N = 624;
    static constexpr int M = 397;
    unsigned long mt[N];
    int mti;
};

} // namespace

TEST(Random, FirstDrawsOfTheDefaultSeed) {
    // Published first outputs of the reference generator seeded with 4357.
    mt::Random r;
    EXPECT_DOUBLE_EQ(r.get(), 3510405877.0 / 4294967295.0);
    EXPECT_DOUBLE_EQ(r.get(), 4290933890.0 / 4294967295.0);
    EXPECT_DOUBLE_EQ(r.get(), 2191955339.0 / 4294967295.0);
    // A fresh default instance must start over. Its decimals check the division on their own, e.g.
    // 3510405877 / 4294967295 ≈ 0.8173300600.
    mt::Random again;
    EXPECT_NEAR(again.get(), 0.8173300600, 1e-10);
    EXPECT_NEAR(again.get(), 0.9990608997, 1e-10);
    EXPECT_NEAR(again.get(), 0.5103543726, 1e-10);
}

TEST(Random, MatchesTheReferenceOverSeveralRegenerations) {
    struct Row {
        unsigned long seed;
        char const* why;
    };
    Row const rows[] = {
        {4357, "default seed"},
        {1, "smallest non-zero seed"},
        {0, "zero seed: an all-zero state stays zero"},
        {0xffffffffUL, "largest 32-bit seed"},
        {19650218, "an arbitrary seed"},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.why);
        mt::Random r(row.seed);
        ReferenceMT ref(row.seed);
        // ASSERT_EQ leaves the whole test at the first mismatch, so later rows go unchecked once
        // one row fails. Exact equality requires get() to divide in the same way.
        for (int i = 0; i < 2000; ++i) // crosses three regenerations of the 624 words
            ASSERT_EQ(r.get(), static_cast<double>(ref.word()) / 4294967295.0) << "draw " << i;
    }
}

TEST(Random, SameSeedSameSequence) {
    mt::Random a;
    mt::Random b(4357);
    mt::Random c(7);
    // c is built with another seed and then reseeded, so seed() must reset all of its state.
    c.seed(4357);
    for (int i = 0; i < 1000; ++i) {
        double va = a.get();
        EXPECT_EQ(va, b.get());
        EXPECT_EQ(va, c.get());
        EXPECT_GE(va, 0.0);
        EXPECT_LE(va, 1.0);
    }
}

TEST(Random, SeedKeepsOnlyLow32Bits) {
    if constexpr (sizeof(unsigned long) > 4) {
        // 2^32 + 5 must act as seed 5, and 700 draws take both past the first regeneration.
        unsigned long wide = (1UL << 32) | 5UL;
        mt::Random a(wide);
        mt::Random b(5);
        for (int i = 0; i < 700; ++i)
            EXPECT_EQ(a.get(), b.get());
    }
}

TEST(Random, ReseedingRestartsTheSequence) {
    mt::Random r(99);
    double first = r.get();
    for (int i = 0; i < 1000; ++i)
        r.get();
    // The 1001 draws before the reseed cross a regeneration, so seed() must reset the index as
    // well as the words.
    r.seed(99);
    EXPECT_EQ(r.get(), first);
}
