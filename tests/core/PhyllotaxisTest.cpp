// The phyllotaxis: its spacing density, the two copy frames, and the arrangement of copies on a
// profile checked against the closed forms of the sunflower and the dome.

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
#include "vd/BaseNode.h"
#include "vd/Count.h"
#include "vd/CurveParam.h"
#include "vd/Errors.h"
#include "vd/GeomStream.h"
#include "vd/MeshData.h"
#include "vd/ParameterSetData.h"
#include "vd/Phyllotaxis.h"
#include "vd/SplineData.h"

namespace {

using mt::Matrix;
using mt::Point;
using mt::Vector;
using vd::CurveParam;
using vd::Link;
using vd::PhyllotaxisSettings;
constexpr double pi = std::numbers::pi;

void expectMatrixNear(Matrix const& a, Matrix const& b, double eps, char const* why) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(a.at(r, c), b.at(r, c), eps) << why << " (" << r << ", " << c << ")";
}

double rowLength(Matrix const& m, int r) {
    return std::sqrt(m.at(r, 0) * m.at(r, 0) + m.at(r, 1) * m.at(r, 1) + m.at(r, 2) * m.at(r, 2));
}

/// The rotation part alone.
Matrix rotation(Matrix m) {
    m.setPosition(Point(0, 0, 0));
    return m;
}

/// An in-memory polyline that also answers positions by parameter, by straight interpolation
/// between its points: the profile a phyllotaxis reads.
class Profile : public vd::SplineData {
public:
    /// n + 1 points of `at` at t = k / n, one open segment.
    Profile(unsigned int n, std::function<Point(double)> const& at) {
        init(n + 1, 1);
        for (unsigned int k = 0; k <= n; ++k)
            setLinearPoint(k, double(k) / n, at(double(k) / n));
        setSegment(0, n + 1, false);
    }

    Point uniformPosition(double t, unsigned int segment) const override {
        if (segment != 0 || points.empty())
            return Point();
        std::size_t k = 1;
        while (k + 1 < points.size() && points[k].first < t)
            ++k;
        auto const& [t0, p0] = points[k - 1];
        auto const& [t1, p1] = points[k];
        double const s = (t - t0) / (t1 - t0);
        return Point(p0.x + s * (p1.x - p0.x), p0.y + s * (p1.y - p0.y), p0.z + s * (p1.z - p0.z));
    }
};

/// Curves for the arrangement: constant unless a test changes them.
struct Curves {
    CurveParam divergence = CurveParam(-10, 10, 3.8832221, 3.8832221, "id");
    CurveParam scale = CurveParam(-1, 2, 1, 1, "id");
    CurveParam growth = CurveParam(0, 1, 1, 1, "id");
    CurveParam tilt = CurveParam(0, pi, 0, pi, "id");

    PhyllotaxisSettings settings(double number, bool fractional, double spacing) const {
        PhyllotaxisSettings s;
        s.number = number;
        s.fractionalCount = fractional;
        s.scaleSpacing = spacing;
        s.divergenceAngle = &divergence;
        s.elementScale = &scale;
        s.nodeGrowth = &growth;
        s.tiltAngle = &tilt;
        return s;
    }
};

// Spacing density

TEST(PhyllotaxisIntegration, SamplesTheCircumferenceAtEveryLinearPoint) {
    vd::SplineData s;
    s.init(5, 2);
    s.setLinearPoint(0, 0.0, Point(0, 0, 0));
    s.setLinearPoint(1, 0.5, Point(3, 4, 1));
    s.setLinearPoint(2, 1.0, Point(0, -2, 7));
    // The second segment repeats t = 0.5 (kept from the first segment) and adds t = 2.
    s.setLinearPoint(3, 0.5, Point(1, 0, 0));
    s.setLinearPoint(4, 2.0, Point(0, 0, 9));
    s.setSegment(0, 3, false);
    s.setSegment(1, 2, false);
    vd::PhyllotaxisIntegration area(&s);

    std::vector<std::pair<double, double>> seen;
    double x = 0, f = 0;
    area.iterateInit();
    while (area.iterate(x, f))
        seen.emplace_back(x, f);
    std::vector<std::pair<double, double>> const expected = {
        {0.0, 0.0}, {0.5, 10 * pi}, {1.0, 4 * pi}, {2.0, 0.0}};
    ASSERT_EQ(seen.size(), expected.size());
    for (std::size_t i = 0; i < seen.size(); ++i) {
        EXPECT_DOUBLE_EQ(seen[i].first, expected[i].first) << i;
        EXPECT_NEAR(seen[i].second, expected[i].second, 1e-12) << i;
    }
    // Trapezoids: (0 + 10 pi) / 2 * 0.5 + (10 pi + 4 pi) / 2 * 0.5.
    EXPECT_NEAR(area.integrateOver(0, 1), 6 * pi, 1e-12);
}

