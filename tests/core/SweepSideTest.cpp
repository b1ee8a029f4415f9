// Which side of a swept tube faces out in the host: the measure of how a section turns about the
// way its rings advance, and the branch's sweep written with it, over hand-made and random tubes.

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>
#include <vector>

#include "BranchSweep.h"
#include "MeshVolume.h"
#include "SweepSide.h"
#include "vd/MeshData.h"
#include "vd/PolygonStream.h"

using mt::Matrix;
using mt::Point;
using mt::Vector;

namespace {

constexpr double kPi = std::numbers::pi;

/// A regular n-gon of radius r about the origin in the xy plane, counter-clockwise seen from +z
/// unless `clockwise`.
std::vector<Point> polygon(int n, double r, bool clockwise) {
    std::vector<Point> p;
    for (int i = 0; i < n; ++i) {
        double const a = (clockwise ? -2.0 : 2.0) * kPi * i / n;
        p.emplace_back(r * std::cos(a), r * std::sin(a), 0.0);
    }
    return p;
}

Matrix at(double x, double y, double z) {
    return mt::translate<double>(Vector(x, y, z));
}

} // namespace

TEST(SweepSide, TheSectionsTurnAgainstTheRingsAdvanceDecides) {
    // Rings on the z axis, 1 apart unless said otherwise; a frame maps a point p to frame * p.
    Matrix const mirrorX = mt::scale<double>(Vector(-1, 1, 1));
    Matrix const squash = mt::scale<double>(Vector(3, 0.5, 2));
    struct Row {
        std::vector<Point> section;
        std::vector<Matrix> frames;
        bool facesAxis;
        char const* why;
    } const rows[] = {
        {polygon(4, 1, false),
         {at(0, 0, 0), at(0, 0, 1), at(0, 0, 2)},
         false,
         "counter-clockwise about the advance: the host's own circles, outward already"},
        {polygon(4, 1, true), {at(0, 0, 0), at(0, 0, 1), at(0, 0, 2)}, true, "clockwise: faces the axis"},
        {polygon(4, 1, false), {at(0, 0, 2), at(0, 0, 1), at(0, 0, 0)}, true, "rings running down turn it"},
        {polygon(4, 1, true), {at(0, 0, 2), at(0, 0, 1), at(0, 0, 0)}, false, "and turn it back"},
        {polygon(4, 1, false),
         {mirrorX * at(0, 0, 0), mirrorX * at(0, 0, 1)},
         true,
         "a mirroring frame carries the section the other way round"},
        {polygon(4, 1, false),
         {squash * at(0, 0, 0), squash * at(0, 0, 1)},
         false,
         "a frame that squashes without mirroring keeps the turn"},
        {polygon(6, 1, true),
         {at(5, -2, 0), at(5, -2, 3), mt::scale<double>(0.0) * at(5, -2, 4)},
         true,
         "away from the origin, with a tip shrunk to a point"},
        {polygon(5, 1, false), {at(0, 0, 0)}, false, "a single ring has no advance"},
        {polygon(5, 1, false), {at(1, 1, 1), at(1, 1, 1)}, false, "rings in one place do not advance"},
        {{Point(0, 0, 0), Point(1, 0, 0), Point(2, 0, 0)},
         {at(0, 0, 0), at(0, 0, 1)},
         false,
         "a section without area turns neither way"},
        {{}, {at(0, 0, 0), at(0, 0, 1)}, false, "nor does an empty one"},
    };
    for (Row const& row : rows) {
        vd::SweepSide side(row.section);
        for (Matrix const& f : row.frames)
            side.add(f);
        EXPECT_EQ(side.facesAxis(), row.facesAxis) << row.why;
    }
}

TEST(SweepSide, ARepeatedFirstPointAddsNothing) {
    std::vector<Point> section = polygon(7, 2, true);
    section.push_back(section.front());
    vd::SweepSide side(section);
    side.add(at(0, 0, 0));
    side.add(at(0, 0, 1));
    EXPECT_TRUE(side.facesAxis());
}

TEST(SweepSide, RandomBranchSweepsFaceAwayFromTheirAxisInTheHost) {
    // Random sections (either way round, off-centre), along random bent paths running either way,
    // carried by frames that may mirror and taper: written with the turn the measure asks for,
    // every quad faces away from its axis in the host.
    std::mt19937 gen(20240537);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    int turned = 0;
    for (int trial = 0; trial < 300; ++trial) {
        SCOPED_TRACE(testing::Message() << "trial " << trial);
        int const n = 3 + static_cast<int>(unit(gen) * 9);
        bool const clockwise = unit(gen) < 0.5;
        double const shiftX = 0.4 * unit(gen) - 0.2, shiftY = 0.4 * unit(gen) - 0.2;
        std::vector<Point> section;
        for (int i = 0; i < n; ++i) {
            double const a = (clockwise ? -2.0 : 2.0) * kPi * (i + 0.3 * (unit(gen) - 0.5)) / n;
            double const r = 0.8 + 0.4 * unit(gen);
            section.emplace_back(shiftX + r * std::cos(a), shiftY + r * std::sin(a), 0.0);
        }

        int const count = 2 + static_cast<int>(unit(gen) * 7);
        double const step = unit(gen) < 0.5 ? 2.0 : -2.0;
        Matrix const place = unit(gen) < 0.5 ? Matrix() : mt::scale<double>(Vector(1, -1, 1));
        Matrix walker = mt::rotate(2 * kPi * unit(gen), Vector(unit(gen), unit(gen), 1).normalized());
        vd::LinkSegment rings(vd::LinkPrimitive);
        for (int k = 0; k < count; ++k) {
            if (k > 0) {
                mt::xrotate(walker, 0.3 * (unit(gen) - 0.5));
                mt::yrotate(walker, 0.3 * (unit(gen) - 0.5));
                mt::translate(walker, Vector(0, 0, step));
            }
            Matrix ring = walker * place;
            mt::scale(ring, 0.6 + 0.4 * unit(gen));
            rings.links.emplace_back(ring, false);
        }

        bool const turn = vd::branch::facesAxis(section, rings);
        turned += turn ? 1 : 0;
        vd::MeshData mesh;
        {
            vd::OPolygonStream out(mesh, false);
            vd::beginSide(out, turn);
            ASSERT_TRUE(vd::branch::writeSweep(out, section, true, rings));
            vd::endSide(out, turn);
        }
        ASSERT_EQ(mesh.polygons.size(), static_cast<std::size_t>(n * (count - 1)));
        EXPECT_EQ(vdtest::facingTheAxisInHost(mesh, static_cast<unsigned int>(n) + 1),
                  std::vector<unsigned int>());
    }
    // Both ways occur, so both were put to the test.
    EXPECT_GT(turned, 50);
    EXPECT_LT(turned, 250);
}
