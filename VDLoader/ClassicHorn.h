#pragma once
/// The classic horn: a curved, tapering tube (a horn, a stalk, a tendril). Its spine is grown step
/// by step from turning and moving curves (`createCurvature`), or laid along its shape spline when
/// that has keys; the cross-section of its primitive child is swept along it. Children hang as ribs
/// along the spine (type 4), at the tip (type 8) and on the plain photo-tropic frame (type 16).
///
/// Parameters besides the shared ones of `ClassicSimple` (curves read at the spine parameter t in
/// [0, 1]); `init` writes only 20404 and 20415, the loader the others:
///
/// | id | kind | meaning |
/// |---|---|---|
/// | 20400 | float | steps: floor(steps) + 1 frames grown, or frames at t = i / steps, i < steps, on the
/// shape | | 20401 | float | move scale: the spine's length, or per step (times 20400) when 20404 is false |
/// | 20402 | float | factor on the moves along z |
/// | 20403 | bool | close the tube's tip |
/// | 20404 | bool | 20401 is the whole move scale (default true) |
/// | 20405 | curve | thickness along the spine |
/// | 20406 to 20408 | curve | turns per unit length about x, y, z |
/// | 20409 to 20411 | curve | moves per unit length along x, y, z |
/// | 20412 | curve | twist: each frame of the surface and the ribs turned about its z axis by minus this |
/// | 20413 | curve | spin of a rib about the spine, radians |
/// | 20414 | curve | scale of a rib |
/// | 20415 | curve | rib spacing: a rib where the value is at most the frames skipped since the last + 1
/// (default 1) |

#include <string>
#include <vector>

#include "ClassicSimple.h"
#include "ClassicSpline.h"
#include "Extrusion.h"

namespace vd {

namespace ClassicHornId {
constexpr long Steps = 20400;
constexpr long Length = 20401;
constexpr long ZFactor = 20402;
constexpr long CloseTip = 20403;
constexpr long WholeLength = 20404;
constexpr long Thickness = 20405;
constexpr long TurnX = 20406;
constexpr long TurnY = 20407;
constexpr long TurnZ = 20408;
constexpr long MoveX = 20409;
constexpr long MoveY = 20410;
constexpr long MoveZ = 20411;
constexpr long Twist = 20412;
constexpr long RibSpin = 20413;
constexpr long RibScale = 20414;
constexpr long RibSpacing = 20415;
} // namespace ClassicHornId

class ClassicHorn : public ClassicSimple {
public:
    /// The path of the spine; without keys the spine is grown from the curves. Set by the loader.
    ClassicSpline shape;

    ClassicHorn() = default;
    ~ClassicHorn() override = default;

    /// `ClassicSimple::init`, then 20404 = true and 20415 constant 1 on [1, 200].
    bool init(ParameterSet& params, double size) override;
    /// "ClassicHorn".
    std::string type() const override;
    /// True.
    bool makesMesh(ParameterSet const& params) const override;
    /// True without a cross-section (a primitive child with a spline): nothing to sweep.
    bool writesNothing(ParameterSet const& params) const override;
    /// Child 0 type 1 (the cross-section), child 1 type 4 (ribs), child 2 type 8 (tip), others 16.
    bool getLinkBehaviour(ParameterSet const& params, std::vector<LinkTypeFlag>& flags,
                          unsigned int nChildren) const override;
    /// Writes the tube and answers the served types of `mask` (4, 8, 16); 0, with nothing written,
    /// when a curve is missing. The spine's frames are turned by the photo tropism and scaled by the
    /// size (20102). Ribs and the tip hand on the state values 6000, 6003 and 6004 unchanged. A
    /// spine without frames (steps below 1 on a shape) makes no surface, rib or tip link. `lod`
    /// plays no part.
    int evaluate(ParameterSet const& params, OGeomStream& out, int mask, std::vector<LinkSegment>& segments,
                 double lod) override;

protected:
    /// The curves 20405 (thickness) to 20415 (rib spacing) of a parameter set, by id.
    class Curves {
    public:
        /// Reads the curves 20405 to `last`; false when one of them is missing.
        bool read(ParameterSet const& params, long last);
        /// A curve that `read` found; valid while the parameter set is unchanged.
        CurveParam const& operator[](long id) const { return *byId_[id - ClassicHornId::Thickness]; }

    private:
        CurveParam const* byId_[ClassicHornId::RibSpacing - ClassicHornId::Thickness + 1] = {};
    };

    /// The spine grown from the turning and moving curves, without twist, into `spine` (emptied
    /// first, its room kept).
    static void growSpine(Curves const& curves, double steps, double length, double zFactor, SpineFrames& spine);
    /// Appends, as far as `mask` asks, a type-8 link on the spine's last frame (when it has one)
    /// carrying the state values of `params`, and the type-16 link `turn` without state; answers
    /// the bits served.
    static int appendTipAndPlain(ParameterSet const& params, int mask, SpineFrames const& spine,
                                 mt::BaseMatrix<double> const& turn, std::vector<LinkSegment>& segments);
};

} // namespace vd