TEST(PhyllotaxisIntegration, GoToFindsTheLastSampleNotBeyond) {
    vd::SplineData s;
    s.init(3, 1);
    s.setLinearPoint(0, 0.0, Point(1, 0, 0));
    s.setLinearPoint(1, 0.5, Point(2, 0, 0));
    s.setLinearPoint(2, 1.0, Point(3, 0, 0));
    s.setSegment(0, 3, false);
    vd::PhyllotaxisIntegration area(&s);
    struct {
        double x;
        bool any;
        double first; // the t delivered next
        char const* why;
    } const cases[] = {
        {-1.0, true, 0.0, "before every sample: the first"},
        {0.0, true, 0.0, "on the first sample"},
        {0.25, true, 0.0, "between samples: the one before"},
        {0.5, true, 0.5, "on an inner sample"},
        {0.75, true, 0.5, "between the last two"},
        {1.0, false, 0.0, "on the last sample: every t is at most x, the end"},
        {2.0, false, 0.0, "beyond every sample: the end"},
    };
    for (auto const& c : cases) {
        area.goTo(c.x);
        double x = -7, f = -7;
        EXPECT_EQ(area.iterate(x, f), c.any) << c.why;
        if (c.any) {
            EXPECT_DOUBLE_EQ(x, c.first) << c.why;
        }
    }
}

TEST(PhyllotaxisIntegration, NoSplineNoSamples) {
    vd::PhyllotaxisIntegration area(nullptr);
    double x = 0, f = 0;
    area.iterateInit();
    EXPECT_FALSE(area.iterate(x, f));
    EXPECT_DOUBLE_EQ(area.integrateOver(0, 1), 0.0);
    EXPECT_DOUBLE_EQ(area.integrateUntil(0.2, 1, 1), 0.2);
}

// Copy frames

TEST(PhyllotaxisFrames, Square) {
    EXPECT_DOUBLE_EQ(vd::sqr(-3.0), 9.0);
    EXPECT_DOUBLE_EQ(vd::sqr(0.5), 0.25);
}

TEST(PhyllotaxisFrames, NodeByPointTiltsMovesOutAndTurns) {
    // xrotate(pi/2) has rows (1,0,0), (0,0,1), (0,-1,0); with the translation (0, 5, 5) and
    // times zrotate(pi/2), which maps (x, y, z) to (-y, x, z), every row turns.
    Matrix const expected(0, 1, 0, 0, //
                          0, 0, 1, 0, //
                          1, 0, 0, 0, //
                          -5, 0, 5, 1);
    expectMatrixNear(vd::createNode(Point(3, 4, 5), pi / 2, pi / 2), expected, 1e-12, "tilt and turn");
    // The direction of the point about the axis plays no part.
    expectMatrixNear(vd::createNode(Point(-4, 3, 5), pi / 2, pi / 2), expected, 1e-12, "the point turned");
    Matrix untilted;
    untilted.setPosition(Point(0, 2, -1));
    expectMatrixNear(vd::createNode(Point(0, -2, -1), 0, 0), untilted, 1e-12, "neither tilted nor turned");
}

