// The hydra's ring of copies: placement around the ring in both modes against hand-built matrix
// products, fractional counts, and the component's parameters and failures.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include "CurveDefaults.h"
#include "GeomTestMessages.h"
#include "mt/Matrix.h"
#include "vd/Count.h"
#include "vd/CurveParam.h"
#include "vd/Errors.h"
#include "vd/GeomStream.h"
#include "vd/Hydra.h"
#include "vd/MeshData.h"
#include "vd/ParameterSetData.h"
#include "vd/PolygonStream.h"

namespace {

using mt::Matrix;
using vd::CurveParam;
using vd::HydraSettings;
using vd::Link;
constexpr double pi = std::numbers::pi;

// Compares all sixteen entries with an absolute tolerance of 1e-9 and tags each failure with the
// label, the copy index and the cell, so a mismatch points at the exact entry of the exact copy.
void expectMatrixNear(Matrix const& a, Matrix const& b, char const* why, int copy) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(a.at(r, c), b.at(r, c), 1e-9)
                << why << ": copy " << copy << " (" << r << ", " << c << ")";
}

/// A straight curve from y0 at u = 0 to y1 at u = 1.
CurveParam line(double min, double max, double y0, double y1) {
    // The curve has no inner vertices, so it runs straight from y0 to y1 while min and max only
    // bound its values; lineAt gives its value at any u.
    return CurveParam(min, max, y0, y1, "id");
}
// Value of that straight curve at u, e.g. lineAt(0.2, 1.0, 0.5) = 0.6.
double lineAt(double y0, double y1, double u) {
    return y0 + (y1 - y0) * u;
}

/// The curves of a ring, initially those that the component writes as its defaults.
struct Curves {
    // The ring curve climbs from -pi to pi, so the copies' ring angles sweep one full turn.
    CurveParam ring = line(-pi, pi, -pi, pi);
    CurveParam bend = line(-pi / 2, pi / 2, 0.0, 0.0);
    // Scale stays 1 and growth stays 1 below, so with a whole count the default frames are pure
    // rotations plus translation.
    CurveParam scale = line(-1.0, 2.0, 1.0, 1.0);
    CurveParam growth = line(0.0, 1.0, 1.0, 1.0);
    CurveParam spin = line(-pi, pi, 0.0, 0.0);

    // The settings hold pointers to this struct's own curves, so they are valid only while this
    // Curves object lives and see any later change to its members.
    HydraSettings settings(double number, bool fractional) const {
        HydraSettings s;
        s.number = number;
        s.radius = 50.0;
        s.fractionalCount = fractional;
        s.ringAngle = &ring;
        s.bendAngle = &bend;
        s.elementScale = &scale;
        s.nodeGrowth = &growth;
        s.spinAngle = &spin;
        return s;
    }
};

// Length of the first three entries of row r, i.e. the scale along that axis when the frame is a
// rotation times a uniform scale.
double rowLength(Matrix const& m, int r) {
    return std::sqrt(m.at(r, 0) * m.at(r, 0) + m.at(r, 1) * m.at(r, 1) + m.at(r, 2) * m.at(r, 2));
}

// Placement on the ring

TEST(HydraLinks, DefaultsSpaceTheCopiesEquallyAroundTheRing) {
    Curves curves;
    std::vector<Link> links;
    ASSERT_TRUE(vd::hydraLinks(curves.settings(8.0, true), links));
    ASSERT_EQ(links.size(), 8u);
    // Eight unit vectors spaced evenly around a circle cancel, so their sum checks the spacing as
    // a whole.
    mt::Vector sum(0, 0, 0);
    for (int i = 0; i < 8; ++i) {
        Link const& l = links[i];
        Matrix const& f = l.frame;
        // The ring angle runs from -pi by 2 pi / 8 per copy; the copy turns about x by minus it,
        // which carries its z axis from (0, 0, 1) to (0, sin a, cos a).
        double const a = -pi + 2.0 * pi * i / 8.0;
        mt::Vector const z = f.getUp();
        EXPECT_NEAR(z.x, 0.0, 1e-12) << i;
        EXPECT_NEAR(z.y, std::sin(a), 1e-12) << i;
        EXPECT_NEAR(z.z, std::cos(a), 1e-12) << i;
        sum = sum + z;
        // Moved out along its own z axis by the radius, unscaled.
        mt::Point const p = f.getPosition();
        // With the scale at 1 the position is the radius times the copy's own z axis, i.e. the
        // move out by 50 happens before the turn about x.
        EXPECT_NEAR(p.x, 50.0 * z.x, 1e-9) << i;
        EXPECT_NEAR(p.y, 50.0 * z.y, 1e-9) << i;
        EXPECT_NEAR(p.z, 50.0 * z.z, 1e-9) << i;
        for (int r = 0; r < 3; ++r)
            EXPECT_NEAR(rowLength(f, r), 1.0, 1e-12) << i;
        EXPECT_TRUE(l.hasState);
        // v is i over the number, not over count - 1, so the last copy sits at 7/8 and the ring
        // does not put it on top of the first at the full turn.
        EXPECT_DOUBLE_EQ(l.v, i / 8.0);
        EXPECT_EQ(l.index, i);
        EXPECT_EQ(l.count, 8);
        // With every curve at its default and the settings' other fields untouched, all three
        // states come out as 1.
        EXPECT_DOUBLE_EQ(l.state6000, 1.0);
        EXPECT_DOUBLE_EQ(l.state6003, 1.0);
        EXPECT_DOUBLE_EQ(l.state6004, 1.0);
    }
    EXPECT_NEAR(sum.x, 0.0, 1e-12);
    EXPECT_NEAR(sum.y, 0.0, 1e-12);
    EXPECT_NEAR(sum.z, 0.0, 1e-12);
}

