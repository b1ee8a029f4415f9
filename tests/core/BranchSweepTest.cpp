// The sentences a branch writes for its surface: the swept patch and the end caps, read back
// from a stream that records what it is given.

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "BranchSweep.h"
#include "vd/GeomStream.h"

namespace {

/// Records every value as a short word ("K16", "T1", "I3", "[", "]", "D", "P", "S:C1"); doubles
/// and points are kept aside with their values.
class RecordingStream : public vd::OGeomStream {
public:
    // Every value written, in order, as one word; sentence() reads this back, and the tests
    // compare it whole.
    std::vector<std::string> words;
    // Each double in the order written. A sweep writes two per point, so point i's s and t sit at
    // 2 * i and 2 * i + 1.
    std::vector<double> doubles;
    // Each point in the order written, so the sweep tests can find row r, column k at r * columns
    // + k.
    std::vector<mt::Point> points;

    // Declaring a string records no word and always answers 0, so only strings actually written
    // show up as "S:" words.
    unsigned int declareString(std::string const&) override { return 0; }
    OGeomStream& operator<<(mt::Normal const&) override { return word("N"); }
    OGeomStream& operator<<(mt::Hpoint const&) override { return word("H"); }
    // Points are both counted as a "P" word and kept with their coordinates for the position
    // checks.
    OGeomStream& operator<<(mt::Point const& p) override {
        points.push_back(p);
        return word("P");
    }
    OGeomStream& operator<<(mt::BaseMatrix<double> const&) override { return word("M"); }
    OGeomStream& operator<<(std::string const& s) override { return word("S:" + s); }
    OGeomStream& operator<<(int i) override { return word("I" + std::to_string(i)); }
    // Doubles are kept too, since texture coordinates are written as plain doubles.
    OGeomStream& operator<<(double d) override {
        doubles.push_back(d);
        return word("D");
    }
    // Keywords and tokens are recorded by their integer value only; the tests compare these
    // numbers as they stand.
    OGeomStream& operator<<(vd::GEKeyWord k) override { return word("K" + std::to_string(int(k))); }
    OGeomStream& operator<<(vd::GEToken t) override { return word("T" + std::to_string(int(t))); }
    OGeomStream& operator<<(char c) override { return word(std::string(1, c)); }