TEST(PhyllotaxisFrames, NodeByFrameTurnsTheCopysZAxisOntoTheFramesX) {
    // zrotate(-pi/2) * yrotate(pi/2) has rows (0,-1,0), (0,0,-1), (1,0,0).
    Matrix const axes(0, -1, 0, 0, 0, 0, -1, 0, 1, 0, 0, 0, 0, 0, 0, 1);
    expectMatrixNear(vd::createNode(Matrix(), -pi / 2), axes, 1e-12, "identity frame, no turn");
    // With the frame translate(1, 2, 3) and the turn pi/2, which maps (x, y, z) to (-y, x, z).
    Matrix const placed(1, 0, 0, 0, 0, 0, -1, 0, 0, 1, 0, 0, -2, 1, 3, 1);
    expectMatrixNear(vd::createNode(mt::translate<double>(Vector(1, 2, 3)), 0), placed, 1e-12,
                     "placed frame");

    // For any frame M the copy's z axis is M's x axis turned about z by b + pi/2.
    Matrix m = mt::rotate<double>(0.7, Vector(1, -2, 0.5));
    m.setPosition(Point(4, -1, 2));
    for (double b : {0.0, 0.3, -2.0}) {
        Vector const z = vd::createNode(m, b).getUp();
        Vector const expected = mt::zrotate<double>(b + pi / 2) * m.getRight();
        EXPECT_NEAR(z.x, expected.x, 1e-12) << b;
        EXPECT_NEAR(z.y, expected.y, 1e-12) << b;
        EXPECT_NEAR(z.z, expected.z, 1e-12) << b;
    }
}

// Arrangement

TEST(PhyllotaxisLinks, FlatProfileGivesTheSunflower) {
    // A line from the centre outwards in the xy plane. The circumference 2 pi r is linear in t
    // along a line, so the trapezoid sums are exact: equal areas put copy i at radius
    // R sqrt(i / (count - 1)), and copy i is turned by -i d, which places it at
    // (r sin(i d), r cos(i d), 0).
    double const radius = 10.0;
    Profile const profile(2000, [&](double t) { return Point(radius * t, 0, 0); });
    Curves curves;
    double const d = 3.8832221;
    for (double spacing : {0.0, 1.0}) {
        // With a constant scale, spacing by the squared scale is spacing by equal areas too.
        std::vector<Link> links;
        int const count = 200;
        ASSERT_EQ(vd::phyllotaxisLinks(profile, curves.settings(count, true, spacing), links), count);
        ASSERT_EQ(links.size(), std::size_t(count));
        Matrix const first = rotation(links[0].frame);
        for (int i = 0; i < count; ++i) {
            Link const& l = links[i];
            double const r = radius * std::sqrt(double(i) / (count - 1));
            Point const p = l.frame.getPosition();
            EXPECT_NEAR(std::hypot(p.x, p.y), r, 1e-9) << "radius of copy " << i;
            EXPECT_NEAR(p.x, r * std::sin(i * d), 1e-9) << "copy " << i;
            EXPECT_NEAR(p.y, r * std::cos(i * d), 1e-9) << "copy " << i;
            EXPECT_NEAR(p.z, 0.0, 1e-12) << "copy " << i;
            EXPECT_NEAR(l.v, std::sqrt(double(i) / (count - 1)), 1e-10) << "profile parameter of copy " << i;
            // Every copy stands on the flat head the same way, turned about z by the sum of
            // the divergences before it.
            expectMatrixNear(rotation(l.frame), first * mt::zrotate<double>(-i * d), 1e-9, "copy turned");
            EXPECT_NEAR(std::fabs(l.frame.getUp().z), 1.0, 1e-12) << "perpendicular to the head";
            EXPECT_EQ(l.index, i);
            EXPECT_EQ(l.count, count);
            EXPECT_TRUE(l.hasState);
        }
        // Successive copies turn by the divergence angle about the axis.
        for (int i = 1; i + 1 < count; ++i) {
            Point const a = links[i].frame.getPosition(), b = links[i + 1].frame.getPosition();
            double const turn = std::remainder(std::atan2(b.y, b.x) - std::atan2(a.y, a.x) + d, 2 * pi);
            EXPECT_NEAR(turn, 0.0, 1e-9) << "turn from copy " << i;
        }
    }
}

