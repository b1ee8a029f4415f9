#include "ClassicHyperpatch.h"

#include <cmath>

#include "vd/Mesh.h"

namespace vd {

// Bernstein basis, written as plain products so that every build rounds them alike

double Bernstein10(double t) {
    return 1.0 - t;
}
double Bernstein11(double t) {
    return t;
}
double Bernstein20(double t) {
    return (1.0 - t) * (1.0 - t);
}
double Bernstein21(double t) {
    return t * 2.0 * (1.0 - t);
}
double Bernstein22(double t) {
    return t * t;
}
double Bernstein30(double t) {
    return (1.0 - t) * (1.0 - t) * (1.0 - t);
}
double Bernstein31(double t) {
    return t * 3.0 * (1.0 - t) * (1.0 - t);
}
double Bernstein32(double t) {
    return t * 3.0 * t * (1.0 - t);
}
double Bernstein33(double t) {
    return t * t * t;
}
double Bernstein40(double t) {
    return (1.0 - t) * (1.0 - t) * (1.0 - t) * (1.0 - t);
}
double Bernstein41(double t) {
    return t * 4.0 * (1.0 - t) * (1.0 - t) * (1.0 - t);
}
double Bernstein42(double t) {
    return t * 6.0 * t * (1.0 - t) * (1.0 - t);
}
double Bernstein43(double t) {
    return t * 4.0 * t * t * (1.0 - t);
}
double Bernstein44(double t) {
    return t * t * t * t;
}

BernsteinFunction const Bernstein[4][5] = {
    {Bernstein10, Bernstein11, nullptr, nullptr, nullptr},
    {Bernstein20, Bernstein21, Bernstein22, nullptr, nullptr},
    {Bernstein30, Bernstein31, Bernstein32, Bernstein33, nullptr},
    {Bernstein40, Bernstein41, Bernstein42, Bernstein43, Bernstein44},
};

int hyperpatchLatticeSize(std::size_t nPoints) {
    for (int d = 2; d <= 5; ++d)
        if (nPoints == static_cast<std::size_t>(d * d * d))
            return d;
    return 0;
}

// Deformation

namespace {

/// The lattice of size D over every point. The basis values are found once per axis and point
/// (3 D calls instead of 3 D^3); the sum keeps the order of the plain triple loop, so the result
/// is the same to the last bit.
template <int D>
void deformPoints(mt::Point const* lattice, mt::Point const& c, double e, EditableMesh& mesh) {
    BernsteinFunction const* basis = Bernstein[D - 2];
    unsigned int const n = mesh.getPointCount();
    for (unsigned int i = 0; i < n; ++i) {
        mt::Point const p = mesh.getPoint(i);
        double const qx = 0.5 + (p.x - c.x) / e;
        double const qy = 0.5 + (p.y - c.y) / e;
        double const qz = 0.5 + (p.z - c.z) / e;
        double bx[D], by[D], bz[D];
        for (int k = 0; k < D; ++k) {
            bx[k] = basis[k](qx);
            by[k] = basis[k](qy);
            bz[k] = basis[k](qz);
        }
        double sx = 0.0, sy = 0.0, sz = 0.0;
        for (int a = 0; a < D; ++a)
            for (int b = 0; b < D; ++b)
                for (int g = 0; g < D; ++g) {
                    mt::Point const& lp = lattice[g * D * D + b * D + a];
                    sx = sx + lp.x * bx[a] * by[b] * bz[g];
                    sy = sy + lp.y * bx[a] * by[b] * bz[g];
                    sz = sz + lp.z * bx[a] * by[b] * bz[g];
                }
        mesh.setPoint(i, mt::Point(c.x + (sx - 0.5) * e, c.y + (sy - 0.5) * e, c.z + (sz - 0.5) * e));
    }
}

} // namespace

bool hyperpatchDeform(std::vector<mt::Point> const& lattice, EditableMesh& mesh) {
    // The lattice is checked first: it costs nothing, the bounds a pass over the mesh.
    int const d = hyperpatchLatticeSize(lattice.size());
    if (d == 0)
        return false;
    mt::Point lo, hi;
    if (!mesh.getBound(lo, hi))
        return false;
    mt::Point const c((lo.x + hi.x) / 2.0, (lo.y + hi.y) / 2.0, (lo.z + hi.z) / 2.0);
    double e = 0.0;
    for (int k = 0; k < 3; ++k)
        if (hi[k] - lo[k] > e)
            e = hi[k] - lo[k];
    if (std::abs(e) < 1e-8)
        return false;

    switch (d) {
    case 2:
        deformPoints<2>(lattice.data(), c, e, mesh);
        break;
    case 3:
        deformPoints<3>(lattice.data(), c, e, mesh);
        break;
    case 4:
        deformPoints<4>(lattice.data(), c, e, mesh);
        break;
    default:
        deformPoints<5>(lattice.data(), c, e, mesh);
        break;
    }
    return true;
}

// Component

std::string ClassicHyperpatch::type() const {
    return "ClassicHyperpatch";
}

int ClassicHyperpatch::isDeformer() const {
    return DeformMesh;
}

bool ClassicHyperpatch::deform(ParameterSet const&, EditableMesh& mesh) const {
    return hyperpatchDeform(patchPoints, mesh);
}

} // namespace vd
