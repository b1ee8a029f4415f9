#pragma once
/// The base of the classic components, which reproduce the geometry of classic plant files (tree,
/// horn, leaf, revo, phi-ball, hydra, wreath, hyperpatch, prune). It is itself a usable component:
/// a plant file's plain grouping object becomes one. It makes no mesh and hangs every child on one
/// link of type 16, turned by the photo tropism.
///
/// Parameters shared by every classic component, written by `init`:
///
/// | id | kind | default | meaning |
/// |---|---|---|---|
/// | 20100 | float | 0.0 | kept for stored scenes; not read |
/// | 20101 | float | 1.0 | kept for stored scenes; not read |
/// | 20102 | float | the size given to `init` | size: the tree, horn and leaf scale their frames by it |
/// | 20103 | int | 0 | photo-tropism axis turned towards +z: 0 x, 1 minus y, any other value z |
/// | 20104 | int | 0 | photo-tropism mode: 1 keeps the turn in a plane, any other value turns freely |
/// | 20105 | float | 1.0 | photo-tropism strength; negative turns away from +z; below 1e-8 in magnitude off |
/// | 20106 | bool | true | kept for stored scenes; not read |
/// | 20107 | curve | 0 on [0, 1] | profile: the radius factor 1 + value across an extruded profile |
///
/// Like every component it keeps no state of its own between calls. The classic components that
/// build spines and sweeps keep the room for them (frames, stations, rings, profiles) on each
/// thread that evaluates them, so that evaluations in a row allocate nothing; nothing in that room
/// is read by a later call before it is written.

#include <string>
#include <vector>

#include "mt/Matrix.h"
#include "vd/Link.h"
#include "vd/Simple.h"

namespace vd {

/// The ids of the parameters every classic component shares.
namespace ClassicId {
constexpr long Unused20100 = 20100;
constexpr long Unused20101 = 20101;
constexpr long Size = 20102;
constexpr long PhotoAxis = 20103;
constexpr long PhotoMode = 20104;
constexpr long PhotoStrength = 20105;
constexpr long Unused20106 = 20106;
constexpr long Profile = 20107;
} // namespace ClassicId

class ClassicSimple : public Simple {
public:
    ClassicSimple() = default;
    ~ClassicSimple() override = default;

    /// Runs `Simple::init`; when that fails writes nothing and answers false. Otherwise writes the
    /// shared parameters above in id order and answers true. Every classic component's `init`
    /// starts here.
    bool init(ParameterSet& params, double size) override;
    /// "ClassicSimple".
    std::string type() const override;
    // `makesMesh` (false) and `getLinkBehaviour` (type 16 for every child) are those of `Simple`.
    /// True: the plain component only places. A sweep answers for its own.
    bool writesNothing(ParameterSet const& params) const override;
    /// When `mask` holds 16, appends one open segment of type 16 with one link, without state
    /// values, turned by the photo tropism, and answers 16; otherwise appends nothing and answers
    /// 0. The turn is found in the orientation inverse(1004) * 1005 and expressed relative to the
    /// parent; with the photo tropism off the link is the identity. Writes nothing to `out`; `lod`
    /// plays no part.
    int evaluate(ParameterSet const& params, OGeomStream& out, int mask, std::vector<LinkSegment>& segments,
                 double lod) override;

    /// The photo-tropism turn of `frame` with the axis, strength and mode of `params`
    /// (`applySimpleTropism`): a local rotation R, so that R * frame is the turned frame.
    virtual mt::BaseMatrix<double> getOrientationTropism(ParameterSet const& params,
                                                         mt::BaseMatrix<double> const& frame) const;
    /// False when the photo tropism of `params` is off (|20105| < 1e-8): the turn is then the
    /// identity whatever the frame, so a caller need not find the frame (an inverse or two).
    static bool photoTropismTurns(ParameterSet const& params);
    /// True for every switch bit: a plant file's switches act in the loader, which nests switched
    /// objects under variation components, so no classic component switches a copy off itself.
    bool checkSwitch(unsigned int bit) const;
};

} // namespace vd
