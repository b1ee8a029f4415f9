#pragma once
/// The geometry budget: what one import, or one generator's rebuild, may make. Every count is held
/// by `boundCount`, but counts multiply down a hierarchy (100,000 branches, each with its twigs and
/// leaves), so a budget of the whole call is what bounds their products. Geometry is counted where
/// it is made, once per kind: the polygon stream counts what it writes into a mesh, the host layer
/// what it merges and copies. The first `take` (or `takeSteps`) that crosses the budget answers
/// false, and so does every later one: the caller stops along its usual failure path.
///
/// A budget of N polygons allows N polygons, 4N points (a box whose faces keep their own corners
/// has four points a polygon) and N / 25 host objects (each copy of a child, with the objects
/// inside it).
///
/// It bounds the work too, since work may make nothing (copies of an empty struct, a sweep with no
/// cross-section): 2N steps, where a step is one copy placed (a node the scene walk visits, a copy
/// or merge step of the host layer, whose rebuilds count their own steps once) or one station,
/// step, ring or copy frame a component computes. A plant that makes its N polygons takes fewer
/// steps: a copy that draws makes a polygon or more for the two steps or so it takes (its frame and
/// its node, or its frame and its merge), and a station that draws makes a polygon around the stem
/// for each point of the cross-section.

#include <string>

namespace vd {

/// The default: a plant as large as a user builds, with room to spare on a machine of a few
/// gigabytes (the peak is some 250 bytes per polygon, up to some 600 when the polygons come as
/// many small copies).
inline constexpr long long defaultMaxPolygons = 5000000;

class GeometryBudget {
public:
    /// A budget of `maxPolygons` polygons (values below 1 are taken as 1).
    explicit GeometryBudget(long long maxPolygons = defaultMaxPolygons);

    /// Counts what is about to be made; false when it would cross the budget, which then stays
    /// crossed. Negative amounts count as nothing.
    bool take(long long polygons, long long points, long long objects = 0);
    bool exceeded() const { return exceeded_; }

    long long maxPolygons() const { return maxPolygons_; }
    long long maxPoints() const { return 4 * maxPolygons_; }
    long long maxObjects() const;
    long long maxSteps() const { return 2 * maxPolygons_; }
    long long polygons() const { return polygons_; }
    long long points() const { return points_; }
    long long objects() const { return objects_; }
    long long steps() const { return steps_; }

    /// Counts work about to be done (copies placed, stations computed); false when it would cross
    /// the budget, as `take`. Negative amounts count as nothing.
    bool takeSteps(long long steps);

    /// Names what crossed the budget (a struct, an object): the first name given once it is
    /// crossed is kept, so the innermost maker that notices names it.
    void noteCrossing(std::string const& what) {
        if (exceeded_ && crossedBy_.empty())
            crossedBy_ = what;
    }
    std::string const& crossedBy() const { return crossedBy_; }

    /// The error of a crossed budget for what made it (a struct's or object's name):
    /// "Name" makes more than the geometry budget of N polygons (4N points, N / 25 objects, 2N steps),
    /// each in the singular for 1 ("1 polygon").
    std::string message(std::string const& what) const;

private:
    long long maxPolygons_;
    long long polygons_ = 0, points_ = 0, objects_ = 0, steps_ = 0;
    bool exceeded_ = false;
    std::string crossedBy_;
};

} // namespace vd
