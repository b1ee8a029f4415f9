#include "ClassicTropism.h"

#include <cmath>
#include <numbers>

#include "ClassicMatrix.h"
#include "ClassicTree.h"
#include "vd/CurveParam.h"
#include "vd/Scalar.h"

namespace vd {

namespace {

constexpr double halfPi = std::numbers::pi / 2.0;

bool isZeroVector(double const* v) {
    return v[0] == 0.0 && v[1] == 0.0 && v[2] == 0.0;
}

/// Normalises the heading h and turns M so that m's z axis points along it from m's origin.
void turnTowardsHeading(double (&M)[4][4], double const (*m)[4], double* h) {
    normalize_vector3D(h);
    double p[3];
    add_vector3D(p, h, m[3]);
    classicBaseTurnToGlobalPoint3DWithMatrix(M, m, p);
}

} // namespace

// Matrix-level helpers

mt::Point classicMatrix3hMultVector3D(mt::BaseMatrix<double> const& m, mt::Point const& p) {
    double a[4][4];
    classicFromMatrix(a, m);
    double v[3] = {p.x, p.y, p.z};
    matrix3h_mult_vector3D(v, a, v);
    return mt::Point(v[0], v[1], v[2]);
}

mt::BaseMatrix<double> classicRotateTowards(mt::Vector v) {
    double const a[3] = {v.x, v.y, v.z};
    double u[4][4];
    turn_to_point3D_matrixh(u, a);
    return classicToMatrix(u);
}

mt::BaseMatrix<double> classicRRotate(mt::BaseMatrix<double> const& m, double a, double b, double c) {
    mt::BaseMatrix<double> r = m;
    if (a != 0.0)
        mt::xrotate(r, -a);
    if (b != 0.0)
        mt::yrotate(r, b);
    if (c != 0.0)
        mt::zrotate(r, -c);
    return r;
}

// Array tropisms

void classicBaseTurnToGlobalPoint3DWithMatrix(double (&M)[4][4], double const (*m)[4], double const* p) {
    double inv[4][4];
    inverse_matrixh(inv, m);
    double q[3];
    matrixh_mult_vector3D(q, inv, p);

    double const r = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2]);
    // A point at m's origin names no direction; dividing by its zero distance would fill M with
    // NaN, so M stays as it is.
    if (!(r > 0.0))
        return;
    double const s = std::sqrt(q[1] * q[1] + q[2] * q[2]);

    double w[4][4];
    if (s != 0.0) {
        double tx[4][4], rx[3][3];
        classicTurnAboutX(tx, rx, q[1], q[2], s);
        mult_matrix3h(w, M, tx);
        matrix3D_mult_vector3D(q, rx, q);
    } else {
        copy_matrixh(w, M);
    }
    double ty[4][4];
    classicTurnAboutY(ty, q[0], q[2], r);
    mult_matrix3h(M, w, ty);
}

void classicBaseTropism(double (&M)[4][4], double const (*m)[4], double s1, double s2, unsigned short mode,
                        unsigned short axis, double const* d) {
    double dir[3], h[3];
    copy_vector3D(dir, d);
    copy_vector3D(h, m[2]);
    normalize_vector3D(h);

    if (s2 < 0.0) {
        dir[0] = -dir[0];
        dir[1] = -dir[1];
        dir[2] = -dir[2];
        s2 = -s2;
    }
    s2 = s2 * s1;

    // Only the frame's own axes define a plane; any other axis turns freely.
    if (mode == 1 && axis < 3) {
        double plane[3];
        copy_vector3D(plane, m[axis]);
        normalize_vector3D(plane);
        double const len = std::sqrt(dir[0] * dir[0] + dir[1] * dir[1] + dir[2] * dir[2]);
        double const f = (plane[0] * dir[0] + plane[1] * dir[1] + plane[2] * dir[2]) / len;
        dir[0] = dir[0] - f * plane[0];
        dir[1] = dir[1] - f * plane[1];
        dir[2] = dir[2] - f * plane[2];
        normalize_vector3D(dir);
    }

    for (int i = 0; i < 3; ++i)
        h[i] = h[i] * (1.0 - s2) + dir[i] * s2;
    if (isZeroVector(h))
        return;
    turnTowardsHeading(M, m, h);
}

void classicBaseTropisms(double (&M)[4][4], double photo, double gravi, double const (*m)[4]) {
    if (photo == 0.0 && gravi == 0.0)
        return;
    double h[3];
    copy_vector3D(h, m[2]);
    normalize_vector3D(h);
    double const stepLength = std::sqrt(M[3][0] * M[3][0] + M[3][1] * M[3][1] + M[3][2] * M[3][2]);

    if (photo != 0.0)
        for (int i = 0; i < 3; ++i)
            h[i] = h[i] + vector3D_Z[i] * photo * stepLength;
    if (gravi != 0.0)
        for (int i = 0; i < 3; ++i)
            h[i] = h[i] + -vector3D_Z[i] * gravi * stepLength;
    if (isZeroVector(h))
        return;
    turnTowardsHeading(M, m, h);
}

void classicTropism2(double (&M)[4][4], double const (*m)[4], double const (*)[4], double s, double g,
                     unsigned short, unsigned short, double const* d) {
    double dir[3], h[3];
    copy_vector3D(dir, d);
    matrixh_mult_vector3D(h, m, vector3D_Z);
    for (int i = 0; i < 3; ++i)
        h[i] = h[i] - m[3][i];
    normalize_vector3D(h);

    s = g < 0.0 ? s * 0.15 : s * 2.0;
    if (g != 0.0)
        for (int i = 0; i < 3; ++i)
            h[i] = h[i] + dir[i] * (g * s);
    if (isZeroVector(h))
        return;
    turnTowardsHeading(M, m, h);
}

