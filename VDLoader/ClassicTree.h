#pragma once
/// The classic tree: one stem of a classic plant (a trunk or a branch), swept from a cross-section
/// along a spine of frames, with branches on the nodes along it.

#include <utility>
#include <vector>

#include "ClassicSimple.h"
#include "mt/Matrix.h"

namespace vd {

class CurveParam;

class ClassicTree : public ClassicSimple {
public:
    /// Bends a spine in place by the photo- and gravitropism, and answers true. `frames` are
    /// absolute frames (parameter, matrix) in the stem's space; `base` takes that space into the
    /// one whose +z is up. Each step, the frame relative to the one before, turns in its own frame
    /// towards +z by clamp(photo(t), 0, 1) * scale times its length and away from it by
    /// clamp(gravi(t), 0, 1) * scale times its length, t being the parameter / `length`; the turn
    /// carries every later frame with it. The answer stays in the stem's space: `base` is not part
    /// of it.
    static bool applyClassicTropisms(CurveParam const& photo, CurveParam const& gravi,
                                     std::vector<std::pair<double, mt::BaseMatrix<double>>>& frames,
                                     mt::BaseMatrix<double> const& base, double length, double scale);
};

} // namespace vd