// One placement case: the mode picks the order of the matrix product, the number and flag pick the
// count.
struct ModeCase {
    int mode;
    double number;
    bool fractional;
    char const* why;
};

TEST(HydraLinks, ModesMatchHandBuiltProducts) {
    // Distinct straight curves, so that every turn and scale shows in the frames.
    double const ring0 = -2.5, ring1 = 2.0, bend0 = 0.2, bend1 = -0.6, spin0 = 0.1, spin1 = -0.5, k0 = 1.0,
                 k1 = 2.0, g0 = 0.25, g1 = 0.75, r = 3.0, inherited = 0.5;
    Curves curves;
    curves.ring = line(-pi, pi, ring0, ring1);
    curves.bend = line(-pi / 2, pi / 2, bend0, bend1);
    curves.spin = line(-pi, pi, spin0, spin1);
    curves.scale = line(-1, 2, k0, k1);
    curves.growth = line(0, 1, g0, g1);
    ModeCase const cases[] = {
        {0, 5.0, true, "mode 0: scale, spin, bend about y, out along z, about the ring's x axis"},
        {1, 5.0, true, "mode 1: scale, spin, out along z, about x, then the ring bent about z"},
        {0, 4.5, true, "mode 0 with a growing last copy"},
        {1, 4.5, false, "mode 1, a fractional number rounded down"},
        {2, 5.0, true, "mode 2: only spin and scale"},
        {-1, 3.0, true, "a negative mode: only spin and scale"},
    };
    for (ModeCase const& c : cases) {
        HydraSettings s = curves.settings(c.number, c.fractional);
        s.radius = r;
        s.useNodeGrowth = true;
        s.mode = c.mode;
        s.growth = inherited;
        std::vector<Link> links;
        ASSERT_TRUE(vd::hydraLinks(s, links)) << c.why;
        // Fractional counts round up and others round down, e.g. 4.5 gives 5 copies when
        // fractional and 4 when not.
        int const count = static_cast<int>(c.fractional ? std::ceil(c.number) : std::floor(c.number));
        ASSERT_EQ(static_cast<int>(links.size()), count) << c.why;
        for (int i = 0; i < count; ++i) {
            // Place on the ring: fractional uses min(i, number) / number, e.g. number 4.5, copy 4
            // gives 4 / 4.5; otherwise i over the count.
            double const t = c.fractional ? std::min<double>(i, c.number) / c.number : double(i) / count;
            // u spans the copies inclusively, so the first copy reads each curve at its start and
            // the last at its end; a single copy uses 0 to avoid dividing by zero.
            double const u = count > 1 ? double(i) / (count - 1) : 0.0;
            double const k = lineAt(k0, k1, u);
            // Only a copy with less than one unit left is shrunk: for 4.5 copy 4 has rest 0.5,
            // while rounded down to 4, copy 3 has 1.5 left and keeps rest 1.
            double const rest = c.number - i < 1.0 ? c.number - i : 1.0;
            // Products read left to right in the order the case labels name the steps, the local
            // scale and spin first; all angles enter negated, as the defaults test shows for the
            // ring.
            Matrix const local = mt::scale<double>(k * rest) * mt::zrotate<double>(-lineAt(spin0, spin1, u));
            Matrix const out = mt::translate<double>(mt::Vector(0, 0, r));
            Matrix const aroundRing = mt::xrotate<double>(-lineAt(ring0, ring1, t));
            double const b = -lineAt(bend0, bend1, u);
            // Any mode other than 0 and 1, including 2 and a negative one, keeps only the local
            // scale and spin.
            Matrix expected = local;
            if (c.mode == 0)
                expected = local * mt::yrotate<double>(b) * out * aroundRing;
            else if (c.mode == 1)
                expected = local * out * aroundRing * mt::zrotate<double>(b);
            expectMatrixNear(links[i].frame, expected, c.why, i);
            // v always uses min(i, number) / number, even when the frame's t does not: with 4.5
            // rounded down, copy 3 has v = 3 / 4.5 but t = 3 / 4.
            EXPECT_DOUBLE_EQ(links[i].v, std::min<double>(i, c.number) / c.number) << c.why;
            // With node growth on, the first state is the growth curve at u times the inherited
            // growth of 0.5.
            EXPECT_NEAR(links[i].state6000, lineAt(g0, g1, u) * inherited, 1e-12) << c.why;
            EXPECT_EQ(links[i].count, count) << c.why;
        }
    }
}

