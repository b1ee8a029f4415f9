#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "../core/MeshVolume.h"
#include "Extrusion.h"
#include "LoaderTestSupport.h"
#include "mt/Matrix.h"
#include "vd/Count.h"
#include "vd/CurveParam.h"
#include "vd/MeshData.h"
#include "vd/PolygonStream.h"
#include "vd/SplineData.h"

using mt::Matrix;
using mt::Point;
using mt::Vector;

namespace {

constexpr double kPi = std::numbers::pi;

vd::CurveParam constant(double v) {
    return vd::CurveParam(std::min(v, 0.0) - 1.0, std::max(v, 0.0) + 1.0, v, v, "id");
}

/// From a at u = 0 to b at u = 1, straight.
vd::CurveParam ramp(double a, double b) {
    return vd::CurveParam(std::min(a, b) - 1.0, std::max(a, b) + 1.0, a, b, "id");
}

Matrix translation(double x, double y, double z) {
    return mt::translate<double>(Vector(x, y, z));
}

void expectNear(Point const& a, Point const& b, double eps = 1e-9) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

/// The eight curves of a spine, all 0 unless set.
struct SpineCurves {
    vd::CurveParam rotX = constant(0), rotY = constant(0), rotZ = constant(0);
    vd::CurveParam moveX = constant(0), moveY = constant(0), moveZ = constant(0);
    vd::CurveParam twist = constant(0);

    vd::SpineFrames grow(double steps, double length, double zFactor) const {
        // The spare slot gets a curve that would bend everything if it were read.
        return vd::createCurvature(rotX, rotY, rotZ, moveX, moveY, moveZ, twist, constant(0.7), steps, length,
                                   zFactor);
    }
};

/// A profile of the given points as one segment.
vd::SplineData profileOf(std::vector<Point> const& points, bool closed) {
    vd::SplineData s;
    for (std::size_t i = 0; i < points.size(); ++i)
        s.points.emplace_back(points.size() > 1 ? double(i) / (points.size() - 1) : 0.0, points[i]);
    s.segments.push_back({static_cast<unsigned>(points.size()), closed});
    return s;
}

vd::SplineData unitSquare(bool closed) {
    return profileOf({Point(1, 0, 0), Point(0, 1, 0), Point(-1, 0, 0), Point(0, -1, 0)}, closed);
}

/// Spine frames standing on the z axis at the given heights, each with its parameter.
vd::SpineFrames straightSpine(std::vector<std::pair<double, double>> const& parameterAndHeight) {
    vd::SpineFrames spine;
    for (auto const& [t, z] : parameterAndHeight)
        spine.emplace_back(t, translation(0, 0, z));
    return spine;
}

/// The sweep written into a mesh, seams left open so that every control point is a mesh point.
struct Swept {
    vd::MeshData mesh;
    std::vector<std::vector<Point>> rings;
    std::vector<std::string> errors;
};

Swept sweep(vd::SpineFrames const& spine, vd::Spline const& profile, double growth, bool closeTip,
            vd::CurveParam const& thickness = constant(1), vd::CurveParam const& profileCurve = constant(0),
            Matrix const& profileMatrix = Matrix(), double scale = 1.0) {
    Swept r;
    loadertest::CapturedMessages messages;
    {
        vd::OPolygonStream out(r.mesh, false);
        EXPECT_TRUE(vd::makeExtrusionMesh(out, spine, thickness, profile, profileMatrix, growth, scale,
                                          closeTip, profileCurve, &r.rings));
    }
    r.errors = messages.errors;
    return r;
}

/// Writes every value as a short text event, so that a whole sentence can be compared.
class SentenceRecorder : public vd::OGeomStream {
public:
    std::vector<std::string> events;
    unsigned int declareString(std::string const&) override { return 0; }
    OGeomStream& operator<<(mt::Normal const&) override { return add("N"); }
    OGeomStream& operator<<(mt::Hpoint const&) override { return add("H"); }
    OGeomStream& operator<<(Point const& p) override {
        std::ostringstream s;
        s << "P(" << p.x << "," << p.y << "," << p.z << ")";
        return add(s.str());
    }
    OGeomStream& operator<<(Matrix const&) override { return add("M"); }
    OGeomStream& operator<<(std::string const& s) override { return add("S:" + s); }
    OGeomStream& operator<<(int i) override { return add("I" + std::to_string(i)); }
    OGeomStream& operator<<(double d) override {
        std::ostringstream s;
        s << "D" << d;
        return add(s.str());
    }
    OGeomStream& operator<<(vd::GEKeyWord k) override { return add("K" + std::to_string(int(k))); }
    OGeomStream& operator<<(vd::GEToken t) override { return add("T" + std::to_string(int(t))); }
    OGeomStream& operator<<(char c) override { return add(std::string(1, c)); }

private:
    OGeomStream& add(std::string const& e) {
        events.push_back(e);
        return *this;
    }
};

} // namespace