TEST(PhyllotaxisLinks, DomeGivesEqualAreasOnTheSphere) {
    // A quarter circle from the pole of a sphere to its equator, parameter proportional to arc
    // length. The cap above polar angle phi has area 2 pi R^2 (1 - cos phi), so equal areas put
    // copy i where 1 - cos phi = i / (count - 1). The profile's samples are exact only at its
    // points; the trapezoids between them differ from the sine by the profile's resolution.
    double const radius = 3.0;
    Profile const profile(4000, [&](double t) {
        return Point(radius * std::sin(t * pi / 2), 0, radius * std::cos(t * pi / 2));
    });
    Curves curves;
    int const count = 60;
    std::vector<Link> links;
    ASSERT_EQ(vd::phyllotaxisLinks(profile, curves.settings(count, false, 0.0), links), count);
    for (int i = 0; i < count; ++i) {
        double const phi = std::acos(1.0 - double(i) / (count - 1));
        Point const p = links[i].frame.getPosition();
        EXPECT_NEAR(std::hypot(p.x, p.y), radius * std::sin(phi), 1e-5) << "copy " << i;
        EXPECT_NEAR(p.z, radius * std::cos(phi), 1e-5) << "copy " << i;
        EXPECT_NEAR(links[i].v, phi / (pi / 2), 1e-5) << "copy " << i;
    }
}

TEST(PhyllotaxisLinks, ScaleWeightedSpacing) {
    // Copies growing from half to one and a half size along the row. The step before copy i
    // mixes the even step total / (count - 1) and the step in proportion to the squared scale of
    // the copy before: w s_(i-1)^2 / sum_(j < count-1) s_j^2 of the total. On the flat profile the
    // area inside radius r is pi r^2, so r_i = R sqrt(cumulative share).
    double const radius = 4.0;
    Profile const profile(500, [&](double t) { return Point(radius * t, 0, 0); });
    Curves curves;
    curves.scale = CurveParam(-1, 2, 0.5, 1.5, "id");
    int const count = 30;
    auto const s = [&](double u) { return 0.5 + u; };
    double sumSq = 0;
    for (int j = 0; j < count - 1; ++j)
        sumSq += s(double(j) / (count - 1)) * s(double(j) / (count - 1));
    for (double w : {1.0, 0.5}) {
        std::vector<Link> links;
        ASSERT_EQ(vd::phyllotaxisLinks(profile, curves.settings(count, false, w), links), count);
        double share = 0;
        for (int i = 0; i < count; ++i) {
            if (i > 0) {
                double const si = s(double(i - 1) / (count - 1));
                share += (1 - w) / (count - 1) + w * si * si / sumSq;
            }
            Point const p = links[i].frame.getPosition();
            EXPECT_NEAR(std::hypot(p.x, p.y), radius * std::sqrt(share), 1e-9) << "w " << w << " copy " << i;
            double const k = s(double(i) / (count - 1));
            EXPECT_NEAR(rowLength(links[i].frame, 0), k, 1e-12) << "scale of copy " << i;
            EXPECT_NEAR(rowLength(links[i].frame, 2), k, 1e-12) << "scale of copy " << i;
        }
    }
}

TEST(PhyllotaxisLinks, GrowingLastCopyWeighsItsRest) {
    // 4.5 copies: the half copy counts half in the sum of squared scales, 3.5 shares in all, as
    // in the even step total / 3.5. Copies 0 to 3 take i / 3.5 of the area, and the growing copy
    // 4 would need more than the whole, so it stops at the end of the profile.
    double const radius = 2.0;
    Profile const profile(50, [&](double t) { return Point(radius * t, 0, 0); });
    Curves curves;
    for (double w : {0.0, 1.0}) {
        std::vector<Link> links;
        ASSERT_EQ(vd::phyllotaxisLinks(profile, curves.settings(4.5, true, w), links), 5);
        for (int i = 0; i < 5; ++i) {
            Point const p = links[i].frame.getPosition();
            EXPECT_NEAR(std::hypot(p.x, p.y), radius * std::sqrt(std::min(i / 3.5, 1.0)), 1e-9)
                << "w " << w << " copy " << i;
        }
    }
}

struct CountCase {
    double number;
    bool fractional;
    double compensation;
    int count;
    double lastScale; // length of the last copy's z axis
    char const* why;
};

