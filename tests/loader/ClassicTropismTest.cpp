/*
 * Tests the classic tropism routines against plain vector arithmetic. The routines covered are the
 * matrix helpers, the turn towards a point, the free and plane photo turns, the deformation turn,
 * a single spine step, and `ClassicTree::applyClassicTropisms` over whole spines. Most tests draw
 * random frames from a `Dice` built with a fixed number, call the routine, and compare the turned
 * frame's axes and position row with a blend worked out by hand. Routines that take raw arrays get
 * an `Array` built from a matrix: its `a` goes to the call, and `matrix()` reads the result back.
 * `horizontalSpine` and `expectWalk` build a straight spine and replay the expected bending step
 * by step with plain vectors.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <utility>
#include <vector>

#include "ClassicMatrix.h"
#include "ClassicTestSupport.h"
#include "ClassicTree.h"
#include "ClassicTropism.h"
#include "vd/CurveParam.h"

using namespace classictest;

namespace {

constexpr double pi = std::numbers::pi;

/// The turn kept in the plane normal to n: +z is first moved into that plane.
Vector planeTarget(Vector const& a, Vector const& n, double s) {
    // Subtracting up's part along n leaves the pull direction inside the plane normal to n. For
    // example, with n = (0, 1, 0) this gives across = (0, 0, 1).
    Vector const across = normalized(up - n * dot(n, up));
    double const k = std::fabs(s);
    // The strength's magnitude weighs the pull against the old axis, and its sign picks towards or
    // away. For example, a = (1, 0, 0), n = (0, 1, 0) and s = 0.5 give normalized(0.5, 0, 0.5).
    return normalized(a * (1.0 - k) + across * (s < 0 ? -k : k));
}

/// A frame whose z axis is (1, 0, 0), standing at (1, 2, 3).
Matrix lyingFrame() {
    // A quarter turn about y lays the z axis along +x, a heading at right angles to up, so every
    // strength visibly moves it.
    Matrix f = mt::yrotate<double>(pi / 2);
    f.setPosition(Point(1, 2, 3));
    return f;
}

vd::CurveParam constant(double y) {
    // Both ends are y, so the curve reads y at any parameter in [-10, 10]. The spine tests use it
    // for fixed photo and gravi strengths.
    return vd::CurveParam(-10.0, 10.0, y, y, "id");
}

} // namespace

// Matrix-level helpers

TEST(ClassicTropism, RotateTowardsAndPointHelpersAgreeWithPlainArithmetic) {
    Dice dice(21);
    for (int k = 0; k < 50; ++k) {
        // The length ranges from 0.01 to 10 to show that the rotation depends only on the
        // direction of v.
        Vector const v = dice.direction() * dice.uniform(0.01, 10);
        Matrix const u = vd::classicRotateTowards(v);
        expectRotation(u, 1e-12);
        expectNear(u * up, normalized(v), 1e-12);

        Matrix const m = dice.affine();
        Point const p(dice.uniform(-3, 3), dice.uniform(-3, 3), dice.uniform(-3, 3));
        Point const got = vd::classicMatrix3hMultVector3D(m, p);
        Point const want = m * p;
        // The checks are exact rather than near, so the helper must do the same arithmetic as the
        // matrix product.
        EXPECT_EQ(got.x, want.x);
        EXPECT_EQ(got.y, want.y);
        EXPECT_EQ(got.z, want.z);
    }
    // A vector of length 9e-9 counts as having no direction and gives the identity.
    expectMatrixEqual(vd::classicRotateTowards(Vector(0, 9e-9, 0)), Matrix(), "too short");
}

TEST(ClassicTropism, RRotateTurnsAboutXThenYThenZ) {
    Dice dice(22);
    Matrix const m = dice.affine();
    // The three angles differ and have both signs, so any swapped order or flipped sign shows.
    double const a = 0.3, b = -1.1, c = 2.0;
    // The x and z angles enter negated and the y angle keeps its sign. The x turn is the factor
    // next to m.
    expectMatrixNear(vd::classicRRotate(m, a, b, c),
                     mt::zrotate<double>(-c) * mt::yrotate<double>(b) * mt::xrotate<double>(-a) * m, 1e-14);
    // zrotate(e) * xrotate(b) * zrotate(-e) * m, the form the tree's node bend uses.
    double const e = 0.7, bend = 0.4;
    // The first call gives zrotate(-e) * m. The second, with a = -bend and c = -e, multiplies on
    // zrotate(e) * xrotate(bend), which yields the conjugated bend.
    expectMatrixNear(vd::classicRRotate(vd::classicRRotate(m, 0, 0, e), -bend, 0, -e),
                     mt::zrotate<double>(e) * mt::xrotate<double>(bend) * mt::zrotate<double>(-e) * m, 1e-14);
    // With all angles zero, the result must equal m bit for bit, not merely within a tolerance.
    expectMatrixEqual(vd::classicRRotate(m, 0, 0, 0), m, "no angle, no product");
}

// The turn towards a point

TEST(ClassicTropism, TurnToAPointAimsTheFramesZAxisAtIt) {
    Dice dice(23);
    for (int k = 0; k < 50; ++k) {
        Matrix const m = dice.frame();
        Point const target(dice.uniform(-9, 9), dice.uniform(-9, 9), dice.uniform(-9, 9));
        Array turn;
        double const p[3] = {target.x, target.y, target.z};
        Array frame(m);
        vd::classicBaseTurnToGlobalPoint3DWithMatrix(turn.a, frame.a, p);
        expectRotation(turn.matrix(), 1e-12);
        Matrix const turned = turn.matrix() * m;
        Vector const toTarget(target.x - m.getPosition().x, target.y - m.getPosition().y,
                              target.z - m.getPosition().z);
        // Row 2 of the turned frame, its z axis, must point from the frame's position to the
        // target.
        expectNear(row(turned, 2), normalized(toTarget), 1e-12);
        // The position row must not move, so the turn is a pure rotation of the frame's axes.
        expectNear(Vector(turned.at(3, 0), turned.at(3, 1), turned.at(3, 2)),
                   Vector(m.at(3, 0), m.at(3, 1), m.at(3, 2)), 1e-12);
    }
}

TEST(ClassicTropism, TurnToAPointWithoutADirectionLeavesTheMatrix) {
    // A point on the frame's origin, or a frame with no inverse, used to divide by a zero length.
    struct Case {
        char const* why;
        Matrix m;
        Point p;
        bool unchanged; ///< M keeps its values exactly; otherwise it is some finite rotation
    };
    // Scaling y by zero makes the frame singular.
    Matrix flat = mt::scale<double>(Vector(1, 0, 1));
    flat.setPosition(Point(0, 0, -1));
    Case const cases[] = {
        {"the point is the origin of the identity", Matrix(), Point(0, 0, 0), true},
        {"the point is the frame's origin", lyingFrame(), Point(1, 2, 3), true},
        {"a collapsed frame and the origin", Matrix(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0),
         Point(0, 0, 0), true},
        {"a flattened frame: its inverse is the identity, the point its own direction", flat, Point(0, 0, 1),
         false},
        {"a flattened frame and a point at the origin of the identity", flat, Point(0, 0, 0), true},
    };
    for (Case const& c : cases) {
        // The start value is not the identity, so "left unchanged" cannot be confused with
        // "reset".
        Matrix const start = mt::translate<double>(Vector(4, 5, 6)) * mt::zrotate<double>(0.5);
        Array turn(start), frame(c.m);
        double const p[3] = {c.p.x, c.p.y, c.p.z};
        vd::classicBaseTurnToGlobalPoint3DWithMatrix(turn.a, frame.a, p);
        EXPECT_TRUE(allFinite(turn.matrix())) << c.why;
        if (c.unchanged)
            expectMatrixEqual(turn.matrix(), start, c.why);
        else
            expectRotation(turn.matrix() * start.inverted(), 1e-12, c.why);
    }
}

// Photo tropism of a frame

TEST(ClassicTropism, FreeTurnMovesTheAxisTheFractionOfTheWayToUp) {
    Dice dice(24);
    // The strengths include 1.5 and negative values, and the axes 3 and 7 lie beyond the frame's
    // three rows.
    double const strengths[] = {1.0, 0.5, 0.25, 0.999, -0.5, -1.0, 1.5};
    unsigned short const axes[] = {0, 1, 2, 3, 7};
    for (unsigned short axis : axes)
        for (double s : strengths)
            for (int k = 0; k < 10; ++k) {
                Matrix const f = dice.frame();
                Matrix const r = vd::applySimpleTropism(f, axis, s, 0);
                SCOPED_TRACE(testing::Message() << "axis " << axis << " strength " << s << " frame " << k);
                expectRotation(r, 1e-12);
                Matrix const turned = r * f;
                // The turned axis must equal the free target of the original axis at strength s.
                expectNear(photoAxis(turned, axis), freeTarget(photoAxis(f, axis), s), 1e-10);
                expectNear(Vector(turned.at(3, 0), turned.at(3, 1), turned.at(3, 2)),
                           Vector(f.at(3, 0), f.at(3, 1), f.at(3, 2)), 1e-12);
            }
}

TEST(ClassicTropism, PlaneTurnPullsOnlyWithThePartOfUpAcrossTheNormal) {
    Dice dice(25);
    double const strengths[] = {1.0, 0.5, -0.5, 0.2};
    for (unsigned short axis = 0; axis < 3; ++axis)
        for (double s : strengths)
            for (int k = 0; k < 10; ++k) {
                Matrix const f = dice.frame();
                SCOPED_TRACE(testing::Message() << "axis " << axis << " strength " << s << " frame " << k);
                Matrix const r = vd::applySimpleTropism(f, axis, s, 1);
                expectRotation(r, 1e-12);
                // The plane's normal is the frame's z axis, for axis 2 the turned axis itself.
                Vector const n = row(f, 2);
                // The axis in the plane turn must equal the plane target worked out from the
                // normal n.
                expectNear(photoAxis(r * f, axis), planeTarget(photoAxis(f, axis), n, s), 1e-10);
                if (axis == 0)
                    expectNear(row(r * f, 2), n, 1e-10); // a turn about the normal
            }
}

TEST(ClassicTropism, PlaneTurnWithAnAxisBeyondTheFramesWorksLikeTheFreeTurn) {
    Dice dice(26);
    for (int k = 0; k < 10; ++k) {
        Matrix const f = dice.frame();
        // In plane mode (1), any axis above 2, such as 3 or 500, must give exactly what axis 2
        // gives in free mode (0).
        expectMatrixEqual(vd::applySimpleTropism(f, 3, 0.6, 1), vd::applySimpleTropism(f, 2, 0.6, 0));
        expectMatrixEqual(vd::applySimpleTropism(f, 500, -0.3, 1), vd::applySimpleTropism(f, 2, -0.3, 0));
    }
}

TEST(ClassicTropism, PhotoTropismEdgeCases) {
    struct Case {
        char const* why;
        Matrix frame;
        unsigned short axis;
        double strength;
        unsigned short mode;
        Vector wantZ; ///< z axis of the turned frame
    };
    // A pure z rotation keeps the z axis at up. The plane normal is therefore up itself, and the
    // across part is zero.
    Matrix upright = mt::zrotate<double>(0.8);
    upright.setPosition(Point(3, -1, 2));
    Case const cases[] = {
        {"z already up: no turn", Matrix(), 2, 1.0, 0, up},
        {"half way from x to up", lyingFrame(), 2, 0.5, 0, normalized(Vector(0.5, 0, 0.5))},
        {"all the way away from up", lyingFrame(), 2, -1.0, 0, Vector(0, 0, -1)},
        {"all the way to up", lyingFrame(), 2, 1.0, 0, up},
        {"plane turn of an upright heading: the target across it is zero", upright, 2, 0.5, 1, up},
        {"plane turn of an upright heading at full strength", upright, 2, 1.0, 1, up},
    };
    for (Case const& c : cases) {
        Matrix const r = vd::applySimpleTropism(c.frame, c.axis, c.strength, c.mode);
        expectRotation(r, 1e-12, c.why);
        expectNear(row(r * c.frame, 2), c.wantZ, 1e-12, c.why);
    }
    // The upright plane turn leaves the frame as it is, not merely its z axis.
    expectMatrixNear(vd::applySimpleTropism(upright, 2, 0.5, 1) * upright, upright, 1e-15);
}

TEST(ClassicTropism, ZeroStrengthLeavesFramesBitIdentical) {
    Dice dice(27);
    // Magnitudes of 5e-9 and a negative zero must give the exact identity, just as zero does.
    double const weak[] = {0.0, 5e-9, -5e-9, -0.0};
    for (double s : weak)
        for (unsigned short axis = 0; axis < 4; ++axis)
            for (unsigned short mode = 0; mode < 2; ++mode) {
                Matrix const f = dice.frame();
                expectMatrixEqual(vd::applySimpleTropism(f, axis, s, mode), Matrix(), "photo");
                expectMatrixEqual(vd::applySimpleTropism(f, axis, s, mode) * f, f, "photo applied");
                // The deformation turn is called with the same frame twice and must also return
                // the identity.
                expectMatrixEqual(vd::applyDeformationTropism(f, f, axis, s, mode, 0.7), Matrix(), "deformation");
            }

    Matrix const m = dice.frame(), step = dice.frame();
    Array turned(step), frame(m);
    // A spine step with zero photo and gravi strength leaves the step matrix exactly as it was.
    vd::classicBaseTropisms(turned.a, 0.0, 0.0, frame.a);
    expectMatrixEqual(turned.matrix(), step, "spine step");
}

// Deformation tropism

TEST(ClassicTropism, DeformationMovesTheHeadingByTheWeightedStrength) {
    // The heading gains (0, 0, strength * weight * 2.0), or * 0.15 for a negative strength.
    Dice dice(28);
    struct Case {
        double strength, weight, factor;
    };
    // Each case's heading gain is strength * weight * factor. For example, {0.3, 0.5} gains 0.3
    // upwards, and {-0.4, 0.8} gains -0.048.
    Case const cases[] = {{1.0, 1.0, 2.0}, {0.3, 0.5, 2.0}, {-1.0, 1.0, 0.15}, {-0.4, 0.8, 0.15}, {2.0, 0.1, 2.0}};
    for (Case const& c : cases)
        for (unsigned short axis = 0; axis < 4; ++axis)
            for (int k = 0; k < 8; ++k) {
                Matrix const f = dice.frame();
                SCOPED_TRACE(testing::Message() << "axis " << axis << " strength " << c.strength << " frame " << k);
                Matrix const r = vd::applyDeformationTropism(f, Matrix(), axis, c.strength, 0, c.weight);
                expectRotation(r, 1e-12);
                Vector heading;
                Vector turned;
                if (axis == 0) {
                    // For axis 0 the heading is the frame's negated x row.
                    heading = row(f, 0) * -1.0;
                    turned = row(r * f, 0) * -1.0;
                } else if (axis == 1) {
                    // The turn back is multiplied on the right, so the turned axis shows once the
                    // frame is first brought into the turn's own orientation.
                    heading = row(f, 1);
                    turned = row(r * mt::xrotate<double>(-pi / 2) * f, 2);
                } else {
                    // Axes 2 and 3 both use the z row.
                    heading = row(f, 2);
                    turned = row(r * f, 2);
                }
                expectNear(turned, normalized(heading + up * (c.strength * c.weight * c.factor)), 1e-10);
            }
}

TEST(ClassicTropism, DeformationStepOfTheTropismItself) {
    struct Case {
        char const* why;
        double s, g;
        Vector wantHeading;
    };
    Case const cases[] = {
        {"negative strength: 0.15", 1.0, -1.0, normalized(Vector(1, 0, -0.15))},
        {"positive strength: 2.0", 1.0, 1.0, normalized(Vector(1, 0, 2.0))},
        {"no strength: the heading stays", 1.0, 0.0, Vector(1, 0, 0)},
        {"weight scales it", 0.5, 1.0, normalized(Vector(1, 0, 1.0))},
    };
    for (Case const& c : cases) {
        Array turn, frame(lyingFrame()), unused;
        // The heading of `lyingFrame` is (1, 0, 0). The case s = 0.5, g = 1 gains 0.5 * 1 * 2.0 =
        // 1, giving normalized(1, 0, 1).
        vd::classicTropism2(turn.a, frame.a, unused.a, c.s, c.g, 0, 0, vector3D_Z);
        expectRotation(turn.matrix(), 1e-12, c.why);
        expectNear(row(turn.matrix() * lyingFrame(), 2), c.wantHeading, 1e-12, c.why);
    }
}

// Spine steps

TEST(ClassicTropism, SpineStepBendsByItsOwnLength) {
    Dice dice(29);
    struct Case {
        char const* why;
        double photo, gravi, length;
    };
    Case const cases[] = {
        {"photo only", 0.5, 0.0, 2.0},
        {"gravi only", 0.0, 0.7, 1.0},
        {"both", 0.4, 0.1, 3.0},
        {"a zero-length step does not bend", 1.0, 0.0, 0.0},
    };
    for (Case const& c : cases)
        for (int k = 0; k < 10; ++k) {
            Matrix const parent = dice.frame();
            Matrix step = mt::rotate<double>(dice.uniform(-1, 1), dice.direction());
            // The step's length is the distance of its translation from the origin, so the length
            // 0 case has no translation.
            step.setPosition(Point(0, 0, 0) + dice.direction() * c.length);
            Matrix const frame = step * parent;
            Array turned(step), m(frame);
            vd::classicBaseTropisms(turned.a, c.photo, c.gravi, m.a);
            Matrix const after = turned.matrix() * parent;
            // The heading gains (photo - gravi) * length upwards. For example, 0.4, 0.1 and a
            // length of 3 give 0.9.
            Vector const want = normalized(row(frame, 2) + up * ((c.photo - c.gravi) * c.length));
            expectNear(row(after, 2), want, 1e-10, c.why);
            // The bend may only rotate the step.
            expectRotation(turned.matrix() * step.inverted(), 1e-12, c.why);
            // The step's position row must survive exactly, with a tolerance of 0.
            expectNear(row(turned.matrix(), 3), row(step, 3), 0.0, c.why);
        }
}

// Whole spines

namespace {

using Spine = std::vector<std::pair<double, Matrix>>;

/// A straight spine along +x: n frames whose z axis is x, a step `length` apart.
Spine horizontalSpine(int n, double length) {
    Spine s;
    for (int i = 0; i < n; ++i) {
        // n must be at least 2. The parameters run from 0 to 1, so n = 5 gives 0, 0.25, 0.5, 0.75,
        // 1.
        Matrix f = mt::yrotate<double>(pi / 2);
        f.setPosition(Point(i * length, 0, 0));
        s.emplace_back(double(i) / (n - 1), f);
    }
    return s;
}

/// The same spine walked with plain vectors: each step moves along the heading so far, then
/// turns its heading by (0, 0, k_i * length).
void expectWalk(Spine const& got, double length, std::vector<double> const& k, char const* why) {
    Vector heading(1, 0, 0);
    Vector pos(0, 0, 0);
    for (std::size_t i = 0; i < got.size(); ++i) {
        // The first frame has no step before it, so it neither moves nor bends.
        double const stepLength = i == 0 ? 0.0 : length;
        // The position moves along the heading before this frame's bend. For example, with k = 0.3
        // and length 0.5, frame 1 sits at (0.5, 0, 0) with heading normalized(1, 0, 0.15).
        pos = pos + heading * stepLength;
        heading = normalized(heading + up * (k[i] * stepLength));
        expectNear(row(got[i].second, 2), heading, 1e-10, why);
        expectNear(row(got[i].second, 3), pos, 1e-10, why);
        Matrix rot = got[i].second;
        // Clearing the translation leaves only the 3×3 part to check as a rotation.
        rot.setPosition(Point(0, 0, 0));
        expectRotation(rot, 1e-12, why);
    }
}

} // namespace

TEST(ClassicTropism, SpineBendsStepByStepAndCarriesLaterFrames) {
    struct Case {
        char const* why;
        double photo, gravi, scale;
        double k; ///< expected bend per unit of step length
    };
    // The bend per unit is (photo clamped to [0, 1] minus gravi clamped to [0, 1]) times scale.
    // For example, 0.5 and 0.2 give 0.3, -2 and -1 give 0, and 0.2 times 5 gives 1.
    Case const cases[] = {
        {"photo", 0.3, 0.0, 1.0, 0.3},
        {"gravi", 0.0, 0.2, 1.0, -0.2},
        {"photo and gravi", 0.5, 0.2, 1.0, 0.3},
        {"values above 1 are clamped", 4.0, 0.0, 1.0, 1.0},
        {"values below 0 are clamped", -2.0, -1.0, 1.0, 0.0},
        {"scale multiplies after the clamp", 0.2, 0.0, 5.0, 1.0},
    };
    for (Case const& c : cases) {
        Spine spine = horizontalSpine(5, 0.5);
        EXPECT_TRUE(vd::ClassicTree::applyClassicTropisms(constant(c.photo), constant(c.gravi), spine, Matrix(),
                                                          1.0, c.scale));
        expectWalk(spine, 0.5, std::vector<double>(5, c.k), c.why);
        // The parameters of the frames must come back unchanged.
        for (std::size_t i = 0; i < spine.size(); ++i)
            EXPECT_EQ(spine[i].first, double(i) / 4) << c.why;
    }
}

TEST(ClassicTropism, SpineCurvesAreReadAtParameterOverLength) {
    vd::CurveParam const ramp(0.0, 1.0, 0.0, 1.0, "id");
    double const length = 2.0;
    Spine spine = horizontalSpine(5, 0.5);
    std::vector<double> k;
    for (auto const& [t, f] : spine)
        k.push_back(ramp.evaluate(t / length));
    EXPECT_TRUE(vd::ClassicTree::applyClassicTropisms(ramp, constant(0), spine, Matrix(), length, 1.0));
    expectWalk(spine, 0.5, k, "ramp");
}

TEST(ClassicTropism, SpineBendsTowardsTheUpOfTheBase) {
    // The same spine given in a turned space R, with the base taking R back: the bend is the same,
    // and the answer stays in R. (R has no translation: the first step's length is its distance
    // from the space's origin.)
    Dice dice(30);
    for (int k = 0; k < 5; ++k) {
        Matrix r = dice.frame();
        r.setPosition(Point(0, 0, 0));
        Spine plain = horizontalSpine(6, 0.4);
        Spine moved = plain;
        for (auto& [t, f] : moved)
            f = f * r;
        vd::ClassicTree::applyClassicTropisms(constant(0.4), constant(0.1), plain, Matrix(), 1.0, 1.0);
        // The base r.inverted() takes R back, so the up used for bending is the same one the plain
        // spine uses.
        vd::ClassicTree::applyClassicTropisms(constant(0.4), constant(0.1), moved, r.inverted(), 1.0, 1.0);
        for (std::size_t i = 0; i < plain.size(); ++i)
            expectMatrixNear(moved[i].second, plain[i].second * r, 1e-10);
    }
}

TEST(ClassicTropism, SpineWithoutStrengthOrFramesIsUntouched) {
    Dice dice(31);
    Spine spine;
    for (int i = 0; i < 6; ++i)
        spine.emplace_back(i / 5.0, dice.frame());
    Spine const before = spine;
    // With zero strengths, the random base makes no difference.
    EXPECT_TRUE(vd::ClassicTree::applyClassicTropisms(constant(0), constant(0), spine, dice.frame(), 1.0, 1.0));
    // A scale of 0 cancels strengths of 0.5.
    EXPECT_TRUE(vd::ClassicTree::applyClassicTropisms(constant(0.5), constant(0.5), spine, dice.frame(), 1.0, 0.0));
    for (std::size_t i = 0; i < spine.size(); ++i) {
        EXPECT_EQ(spine[i].first, before[i].first);
        expectMatrixEqual(spine[i].second, before[i].second);
    }
    Spine empty;
    // An empty spine still returns true and stays empty.
    EXPECT_TRUE(vd::ClassicTree::applyClassicTropisms(constant(1), constant(0), empty, Matrix(), 1.0, 1.0));
    EXPECT_TRUE(empty.empty());
}