// Spine

TEST(CreateCurvature, ConstantTurnAboutXFollowsTheClosedForm) {
    // A turn of k per unit about x and unit forward moves: before move i the heading has turned
    // by i k step, so point j is the sum over i = 1..j of step (0, sin(i k step), cos(i k step)).
    double const k = 0.9, length = 3.0, steps = 12.0, step = length / steps;
    SpineCurves c;
    c.rotX = constant(k);
    c.moveZ = constant(1);
    vd::SpineFrames spine = c.grow(steps, length, 1.0);
    ASSERT_EQ(spine.size(), 13u);
    double y = 0, z = 0;
    for (int j = 0; j <= 12; ++j) {
        if (j > 0) {
            y += step * std::sin(j * k * step);
            z += step * std::cos(j * k * step);
        }
        EXPECT_NEAR(spine[j].first, j / 12.0, 1e-15);
        expectNear(spine[j].second * Point(), Point(0, y, z), 1e-12);
        // The heading itself: the z axis turned by j k step towards +y.
        Vector up = spine[j].second.getUp();
        EXPECT_NEAR(up.y, std::sin(j * k * step), 1e-12);
        EXPECT_NEAR(up.z, std::cos(j * k * step), 1e-12);
    }
}

TEST(CreateCurvature, StepsLengthAndFactors) {
    struct Case {
        const char* why;
        double steps, length, zFactor;
        Vector move;   // constant moves per unit
        Vector turn;   // constant turns per unit (x, y, z)
        size_t frames; // expected count
        Point second;  // expected origin of frame 1
    };
    double const a = 0.3;
    Case const cases[] = {
        {"no curves: identity frames", 4, 2, 1, Vector(), Vector(), 5, Point()},
        {"frames stand length / steps apart", 4, 2, 1, Vector(0, 0, 1), Vector(), 5, Point(0, 0, 0.5)},
        {"zFactor scales the z move only", 4, 2, 3, Vector(1, 0, 1), Vector(), 5, Point(0.5, 0, 1.5)},
        {"the step divides by the unrounded steps", 2.7, 2, 1, Vector(0, 0, 1), Vector(), 3,
         Point(0, 0, 2 / 2.7)},
        {"a turn about y bends towards +x (no minus sign)", 1, 1, 1, Vector(0, 0, 1), Vector(0, a, 0), 2,
         Point(std::sin(a), 0, std::cos(a))},
        {"a turn about x bends towards +y", 1, 1, 1, Vector(0, 0, 1), Vector(a, 0, 0), 2,
         Point(0, std::sin(a), std::cos(a))},
        {"a turn about z turns a move along x towards -y", 1, 1, 1, Vector(1, 0, 0), Vector(0, 0, a), 2,
         Point(std::cos(a), -std::sin(a), 0)},
    };
    for (Case const& tc : cases) {
        SpineCurves c;
        c.moveX = constant(tc.move.x);
        c.moveY = constant(tc.move.y);
        c.moveZ = constant(tc.move.z);
        c.rotX = constant(tc.turn.x);
        c.rotY = constant(tc.turn.y);
        c.rotZ = constant(tc.turn.z);
        vd::SpineFrames spine = c.grow(tc.steps, tc.length, tc.zFactor);
        ASSERT_EQ(spine.size(), tc.frames) << tc.why;
        expectNear(spine[1].second * Point(), tc.second, 1e-12);
        EXPECT_DOUBLE_EQ(spine.back().first, 1.0) << tc.why;
        EXPECT_DOUBLE_EQ(spine.front().first, 0.0) << tc.why;
        expectNear(spine[0].second * Point(), Point());
    }
}