TEST(PhyllotaxisLinks, Counts) {
    CountCase const cases[] = {
        {50.0, true, 1.0, 50, 1.0, "50 copies, the last at the end of the profile"},
        {50.5, true, 1.0, 51, 0.5, "51 copies, the last one growing at half size"},
        {50.5, false, 1.0, 50, 1.0, "rounded down: 50 copies, none scaled by a rest"},
        {0.5, true, 1.0, 1, 0.5, "half a copy: one copy at the start at half size"},
        {5.0, true, 6.4, 5, 1.0, "compensation widens x and y only"},
        {0.7, false, 1.0, 0, 0.0, "rounded down below one copy: none"},
        {std::nan(""), true, 1.0, 0, 0.0, "not a number: none"},
        {1e12, true, 1.0, vd::countLimit, 1.0, "a count beyond the bound: the bound's copies"},
        {3e9, false, 1.0, vd::countLimit, 1.0, "rounded down or not, beyond the int range too"},
        {std::numeric_limits<double>::infinity(), true, 1.0, 0, 0.0, "infinitely many: none"},
    };
    Profile const profile(100, [](double t) { return Point(2 * t, 0, 1 - t); });
    Curves curves;
    for (CountCase const& c : cases) {
        PhyllotaxisSettings s = curves.settings(c.number, c.fractional, 1.0);
        s.compensation = c.compensation;
        std::vector<Link> links;
        EXPECT_EQ(vd::phyllotaxisLinks(profile, s, links), c.count) << c.why;
        ASSERT_EQ(static_cast<int>(links.size()), c.count) << c.why;
        if (c.count == 0)
            continue;
        for (int i = 0; i < c.count; ++i) {
            double const k = i + 1 == c.count ? c.lastScale : 1.0;
            EXPECT_NEAR(rowLength(links[i].frame, 0), k * c.compensation, 1e-9) << c.why << ": copy " << i;
            EXPECT_NEAR(rowLength(links[i].frame, 1), k * c.compensation, 1e-9) << c.why << ": copy " << i;
            EXPECT_NEAR(rowLength(links[i].frame, 2), k, 1e-9) << c.why << ": copy " << i;
        }
        EXPECT_DOUBLE_EQ(links.front().v, 0.0) << c.why;
        if (c.count > 1 && c.number == c.count) {
            EXPECT_NEAR(links.back().v, 1.0, 1e-9) << c.why;
        }
    }
}

TEST(PhyllotaxisLinks, TiltedCopiesKeepTheirPlaces) {
    // Without the profile's frames a copy is placed by its radius and height alone and tilted
    // about x by tilt(u) + pi before it is turned about z; it lands where the followed frame
    // puts it.
    Profile const profile(400, [](double t) { return Point(3 * t, 0, 2 - 2 * t * t); });
    Curves curves;
    int const count = 12;
    PhyllotaxisSettings follow = curves.settings(count, true, 1.0);
    PhyllotaxisSettings tilted = follow;
    tilted.followSpline = false;
    std::vector<Link> a, b;
    ASSERT_EQ(vd::phyllotaxisLinks(profile, follow, a), count);
    ASSERT_EQ(vd::phyllotaxisLinks(profile, tilted, b), count);
    double const d = 3.8832221;
    for (int i = 0; i < count; ++i) {
        Point const pa = a[i].frame.getPosition(), pb = b[i].frame.getPosition();
        EXPECT_NEAR(pb.x, pa.x, 1e-9) << i;
        EXPECT_NEAR(pb.y, pa.y, 1e-9) << i;
        EXPECT_NEAR(pb.z, pa.z, 1e-9) << i;
        EXPECT_DOUBLE_EQ(b[i].v, a[i].v) << i;
        // The tilt runs from 0 to pi along the row: the y axis (0, cos t, sin t) turned about z
        // by -i d, which maps (0, y, z) to (y sin(i d), y cos(i d), z).
        double const tilt = pi * i / (count - 1) + pi;
        Vector const y = b[i].frame.getFront();
        EXPECT_NEAR(y.x, std::cos(tilt) * std::sin(i * d), 1e-9) << i;
        EXPECT_NEAR(y.y, std::cos(tilt) * std::cos(i * d), 1e-9) << i;
        EXPECT_NEAR(y.z, std::sin(tilt), 1e-9) << i;
    }
}

