// The variation's choice of one child per copy: cyclic, proportional, random and switched, and
// the conversion of a fraction of the children into a child position.

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "GeomTestMessages.h"
#include "mt/Random.h"
#include "vd/BaseNode.h"
#include "vd/Count.h"
#include "vd/ParameterSetData.h"
#include "vd/Variation.h"

namespace {

using vd::childAt;
using vd::chooseVariation;

// The largest unsigned int serves as both the child count and the expected answer in the overflow
// row, because chooseVariation reports "no child" by returning n.
constexpr unsigned int uintMax = std::numeric_limits<unsigned int>::max();

// One row of the choice table: the arguments of chooseVariation in call order (mode, copy index,
// copy count, seed, switch index, child count n), then the child it must return.
struct ChoiceCase {
    int mode, index, count, seed, switchIndex;
    unsigned int n;
    unsigned int expected; // n or more: no child
    char const* why;
};

// The rows pin down four modes. Mode 0 is cyclic: index mod n. Mode 1 is proportional: index * n /
// count, truncated toward zero, and any index gives child 0 when count is 0. Mode 2 is random:
// floor of draw * n, where copy k takes draw k + 1 of the seed's sequence. Mode 3 is switch: with
// two or more children, child 1 when the index equals the switch index, else child 0. Any other
// mode acts as cyclic. Examples: 2 * 3 / 4 = 1.5 gives child 1, and 0.8173 * 10 gives child 8.
TEST(VariationChoice, Table) {
    // The random rows use the reference MT19937 sequence for seed 4357: 0.8173300600,
    // 0.9990608997, 0.5103543726.
    ChoiceCase const cases[] = {
        {0, 7, 1, 0, 0, 3, 1, "cyclic: 7 mod 3"},
        {0, 2, 1, 0, 0, 3, 2, "cyclic below n"},
        {0, 3, 1, 0, 0, 3, 0, "cyclic wraps at n"},
        {0, 5, 1, 0, 0, 1, 0, "one child is always chosen"},
        {0, -1, 1, 0, 0, 3, 0, "a negative index wraps as unsigned: 4294967295 mod 3"},
        {-1, 7, 1, 0, 0, 3, 1, "an unknown mode acts as cyclic"},
        {4, 4, 1, 0, 0, 3, 1, "an unknown mode above 3 acts as cyclic"},
        {1, 0, 4, 0, 0, 3, 0, "proportional: the first copy"},
        {1, 2, 4, 0, 0, 3, 1, "proportional: 1.5 truncated"},
        {1, 3, 4, 0, 0, 3, 2, "proportional: 2.25 truncated"},
        {1, 4, 4, 0, 0, 3, 3, "proportional: index equal to count chooses none"},
        {1, -1, 4, 0, 0, 3, 0, "proportional: -0.75 truncates toward zero"},
        {1, -3, 2, 0, 0, 3, 3, "proportional: -4.5 lies before every child"},
        {1, 0, 0, 0, 0, 3, 0, "no count, index 0 (0/0): child 0"},
        {1, 5, 0, 0, 0, 3, 0, "no count, positive index (infinity): child 0"},
        {1, -5, 0, 0, 0, 3, 0, "no count, negative index (minus infinity): child 0"},
        {1, INT_MAX, 1, 0, 0, uintMax, uintMax, "a quotient far beyond the int range chooses none"},
        {2, 0, 1, 4357, 0, 3, 2, "random: 0.817 of 3"},
        {2, 1, 1, 4357, 0, 3, 2, "random: second draw 0.999 of 3"},
        {2, 2, 1, 4357, 0, 3, 1, "random: third draw 0.510 of 3"},
        {2, 0, 1, 4357, 0, 10, 8, "random: 0.817 of 10"},
        {2, 1, 1, 4357, 0, 10, 9, "random: 0.999 of 10"},
        {2, 2, 1, 4357, 0, 10, 5, "random: 0.510 of 10"},
        {2, 1, 7, 4357, 0, 10, 9, "random: the count plays no part"},
        {2, -1, 1, 4357, 0, 3, 0, "random: a negative index draws nothing and takes child 0"},
        {3, 2, 1, 0, 2, 1, 0, "switch with one child: always child 0"},
        {3, 2, 1, 0, 2, 2, 1, "switch at the switch index"},
        {3, 1, 1, 0, 2, 2, 0, "switch before the switch index"},
        {3, 3, 1, 0, 2, 2, 0, "switch after the switch index"},
        {3, 0, 1, 0, 0, 3, 1, "switch at index 0 with three children"},
    };
    // Each row makes its own call, so a random row's answer depends only on its seed and index,
    // not on the rows checked before it.
    for (ChoiceCase const& c : cases)
        EXPECT_EQ(chooseVariation(c.mode, c.index, c.count, c.seed, c.switchIndex, c.n), c.expected) << c.why;
}

TEST(VariationChoice, RandomIndicesBeyondTheBoundDrawAsTheBound) {
    // No copy has an index beyond the bound; one typed into a data tag draws no further than the
    // bound's own draw, so the largest int costs no two billion draws.
    for (int seed : {4357, 99991}) {
        for (unsigned int n : {3u, 10u, 17u}) {
            // The expected child is rebuilt by hand. A fresh generator is stepped countLimit + 1
            // times, because index k takes draw k + 1. INT_MAX and countLimit + 1 must then give
            // that same child.
            unsigned int const atBound = chooseVariation(2, vd::countLimit, 1, seed, 0, n);
            mt::Random random(static_cast<unsigned long>(seed));
            double draw = 0.0;
            for (int i = 0; i <= vd::countLimit; ++i)
                draw = random.get();
            EXPECT_EQ(atBound, static_cast<unsigned int>(std::floor(draw * n))) << seed << " " << n;
            // INT_MAX is the largest index a data tag can hold, and countLimit + 1 is the first
            // index past the bound; both must answer as the bound does.
            EXPECT_EQ(chooseVariation(2, INT_MAX, 1, seed, 0, n), atBound) << seed << " " << n;
            EXPECT_EQ(chooseVariation(2, vd::countLimit + 1, 1, seed, 0, n), atBound) << seed << " " << n;
        }
    }
}

TEST(VariationChoice, RandomFollowsOneSequencePerSeed) {
    // A copy's choice depends only on the seed and its index, and neighbouring copies take
    // successive draws of one sequence.
    for (int seed : {1, 4357, 99991, -7}) {
        // The reference generator advances once per index, so at index k it holds draw k + 1,
        // which chooseVariation must reach from the seed alone.
        mt::Random random(static_cast<unsigned long>(seed));
        for (int index = 0; index < 40; ++index) {
            double const draw = random.get();
            for (unsigned int n : {1u, 2u, 5u, 17u}) {
                unsigned int const expected = static_cast<unsigned int>(std::floor(draw * n));
                unsigned int const chosen = chooseVariation(2, index, 1, seed, 0, n);
                EXPECT_EQ(chosen, expected) << "seed " << seed << " index " << index << " n " << n;
                // A second identical call must give the same child, so asking does not use up a
                // draw for that index.
                EXPECT_EQ(chooseVariation(2, index, 1, seed, 0, n), chosen) << "the same on every call";
            }
        }
    }
}

TEST(VariationChoice, RandomDrawsAreTheSequencesInAnyOrderOfAsking) {
    // Copies ask in turn, but a rebuild may ask again from the start, jump back, or alternate
    // seeds: each answer is still the draw a fresh generator gives at that index.
    auto fresh = [](int seed, int index, unsigned int n) {
        mt::Random random(static_cast<unsigned long>(seed));
        double draw = 0.0;
        for (int i = 0; i <= index; ++i)
            draw = random.get();
        return static_cast<unsigned int>(std::floor(draw * n));
    };
    // The asks repeat an index, step back from 624 to 623, switch seeds mid-run and include a
    // negative index. They also cross 624 and 1248, where MT19937 regenerates its 624-word state.
    struct Ask {
        int seed, index;
    } const asks[] = {{4357, 700},  {4357, 3},    {4357, 3},   {4357, 624}, {4357, 623}, {99991, 5},
                      {4357, 5},    {99991, 1300}, {99991, 0}, {-7, 2},     {-7, -1},    {-7, 2},
                      {4357, 1248}, {4357, 1249}, {1, 0},      {1, 10}};
    // With n = 1000, draws that n = 7 would map to the same child are told apart.
    for (unsigned int n : {7u, 1000u}) {
        for (Ask const& a : asks) {
            // A negative index draws nothing and answers child 0, as in the table row for index
            // -1.
            unsigned int const expected = a.index < 0 ? 0u : fresh(a.seed, a.index, n);
            EXPECT_EQ(chooseVariation(2, a.index, 1, a.seed, 0, n), expected)
                << "seed " << a.seed << " index " << a.index << " n " << n;
        }
    }
}

// A row for childAt: q is a fraction already scaled by the child count n, and expected is the
// child position, where n means none.
struct ChildAtCase {
    double q;
    unsigned int n, expected;
    char const* why;
};

// The rows show that childAt truncates q toward zero and answers n for anything that is not finite
// or falls outside 0 to n - 1. For example, -0.5 truncates to 0 and is kept, -1.0 gives none, and
// 4294967294.5 of uintMax children gives uintMax - 1. With n = 0, the answer 0 is already "none".
TEST(VariationChildAt, Table) {
    double const inf = std::numeric_limits<double>::infinity();
    ChildAtCase const cases[] = {
        {2.5, 3, 2, "truncated"},
        {0.0, 3, 0, "the first child"},
        {3.0, 3, 3, "a draw of exactly 1 of n children: none"},
        {-0.5, 3, 0, "truncation toward zero"},
        {-1.0, 3, 3, "before the first child: none"},
        {inf, 3, 3, "infinity: none"},
        {-inf, 3, 3, "minus infinity: none"},
        {std::nan(""), 3, 3, "not a number: none"},
        {1e300, 3, 3, "far beyond the int range: none"},
        {-1e300, 3, 3, "far below the int range: none"},
        {4294967294.5, uintMax, uintMax - 1, "the last of the most children"},
        {0.0, 0, 0, "no children: none"},
    };
    for (ChildAtCase const& c : cases)
        EXPECT_EQ(childAt(c.q, c.n), c.expected) << c.why;
}

// Component

TEST(Variation, Defaults) {
    vd::ParameterSetData p;
    vd::Variation variation;
    // init writes the defaults into the parameter set, and its second argument lands in float
    // 9005: here, 100.0.
    ASSERT_TRUE(variation.init(p, 100.0));
    EXPECT_EQ(variation.type(), "Variation");
    // Int 1000 holds the mode (default 2, random), 1001 the seed (default 4357, the seed of the
    // table's random rows) and 1002 the switch index. The later tests write these ids to steer the
    // choice.
    EXPECT_EQ(p.getInt(1000), 2);
    EXPECT_EQ(p.getInt(1001), 4357);
    EXPECT_EQ(p.getInt(1002), 0);
    EXPECT_EQ(p.getInt(9003), 0);
    EXPECT_DOUBLE_EQ(p.getFloat(9004), 0.0);
    EXPECT_DOUBLE_EQ(p.getFloat(9005), 100.0);
    // The ints 1000 to 1002 share their numbers with reserved ids of other kinds.
    EXPECT_EQ(p.getString(1000), "");
}

// children is the n passed to getLinkBehaviour, and chosen is the one position that must carry
// LinkOther while all others stay 0.
struct FlagsCase {
    int mode, index, count;
    unsigned int children;
    int chosen; // -1: none
    char const* why;
};

// Each row gets a new parameter set, so one row's mode and copy state cannot leak into the next.
// The mode is written after init so that it overrides the default.
TEST(Variation, OneChildPerCopy) {
    FlagsCase const cases[] = {
        {0, 7, 8, 3, 1, "cyclic: copy 7 of three children"},
        {1, 2, 4, 3, 1, "proportional: half way"},
        {1, 4, 4, 3, -1, "proportional, index equal to count: no child"},
        {1, 3, 0, 3, 0, "proportional, a copy handed no count: child 0"},
        {2, 0, 1, 3, 2, "random with the default seed: 0.817 of 3"},
        {2, 2, 5, 3, 1, "random with the default seed: 0.510 of 3"},
        {3, 0, 5, 2, 1, "switch at the default index 0"},
        {3, 1, 5, 2, 0, "switch: another copy"},
        {-1, 4, 5, 3, 1, "an unknown mode acts as cyclic"},
        {2, 5, 9, 1, 0, "a single child"},
    };
    for (FlagsCase const& c : cases) {
        vd::ParameterSetData p;
        vd::Variation variation;
        ASSERT_TRUE(variation.init(p, 1.0));
        p.setInt(1000, c.mode);
        // The last two arguments are the copy index and copy count, which the variation reads as
        // its index and count.
        p.setState(mt::Matrix(), mt::Matrix(), 0, 1.0, 1.0, 1.0, c.index, c.count);
        std::vector<vd::LinkTypeFlag> expected(c.children, vd::LinkTypeFlag(0));
        if (c.chosen >= 0)
            expected[c.chosen] = vd::LinkOther;
        // Each call gets a fresh vector, and the second call must return the same flags as the
        // first, in every mode.
        for (int call = 0; call < 2; ++call) {
            std::vector<vd::LinkTypeFlag> flags;
            EXPECT_TRUE(variation.getLinkBehaviour(p, flags, c.children)) << c.why;
            EXPECT_EQ(flags, expected) << c.why << (call ? ", called again" : "");
        }
    }
}

// The mode stays at its default, random, so only the seed 12345 decides the choice. Copy k must
// pick floor(draw k + 1 * 4) from a reference generator with the same seed.
TEST(Variation, SeedAndSwitchIndex) {
    vd::ParameterSetData p;
    vd::Variation variation;
    ASSERT_TRUE(variation.init(p, 1.0));
    p.setInt(1001, 12345);
    mt::Random random(12345);
    for (int index = 0; index < 6; ++index) {
        p.setState(mt::Matrix(), mt::Matrix(), 0, 1.0, 1.0, 1.0, index, 6);
        // The reference generator advances once per copy in index order, so chosen is the draw for
        // this copy's index.
        auto const chosen = static_cast<std::size_t>(std::floor(random.get() * 4));
        std::vector<vd::LinkTypeFlag> flags;
        variation.getLinkBehaviour(p, flags, 4);
        ASSERT_EQ(flags.size(), 4u);
        for (std::size_t k = 0; k < 4; ++k)
            EXPECT_EQ(flags[k], k == chosen ? vd::LinkOther : vd::LinkTypeFlag(0)) << index;
    }
    // Mode 3 with switch index 4 and two children: copy 4 takes child 1, and copies 3 and 5 take
    // child 0.
    p.setInt(1000, 3);
    p.setInt(1002, 4);
    for (int index : {3, 4, 5}) {
        p.setState(mt::Matrix(), mt::Matrix(), 0, 1.0, 1.0, 1.0, index, 6);
        std::vector<vd::LinkTypeFlag> flags;
        variation.getLinkBehaviour(p, flags, 2);
        std::vector<vd::LinkTypeFlag> const expected = index == 4
                                                           ? std::vector{vd::LinkTypeFlag(0), vd::LinkOther}
                                                           : std::vector{vd::LinkOther, vd::LinkTypeFlag(0)};
        EXPECT_EQ(flags, expected) << index;
    }
}

// A minimal scene node to place under id 9006. It answers identity matrices and -1 from intersect,
// because the test only checks that its presence is announced.
class Reference : public vd::BaseNode {
public:
    std::string getName() const override { return "reference"; }
    mt::Matrix getWorldToObject() const override { return mt::Matrix(); }
    mt::Matrix getParentToObject() const override { return mt::Matrix(); }
    double intersect(mt::Point const&, mt::Vector const&, bool) const override { return -1.0; }
};

TEST(Variation, DistanceReferenceIsAnnouncedOnly) {
    vdtest::MessageRecorder messages;
    vd::ParameterSetData p;
    vd::Variation variation;
    ASSERT_TRUE(variation.init(p, 1.0));
    p.setInt(1000, 0);
    p.setState(mt::Matrix(), mt::Matrix(), 0, 1.0, 1.0, 1.0, 1, 3);
    std::vector<vd::LinkTypeFlag> flags;
    // With zero children, the flags stay empty.
    variation.getLinkBehaviour(p, flags, 0);
    EXPECT_TRUE(flags.empty()) << "no children";

    Reference reference;
    // With the reference set, a call with no children still records no debug message, so the
    // reference is read only when there are children to choose from.
    p.setObject(9006, &reference);
    variation.getLinkBehaviour(p, flags, 0);
    EXPECT_TRUE(messages.debugs.empty()) << "no children: nothing is read";
    // With two children, cyclic mode and copy 1, child 1 is chosen just as without a reference,
    // and the message is recorded exactly once.
    variation.getLinkBehaviour(p, flags, 2);
    EXPECT_EQ(messages.debugs, std::vector<std::string>{"Distance Reference found..."});
    EXPECT_EQ(flags, (std::vector{vd::LinkTypeFlag(0), vd::LinkOther})) << "the choice is unchanged";
    EXPECT_TRUE(messages.errors.empty());
}

} // namespace