TEST(CreateCurvature, EachStepReadsTheCurvesAtItsStart) {
    // moveZ falls from 1 at u = 0 to 0 at u = 1; two steps of 0.5: the first moves 0.5 * 1, the
    // second 0.5 * moveZ(0.5) = 0.25.
    SpineCurves c;
    c.moveZ = ramp(1, 0);
    vd::SpineFrames spine = c.grow(2, 1, 1);
    ASSERT_EQ(spine.size(), 3u);
    EXPECT_NEAR(spine[1].second.at(3, 2), 0.5, 1e-12);
    EXPECT_NEAR(spine[2].second.at(3, 2), 0.75, 1e-12);
}

TEST(CreateCurvature, TwistTurnsEachFrameWithoutAccumulating) {
    // A constant twist a: every frame (the first too) is turned by -a about its z axis, and the
    // positions are those of the untwisted walk.
    double const a = 0.4;
    SpineCurves c;
    c.moveZ = constant(1);
    c.rotY = constant(0.5);
    vd::SpineFrames plain = c.grow(5, 2, 1);
    c.twist = constant(a);
    vd::SpineFrames twisted = c.grow(5, 2, 1);
    ASSERT_EQ(twisted.size(), plain.size());
    for (std::size_t i = 0; i < plain.size(); ++i) {
        Matrix expected = mt::zrotate<double>(-a) * plain[i].second;
        for (int r = 0; r < 4; ++r)
            for (int col = 0; col < 4; ++col)
                EXPECT_NEAR(twisted[i].second.at(r, col), expected.at(r, col), 1e-12) << i;
    }
}

TEST(CreateCurvature, NoTwistIsACurveOfZeroToTheLastBit) {
    // Without a twist curve each frame still takes the turn by -0.0 that a curve of 0 gives it,
    // and whatever signs of zero that product leaves; the spine is written into a buffer that
    // already holds a longer one.
    SpineCurves c;
    c.rotX = ramp(-0.3, 0.8);
    c.rotY = ramp(0.5, -0.2);
    c.rotZ = constant(-0.0);
    c.moveX = constant(-0.0);
    c.moveZ = ramp(1, 2);
    c.twist = vd::CurveParam(0.0, 1.0, 0.0, 0.0, "id");
    vd::SpineFrames const withCurve = c.grow(6, 1.5, 0.8);
    vd::SpineFrames buffer = c.grow(20, 1, 1);
    vd::createCurvature(c.rotX, c.rotY, c.rotZ, c.moveX, c.moveY, c.moveZ, nullptr, 6, 1.5, 0.8, buffer);
    ASSERT_EQ(buffer.size(), withCurve.size());
    for (std::size_t i = 0; i < buffer.size(); ++i) {
        EXPECT_EQ(std::bit_cast<std::uint64_t>(buffer[i].first), std::bit_cast<std::uint64_t>(withCurve[i].first));
        for (int r = 0; r < 4; ++r)
            for (int col = 0; col < 4; ++col)
                EXPECT_EQ(std::bit_cast<std::uint64_t>(buffer[i].second.at(r, col)),
                          std::bit_cast<std::uint64_t>(withCurve[i].second.at(r, col)))
                    << i << " (" << r << ", " << col << ")";
    }
}

TEST(CreateCurvature, StepCountsBelowOneCountAsOne) {
    // Fewer than one step would divide 0 by 0 for the parameters; such a count makes one whole step.
    struct Case {
        const char* why;
        double steps;
    };
    Case const cases[] = {
        {"zero steps", 0.0},
        {"a fraction of a step", 0.5},
        {"negative steps", -3.0},
        {"NaN steps", std::numeric_limits<double>::quiet_NaN()},
    };
    for (Case const& tc : cases) {
        SpineCurves c;
        c.moveZ = constant(1);
        vd::SpineFrames spine = c.grow(tc.steps, 2.0, 1.0);
        ASSERT_EQ(spine.size(), 2u) << tc.why;
        EXPECT_EQ(spine[0].first, 0.0) << tc.why;
        EXPECT_EQ(spine[1].first, 1.0) << tc.why;
        expectNear(spine[1].second * Point(), Point(0, 0, 2));
    }
    // An infinite count makes no spine; a huge one makes the bounded count of steps, each of the
    // length that count gives, rather than an unbounded spine.
    SpineCurves c;
    EXPECT_TRUE(c.grow(std::numeric_limits<double>::infinity(), 1, 1).empty());
    c.moveZ = constant(1);
    for (double huge : {3e9, 1e300}) {
        vd::SpineFrames const spine = c.grow(huge, 2.0, 1.0);
        ASSERT_EQ(spine.size(), static_cast<std::size_t>(vd::countLimit) + 1) << huge;
        expectNear(spine.back().second * Point(), Point(0, 0, 2));
    }
}