TEST(PhyllotaxisLinks, StateValues) {
    Profile const profile(10, [](double t) { return Point(t, 0, 0); });
    Curves curves;
    curves.growth = CurveParam(0, 1, 0.2, 1.0, "id");
    PhyllotaxisSettings s = curves.settings(4.5, true, 1.0);
    s.growth = 0.5;
    s.thickness = 0.3;
    s.density = 2.0;
    for (bool use : {false, true}) {
        s.useNodeGrowth = use;
        std::vector<Link> links;
        ASSERT_EQ(vd::phyllotaxisLinks(profile, s, links), 5);
        for (int i = 0; i < 5; ++i) {
            // The growth curve is read at i / N along a fractional row.
            double const uc = std::min(i / 4.5, 1.0);
            EXPECT_NEAR(links[i].state6000, use ? (0.2 + 0.8 * uc) * 0.5 : 0.5, 1e-12) << i;
            EXPECT_DOUBLE_EQ(links[i].state6003, 0.3) << i;
            EXPECT_DOUBLE_EQ(links[i].state6004, 2.0) << i;
            EXPECT_EQ(links[i].count, 5);
        }
    }
}

// Component

/// A scene object whose spline is the profile.
class ProfileNode : public vd::BaseNode {
public:
    explicit ProfileNode(vd::Spline const& s) : spline(s) { broken = false; }
    vd::Spline const& spline;
    std::string getName() const override { return "profile"; }
    Matrix getWorldToObject() const override { return Matrix(); }
    Matrix getParentToObject() const override { return Matrix(); }
    vd::Spline const* getObjSpline() const override { return &spline; }
    double intersect(Point const&, Vector const&, bool) const override { return -1.0; }
};

/// A stream that fails the test on any write: the phyllotaxis emits no geometry.
class NoGeometry : public vd::OGeomStream {
public:
    unsigned int declareString(std::string const&) override { return fail(); }
    OGeomStream& operator<<(mt::Normal const&) override { return fail(), *this; }
    OGeomStream& operator<<(mt::Hpoint const&) override { return fail(), *this; }
    OGeomStream& operator<<(Point const&) override { return fail(), *this; }
    OGeomStream& operator<<(Matrix const&) override { return fail(), *this; }
    OGeomStream& operator<<(std::string const&) override { return fail(), *this; }
    OGeomStream& operator<<(int) override { return fail(), *this; }
    OGeomStream& operator<<(double) override { return fail(), *this; }
    OGeomStream& operator<<(vd::GEKeyWord) override { return fail(), *this; }
    OGeomStream& operator<<(vd::GEToken) override { return fail(), *this; }
    OGeomStream& operator<<(char) override { return fail(), *this; }

private:
    static unsigned int fail() {
        ADD_FAILURE() << "geometry written";
        return 0;
    }
};

/// A phyllotaxis with its defaults over a flat profile of the given radius.
struct Head {
    Profile profile{200, [](double t) { return Point(5.0 * t, 0, 0); }};
    ProfileNode node{profile};
    vd::ParameterSetData params;
    vd::Phyllotaxis phyllotaxis;
    NoGeometry out;

    Head() {
        EXPECT_TRUE(phyllotaxis.init(params, 100.0));
        params.path = &node;
    }
    int evaluate(std::vector<vd::LinkSegment>& links, int mask = vd::LinkDistributed, double lod = 1.0) {
        return phyllotaxis.evaluate(params, out, mask, links, lod);
    }
};

TEST(Phyllotaxis, Defaults) {
    vd::ParameterSetData p;
    vd::Phyllotaxis phyllotaxis;
    ASSERT_TRUE(phyllotaxis.init(p, 1.0));
    EXPECT_EQ(phyllotaxis.type(), "Phyllotaxis");
    EXPECT_TRUE(p.getBool(1105));
    EXPECT_FALSE(p.getBool(1323));
    EXPECT_EQ(p.getInt(1401), 0);
    EXPECT_DOUBLE_EQ(p.getFloat(1406), 5.0);
    EXPECT_DOUBLE_EQ(p.getFloat(1407), 0.6);
    EXPECT_DOUBLE_EQ(p.getFloat(1500), 50.0);
    EXPECT_FALSE(p.getBool(1504));
    EXPECT_DOUBLE_EQ(p.getFloat(1505), 1.0);
    EXPECT_TRUE(p.getBool(1507));
    CurveDefault const curves[] = {
        {1303, 0, 1, 1, 1}, {1503, -1, 2, 1, 1}, {1506, -10, 10, 3.8832221, 3.8832221}, {1508, 0, pi, 0, pi}};
    for (auto const& c : curves)
        expectCurveDefault(p, c);
    // About 222.49 degrees.
    EXPECT_NEAR(p.getCurve(1506)->evaluate(0.5) * 180 / pi, 222.49, 0.005);
}

