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

/// K points from `first` on through the lattice of size D. The basis values are found once per
/// axis and point (3 D calls instead of 3 D^3), and the K sums run side by side so that each one's
/// chain of additions does not wait on itself; every sum keeps the order of the plain triple loop,
/// so the result is the same to the last bit.
template <int D, int K>
void deformBlock(mt::Point const* lattice, mt::Point const& c, double e, EditableMesh& mesh, unsigned int first) {
    BernsteinFunction const* basis = Bernstein[D - 2];
    // Point index last, so that the K sums of one lattice point read neighbouring values.
    double bx[D][K], by[D][K], bz[D][K];
    for (int j = 0; j < K; ++j) {
        mt::Point const p = mesh.getPoint(first + j);
        double const qx = 0.5 + (p.x - c.x) / e;
        double const qy = 0.5 + (p.y - c.y) / e;
        double const qz = 0.5 + (p.z - c.z) / e;
        for (int k = 0; k < D; ++k) {
            bx[k][j] = basis[k](qx);
            by[k][j] = basis[k](qy);
            bz[k][j] = basis[k](qz);
        }
    }
    double sx[K] = {}, sy[K] = {}, sz[K] = {};
    for (int a = 0; a < D; ++a)
        for (int b = 0; b < D; ++b)
            for (int g = 0; g < D; ++g) {
                mt::Point const& lp = lattice[g * D * D + b * D + a];
                for (int j = 0; j < K; ++j) {
                    sx[j] = sx[j] + lp.x * bx[a][j] * by[b][j] * bz[g][j];
                    sy[j] = sy[j] + lp.y * bx[a][j] * by[b][j] * bz[g][j];
                    sz[j] = sz[j] + lp.z * bx[a][j] * by[b][j] * bz[g][j];
                }
            }
    for (int j = 0; j < K; ++j)
        mesh.setPoint(first + j,
                      mt::Point(c.x + (sx[j] - 0.5) * e, c.y + (sy[j] - 0.5) * e, c.z + (sz[j] - 0.5) * e));
}

template <int D> void deformPoints(mt::Point const* lattice, mt::Point const& c, double e, EditableMesh& mesh) {
    constexpr int K = 4;
    unsigned int const n = mesh.getPointCount();
    unsigned int i = 0;
    for (; i + K <= n; i += K)
        deformBlock<D, K>(lattice, c, e, mesh, i);
    for (; i < n; ++i)
        deformBlock<D, 1>(lattice, c, e, mesh, i);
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