// Sweep

TEST(ExtrusionMesh, CountsForOpenAndClosedProfiles) {
    struct Case {
        const char* why;
        bool closed;
        int points;
        int nu; // spans across the profile
    };
    Case const cases[] = {
        {"closed square: the ring repeats its first point", true, 4, 4},
        {"open square: no closing span", false, 4, 3},
        {"open two points: one span", false, 2, 1},
        {"closed triangle", true, 3, 3},
    };
    vd::SpineFrames spine = straightSpine({{0, 0}, {0.5, 1}, {1, 2}});
    int const nv = 2;
    for (Case const& tc : cases) {
        std::vector<Point> pts;
        for (int i = 0; i < tc.points; ++i) {
            double a = 2 * kPi * i / tc.points;
            pts.emplace_back(std::cos(a), std::sin(a), 5.0); // z is dropped
        }
        Swept r = sweep(spine, profileOf(pts, tc.closed), 1.0, false);
        EXPECT_TRUE(r.errors.empty()) << tc.why;
        ASSERT_EQ(r.mesh.points.size(), size_t((tc.nu + 1) * (nv + 1))) << tc.why;
        ASSERT_EQ(r.mesh.polygons.size(), size_t(tc.nu * nv)) << tc.why;
        ASSERT_EQ(r.rings.size(), size_t(nv + 1)) << tc.why;
        for (int k = 0; k <= nv; ++k) {
            ASSERT_EQ(r.rings[k].size(), size_t(tc.nu + 1)) << tc.why;
            for (int j = 0; j <= tc.nu; ++j) {
                Point const& p = pts[j % tc.points];
                expectNear(r.rings[k][j], Point(p.x, p.y, k));
                expectNear(r.mesh.points[k * (tc.nu + 1) + j], Point(p.x, p.y, k));
            }
        }
        // Texture pairs (j / nu, k) at the corners of quad (i, row): a = (i, row + 1), b = (i + 1,
        // row + 1), c = (i + 1, row), d = (i, row).
        for (int row = 0; row < nv; ++row)
            for (int i = 0; i < tc.nu; ++i) {
                vd::TexturePolygon const& t = r.mesh.texturePolygons[row * tc.nu + i];
                double s0 = double(i) / tc.nu, s1 = double(i + 1) / tc.nu;
                expectNear(t.p[0], Point(s0, row + 1, 0), 1e-15);
                expectNear(t.p[1], Point(s1, row + 1, 0), 1e-15);
                expectNear(t.p[2], Point(s1, row, 0), 1e-15);
                expectNear(t.p[3], Point(s0, row, 0), 1e-15);
            }
    }
}

TEST(ExtrusionMesh, WritesOneBilinearPatchSentence) {
    // An open profile of two points swept over two frames: a 2 x 2 grid of order 2 with the
    // clamped knots 0, 0, 1, 1 both ways, the four points row by row and their (j / nu, k) pairs.
    vd::SplineData profile = profileOf({Point(1, 0, 0), Point(2, 0, 0)}, false);
    SentenceRecorder out;
    vd::makeExtrusionMesh(out, straightSpine({{0, 0}, {1, 3}}), constant(1), profile, Matrix(), 1.0, 1.0,
                          false, constant(0), nullptr);
    std::vector<std::string> const expected = {
        "K16", "I2", "I2",       "[",        "I0",       "I0",       "I1", "I1", "]",  "I0", "I1", // across
        "I2",  "I2", "[",        "I0",       "I0",       "I1",       "I1", "]",  "I0", "I1",       // along
        "T1",  "[",  "P(1,0,0)", "P(2,0,0)", "P(1,0,3)", "P(2,0,3)", "]",                          // points
        "T2",  "[",  "D0",       "D0",       "D1",       "D0",       "D0", "D1", "D1", "D1", "]"}; // pairs
    EXPECT_EQ(out.events, expected);
}