struct CountCase {
    double number;
    bool fractional;
    int count;
    double lastScale; // the last copy's uniform scale
    double lastRing;  // the last copy's place t on the ring
    char const* why;
};

TEST(HydraLinks, FractionalCounts) {
    // Fractional 7.5 makes 8 copies, the last at rest 0.5 and t = 7 / 7.5; rounded down it makes 7
    // copies at t = i / 7, so the last is at 6 / 7 and unscaled.
    CountCase const cases[] = {
        {7.5, true, 8, 0.5, 7.0 / 7.5, "eight copies, the eighth at half size"},
        {7.5, false, 7, 1.0, 6.0 / 7.0, "seven copies placed by the count, none scaled"},
        {8.0, true, 8, 1.0, 7.0 / 8.0, "a whole number: no rest"},
        {1.0, true, 1, 1.0, 0.0, "one copy at the start of the ring"},
        {0.25, true, 1, 0.25, 0.0, "less than one copy: one copy at a quarter size"},
        {0.25, false, 0, 0.0, 0.0, "less than one copy rounded down: no copy"},
    };
    Curves curves;
    for (CountCase const& c : cases) {
        std::vector<Link> links;
        ASSERT_TRUE(vd::hydraLinks(curves.settings(c.number, c.fractional), links)) << c.why;
        ASSERT_EQ(static_cast<int>(links.size()), c.count) << c.why;
        // Every copy but the last must be unscaled; only the last can carry a rest.
        for (int i = 0; i + 1 < c.count; ++i)
            EXPECT_NEAR(rowLength(links[i].frame, 0), 1.0, 1e-12) << c.why << ": copy " << i;
        if (c.count == 0)
            continue;
        Matrix const& last = links.back().frame;
        for (int r = 0; r < 3; ++r)
            EXPECT_NEAR(rowLength(last, r), c.lastScale, 1e-12) << c.why;
        // The z axis of a copy at t is (0, sin a, cos a) for a = -pi + 2 pi t.
        double const a = -pi + 2.0 * pi * c.lastRing;
        // The z axis of the last frame carries its scale too, so the expected sine and cosine are
        // multiplied by lastScale.
        EXPECT_NEAR(last.getUp().y, c.lastScale * std::sin(a), 1e-12) << c.why;
        EXPECT_NEAR(last.getUp().z, c.lastScale * std::cos(a), 1e-12) << c.why;
    }
}

// Each number here, in both rounding modes, makes hydraLinks return false and leave the output
// empty.
TEST(HydraLinks, NoCopiesForNumbersWithoutACount) {
    double const inf = std::numeric_limits<double>::infinity();
    struct {
        double number;
        char const* why;
    } const cases[] = {
        {0.0, "zero"},
        {-3.0, "negative"},
        {std::nan(""), "not a number"},
        {inf, "infinite: no count"},
        // One copy of 5e-324 would stand at t = 0 / 5e-324 scaled by 5e-324: below the floor a
        // number makes no copy.
        {std::numeric_limits<double>::denorm_min(), "the smallest subnormal"},
        {std::numeric_limits<double>::min(), "the smallest normal"},
        {1e-300, "1e-300"},
        {std::nextafter(vd::countFloor, 0.0), "just below the floor"},
    };
    Curves curves;
    for (auto const& c : cases) {
        for (bool fractional : {true, false}) {
            std::vector<Link> links;
            EXPECT_FALSE(vd::hydraLinks(curves.settings(c.number, fractional), links)) << c.why;
            EXPECT_TRUE(links.empty()) << c.why;
        }
    }
    // At the floor the one copy is scaled by its rest, the number itself.
    std::vector<Link> links;
    // At the floor itself a single copy is made, and its z axis has the number's length because
    // the rest is the whole number.
    ASSERT_TRUE(vd::hydraLinks(curves.settings(vd::countFloor, true), links));
    ASSERT_EQ(links.size(), 1u);
    EXPECT_NEAR(links[0].frame.getUp().length(), vd::countFloor, 1e-20);
}

