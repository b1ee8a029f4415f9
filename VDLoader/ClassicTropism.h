#pragma once
/// The classic tropisms: turns that bend a frame's axis towards (or away from) +z, the up
/// direction of the space the frame is given in. All of them rest on one step, turning a frame so
/// that its z axis points at a given point, and work on the plain arrays of "ClassicMatrix.h".
///
/// The array functions change their first argument M in place and read the frame m; M and m may be
/// the same array. A turn never touches M's row 3, so M keeps its translation.

#include "mt/Matrix.h"
#include "mt/Point.h"
#include "mt/Vector.h"

namespace vd {

/// (p.x, p.y, p.z, 1) times m, columns 0 to 2.
mt::Point classicMatrix3hMultVector3D(mt::BaseMatrix<double> const& m, mt::Point const& p);
/// The turn that takes the z axis to v's direction (`turn_to_point3D_matrixh`); the identity
/// when |v| < 1e-8.
mt::BaseMatrix<double> classicRotateTowards(mt::Vector v);
/// zrotate(-c) * yrotate(b) * xrotate(-a) * m; a turn whose angle is exactly 0 is left out.
mt::BaseMatrix<double> classicRRotate(mt::BaseMatrix<double> const& m, double a, double b, double c);

/// Turns M, in the local space of frame m, so that m's z axis would point at the point p (given in
/// m's parent space): M = Ty * Tx * M. A point that coincides with m's origin gives no direction,
/// and then M is left unchanged.
void classicBaseTurnToGlobalPoint3DWithMatrix(double (&M)[4][4], double const (*m)[4], double const* p);
/// The blending tropism: m's heading (its z axis) moves the fraction |s2| * s1 of the way towards
/// the direction d (away from it when s2 < 0), and M turns accordingly. In mode 1 the target is
/// first moved into the plane normal to m's row `axis` (axis 0 to 2; mode 1 with another axis
/// works like mode 0). Nothing turns when the blended heading is zero.
void classicBaseTropism(double (&M)[4][4], double const (*m)[4], double s1, double s2, unsigned short mode,
                        unsigned short axis, double const* d);
/// The photo- and gravitropism of one spine step M whose frame is m: m's heading gains
/// (0, 0, photo * L) and (0, 0, -gravi * L), L being the length of M's row 3 (the step length),
/// and M turns towards the new heading. Both strengths 0 change nothing.
void classicBaseTropisms(double (&M)[4][4], double photo, double gravi, double const (*m)[4]);
/// The weighted deformation step: m's heading gains d * (g * s * 2.0), or d * (g * s * 0.15) for a
/// negative g, and M turns towards it. m2 and the two last integers are not used.
void classicTropism2(double (&M)[4][4], double const (*m)[4], double const (*m2)[4], double s, double g,
                     unsigned short, unsigned short, double const* d);

/// The photo tropism of a frame: answers the local rotation R such that R * frame has the chosen
/// axis (0: x, 1: minus y, any other value: z) turned the fraction `strength` of the way towards
/// +z (away from +z for a negative strength). Mode 1 keeps the turn in a plane: about the frame's
/// z axis for axes 0 and 1, and, for axis 2, only the part of +z across the axis pulls.
/// |strength| < 1e-8 answers the identity.
mt::BaseMatrix<double> applySimpleTropism(mt::BaseMatrix<double> const& frame, unsigned short axis,
                                          double strength, unsigned short mode);
/// The deformation tropism of a frame: the local rotation that moves the chosen axis (0: minus x,
/// 1: y, any other value: z) by (0, 0, 1) * strength * weight * 2.0, or * 0.15 for a negative
/// strength, before renormalising. m2 and mode are not used. |strength| < 1e-8 answers the
/// identity. For axis 1 the final turn back is multiplied on the right.
mt::BaseMatrix<double> applyDeformationTropism(mt::BaseMatrix<double> const& frame, mt::BaseMatrix<double> m2,
                                               unsigned short axis, double strength, unsigned short mode,
                                               double weight);

} // namespace vd