TEST(ExtrusionMesh, GrowthCutsTheSpine) {
    // Parameters 0, 0.25, 0.75, 1 at heights 0, 1, 3, 4. Growth 0.5 lies between frames 1 and 2:
    // three rows, the third on the blend of frames 1 and 2 half way, at height 2.
    vd::SpineFrames spine = straightSpine({{0, 0}, {0.25, 1}, {0.75, 3}, {1, 4}});
    vd::SplineData square = unitSquare(true);
    for (bool closeTip : {false, true}) {
        Swept r = sweep(spine, square, 0.5, closeTip);
        ASSERT_EQ(r.rings.size(), 3u);
        EXPECT_EQ(r.mesh.polygons.size(), 4u * 2u);
        expectNear(r.rings[1][0], Point(1, 0, 1));
        for (Point const& p : r.rings[2])
            expectNear(p, closeTip ? Point(0, 0, 2) : Point(p.x, p.y, 2));
        if (!closeTip)
            expectNear(r.rings[2][1], Point(0, 1, 2));
    }
}

TEST(ExtrusionMesh, TipClosesOnTheLastFrame) {
    vd::SpineFrames spine = straightSpine({{0, 0}, {0.5, 1}, {1, 2}});
    Swept r = sweep(spine, unitSquare(true), 1.0, true);
    ASSERT_EQ(r.rings.size(), 3u);
    for (Point const& p : r.rings[2])
        expectNear(p, Point(0, 0, 2));
    expectNear(r.rings[1][0], Point(1, 0, 1)); // only the tip shrinks
}

TEST(ExtrusionMesh, GrowthOnAFrameStillClosesTheTip) {
    // Growth exactly on frame 1's parameter: that frame is the last ring, and a tip asked closed is
    // closed there as it would be a hair's breadth before or after it.
    vd::SpineFrames spine = straightSpine({{0, 0}, {0.5, 1}, {1, 2}});
    for (double growth : {0.5, 0.5 - 1e-12, 0.5 + 1e-12}) {
        Swept r = sweep(spine, unitSquare(true), growth, true);
        ASSERT_EQ(r.rings.size(), growth > 0.5 ? 3u : 2u) << growth;
        for (Point const& p : r.rings.back())
            expectNear(p, Point(0, 0, 1), 1e-9);
    }
}

TEST(ExtrusionMesh, NothingToSweep) {
    struct Case {
        const char* why;
        vd::SpineFrames spine;
        double growth;
    };
    vd::SpineFrames two = straightSpine({{0, 0}, {1, 1}});
    Case const cases[] = {
        {"growth 0", two, 0.0},
        {"growth below 1e-8", two, 1e-9},
        {"negative growth clamps to 0", two, -2.0},
        {"NaN growth", two, std::numeric_limits<double>::quiet_NaN()},
        {"a spine of one frame", straightSpine({{0, 0}}), 1.0},
        {"no spine", {}, 1.0},
    };
    for (Case const& tc : cases) {
        Swept r = sweep(tc.spine, unitSquare(true), tc.growth, true);
        EXPECT_TRUE(r.mesh.points.empty()) << tc.why;
        EXPECT_TRUE(r.rings.empty()) << tc.why;
    }
}

TEST(ExtrusionMesh, GrowthAboveOneWorksLikeOne) {
    vd::SpineFrames spine = straightSpine({{0, 0}, {0.5, 1}, {1, 2}});
    Swept one = sweep(spine, unitSquare(false), 1.0, false);
    Swept more = sweep(spine, unitSquare(false), 7.0, false);
    ASSERT_EQ(one.mesh.points.size(), more.mesh.points.size());
    for (std::size_t i = 0; i < one.mesh.points.size(); ++i)
        expectNear(one.mesh.points[i], more.mesh.points[i], 0);
}