TEST(HydraLinks, HugeNumbersMakeTheBoundedCountAroundTheWholeRing) {
    // A number beyond the bound is taken as the bound itself: as many copies, spread over the
    // ring as that many are, never a reserve of the number asked for.
    double const limit = vd::countLimit;
    Curves curves;
    for (bool fractional : {true, false}) {
        // Above the bound a fractional count would otherwise round up past it; limit + 0.5 checks
        // the clamp right at the edge.
        for (double number : {1e9, 3e9, 1e300, limit + 0.5}) {
            std::vector<Link> links;
            ASSERT_TRUE(vd::hydraLinks(curves.settings(number, fractional), links)) << number;
            ASSERT_EQ(links.size(), static_cast<std::size_t>(vd::countLimit)) << number;
            Link const& last = links.back();
            EXPECT_EQ(last.count, vd::countLimit) << number;
            // The last copy's v is (limit - 1) / limit, showing the copies are spread as the
            // bounded count and not as the number asked for.
            EXPECT_DOUBLE_EQ(last.v, (limit - 1.0) / limit) << number;
            // The default ring runs from -pi to pi: the last copy stands just short of pi.
            double const a = -pi + 2.0 * pi * (limit - 1.0) / limit;
            EXPECT_NEAR(last.frame.getUp().z, std::cos(a), 1e-9) << number;
        }
    }
}

// Component

TEST(Hydra, Defaults) {
    // Two sizes, so that the radius default is seen to follow the size passed to init.
    for (double size : {100.0, 1.0}) {
        vd::ParameterSetData p;
        vd::Hydra hydra;
        ASSERT_TRUE(hydra.init(p, size));
        EXPECT_EQ(hydra.type(), "Hydra");
        EXPECT_TRUE(p.getBool(1105));
        EXPECT_FALSE(p.getBool(1323));
        EXPECT_DOUBLE_EQ(p.getFloat(1500), 8.0);
        EXPECT_DOUBLE_EQ(p.getFloat(1501), size / 2) << "the radius is half the size";
        EXPECT_EQ(p.getInt(1605), 0);
        // Rows give id, min, max and the two end values; they match Curves' defaults, with 1303
        // growth, 1503 scale, 1601 bend, 1602 spin and 1603 ring, as the Evaluate failure labels
        // name them.
        CurveDefault const curves[] = {{1303, 0, 1, 1, 1},
                                       {1503, -1, 2, 1, 1},
                                       {1601, -pi / 2, pi / 2, 0, 0},
                                       {1602, -pi, pi, 0, 0},
                                       {1603, -pi, pi, -pi, pi}};
        for (auto const& c : curves)
            expectCurveDefault(p, c);
    }
}

TEST(Hydra, LinkBehaviour) {
    vd::ParameterSetData p;
    vd::Hydra hydra;
    struct {
        unsigned int children;
        std::vector<vd::LinkTypeFlag> flags;
    } const cases[] = {
        {0, {}}, {1, {vd::LinkDistributed}}, {3, {vd::LinkDistributed, vd::LinkOther, vd::LinkOther}}};
    for (auto const& c : cases) {
        std::vector<vd::LinkTypeFlag> flags;
        EXPECT_TRUE(hydra.getLinkBehaviour(p, flags, c.children));
        EXPECT_EQ(flags, c.flags) << c.children << " children";
    }
}

