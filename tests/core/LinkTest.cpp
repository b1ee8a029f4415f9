/*
 * Checks vd::Link's constructor defaults and argument order, and that vd::LinkSegment starts open
 * and empty and keeps its flags and links when copied.
 */
#include <gtest/gtest.h>

#include "vd/Link.h"

TEST(Link, DefaultsCarryNoState) {
    vd::Link l;
    EXPECT_FALSE(l.hasState);
    EXPECT_EQ(l.v, 0.0);
    EXPECT_EQ(l.index, 0);
    EXPECT_EQ(l.count, 1);
    EXPECT_EQ(l.state6000, 1.0);
    EXPECT_EQ(l.state6003, 1.0);
    EXPECT_EQ(l.state6004, 1.0);
    EXPECT_FALSE(l.frame.isZero3(1e-6));

    // The two-argument form sets hasState from its flag and still leaves count at 1.
    vd::Link withFlag(mt::translate<double>(mt::Vector(1, 2, 3)), true);
    EXPECT_TRUE(withFlag.hasState);
    EXPECT_EQ(withFlag.frame.getPosition().z, 3.0);
    EXPECT_EQ(withFlag.count, 1);
}

TEST(Link, SevenArgumentConstructorTakesCountBeforeIndexAnd6003Before6000) {
    // The order is frame, v, count, index, state6003, state6000, state6004; every value differs,
    // so a swapped pair would show.
    vd::Link l(mt::Matrix(), 0.25, 7, 3, 0.5, 2.0, 4.0);
    EXPECT_TRUE(l.hasState);
    EXPECT_EQ(l.v, 0.25);
    EXPECT_EQ(l.count, 7);
    EXPECT_EQ(l.index, 3);
    EXPECT_EQ(l.state6003, 0.5);
    EXPECT_EQ(l.state6000, 2.0);
    EXPECT_EQ(l.state6004, 4.0);
}

TEST(Link, PureTranslationFrameIsDegenerate) {
    // The 3x3 block is all zero and only the translation row is set, so the frame is degenerate
    // whatever its position.
    mt::Matrix m(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 3, 1);
    EXPECT_TRUE(vd::Link(m, false).frame.isZero3(1e-6));
}

TEST(LinkSegment, StartsOpenAndEmpty) {
    // Flag value 4 must map to LinkDistributed.
    vd::LinkSegment s(vd::LinkTypeFlag(4));
    EXPECT_EQ(s.type, vd::LinkDistributed);
    EXPECT_FALSE(s.closed);
    EXPECT_TRUE(s.links.empty());
    s.closed = true;
    s.links.emplace_back();
    vd::LinkSegment copy = s;
    EXPECT_TRUE(copy.closed);
    EXPECT_EQ(copy.links.size(), 1u);
}