TEST(ExtrusionMesh, RingScales) {
    // Each row of the table: a thickness curve, the scale, the profile curve and matrix, and the
    // expected image of the profile point (1, 0) on the ring at parameter 0.5 (height 1).
    struct Case {
        const char* why;
        vd::CurveParam thickness;
        double scale;
        vd::CurveParam profileCurve;
        Matrix profileMatrix;
        double growth;
        Point expected;
    };
    Case const cases[] = {
        {"defaults: the profile point itself", constant(1), 1, constant(0), Matrix(), 1, Point(1, 0, 1)},
        {"thickness read at parameter / growth", ramp(1, 0), 1, constant(0), Matrix(), 1, Point(0.5, 0, 1)},
        {"thickness at 0.5 / 0.75 when growth is 0.75", ramp(1, 0), 1, constant(0), Matrix(), 0.75,
         Point(1.0 / 3.0, 0, 1)},
        {"thickness clamped to 1 before the scale", constant(3), 2, constant(0), Matrix(), 1, Point(2, 0, 1)},
        {"negative thickness clamps to 0", constant(-1), 2, constant(0), Matrix(), 1, Point(0, 0, 1)},
        {"profile curve c gives radius factor 1 + c", constant(1), 1, constant(0.5), Matrix(), 1,
         Point(1.5, 0, 1)},
        {"profile matrix after the radius factor", constant(1), 1, constant(1), translation(0, 3, 0), 1,
         Point(2, 3, 1)},
        {"the ring frame scales the profile matrix's offset too", constant(0.5), 1, constant(0),
         translation(0, 4, 0), 1, Point(0.5, 2, 1)},
    };
    vd::SpineFrames spine = straightSpine({{0, 0}, {0.5, 1}, {1, 2}});
    for (Case const& tc : cases) {
        Swept r = sweep(spine, unitSquare(false), tc.growth, false, tc.thickness, tc.profileCurve,
                        tc.profileMatrix, tc.scale);
        ASSERT_GE(r.rings.size(), 2u) << tc.why;
        expectNear(r.rings[1][0], tc.expected);
        EXPECT_TRUE(!std::isnan(r.rings[1][0].x)) << tc.why;
    }
}

TEST(ExtrusionMesh, ProfileCurveIsReadAtEachPointsParameter) {
    // Open profile (1, 0), (0, 1), (-1, 0) at t = 0, 0.5, 1; profile curve ramps 0 to 2: the
    // radius factors are 1, 2, 3.
    vd::SplineData profile = profileOf({Point(1, 0, 0), Point(0, 1, 0), Point(-1, 0, 0)}, false);
    Swept r = sweep(straightSpine({{0, 0}, {1, 1}}), profile, 1.0, false, constant(1), ramp(0, 2));
    ASSERT_EQ(r.rings.size(), 2u);
    expectNear(r.rings[0][0], Point(1, 0, 0));
    expectNear(r.rings[0][1], Point(0, 2, 0));
    expectNear(r.rings[0][2], Point(-3, 0, 0));
}

TEST(ExtrusionMesh, TurningTheSpineTurnsTheSurface) {
    // Metamorphic: every frame followed by a rotation G (a frame maps points as p * F) moves every
    // ring point by G; the counts stay.
    SpineCurves c;
    c.moveZ = constant(1);
    c.rotX = constant(0.7);
    c.twist = ramp(0, 1);
    vd::SpineFrames spine = c.grow(6, 2, 1);
    Matrix g = mt::zrotate<double>(0.3) * mt::xrotate<double>(-1.1) * translation(1, 2, 3);
    vd::SpineFrames turned = spine;
    for (auto& f : turned)
        f.second = f.second * g;
    vd::SplineData square = unitSquare(true);
    Swept a = sweep(spine, square, 0.8, true, ramp(1, 0.2));
    Swept b = sweep(turned, square, 0.8, true, ramp(1, 0.2));
    ASSERT_EQ(a.mesh.points.size(), b.mesh.points.size());
    ASSERT_EQ(a.mesh.polygons.size(), b.mesh.polygons.size());
    for (std::size_t i = 0; i < a.mesh.points.size(); ++i)
        expectNear(g * a.mesh.points[i], b.mesh.points[i], 1e-9);
}

TEST(ExtrusionMesh, EverySegmentIsAPatchOfItsOwn) {
    // Two segments: an open pair and a closed triangle. Two patches, the second's rings after the
    // first's; a segment without a span (one open point, or no point) makes no patch.
    vd::SplineData profile;
    profile.points = {{0, Point(1, 0, 0)}, {1, Point(2, 0, 0)},    {0, Point(9, 9, 0)},
                      {0, Point(0, 1, 0)}, {0.5, Point(-1, 0, 0)}, {1, Point(0, -1, 0)}};
    profile.segments = {{2, false}, {1, false}, {0, true}, {3, true}};
    Swept r = sweep(straightSpine({{0, 0}, {1, 1}}), profile, 1.0, false);
    EXPECT_TRUE(r.errors.empty());
    ASSERT_EQ(r.rings.size(), 4u);
    EXPECT_EQ(r.rings[0].size(), 2u);
    EXPECT_EQ(r.rings[2].size(), 4u);
    expectNear(r.rings[2][0], Point(0, 1, 0));
    expectNear(r.rings[3][3], Point(0, 1, 1));
    EXPECT_EQ(r.mesh.polygons.size(), 1u + 3u);
}

