#pragma once
/// The classic hyperpatch: a free-form deformer that bends the gathered geometry of its subtree
/// through a Bezier volume, a lattice of d x d x d control points (d from 2 to 5, Bernstein
/// polynomials of degree d - 1) laid over the geometry's bounding box. The longest side of the
/// box maps onto [0, 1] and the other two onto centred parts of it, so the lattice points are
/// given in unit-cube coordinates; the lattice (x, y, z) / (d - 1) leaves every point in place.
///
/// It has no parameters of its own: the lattice is a field that the scene loader fills.

#include <cstddef>
#include <string>
#include <vector>

#include "ClassicSimple.h"
#include "mt/Point.h"

namespace vd {

class EditableMesh;

// Bernstein basis: C(n, k) t^k (1 - t)^(n - k), named by the digits n and k.

double Bernstein10(double t);
double Bernstein11(double t);
double Bernstein20(double t);
double Bernstein21(double t);
double Bernstein22(double t);
double Bernstein30(double t);
double Bernstein31(double t);
double Bernstein32(double t);
double Bernstein33(double t);
double Bernstein40(double t);
double Bernstein41(double t);
double Bernstein42(double t);
double Bernstein43(double t);
double Bernstein44(double t);

using BernsteinFunction = double (*)(double);
/// Row n - 1 holds the functions of degree n for k = 0 .. n; the entries behind them are null.
extern BernsteinFunction const Bernstein[4][5];

/// Control points per axis for a lattice of `nPoints` points: 2, 3, 4 or 5 for 8, 27, 64 or 125
/// points, and 0 for any other number.
int hyperpatchLatticeSize(std::size_t nPoints);

/// Moves every point of `mesh` through `lattice`, whose point with lattice indices (x, y, z)
/// stands at z d d + y d + x. True when it did; false, leaving the mesh as it was, for a mesh
/// without points or of no extent, or a lattice whose size is not 8, 27, 64 or 125. A point's
/// image is the sum, x index outermost and z index innermost, of each lattice point times its x,
/// y and z basis values, multiplied in that order.
bool hyperpatchDeform(std::vector<mt::Point> const& lattice, EditableMesh& mesh);

class ClassicHyperpatch : public ClassicSimple {
public:
    /// The lattice, in unit-cube coordinates, x index fastest; empty after construction.
    std::vector<mt::Point> patchPoints;

    /// "ClassicHyperpatch".
    std::string type() const override;
    /// `DeformMesh`: it bends the mesh gathered from its subtree, in its own coordinates.
    int isDeformer() const override;
    using ClassicSimple::deform;
    /// `hyperpatchDeform` with the patch points; `params` is not read.
    bool deform(ParameterSet const& params, EditableMesh& mesh) const override;
};

} // namespace vd