    /// The words from `from` on, joined by blanks, with runs of "P" and "D" counted ("P*45").
    std::string sentence(std::size_t from = 0) const {
        std::ostringstream s;
        // Each pass measures the run of words equal to words[i]. Only a run of "P" or "D" longer
        // than one collapses to "P*n"; any other word is written once per pass, so a repeated
        // index stays as "I8 I8".
        for (std::size_t i = from; i < words.size();) {
            std::size_t j = i;
            while (j < words.size() && words[j] == words[i])
                ++j;
            // The blank goes between words only, so a sentence never starts with a space, whatever
            // `from` is.
            if (i != from)
                s << ' ';
            // A lone "P" or "D" is written plain rather than as "P*1".
            if ((words[i] == "P" || words[i] == "D") && j - i > 1) {
                s << words[i] << '*' << (j - i);
                i = j;
            } else {
                s << words[i];
                ++i;
            }
        }
        return s.str();
    }

private:
    // Taken by value and moved into the list; returning the stream lets the operators chain as the
    // writers expect.
    OGeomStream& word(std::string w) {
        words.push_back(std::move(w));
        return *this;
    }
};

constexpr double pi = std::numbers::pi;

/// n points on a circle of radius 1 in the xy plane.
std::vector<mt::Point> circle(int n) {
    std::vector<mt::Point> pts;
    for (int i = 0; i < n; ++i)
        pts.emplace_back(std::sin(2 * pi * i / n), std::cos(2 * pi * i / n), 0.0);
    return pts;
}

/// Rings up the z axis at z = v for v = 0, 1/(n-1), ..., 1, each scaled by `scale`.
vd::LinkSegment ringsAlongZ(int n, bool closed, double scale = 1.0) {
    vd::LinkSegment rings(vd::LinkPrimitive);
    rings.closed = closed;
    for (int r = 0; r < n; ++r) {
        // For n = 5, v runs 0, 0.25, 0.5, 0.75, 1. A single ring sits at v = 0 instead of dividing
        // by zero.
        double const v = n > 1 ? double(r) / (n - 1) : 0.0;
        // In this product the section is scaled but the lift v is not: at scale 2, ring r still
        // sits at z = r / 4, as the first test checks.
        mt::Matrix frame = mt::scale<double>(scale) * mt::translate<double>(mt::Vector(0, 0, v));
        // Each ring carries its frame, its parameter v, the ring count n and its index r; the last
        // three values are all 1.
        rings.links.emplace_back(frame, v, n, r, 1.0, 1.0, 1.0);
    }
    return rings;
}

// Eight closed section points give nine columns, the seam point repeated, and five rings give five
// rows: 45 points, with an s and a t for each, 90 doubles.
TEST(BranchSweep, ClosedSectionAlongOpenRings) {
    RecordingStream out;
    std::vector<mt::Point> const section = circle(8);
    vd::LinkSegment const rings = ringsAlongZ(5, false, 2.0);
    ASSERT_TRUE(vd::branch::writeSweep(out, section, true, rings));

    // Each index list repeats its first and last entry: nine columns give "I0 I0 I1 ... I8 I8",
    // and five rows "I0 I0 ... I4 I4".
    EXPECT_EQ(out.sentence(), "K16 I9 I2 [ I0 I0 I1 I2 I3 I4 I5 I6 I7 I8 I8 ] I0 I8 "
                              "I5 I2 [ I0 I0 I1 I2 I3 I4 I4 ] I0 I4 "
                              "T1 [ P*45 ] T2 [ D*90 ]");
    ASSERT_EQ(out.points.size(), 45u);
    for (int r = 0; r < 5; ++r) {
        for (int k = 0; k <= 8; ++k) {
            // Column 8 is the seam: k % 8 maps it back onto section point 0.
            mt::Point const& p = out.points[r * 9 + k];
            mt::Point const& q = section[k % 8];
            EXPECT_NEAR(p.x, 2 * q.x, 1e-12) << "ring " << r << " column " << k;
            EXPECT_NEAR(p.y, 2 * q.y, 1e-12) << "ring " << r << " column " << k;
            EXPECT_NEAR(p.z, r / 4.0, 1e-12) << "scaled before it is moved up the path";
            // The seam column sits on point 0's position but carries s = 8 / 8 = 1, so the texture
            // does not wrap back to 0.
            EXPECT_NEAR(out.doubles[2 * (r * 9 + k)], k / 8.0, 1e-12) << "s runs around the section";
            EXPECT_NEAR(out.doubles[2 * (r * 9 + k) + 1], r / 4.0, 1e-12) << "t is the ring's parameter";
        }
    }
}

// Closed rings add a sixth row holding ring 0 again, so the rows read 0 to 5 and the sentence
// counts 54 points and 108 doubles.
TEST(BranchSweep, ClosedRingsRepeatTheFirstRing) {
    RecordingStream out;
    vd::LinkSegment rings = ringsAlongZ(5, true);
    ASSERT_TRUE(vd::branch::writeSweep(out, circle(8), true, rings));
    EXPECT_EQ(out.sentence(), "K16 I9 I2 [ I0 I0 I1 I2 I3 I4 I5 I6 I7 I8 I8 ] I0 I8 "
                              "I6 I2 [ I0 I0 I1 I2 I3 I4 I5 I5 ] I0 I5 "
                              "T1 [ P*54 ] T2 [ D*108 ]");
    for (int k = 0; k <= 8; ++k) {
        // Row 5 starts at point 45, that is 5 rows times 9 columns.
        EXPECT_NEAR(out.points[45 + k].z, 0.0, 1e-12) << "the sixth row is ring 0 again";
        EXPECT_NEAR(out.doubles[2 * (45 + k) + 1], 0.0, 1e-12) << "with ring 0's parameter";
    }
}

// An open section repeats no point: four points give four columns, 0 to 3, over two rings.
TEST(BranchSweep, OpenSectionHasOneColumnPerPoint) {
    RecordingStream out;
    std::vector<mt::Point> const section = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}};
    ASSERT_TRUE(vd::branch::writeSweep(out, section, false, ringsAlongZ(2, false)));
    EXPECT_EQ(out.sentence(), "K16 I4 I2 [ I0 I0 I1 I2 I3 I3 ] I0 I3 "
                              "I2 I2 [ I0 I0 I1 I1 ] I0 I1 T1 [ P*8 ] T2 [ D*16 ]");
    // Point 3 is the last column; its s is the first double of its pair, at index 2 * 3, and
    // equals 3 / 3.
    EXPECT_NEAR(out.doubles[2 * 3], 1.0, 1e-12) << "the last column has s = 1";
    EXPECT_NEAR(out.points[3].x, 3.0, 1e-12) << "and the last point, not the first";
}

TEST(BranchSweep, SingleRingGivesOneRow) {
    RecordingStream out;
    // One ring gives one row, and the row index list shrinks to "I0 I0 I0".
    ASSERT_TRUE(vd::branch::writeSweep(out, circle(4), true, ringsAlongZ(1, false)));
    EXPECT_EQ(out.sentence(), "K16 I5 I2 [ I0 I0 I1 I2 I3 I4 I4 ] I0 I4 I1 I2 [ I0 I0 I0 ] I0 I0 "
                              "T1 [ P*5 ] T2 [ D*10 ]");
}