TEST(ExtrusionMesh, ClosedSectionsFaceAwayFromTheirAxisInTheHost) {
    // The scene loader's cross-section is the engine's circle, which runs clockwise about +z; the
    // host's own circles run the other way. Whichever way a closed section runs, and whichever
    // way its spine goes, every quad faces away from the tube's axis in the host. A section that
    // has to be turned is written as the same patch inside a group that turns it over.
    vd::SplineData clockwise;
    clockwise.circle(0.5, 8);
    vd::SplineData counter = clockwise;
    counter.transform(mt::scale<double>(Vector(-1, 1, 1)));
    vd::SplineData const square = unitSquare(true);
    vd::SplineData arc = profileOf({Point(0, 1, 0), Point(1, 0, 0), Point(0, -1, 0)}, false);
    SpineCurves up, down, bent;
    up.moveZ = constant(1);
    down.moveZ = constant(-1);
    bent.moveZ = constant(1);
    bent.rotX = constant(0.7);
    bent.rotY = constant(-0.4);
    struct Row {
        vd::SplineData const* profile;
        vd::SpineFrames spine;
        double growth;
        bool closeTip, turned;
        char const* why;
    } const rows[] = {
        {&clockwise, up.grow(6, 3, 1), 1.0, false, true, "the loader's circle up a straight spine"},
        {&counter, up.grow(6, 3, 1), 1.0, false, false, "its mirror image runs the host's way"},
        {&clockwise, down.grow(6, 3, 1), 1.0, false, false, "a spine running down turns the side"},
        {&counter, down.grow(6, 3, 1), 1.0, true, true, "and back, with a pointed tip"},
        {&clockwise, bent.grow(12, 4, 1), 1.0, true, true, "a bent horn with a pointed tip"},
        {&clockwise, bent.grow(12, 4, 1), 0.55, true, true, "cut short by its growth"},
        {&square, up.grow(3, 2, 1), 1.0, false, false, "a square running counter-clockwise"},
        {&arc, up.grow(3, 2, 1), 1.0, false, false, "an open profile is never turned"},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.why);
        SentenceRecorder words;
        vd::makeExtrusionMesh(words, row.spine, ramp(1, 0.3), *row.profile, Matrix(), row.growth, 1.0,
                              row.closeTip, constant(0), nullptr);
        ASSERT_GE(words.events.size(), 3u);
        bool const framed =
            words.events[0] == "K0" && words.events[1] == "K11" && words.events.back() == "K1";
        EXPECT_EQ(framed, row.turned);
        EXPECT_EQ(std::count(words.events.begin(), words.events.end(), "K11"), row.turned ? 1 : 0);
        EXPECT_EQ(std::count(words.events.begin(), words.events.end(), "K16"), 1);

        Swept const r = sweep(row.spine, *row.profile, row.growth, row.closeTip, ramp(1, 0.3));
        ASSERT_FALSE(r.rings.empty());
        if (row.profile->isSegmentClosed(0)) {
            EXPECT_EQ(vdtest::facingTheAxisInHost(r.mesh, static_cast<unsigned int>(r.rings[0].size())),
                      std::vector<unsigned int>());
        }
    }
}

TEST(ExtrusionMesh, SegmentClaimingMissingPointsIsSkipped) {
    // The segment list says five points, the spline holds three: nothing is read beyond them.
    vd::SplineData profile = profileOf({Point(1, 0, 0), Point(0, 1, 0), Point(-1, 0, 0)}, true);
    profile.segments[0].count = 5;
    Swept r = sweep(straightSpine({{0, 0}, {1, 1}}), profile, 1.0, false);
    EXPECT_TRUE(r.mesh.points.empty());
    EXPECT_TRUE(r.rings.empty());
}