TEST(Phyllotaxis, LinkBehaviourAndMesh) {
    Head h;
    struct {
        unsigned int children;
        std::vector<vd::LinkTypeFlag> flags;
        char const* why;
    } const cases[] = {
        {0, {}, "no children"},
        {1, {vd::LinkPath}, "the profile"},
        {2, {vd::LinkPath, vd::LinkDistributed}, "the profile and the copied object"},
        {4, {vd::LinkPath, vd::LinkDistributed, vd::LinkOther, vd::LinkOther}, "further children: type 16"},
    };
    for (auto const& c : cases) {
        std::vector<vd::LinkTypeFlag> flags;
        EXPECT_TRUE(h.phyllotaxis.getLinkBehaviour(h.params, flags, c.children)) << c.why;
        EXPECT_EQ(flags, c.flags) << c.why;
    }
    EXPECT_FALSE(h.phyllotaxis.makesMesh(h.params)) << "makeMesh off";
    h.params.setBool(1504, true);
    EXPECT_TRUE(h.phyllotaxis.makesMesh(h.params)) << "makeMesh on with a profile";
    h.params.path = nullptr;
    EXPECT_FALSE(h.phyllotaxis.makesMesh(h.params)) << "no profile";
    vd::MeshData mesh;
    EXPECT_TRUE(h.phyllotaxis.getMesh(mesh));
}

TEST(Phyllotaxis, EvaluatesTheDefaultsIntoOneSegment) {
    vdtest::MessageRecorder messages;
    Head h;
    h.params.setState(Matrix(), Matrix(), 0, 0.5, 0.3, 2.0, 4, 9);
    std::vector<vd::LinkSegment> links;
    EXPECT_EQ(h.evaluate(links, vd::LinkDistributed | vd::LinkOther), vd::LinkDistributed);
    ASSERT_EQ(links.size(), 1u);
    EXPECT_EQ(links[0].type, vd::LinkDistributed);
    EXPECT_FALSE(links[0].closed);
    ASSERT_EQ(links[0].links.size(), 50u);
    for (int i = 0; i < 50; ++i) {
        Link const& l = links[0].links[i];
        // Equal areas on the flat head of radius 5.
        Point const p = l.frame.getPosition();
        EXPECT_NEAR(std::hypot(p.x, p.y), 5.0 * std::sqrt(i / 49.0), 1e-9) << i;
        EXPECT_DOUBLE_EQ(l.state6000, 0.5) << "the inherited growth passed through";
        EXPECT_DOUBLE_EQ(l.state6003, 0.3) << "the inherited thickness passed through";
        EXPECT_DOUBLE_EQ(l.state6004, 2.0) << "the inherited density passed through";
    }
    EXPECT_TRUE(messages.errors.empty());

    std::vector<vd::LinkSegment> none;
    EXPECT_EQ(h.evaluate(none, vd::LinkPath | vd::LinkOther), 0) << "type 4 not asked for";
    EXPECT_TRUE(none.empty());
}