// writeSweep refuses each of these and leaves the stream without a single word.
TEST(BranchSweep, SweepsWithoutAreaWriteNothing) {
    struct Case {
        std::vector<mt::Point> section;
        bool closed;
        int rings;
        char const* why;
    } const cases[] = {
        {{{1, 0, 0}}, false, 3, "an open section of one point (its texture formula would be 0 / 0)"},
        {{{1, 0, 0}}, true, 3, "a closed section of one point"},
        {{}, true, 3, "an empty closed section"},
        {{}, false, 3, "an empty open section"},
        {{{1, 0, 0}, {0, 1, 0}}, false, 0, "no rings"},
    };
    for (auto const& c : cases) {
        RecordingStream out;
        // ringsAlongZ(0, ...) yields a segment with no links, which makes the last case.
        EXPECT_FALSE(vd::branch::writeSweep(out, c.section, c.closed, ringsAlongZ(c.rings, false))) << c.why;
        EXPECT_TRUE(out.words.empty()) << c.why;
    }
}

// Caps

TEST(BranchCaps, StartCapIsOneNamedPolygon) {
    RecordingStream out;
    // The square spans x from 0 to 2 and y from 0 to 1, so its texture is s = x / 2 and t = y.
    std::vector<mt::Point> const square = {{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {0, 1, 0}};
    vd::branch::writeCap(out, square, mt::translate<double>(mt::Vector(0, 0, 5)), false, "C1");
    // A cap writes one named polygon of four vertices, followed by its points and then its texture
    // doubles.
    EXPECT_EQ(out.sentence(), "K2 K8 T4 S:C1 K9 I1 [ I4 ] T1 [ P*4 ] T2 [ D*8 ] K3");
    double const st[] = {0, 0, 1, 0, 1, 1, 0, 1};
    for (int i = 0; i < 8; ++i)
        EXPECT_NEAR(out.doubles[i], st[i], 1e-12) << "texture maps the outline's box onto [0, 1]";
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(out.points[i].x, square[i].x, 1e-12);
        // Only the frame moves the outline: z = 5 comes from the translation, while x is left as
        // it was.
        EXPECT_NEAR(out.points[i].z, 5.0, 1e-12) << "placed by the frame";
    }
}

TEST(BranchCaps, EndCapRunsBackwards) {
    RecordingStream out;
    std::vector<mt::Point> const square = {{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {0, 1, 0}};
    // An identity frame keeps the points where they are, so the test can compare them with the
    // square run in reverse.
    vd::branch::writeCap(out, square, mt::Matrix(), true, "C2");
    EXPECT_EQ(out.sentence(), "K2 K8 T4 S:C2 K9 I1 [ I4 ] T1 [ P*4 ] T2 [ D*8 ] K3");
    // Reversed, the corners come as (0, 1), (2, 1), (2, 0), (0, 0), which map to these s and t
    // pairs.
    double const st[] = {0, 1, 1, 1, 1, 0, 0, 0};
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(out.points[i].x, square[3 - i].x, 1e-12);
        EXPECT_NEAR(out.points[i].y, square[3 - i].y, 1e-12);
    }
    for (int i = 0; i < 8; ++i)
        EXPECT_NEAR(out.doubles[i], st[i], 1e-12);
}

TEST(BranchCaps, OutlineWithoutExtentGetsZeroCoordinates) {
    // A flat outline on the x axis has no extent in y; its texture formula would divide by zero.
    RecordingStream out;
    std::vector<mt::Point> const flat = {{-1, 0, 0}, {0, 0, 0}, {1, 0, 0}};
    vd::branch::writeCap(out, flat, mt::Matrix(), false, "C1");
    // x runs from -1 to 1, so s = (x + 1) / 2 gives 0, 0.5 and 1; the y extent is zero, so every t
    // is 0.
    double const st[] = {0, 0, 0.5, 0, 1, 0};
    ASSERT_EQ(out.doubles.size(), 6u);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(out.doubles[i], st[i]) << "coordinate " << i;
}

TEST(BranchCaps, UnitCoordinate) {
    struct Case {
        double value, lo, hi, expected;
        char const* why;
    } const cases[] = {
        {1.5, 1, 2, 0.5, "middle of the range"},
        {1, 1, 2, 0, "low end"},
        {2, 1, 2, 1, "high end"},
        {3, 3, 3, 0, "no extent gives 0"},
    };
    // Taken together, these cases read as (value - lo) / (hi - lo), giving 0 when hi equals lo:
    // 1.5 in [1, 2] gives 0.5.
    for (auto const& c : cases)
        EXPECT_EQ(vd::branch::unitCoordinate(c.value, c.lo, c.hi), c.expected) << c.why;
}

} // namespace