// Frame-level tropisms

mt::BaseMatrix<double> applySimpleTropism(mt::BaseMatrix<double> const& frame, unsigned short axis,
                                          double strength, unsigned short mode) {
    if (std::fabs(strength) < 1e-8)
        return mt::BaseMatrix<double>();

    // pre brings the chosen axis of the frame into the z row of C.
    mt::BaseMatrix<double> pre;
    if (axis == 0)
        pre = pre * mt::yrotate<double>(halfPi);
    else if (axis == 1)
        pre = pre * mt::xrotate<double>(halfPi);

    double f[4][4], p[4][4], c[4][4];
    classicFromMatrix(f, frame);
    classicFromMatrix(p, pre);
    mult_matrixh(c, f, p);

    double a[4][4];
    copy_matrixh(a, p);
    classicBaseTropism(a, c, 1.0, strength, mode, axis, vector3D_Z);

    mt::BaseMatrix<double> r = classicToMatrix(a);
    if (axis == 0)
        r = mt::yrotate<double>(-halfPi) * r;
    else if (axis == 1)
        r = mt::xrotate<double>(-halfPi) * r;
    return r;
}

mt::BaseMatrix<double> applyDeformationTropism(mt::BaseMatrix<double> const& frame, mt::BaseMatrix<double> m2,
                                               unsigned short axis, double strength, unsigned short mode,
                                               double weight) {
    if (std::fabs(strength) < 1e-8)
        return mt::BaseMatrix<double>();

    mt::BaseMatrix<double> pre;
    if (axis == 0)
        pre = mt::yrotate<double>(-halfPi);
    else if (axis == 1)
        pre = mt::xrotate<double>(-halfPi);

    double f[4][4], p[4][4], c[4][4], unused[4][4];
    classicFromMatrix(f, frame);
    classicFromMatrix(p, pre);
    classicFromMatrix(unused, m2);
    mult_matrixh(c, f, p);

    double a[4][4];
    copy_matrixh(a, p);
    classicTropism2(a, c, unused, weight, strength, mode, axis, vector3D_Z);

    mt::BaseMatrix<double> r = classicToMatrix(a);
    // The turn back for axis 1 is multiplied on the right, unlike the one for axis 0: stored
    // classic scenes were made with it, so it stays.
    if (axis == 0)
        r = mt::yrotate<double>(halfPi) * r;
    else if (axis == 1)
        r = r * mt::xrotate<double>(halfPi);
    return r;
}

// Spine tropisms

bool ClassicTree::applyClassicTropisms(CurveParam const& photo, CurveParam const& gravi,
                                       std::vector<std::pair<double, mt::BaseMatrix<double>>>& frames,
                                       mt::BaseMatrix<double> const& base, double length, double scale) {
    std::size_t const n = frames.size();
    // Room kept from one spine to the next on this thread: the strengths of each step and the
    // turned steps.
    thread_local std::vector<std::pair<double, double>> strengths;
    thread_local std::vector<mt::BaseMatrix<double>> steps;

    // The strengths first, in the order the steps read them (a formula may draw random numbers).
    // A spine on which no step turns keeps its frames exactly.
    strengths.resize(n);
    bool turns = false;
    for (std::size_t i = 0; i < n; ++i) {
        double const t = frames[i].first / length;
        double const p = clamp(photo.evaluate(t), 0.0, 1.0) * scale;
        double const g = clamp(gravi.evaluate(t), 0.0, 1.0) * scale;
        strengths[i] = {p, g};
        turns = turns || !(p == 0.0 && g == 0.0);
    }
    if (!turns)
        return true;

    // Each step relative to the frame before it, so that turning one step carries the rest; a
    // carries the turned steps from `base` on.
    steps.resize(n);
    double a[4][4];
    classicFromMatrix(a, base);
    std::size_t firstTurned = n;
    for (std::size_t i = 0; i < n; ++i) {
        double step[4][4];
        classicFromMatrix(step, frames[i].second);
        if (i > 0) {
            double before[4][4], inverse[4][4];
            classicFromMatrix(before, frames[i - 1].second);
            classicInverted(inverse, before);
            mult_matrixh(step, inverse, step);
        }
        double turned[4][4];
        copy_matrixh(turned, step);
        auto const [p, g] = strengths[i];
        if (!(p == 0.0 && g == 0.0)) {
            double c[4][4];
            mult_matrixh(c, a, step);
            classicBaseTropisms(turned, p, g, c);
        }
        mult_matrixh(a, a, turned);
        mt::BaseMatrix<double>& kept = steps[i];
        kept = classicToMatrix(turned);
        if (firstTurned == n && !classicSameMatrix(kept, classicToMatrix(step)))
            firstTurned = i;
    }

    // Frames before the first turned step stay exactly as they were; rebuilding them from their
    // steps would only add rounding.
    mt::BaseMatrix<double> acc = firstTurned == 0 || firstTurned == n ? mt::BaseMatrix<double>()
                                                                      : frames[firstTurned - 1].second;
    for (std::size_t i = firstTurned; i < n; ++i) {
        acc = classicProduct(steps[i], acc);
        frames[i].second = acc;
    }
    return true;
}

} // namespace vd