TEST(Hydra, Evaluate) {
    struct {
        std::function<void(vd::ParameterSetData&)> change;
        int mask;
        int result;
        std::size_t copies;
        bool error;
        char const* why;
    } const cases[] = {
        {[](vd::ParameterSetData&) {}, vd::LinkDistributed, vd::LinkDistributed, 8, false, "the defaults"},
        {[](vd::ParameterSetData&) {}, vd::LinkOther, 0, 0, false, "type 4 not asked for"},
        {[](vd::ParameterSetData& p) { p.setFloat(1500, 0.0); }, vd::LinkDistributed, 0, 0, false,
         "no copies: silently nothing"},
        {[](vd::ParameterSetData& p) { p.setFloat(1500, 0.5), p.setBool(1105, false); }, vd::LinkDistributed,
         vd::LinkDistributed, 0, false, "rounded down to no copy: an empty segment"},
        {[](vd::ParameterSetData& p) { p.curves.erase(1602); }, vd::LinkDistributed, 0, 0, true,
         "no spin curve"},
        {[](vd::ParameterSetData& p) { p.curves.erase(1602); }, 0, 0, 0, true,
         "no spin curve is reported whatever the mask"},
        {[](vd::ParameterSetData& p) { p.curves.erase(1603); }, vd::LinkDistributed, 0, 0, true,
         "no ring curve"},
        {[](vd::ParameterSetData& p) { p.curves.erase(1601); }, vd::LinkDistributed, 0, 0, true,
         "no bend curve"},
        {[](vd::ParameterSetData& p) { p.curves.erase(1503); }, vd::LinkDistributed, 0, 0, true,
         "no scale curve"},
        {[](vd::ParameterSetData& p) { p.curves.erase(1303); }, vd::LinkDistributed, 0, 0, true,
         "no growth curve"},
    };
    for (auto const& c : cases) {
        // Made anew for each case: it installs itself as the message handler and removes itself
        // when destroyed, so each case sees only its own errors.
        vdtest::MessageRecorder messages;
        vd::ParameterSetData p;
        vd::Hydra hydra;
        ASSERT_TRUE(hydra.init(p, 100.0));
        c.change(p);
        vd::MeshData mesh;
        std::vector<vd::LinkSegment> links;
        {
            // The inner scope ends the stream before the mesh's point count is read.
            vd::OPolygonStream out(mesh, false);
            EXPECT_EQ(hydra.evaluate(p, out, c.mask, links, 0.3), c.result) << c.why;
        }
        // The hydra writes no geometry in any case, only link segments.
        EXPECT_EQ(mesh.getPointCount(), 0u) << c.why << ": no geometry";
        // A non-zero result means one open LinkDistributed segment, which may hold no copies at
        // all, as the rounded-down case shows.
        if (c.result) {
            ASSERT_EQ(links.size(), 1u) << c.why;
            EXPECT_EQ(links[0].type, vd::LinkDistributed) << c.why;
            EXPECT_FALSE(links[0].closed) << c.why;
            EXPECT_EQ(links[0].links.size(), c.copies) << c.why;
        } else {
            EXPECT_TRUE(links.empty()) << c.why;
        }
        if (c.error)
            EXPECT_EQ(messages.errors, std::vector<std::string>{vd::ERROR_PARAMETER_MISSING}) << c.why;
        else
            EXPECT_TRUE(messages.errors.empty()) << c.why;
    }
}

TEST(Hydra, EvaluatePassesTheStateOn) {
    vd::ParameterSetData p;
    vd::Hydra hydra;
    ASSERT_TRUE(hydra.init(p, 100.0));
    // The state's 0.5, 0.3 and 2.0 reappear on each copy as state6000 (with 1323 off), state6003
    // and state6004.
    p.setState(Matrix(), Matrix(), 0, 0.5, 0.3, 2.0, 1, 4);
    // A growth curve from 0.2 to 1.0, so that whether it is applied shows in state6000.
    p.setCurve(1303, line(0, 1, 0.2, 1.0));
    vd::MeshData mesh;
    vd::OPolygonStream out(mesh, false);
    for (bool use : {false, true}) {
        p.setBool(1323, use);
        std::vector<vd::LinkSegment> links;
        ASSERT_EQ(hydra.evaluate(p, out, vd::LinkDistributed, links, 1.0), vd::LinkDistributed);
        ASSERT_EQ(links[0].links.size(), 8u);
        for (int i = 0; i < 8; ++i) {
            Link const& l = links[0].links[i];
            // With 1323 on, copy i gets the growth curve at i / 7 times 0.5, e.g. copy 7 gets 1.0
            // times 0.5; with it off every copy keeps 0.5.
            EXPECT_NEAR(l.state6000, use ? lineAt(0.2, 1.0, i / 7.0) * 0.5 : 0.5, 1e-12) << i;
            EXPECT_DOUBLE_EQ(l.state6003, 0.3) << "each copy hangs at the thickness the ring was handed";
            EXPECT_DOUBLE_EQ(l.state6004, 2.0) << "and at its density";
            // The ring turns about x, so each copy lies in the yz plane at distance 50, half of
            // the size 100 given to init.
            EXPECT_NEAR(l.frame.getPosition().y * l.frame.getPosition().y +
                            l.frame.getPosition().z * l.frame.getPosition().z,
                        50.0 * 50.0, 1e-9)
                << "on the ring of radius 50";
        }
    }
}

} // namespace
