#pragma once
/// The link vocabulary shared by every component and both evaluators: a component answers with
/// frames, and the caller places each child on the frames of that child's link type.

#include <vector>

#include "mt/Matrix.h"

namespace vd {

/// The link type of a child; bit values, so several can form a mask.
enum LinkTypeFlag : int {
    LinkPrimitive = 1,   ///< the branch's cross-section child; also the branch's ring frames
    LinkPath = 2,        ///< the spline along which a branch or phyllotaxis grows; never placed
    LinkDistributed = 4, ///< objects set along a path or around an axis
    LinkEnd = 8,         ///< objects set at each open end of a branch's path
    LinkOther = 16       ///< any other child; the default for every child
};

/// One frame for one copy of a child, with the state values handed to it when `hasState` is set.
class Link {
public:
    /// The child's frame in the component's space. A frame whose 3x3 block is zero within 1e-6
    /// is a degenerate link that callers skip.
    mt::BaseMatrix<double> frame;
    /// When false, the child receives the state values the component was evaluated with.
    bool hasState = false;
    /// Parameter along the path or around the axis.
    double v = 0.0;
    int index = 0;          ///< reaches the child as state id 6001
    int count = 1;          ///< reaches the child as state id 6002
    double state6000 = 1.0; ///< growth
    double state6003 = 1.0; ///< thickness
    double state6004 = 1.0; ///< density

    Link() = default;
    Link(mt::BaseMatrix<double> const& f, bool state) : frame(f), hasState(state) {}
    /// Note the argument order: count before index, and the 6003 value before the 6000 value.
    Link(mt::BaseMatrix<double> const& f, double v_, int count_, int index_, double s6003, double s6000,
         double s6004)
        : frame(f), hasState(true), v(v_), index(index_), count(count_), state6000(s6000), state6003(s6003),
          state6004(s6004) {}
};

/// A typed, possibly closed list of links in order along a path or around an axis.
class LinkSegment {
public:
    LinkTypeFlag type;
    /// The frames form a loop: a sweep joins the last ring to the first.
    bool closed = false;
    std::vector<Link> links;

    explicit LinkSegment(LinkTypeFlag t) : type(t) {}
};

} // namespace vd
