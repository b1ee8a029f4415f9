#pragma once
/// What the sweeping classic components (tree, horn, leaf, revo) share around
/// `makeExtrusionMesh`: the cross-section taken from the primitive child, and the change of a
/// frame into the component's size.

#include "mt/Matrix.h"

namespace vd {

class ParameterSet;
class SplineData;

/// Copies the spline of the primitive child (object 1006) into `profile` and answers that child's
/// parent-to-object matrix in `parentToObject`. False, `parentToObject` untouched, when there is no
/// primitive child or it has no spline (`profile` untouched too), or the copy fails (`profile`
/// then holds what was copied before the failure).
bool classicPrimitiveProfile(ParameterSet const& params, SplineData& profile,
                             mt::BaseMatrix<double>& parentToObject);

/// Whether the primitive child (object 1006) has a spline to sweep as the cross-section.
bool classicHasProfile(ParameterSet const& params);

/// scale(1 / size) * m * scale(size): for an affine m the turn stays and the translation is
/// multiplied by size. Computed element by element, so that a size of 0 puts the translation at the
/// origin rather than making it 0 * infinity.
mt::BaseMatrix<double> conjugateBySize(mt::BaseMatrix<double> const& m, double size);

} // namespace vd
