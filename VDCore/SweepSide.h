#pragma once
// Which side of a swept tube the host sees as its outside, shared by the branch's sweep and the
// classic components' sweep.
//
// A sweep writes a patch with one column per section point and one row per ring; the polygon
// stream makes its quads face (the way the rows advance) x (the way the columns run). The host's
// axes are the engine's with y and z exchanged, a mirror, so in the host those quads face away
// from the tube's axis exactly when the section turns counter-clockwise about the way the rings
// advance (right-handed, in engine axes). The host's own circles run that way; the engine's
// circle (`vd::SplineData::circle`) and a user's profile may run the other way, and such a patch
// is written with reversed attributes so that its polygons take their corners the other way round.

#include <span>

#include "mt/Matrix.h"
#include "mt/Point.h"
#include "mt/Vector.h"

namespace vd {

class OGeomStream;

/// Measures how a closed section turns about the way its rings advance: feed it the ring frames
/// in row order, then ask `facesAxis`.
class SweepSide {
public:
    /// `section`: the points of a closed cross-section in order, each once (a repeated first
    /// point at the end adds nothing).
    explicit SweepSide(std::span<mt::Point const> section);

    /// The frame that carries the section into the next ring (a point p goes to frame * p).
    void add(mt::BaseMatrix<double> const& frame);

    /// True when the rings so far advance against the section's turn, so that a patch over them
    /// faces the axis in the host and has to be written turned. False for a section without
    /// area, rings that do not advance, or fewer than two rings.
    bool facesAxis() const { return turn_ < 0.0; }

private:
    mt::Vector area_;  ///< half the sum of p_i x p_(i+1) around the section
    mt::Point centre_; ///< the mean of the section's points
    mt::Point lastCentre_;
    mt::Vector lastArea_;
    bool started_ = false;
    /// The sum over consecutive rings of (their centres' step) . (their area vectors).
    double turn_ = 0.0;
};

/// When `turn` is set, opens a group whose primitives face the other way (KwGroupBegin, then
/// KwReverseOrientation); `endSide` with the same `turn` closes it.
void beginSide(OGeomStream& out, bool turn);
void endSide(OGeomStream& out, bool turn);

} // namespace vd