TEST(Phyllotaxis, DetailReduction) {
    double const max = std::numeric_limits<double>::max();
    double const tiny = std::numeric_limits<double>::denorm_min();
    struct {
        int reduce;
        double lod;
        std::size_t count;
        double widen; // x and y scale of every copy
        char const* why;
        double number = 50.0, minimum = 5.0, compensation = 0.6;
    } const cases[] = {
        {1, 1.0, 50, 1.0, "full detail: nothing changes"},
        {1, 0.0, 5, 0.6 * 10 + 0.4, "no detail: the minimum, each copy widened"},
        {1, 0.5, 28, 0.6 * 50 / 27.5 + 0.4, "half detail: 27.5 copies, rounded up"},
        {2, 0.0, 50, 1.0, "another reduction mode: no reduction"},
        {0, 0.0, 50, 1.0, "no reduction"},
        // The counts are bounded before the reduction, the compensation as a size.
        {1, 0.0, 5, 0.6 * (vd::countLimit / 5.0) + 0.4, "the largest number reduces from the bound", max},
        {1, 0.0, 5, vd::sizeLimit * 10 + (1 - vd::sizeLimit), "the largest compensation", 50, 5, max},
        {1, 0.0, 5, -vd::sizeLimit * 10 + (1 + vd::sizeLimit), "the most negative compensation", 50, 5, -max},
        {1, 0.0, 0, 1.0, "a minimum below the floor leaves no copy", 50, tiny},
        {1, 0.0, 0, 1.0, "a minimum of 1e-300 too", 50, 1e-300},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.why);
        Head h;
        h.params.setInt(1401, c.reduce);
        h.params.setFloat(1500, c.number);
        h.params.setFloat(1406, c.minimum);
        h.params.setFloat(1407, c.compensation);
        std::vector<vd::LinkSegment> links;
        int const made = h.evaluate(links, vd::LinkDistributed, c.lod);
        if (c.count == 0) {
            EXPECT_EQ(made, 0);
            EXPECT_TRUE(links.empty());
            continue;
        }
        EXPECT_EQ(made, vd::LinkDistributed);
        ASSERT_EQ(links.size(), 1u);
        ASSERT_EQ(links[0].links.size(), c.count);
        for (Link const& l : links[0].links) {
            Point const p = l.frame.getPosition();
            EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
        }
        Matrix const& first = links[0].links[0].frame;
        EXPECT_NEAR(rowLength(first, 0), std::abs(c.widen), 1e-12 * std::abs(c.widen));
        EXPECT_NEAR(rowLength(first, 1), std::abs(c.widen), 1e-12 * std::abs(c.widen));
        EXPECT_NEAR(rowLength(first, 2), 1.0, 1e-12);
    }
}

TEST(Phyllotaxis, MissingParameters) {
    struct {
        std::function<void(vd::ParameterSetData&)> change;
        bool error;
        int result;
        char const* why;
    } const cases[] = {
        {[](vd::ParameterSetData& p) { p.setFloat(1500, 0.0); }, true, 0, "no copies asked for"},
        {[](vd::ParameterSetData& p) { p.setFloat(1500, 5e-9); }, true, 0, "fewer than 1e-08 copies"},
        {[](vd::ParameterSetData& p) { p.path = nullptr; }, true, 0, "no profile"},
        {[](vd::ParameterSetData& p) { p.curves.erase(1503); }, true, 0, "no scale curve"},
        {[](vd::ParameterSetData& p) { p.curves.erase(1303); }, true, 0, "no growth curve"},
        {[](vd::ParameterSetData& p) { p.curves.erase(1506); }, true, 0, "no divergence curve"},
        {[](vd::ParameterSetData& p) { p.setBool(1507, false), p.curves.erase(1508); }, true, 0,
         "not following the profile, without a tilt curve"},
        {[](vd::ParameterSetData& p) { p.curves.erase(1508); }, false, vd::LinkDistributed,
         "the tilt is not needed along the profile"},
        {[](vd::ParameterSetData& p) { p.setBool(1105, false), p.setFloat(1500, 0.5); }, false, 0,
         "rounded down to no copy: silently nothing"},
    };
    for (auto const& c : cases) {
        vdtest::MessageRecorder messages;
        Head h;
        c.change(h.params);
        std::vector<vd::LinkSegment> links;
        EXPECT_EQ(h.evaluate(links), c.result) << c.why;
        EXPECT_EQ(links.size(), c.result ? 1u : 0u) << c.why;
        if (c.error)
            EXPECT_EQ(messages.errors, std::vector<std::string>{vd::ERROR_PARAMETER_MISSING}) << c.why;
        else
            EXPECT_TRUE(messages.errors.empty()) << c.why;
    }
}

} // namespace
