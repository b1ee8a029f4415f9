/*
 * Tests the scene loader on its own and along the whole import road: the parameter table each
 * create operation writes, the node it makes and the debug message it sends, how repeated names
 * get suffixes, insertion under parents, materials, which nodes are freed with the loader, and how
 * placements scaled to zero are inverted. Most tests build a fresh SceneGraph and VdrSceneLoader,
 * call create operations and look nodes up by the names those return. An empty parent name hangs a
 * node at the top level, and scenetest::evaluateScene then turns the graph into polygons. Helpers
 * give every argument a value of its own, so a value read back names its argument.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include "ClassicHyperpatch.h"
#include "ClassicRevo.h"
#include "ClassicSpline.h"
#include "LoaderTestSupport.h"
#include "ScenePlant.h"
#include "mt/Matrix.h"
#include "vd/CurveParam.h"
#include "vd/MeshData.h"
#include "vd/SceneGraph.h"
#include "vd/Simple.h"
#include "vd/SplineData.h"
#include "vd/VdrSceneLoader.h"

using loadertest::CapturedMessages;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

using Matrix = mt::BaseMatrix<double>;

// Arguments with values of their own, so that a value read back names its argument.

/// Curve k: a constant k on [0, 100]; each is passed once and compared as the same curve.
vd::CurveParam const& curve(int k) {
    // Built once, on the first call: seventeen constant curves with values 0 to 16. Valid indices
    // are 0 to 16, and the tests use 1 to 13.
    static std::vector<vd::CurveParam> const curves = [] {
        std::vector<vd::CurveParam> out;
        for (int i = 0; i <= 16; ++i)
            out.emplace_back(0.0, 100.0, i, i, "id");
        return out;
    }();
    // Returns a reference into a static vector that is never resized, so a curve passed by
    // reference stays valid for the whole run.
    return curves[static_cast<std::size_t>(k)];
}

/// A placement that turns, moves and scales unevenly: its inverse is no other matrix's.
Matrix placement() {
    // The product is scale, then rotation, then translation, with unequal scales (2, 3, 0.5) and a
    // tilted axis. A node's parent-to-object matrix times this can only be the identity if the
    // loader inverted this exact matrix.
    return mt::scale<double>(mt::Vector(2.0, 3.0, 0.5)) * mt::rotate<double>(0.7, mt::Vector(1.0, 2.0, 3.0)) *
           mt::translate<double>(mt::Vector(10.0, -20.0, 30.0));
}

// Every common field gets a value that differs from the others and from any default: axis 2, mode
// 1, value 0.25, centre 0.125, strength -3.5. The table below can then tell each field by its
// value. hide = true, so each classic component made from these is hidden.
vd::ComponentParams params(std::string const& name = "C") {
    vd::ComponentParams p(name);
    p.hide = true;
    p.matrix = placement();
    p.photoAxis = 2;
    p.photoMode = 1;
    p.photoValue = 0.25;
    p.attractorMode = 2;
    p.attractorCenter = 0.125;
    p.attractorStrength = -3.5;
    return p;
}

// Two keys, from the origin at t = 0 to (0, 1, 5) at t = 1. The tests only pass this along as the
// components' spline argument.
vd::ClassicSpline spline() {
    vd::ClassicSpline s;
    s.setKey(0.0, mt::Point(0, 0, 0));
    s.setKey(1.0, mt::Point(0, 1, 5));
    return s;
}

using Op = std::function<std::string(vd::VdrSceneLoader&)>;

// The curves go in as 1 to 12 in argument order. The horn table expects the first eleven at ids
// 20405 to 20415 and curve 12 as displace.
std::string horn(vd::VdrSceneLoader& l) {
    return l.createClassicHorn(params(), "", 2.5, 7.0, 0.3, 4.0, true, false, spline(), curve(1), curve(2), curve(3),
                               curve(4), curve(5), curve(6), curve(7), curve(8), curve(9), curve(10), curve(11),
                               curve(12), true);
}
// Curves 1 to 13 in argument order. Table L puts 1 to 10 at 20405 to 20414, 11 and 12 at 20510 and
// 20511, and 13 as displace. The 9.0 segments and 3.0 length are also read back.
std::string leaf(vd::VdrSceneLoader& l) {
    return l.createClassicLeaf(params(), "", true, 1.5, 9.0, 3.0, true, spline(), curve(1), curve(2), curve(3),
                               curve(4), curve(5), curve(6), curve(7), curve(8), curve(9), curve(10), curve(11),
                               curve(12), curve(13));
}
// The two plain ints, 2 and 5, come back as pairs (20215) and version (20220). The 11.0 segments
// also show up in this operation's debug message.
std::string tree(vd::VdrSceneLoader& l) {
    return l.createClassicTree(params(), "", 3.0, 11.0, 2.0, 0.7, false, 6.0, curve(1), curve(2), 4.0, curve(3),
                               curve(4), curve(5), curve(6), curve(7), curve(8), curve(9), 2, curve(10), curve(11), 5,
                               spline(), curve(12), true);
}
// Size 2.0 and number 5.0, then four curves that are read back in order at 20601 to 20604.
std::string hydra(vd::VdrSceneLoader& l) {
    return l.createClassicHydra(params(), 2.0, 5.0, curve(1), curve(2), curve(3), curve(4));
}
std::string wreath(vd::VdrSceneLoader& l) {
    return l.createClassicWreath(params(), 7.0, 1.25);
}
std::string phiball(vd::VdrSceneLoader& l) {
    return l.createClassicPhiball(params(), 4.0, 12.0, 0.75, 0.5, curve(1), curve(2), curve(3), curve(4));
}
// A two-point profile whose second point has z = 2, checked in ObjectsTakeTheirPointsAndSplines.
// Curve 1 becomes the displace curve.
std::string revo(vd::VdrSceneLoader& l) {
    return l.createClassicRevo(params(), "", {mt::Point(1, 0, 0), mt::Point(0.5, 0, 2)}, curve(1));
}

// The expected value for an id that must not be in the node's parameter set at all.
struct Absent {};
using Value = std::variant<int, double, bool, mt::Vector, vd::CurveParam, Absent>;

// One check: run `make` on a fresh loader, then read `id` from the parameters of the node it named
// and compare the result with `expected`. `operation` and `why` only label a failure.
struct ParamCase {
    std::string operation;
    Op make;
    long id;
    Value expected;
    std::string why;
};

// Built once and kept for the program's life; the Op lambdas capture only copies, so they stay
// valid.
std::vector<ParamCase> const& parameterCases() {
    static std::vector<ParamCase> const cases = [] {
        std::vector<ParamCase> c;
        // Operations with no free helper are wrapped here, so they can go into the name/op lists
        // like the helpers above.
        auto simple = [](vd::VdrSceneLoader& l) { return l.createClassicSimple(params()); };
        auto prune = [](vd::VdrSceneLoader& l) { return l.createClassicPruning(params(), 3); };
        auto attractor = [](vd::VdrSceneLoader& l) { return l.createClassicAttractor(params()); };
        auto simpleAttractor = [](vd::VdrSceneLoader& l) {
            return l.createClassicSimpleAttractor(params(), 0.4, 0.6, 2);
        };
        auto hyperpatch = [](vd::VdrSceneLoader& l) { return l.createClassicHyperpatch(params(), {}); };

        // The common values of every classic component.
        for (auto const& [name, op] : std::vector<std::pair<std::string, Op>>{{"Simple", simple},
                                                                           {"Pruning", prune},
                                                                           {"Attractor", attractor},
                                                                           {"SimpleAttractor", simpleAttractor},
                                                                           {"Hyperpatch", hyperpatch},
                                                                           {"Revo", revo},
                                                                           {"Hydra", hydra},
                                                                           {"Wreath", wreath},
                                                                           {"Phiball", phiball},
                                                                           {"Horn", horn},
                                                                           {"Leaf", leaf},
                                                                           {"Tree", tree}}) {
            // These three ids go into every one of the twelve classic components, taken straight
            // from params().
            c.push_back({name, op, 20103, 2, "photo axis from the parameters"});
            c.push_back({name, op, 20104, 1, "photo mode from the parameters"});
            c.push_back({name, op, 20105, 0.25, "photo value from the parameters"});
        }
        // Attractor values: only the horn, revo, hydra, wreath and phi-ball carry them.
        for (auto const& [name, op] : std::vector<std::pair<std::string, Op>>{
                 {"Horn", horn}, {"Revo", revo}, {"Hydra", hydra}, {"Wreath", wreath}, {"Phiball", phiball}}) {
            // Each value differs from the photo values, so a mix-up between the two groups shows
            // up.
            c.push_back({name, op, 5000, 0.125, "attractor centre"});
            c.push_back({name, op, 5001, -3.5, "attractor strength"});
            c.push_back({name, op, 5002, 2, "attractor mode"});
        }
        // Leaf and tree carry the attractor values in params() but must not write id 5000.
        for (auto const& [name, op] : std::vector<std::pair<std::string, Op>>{{"Leaf", leaf}, {"Tree", tree}})
            c.push_back({name, op, 5000, Absent{}, "no attractor values"});

        // The method argument, 3, is written as is.
        c.push_back({"Pruning(method 3)", prune, 20800, 3, "method"});
        // The explicit a, b and mode here take the attractor ids that the components above fill
        // from params().
        c.push_back({"SimpleAttractor(0.4, 0.6, 2)", simpleAttractor, 5000, 0.4, "a"});
        c.push_back({"SimpleAttractor(0.4, 0.6, 2)", simpleAttractor, 5001, 0.6, "b"});
        c.push_back({"SimpleAttractor(0.4, 0.6, 2)", simpleAttractor, 5002, 2, "mode"});
        // For the revo, displace is its only curve argument, curve 1.
        c.push_back({"Revo", revo, 20107, curve(1), "displace is the profile curve"});

        c.push_back({"Hydra", hydra, 20600, 5.0, "number"});
        // Ids 20601 to 20604 take curves 1 to 4, the order in which hydra() passes them.
        for (int i = 0; i < 4; ++i)
            c.push_back({"Hydra", hydra, 20601 + i, curve(1 + i), "spin, twist, fan, scale in order"});
        // Id 20102 holds the first numeric argument, here 2.0, which is why the hydra's reads as
        // the unit.
        c.push_back({"Hydra", hydra, 20102, 2.0, "unit is the size"});
        c.push_back({"Wreath", wreath, 20700, 7.0, "number"});
        c.push_back({"Wreath", wreath, 20701, 1.25, "radius"});
        c.push_back({"Phiball", phiball, 20300, 12.0, "number"});
        c.push_back({"Phiball", phiball, 20301, 0.75, "radius"});
        c.push_back({"Phiball", phiball, 20302, 0.5, "influence"});
        // Ids 20303 to 20306 take curves 1 to 4 from phiball().
        for (int i = 0; i < 4; ++i)
            c.push_back({"Phiball", phiball, 20303 + i, curve(1 + i), "angle, fan, scale, trans in order"});
        c.push_back({"Phiball", phiball, 20102, 4.0, "unit is the size"});

        // Table H.
        c.push_back({"Horn", horn, 20400, 7.0, "segments"});
        // 0.3 is the horn's third numeric argument.
        c.push_back({"Horn", horn, 20401, 0.3, "moveScale"});
        c.push_back({"Horn", horn, 20402, 4.0, "length"});
        c.push_back({"Horn", horn, 20403, true, "top"});
        c.push_back({"Horn", horn, 20404, false, "smooth"});
        // Ids 20405 to 20415 take curves 1 to 11; curve 12 goes to 20107 below.
        for (int i = 0; i < 11; ++i)
            c.push_back({"Horn", horn, 20405 + i, curve(1 + i), "shape ... steps in order"});
        c.push_back({"Horn", horn, 20421, true, "separator"});
        c.push_back({"Horn", horn, 20107, curve(12), "displace"});
        c.push_back({"Horn", horn, 20102, 2.5, "unit"});

        // Table L.
        c.push_back({"Leaf", leaf, 20510, curve(11), "phototropism"});
        c.push_back({"Leaf", leaf, 20511, curve(12), "gravitropism"});
        c.push_back({"Leaf", leaf, 20400, 9.0, "segments"});
        // leaf() passes 9.0 and 3.0 around the step, yet this id always reads 0.05.
        c.push_back({"Leaf", leaf, 20401, 0.05, "fixed step, whatever the arguments"});
        c.push_back({"Leaf", leaf, 20402, 3.0, "length"});
        // leaf() passes true for the first flag, yet top stays false.
        c.push_back({"Leaf", leaf, 20403, false, "never closes its tip"});
        c.push_back({"Leaf", leaf, 20404, true, "smooth"});
        // Ids 20405 to 20414 take curves 1 to 10.
        for (int i = 0; i < 10; ++i)
            c.push_back({"Leaf", leaf, 20405 + i, curve(1 + i), "shape ... scale in order"});
        // The leaf passes no curve for 20415, so the set keeps a curve on [1, 200] with value 1.
        // It differs from curve(1) only in its range, and the check looks at values only.
        c.push_back({"Leaf", leaf, 20415, vd::CurveParam(1.0, 200.0, 1.0, 1.0, "id"), "the horn's default stays"});
        c.push_back({"Leaf", leaf, 20107, curve(13), "displace"});
        c.push_back({"Leaf", leaf, 20102, 1.5, "unit"});

        // Table T.
        c.push_back({"Tree", tree, 20200, 11.0, "segments"});
        c.push_back({"Tree", tree, 20201, 2.0, "length"});
        c.push_back({"Tree", tree, 20202, 0.7, "iniScale"});
        c.push_back({"Tree", tree, 20203, false, "top"});
        c.push_back({"Tree", tree, 20204, 6.0, "branchNum"});
        c.push_back({"Tree", tree, 20205, curve(1), "shape"});
        c.push_back({"Tree", tree, 20206, curve(2), "deviate"});
        c.push_back({"Tree", tree, 20207, 4.0, "kruschtlKnots"});
        // Ids 20208 to 20214 take curves 3 to 9, the seven curves tree() passes after
        // kruschtlKnots.
        for (int i = 0; i < 7; ++i)
            c.push_back({"Tree", tree, 20208 + i, curve(3 + i), "kruschtl ... geomScale in order"});
        c.push_back({"Tree", tree, 20215, 2, "pairs"});
        c.push_back({"Tree", tree, 20216, curve(10), "phototropism"});
        c.push_back({"Tree", tree, 20217, curve(11), "gravitropism"});
        c.push_back({"Tree", tree, 20220, 5, "version"});
        c.push_back({"Tree", tree, 20221, true, "separator"});
        c.push_back({"Tree", tree, 20107, curve(12), "displace"});
        c.push_back({"Tree", tree, 20102, 3.0, "unit"});

        // Primitives and variations.
        Matrix const m = placement();
        // Each primitive lambda captures m by value, so the cached table does not depend on this
        // local.
        auto box = [m](vd::VdrSceneLoader& l) { return l.createBox("B", m, 100.0, 3); };
        c.push_back({"Box(size 100, 3)", box, 10003, 3, "segments"});
        // A single size argument, 100, fills all three components of the vector.
        c.push_back({"Box(size 100, 3)", box, 10600, mt::Vector(100, 100, 100), "size on every edge"});
        // Arguments in order: height 100, radius 50, then 9, 4 and 2. The 2 is not read back here.
        auto cone = [m](vd::VdrSceneLoader& l) { return l.createCone("K", m, 100.0, 50.0, 9, 4, 2); };
        c.push_back({"Cone(100, 50, 9, 4, 2)", cone, 10000, 9, "i"});
        c.push_back({"Cone(100, 50, 9, 4, 2)", cone, 10001, 4, "j"});
        c.push_back({"Cone(100, 50, 9, 4, 2)", cone, 10200, 50.0, "b is the radius"});
        c.push_back({"Cone(100, 50, 9, 4, 2)", cone, 10201, 100.0, "a is the height"});
        auto cylinder = [m](vd::VdrSceneLoader& l) { return l.createCylinder("Y", m, 0.5, 1.0, 6); };
        c.push_back({"Cylinder(0.5, 1, 6)", cylinder, 10000, 6, "n around"});
        // One count, 6, goes to both the around and along ids.
        c.push_back({"Cylinder(0.5, 1, 6)", cylinder, 10001, 6, "n along"});
        c.push_back({"Cylinder(0.5, 1, 6)", cylinder, 10300, 0.5, "a"});
        c.push_back({"Cylinder(0.5, 1, 6)", cylinder, 10301, 1.0, "b"});
        // Fewer than three around would be a sliver, not a solid.
        auto thinCylinder = [m](vd::VdrSceneLoader& l) { return l.createCylinder("Y", m, 0.5, 1.0, 2); };
        // An around count of 2 is raised to 3, while the along count stays 2.
        c.push_back({"Cylinder(0.5, 1, 2)", thinCylinder, 10000, 3, "at least 3 around"});
        c.push_back({"Cylinder(0.5, 1, 2)", thinCylinder, 10001, 2, "n along as it is"});
        auto thinCone = [m](vd::VdrSceneLoader& l) { return l.createCone("K", m, 100.0, 50.0, 1, 1, 1); };
        // All three counts are 1, and around is still raised to 3.
        c.push_back({"Cone(100, 50, 1, 1, 1)", thinCone, 10000, 3, "at least 3 around"});
        auto sphere = [m](vd::VdrSceneLoader& l) { return l.createSphere("S", m, 0.5, 8); };
        // The count 8 becomes 12 around (8 + 4) and 10 along (8 + 2).
        c.push_back({"Sphere(0.5, 8)", sphere, 10000, 12, "n + 4"});
        c.push_back({"Sphere(0.5, 8)", sphere, 10001, 10, "n + 2"});
        c.push_back({"Sphere(0.5, 8)", sphere, 10100, 0.5, "radius"});
        // Arguments in order: code 3, size 100, segments 2. The segments fill both count ids.
        auto plane = [m](vd::VdrSceneLoader& l) { return l.createPlane("P", m, 3, 100.0, 2); };
        c.push_back({"Plane(3, 100, 2)", plane, 10000, 2, "segments"});
        c.push_back({"Plane(3, 100, 2)", plane, 10001, 2, "segments"});
        c.push_back({"Plane(3, 100, 2)", plane, 10400, 100.0, "size"});
        c.push_back({"Plane(3, 100, 2)", plane, 10401, 3, "code"});
        auto disk = [m](vd::VdrSceneLoader& l) { return l.createDisk("D", m, 0.5, 5); };
        // One count, 5, fills both count ids.
        c.push_back({"Disk(0.5, 5)", disk, 10000, 5, "n"});
        c.push_back({"Disk(0.5, 5)", disk, 10001, 5, "n"});
        c.push_back({"Disk(0.5, 5)", disk, 10500, 0.5, "r"});
        auto attractorPrim = [m](vd::VdrSceneLoader& l) { return l.createAttractorPrim("A", m, 0.3, 0.7, 1); };
        c.push_back({"AttractorPrim(0.3, 0.7, 1)", attractorPrim, 5000, 0.3, "a"});
        c.push_back({"AttractorPrim(0.3, 0.7, 1)", attractorPrim, 5001, 0.7, "b"});
        c.push_back({"AttractorPrim(0.3, 0.7, 1)", attractorPrim, 5002, 1, "mode"});
        // Mode 3, seed 4357, index 3. The seed stands apart from the other two, so a mix-up shows.
        auto variation = [](vd::VdrSceneLoader& l) { return l.createVariation("Switch_3", 3, 4357, 3); };
        c.push_back({"Variation(Switch_3, 3, 4357, 3)", variation, 1000, 3, "mode"});
        c.push_back({"Variation(Switch_3, 3, 4357, 3)", variation, 1001, 4357, "seed"});
        c.push_back({"Variation(Switch_3, 3, 4357, 3)", variation, 1002, 3, "index"});
        return c;
    }();
    return cases;
}

// Each case gets its own graph and loader, so names stay unsuffixed and no case sees another's
// nodes.
TEST(SceneLoaderParameters, EveryCreateOperationWritesItsTable) {
    for (ParamCase const& c : parameterCases()) {
        SCOPED_TRACE(c.operation + " id " + std::to_string(c.id) + ": " + c.why);
        vd::SceneGraph scene;
        vd::VdrSceneLoader loader(scene);
        // The returned name can carry a suffix, so the node is looked up by it rather than by the
        // name in params().
        std::string const name = c.make(loader);
        vd::Node const* node = loader.findNode(name);
        ASSERT_NE(node, nullptr);
        vd::ParameterSetData const& p = node->getParameters();
        // Every getter sets `found`. The final check needs the id to be present, except in the
        // Absent branch.
        bool found = false;
        std::visit(
            [&](auto const& v) {
                using T = std::decay_t<decltype(v)>;
                if constexpr (std::is_same_v<T, int>) {
                    // Type dispatch is at compile time: an int compares exactly, a double within a
                    // few ulps.
                    EXPECT_EQ(p.getInt(c.id, &found), v);
                } else if constexpr (std::is_same_v<T, double>) {
                    EXPECT_DOUBLE_EQ(p.getFloat(c.id, &found), v);
                } else if constexpr (std::is_same_v<T, bool>) {
                    EXPECT_EQ(p.getBool(c.id, &found), v);
                } else if constexpr (std::is_same_v<T, mt::Vector>) {
                    mt::Vector const got = p.getVector(c.id, &found);
                    EXPECT_DOUBLE_EQ(got.x, v.x);
                    EXPECT_DOUBLE_EQ(got.y, v.y);
                    EXPECT_DOUBLE_EQ(got.z, v.z);
                } else if constexpr (std::is_same_v<T, vd::CurveParam>) {
                    vd::CurveParam const* got = p.getCurve(c.id, &found);
                    ASSERT_NE(got, nullptr);
                    // Same vertices; the constant value tells which argument went there.
                    EXPECT_DOUBLE_EQ(got->evaluate(0.5), v.evaluate(0.5));
                    EXPECT_DOUBLE_EQ(got->evaluate(0.0), v.evaluate(0.0));
                } else {
                    // Only read to learn whether the id exists; the value is thrown away.
                    p.getFloat(c.id, &found);
                    EXPECT_FALSE(found);
                    // The absence has just been checked, so this keeps the shared check below from
                    // failing.
                    found = true;
                }
            },
            c.expected);
        // Fails when an expected id is missing from the set.
        EXPECT_TRUE(found);
    }
}

// The node each operation makes

struct NodeCase {
    std::string operation;
    Op make;
    std::string type; ///< the component's type, empty for a spline node
    // Only the classic components, built from params(), are hidden.
    bool hidden;
    // Only the variation, which takes no matrix, is placed at the identity.
    bool atIdentity;
    // Only the first debug message after the call is compared.
    std::string debug; ///< the operation's debug message
};

TEST(SceneLoaderNodes, NameHideFlagPlacementObjectAndMessage) {
    Matrix const m = placement();
    // A finished two-point linear spline with one open segment, which the Spline case needs. The
    // lambda captures it by reference, so it must outlive the cases.
    vd::SplineData line;
    line.init(2, 1);
    line.setLinearPoint(0, 0.0, mt::Point(0, 0, 0));
    line.setLinearPoint(1, 1.0, mt::Point(1, 0, 0));
    line.setSegment(0, 2, false);
    line.finish();
    std::vector<NodeCase> const cases = {
        {"Simple", [](auto& l) { return l.createClassicSimple(params()); }, "ClassicSimple", true, false,
         "createClassicSimple(C)"},
        {"Pruning", [](auto& l) { return l.createClassicPruning(params(), 1); }, "ClassicPrune", true, false,
         "createClassicPruning(C)"},
        {"Attractor", [](auto& l) { return l.createClassicAttractor(params()); }, "Attractor", true, false,
         "createClassicAttractor(C)"},
        {"SimpleAttractor", [](auto& l) { return l.createClassicSimpleAttractor(params(), 1, 2, 3); }, "Attractor",
         true, false, "createClassicSimpleAttractor(C)"},
        {"Hyperpatch", [](auto& l) { return l.createClassicHyperpatch(params(), {}); }, "ClassicHyperpatch", true,
         false, "createClassicHyperpatch"},
        {"Revo", revo, "ClassicRevo", true, false, "createClassicRevo"},
        {"Hydra", hydra, "ClassicHydra", true, false, "createClassicHydra"},
        {"Wreath", wreath, "ClassicWreath", true, false, "createClassicWreath"},
        {"Phiball", phiball, "ClassicPhiball", true, false, "createClassicPhiball"},
        {"Horn", horn, "ClassicHorn", true, false, "createClassicHorn"},
        {"Leaf", leaf, "ClassicLeaf", true, false, "createClassicLeaf"},
        {"Tree", tree, "ClassicTree", true, false, "createClassicTree 11.000000"},
        {"Box", [m](auto& l) { return l.createBox("C", m, 1, 1); }, "Box", false, false, "createBox"},
        {"Cone", [m](auto& l) { return l.createCone("C", m, 1, 1, 3, 1, 1); }, "Cone", false, false, "createCone"},
        {"Cylinder", [m](auto& l) { return l.createCylinder("C", m, 1, 1, 3); }, "Cylinder", false, false,
         "createCylinder"},
        {"Sphere", [m](auto& l) { return l.createSphere("C", m, 1, 3); }, "Sphere", false, false, "createSphere"},
        {"Plane", [m](auto& l) { return l.createPlane("C", m, 4, 1, 1); }, "Plane", false, false, "createPlane"},
        {"Disk", [m](auto& l) { return l.createDisk("C", m, 1, 3); }, "Disk", false, false, "createDisk"},
        {"AttractorPrim", [m](auto& l) { return l.createAttractorPrim("C", m, 1, 1, 0); }, "AttractorPrim", false,
         false, "createAttractorPrim"},
        {"Variation", [](auto& l) { return l.createVariation("C", 3, 4357, 1); }, "Variation", false, true,
         "createVariation"},
        {"Circle", [m](auto& l) { return l.createCircle("C", m, 2.0, 6); }, "", false, false, "createCircle"},
        {"Spline", [m, &line](auto& l) { return l.createSpline("C", true, m, vd::ImportSplineType::Linear, 0, line); },
         "", false, false, "createSpline"},
    };
    // Each case makes its own messages, graph and loader, so debugs.front() is that case's own
    // message.
    for (NodeCase const& c : cases) {
        SCOPED_TRACE(c.operation);
        CapturedMessages messages;
        vd::SceneGraph scene;
        vd::VdrSceneLoader loader(scene);
        std::string const name = c.make(loader);
        // Every operation is given the name "C" on an empty loader, so no suffix is expected.
        EXPECT_EQ(name, "C");
        ASSERT_FALSE(messages.debugs.empty());
        EXPECT_EQ(messages.debugs.front(), c.debug);
        vd::Node* node = loader.findNode(name);
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->getName(), "C");
        // A new node has no parent until insertUnder, so its reference count is zero.
        EXPECT_EQ(node->getRefCount(), 0u);
        // Spline nodes carry their curve through getObjSpline and have no object; every other node
        // has an object of the listed type.
        if (c.type.empty()) {
            EXPECT_EQ(node->getObject(), nullptr);
            ASSERT_NE(node->getObjSpline(), nullptr);
        } else {
            ASSERT_NE(node->getObject(), nullptr);
            EXPECT_EQ(node->getObject()->type(), c.type);
        }
        // parent-to-object * placement is the identity: the inverse of the given matrix.
        Matrix const expected = c.atIdentity ? Matrix() : m;
        // Each entry of the product must be within 1e-12 of the identity.
        Matrix const product = node->getParentToObject() * expected;
        for (int r = 0; r < 4; ++r)
            for (int k = 0; k < 4; ++k)
                EXPECT_NEAR(product.at(r, k), r == k ? 1.0 : 0.0, 1e-12);
        // A hidden node shows nothing: under the root, an evaluation writes no polygon for it.
        ASSERT_TRUE(loader.insertUnder(name, ""));
        vd::MeshData mesh;
        scenetest::evaluateScene(scene, mesh);
        // Visible nodes are not checked here, because some primitives made with these small counts
        // may yield nothing either way.
        if (c.hidden) {
            EXPECT_THAT(mesh.polygons, IsEmpty());
        }
    }
}

TEST(SceneLoaderNodes, ObjectsTakeTheirPointsAndSplines) {
    vd::SceneGraph scene;
    vd::VdrSceneLoader loader(scene);
    // Eight lattice points; only the last has z = 2, so reading it back shows that the order was
    // kept.
    std::vector<mt::Point> const lattice = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0},
                                            {0, 0, 1}, {1, 0, 1}, {0, 1, 1}, {1, 1, 2}};
    auto const* patch = dynamic_cast<vd::ClassicHyperpatch const*>(
        loader.findNode(loader.createClassicHyperpatch(params("H"), lattice))->getObject());
    ASSERT_NE(patch, nullptr);
    EXPECT_EQ(patch->patchPoints.size(), 8u);
    EXPECT_DOUBLE_EQ(patch->patchPoints[7].z, 2.0);

    auto const* r = dynamic_cast<vd::ClassicRevo const*>(loader.findNode(revo(loader))->getObject());
    ASSERT_NE(r, nullptr);
    ASSERT_EQ(r->profile.size(), 2u);
    EXPECT_DOUBLE_EQ(r->profile[1].z, 2.0);

    // A circle of radius 2 with 6 points; the spline form copies what it is given.
    vd::Spline const* circle = loader.findNode(loader.createCircle("O", Matrix(), 2.0, 6))->getObjSpline();
    ASSERT_NE(circle, nullptr);
    EXPECT_EQ(circle->getLinearPointCount(), 6u);
    for (unsigned int i = 0; i < 6; ++i) {
        double t = 0.0;
        mt::Point p;
        ASSERT_TRUE(circle->getLinearPoint(i, t, p));
        EXPECT_NEAR(std::hypot(p.x, p.y), 2.0, 1e-12);
    }
    // Three points given directly; the checks below expect all three stored as is and the first
    // segment closed.
    std::string const copied = loader.createSpline("Q", false, Matrix(), vd::ImportSplineType::Interpolated, true, 4,
                                                   {mt::Point(0, 0, 0), mt::Point(3, 0, 0), mt::Point(3, 4, 0)});
    vd::Spline const* q = loader.findNode(copied)->getObjSpline();
    ASSERT_NE(q, nullptr);
    ASSERT_EQ(q->getLinearPointCount(), 3u);
    double t = 0.0;
    mt::Point p;
    ASSERT_TRUE(q->getLinearPoint(2, t, p));
    EXPECT_DOUBLE_EQ(p.y, 4.0);
    EXPECT_TRUE(q->isSegmentClosed(0));
}

TEST(SceneLoaderNodes, MeshAndArcMakeNoNode) {
    CapturedMessages messages;
    vd::SceneGraph scene;
    vd::VdrSceneLoader loader(scene);
    vd::MeshData mesh;
    // Both return the name they were given, but nothing is registered, so findNode and insertUnder
    // cannot see them.
    EXPECT_EQ(loader.createMesh("M", false, Matrix(), mesh, true), "M");
    EXPECT_EQ(loader.createArc("A", 1, 2, 3, 4), "A");
    EXPECT_THAT(loader.registeredNames(), IsEmpty());
    EXPECT_THAT(messages.debugs, ElementsAre("createMesh", "createArc"));
    // Insertion fails with the same message as for a name that was never created.
    EXPECT_FALSE(loader.insertUnder("M", ""));
    EXPECT_EQ(messages.debugs.back(), "object not found in node list");
}

// Primitive placement

TEST(SceneLoaderNodes, PrimitiveOrStandInIsTheFirstChild) {
    vd::SceneGraph scene;
    vd::VdrSceneLoader loader(scene);
    // The tube is a circle spline of radius 0.5, registered under its own name.
    std::string const tube = loader.createCircle("T_Tube", Matrix(), 0.5, 8);
    // The second argument names an existing node as the primitive; that node, not a new one,
    // becomes the tree's only child.
    std::string const withTube = loader.createClassicTree(
        params("T"), tube, 1, 5, 1, 1, true, 3, curve(1), curve(2), 2, curve(3), curve(4), curve(5), curve(6),
        curve(7), curve(8), curve(9), 0, curve(10), curve(11), 6, spline(), curve(12), false);
    std::vector<vd::Node*> children = loader.findNode(withTube)->getChildren();
    ASSERT_EQ(children.size(), 1u);
    EXPECT_EQ(children[0], loader.findNode(tube));

    // With an empty primitive name, each of these components gets one ClassicSimple child. It is
    // named after the component (here C) plus "_Undefined" and is registered under that name.
    for (Op const& op : {Op(tree), Op(horn), Op(leaf), Op(revo)}) {
        vd::SceneGraph s;
        vd::VdrSceneLoader l(s);
        std::string const made = op(l);
        children = l.findNode(made)->getChildren();
        ASSERT_EQ(children.size(), 1u);
        EXPECT_EQ(children[0]->getName(), "C_Undefined");
        ASSERT_NE(children[0]->getObject(), nullptr);
        EXPECT_EQ(children[0]->getObject()->type(), "ClassicSimple");
        EXPECT_EQ(children[0], l.findNode("C_Undefined"));
    }
    // A phi-ball leaves its primitive to the walk.
    EXPECT_THAT(loader.findNode(phiball(loader))->getChildren(), IsEmpty());
}

// Names

TEST(SceneLoaderNames, RepeatedNamesGetSuffixesAndKeepTheirOwnName) {
    vd::SceneGraph scene;
    vd::VdrSceneLoader loader(scene);
    // The first use of a name takes it bare; the second takes suffix 2.
    EXPECT_EQ(loader.createClassicSimple(vd::ComponentParams("Stem")), "Stem");
    EXPECT_EQ(loader.createClassicSimple(vd::ComponentParams("Stem")), "Stem_2");
    EXPECT_EQ(loader.findNode("Stem")->getName(), "Stem");
    // The suffix lives only in the loader's map; the node keeps the name it was given.
    EXPECT_EQ(loader.findNode("Stem_2")->getName(), "Stem");
    // Suffixes count across node kinds: a box named Stem takes the next free suffix, 3.
    EXPECT_EQ(loader.createBox("Stem", Matrix(), 1, 1), "Stem_3");
    // A name that looks like a suffixed one is a name of its own.
    EXPECT_EQ(loader.createClassicSimple(vd::ComponentParams("Stem_2")), "Stem_2_2");
    // The empty name answers "nothing made": a nameless node takes a suffix from the first.
    EXPECT_EQ(loader.createClassicSimple(vd::ComponentParams("")), "_2");
    EXPECT_EQ(loader.createClassicSimple(vd::ComponentParams("")), "_3");
    // The node registered as "_2" still has an empty name of its own.
    EXPECT_EQ(loader.findNode("_2")->getName(), "");
}

TEST(SceneLoaderNames, ANamelessStructImportsUnderItsParent) {
    // A tree whose branch is the struct named "", a leaf on an Area profile.
    std::string const text =
        "Version 0.93\nModel {\n"
        "Struct {\nName \"Cam\"\nCamera {\n}\nChildren {\n\"T\"\n}\n}\n"
        "Struct {\nName \"T\"\nTree {\nBranches {\n\"\"\n}\n}\nPrimitive {\nType \"Tube\"\n}\n}\n"
        "Struct {\nName \"\"\nLeaf {\n}\nPrimitive {\nType \"Area\"\n}\n}\n"
        "}\n";
    CapturedMessages messages;
    vd::SceneGraph scene;
    {
        vd::VdrSceneLoader loader(scene);
        vd::ParameterSetData settings;
        loader.init(settings, 100.0);
        std::istringstream in(text);
        ASSERT_TRUE(loader.loadFrom(settings, in));
    }
    // The tree and the leaf hang below the camera, so the top holds one node.
    ASSERT_EQ(scene.getChildren().size(), 1u) << "only the camera stands at the top";
    vd::Node const* cam = scene.getChildren()[0];
    ASSERT_EQ(cam->getChildren().size(), 1u);
    vd::Node const* tree = cam->getChildren()[0];
    EXPECT_EQ(tree->getName(), "T");
    // The tube, then the leaf on the branch links, keeping its own empty name.
    std::vector<std::string> names;
    for (vd::Node const* n : tree->getChildren())
        names.push_back(n->getName());
    // The tube, given as the tree's primitive, comes first; the leaf comes second.
    EXPECT_THAT(names, ElementsAre("T_Tube", ""));
    ASSERT_EQ(tree->getChildren().back()->getChildren().size(), 1u);
    EXPECT_EQ(tree->getChildren().back()->getChildren()[0]->getName(), "_Area")
        << "the leaf holds its profile";
    // Only debug lines of the form insertUnder(X, ) are checked, that is, insertions at the top.
    for (std::string const& line : messages.debugs) {
        if (line.starts_with("insertUnder(") && line.ends_with(", )")) {
            EXPECT_EQ(line, "insertUnder(Cam, )") << "only the root goes to the top";
        }
    }
}

TEST(SceneLoaderNames, ANameHungAtTheTopLevelIsFreeAgain) {
    CapturedMessages messages;
    vd::SceneGraph scene;
    vd::VdrSceneLoader loader(scene);
    // Unlike the tests above, this one passes params with an identity placement and no hide flag.
    EXPECT_EQ(loader.createClassicSimple(vd::ComponentParams("A")), "A");
    EXPECT_EQ(loader.createClassicSimple(vd::ComponentParams("B")), "B");
    // A name hung at the top is removed from the map: findNode no longer finds it and a later
    // creation can reuse it.
    EXPECT_TRUE(loader.insertUnder("A", ""));
    EXPECT_EQ(loader.findNode("A"), nullptr);
    // Because A has left the map, inserting B under it fails as if A never existed.
    EXPECT_FALSE(loader.insertUnder("B", "A"));
    EXPECT_THAT(messages.debugs, Contains("parent not found in node list"));
    EXPECT_EQ(loader.createClassicSimple(vd::ComponentParams("A")), "A");
    // Only the first A reached the top; the second A and B were never inserted.
    ASSERT_EQ(scene.getChildren().size(), 1u);
}

/// The registration as first described: search the current map from suffix 2 on, every time.
class ReferenceNames {
public:
    // Tries the bare name, then suffixes 2, 3 and so on against the current set. With {Leaf,
    // Leaf_2} taken, Leaf gets Leaf_3; if Leaf_2 is then removed, the next Leaf gets Leaf_2 again.
    // A taken Leaf_2 gives Leaf_2_2, never Leaf_3.
    std::string add(std::string const& name) {
        std::string candidate = name;
        for (int k = 2; names_.contains(candidate); ++k)
            candidate = name + "_" + std::to_string(k);
        names_.insert(candidate);
        return candidate;
    }
    void remove(std::string const& name) { names_.erase(name); }
    std::set<std::string> const& names() const { return names_; }

private:
    // Ordered, so the random test can pick the i-th name in the same order on every run.
    std::set<std::string> names_;
};

TEST(SceneLoaderNames, SameNamesAsTheSearchFromTwoInRandomRegistrationsAndRemovals) {
    // Names that collide with each other's suffixed forms on purpose.
    std::vector<std::string> const pool = {"Leaf", "Leaf_2", "Leaf_3", "Leaf_2_2", "L", "Leaf_10", "Leaf_02"};
    // A fixed seed, so each run takes the same 6000 steps.
    std::mt19937 random(4357);
    for (int round = 0; round < 20; ++round) {
        vd::SceneGraph scene;
        vd::VdrSceneLoader loader(scene);
        ReferenceNames reference;
        for (int step = 0; step < 300; ++step) {
            // About one step in four removes a name, when any is registered; the rest register a
            // name from the pool.
            if (random() % 4 == 0 && !reference.names().empty()) {
                // Hang a random registered node at the top level: it leaves the map.
                auto it = reference.names().begin();
                // Picks the i-th name of the ordered set, with i drawn below its size.
                std::advance(it, static_cast<long>(random() % reference.names().size()));
                std::string const name = *it;
                // Hanging the node at the top is what takes its name out of the loader's map.
                ASSERT_TRUE(loader.insertUnder(name, ""));
                reference.remove(name);
            } else {
                std::string const& name = pool[random() % pool.size()];
                // Every step must give exactly the reference's name. A loader that remembers a
                // next suffix must still give back a freed lower suffix, as the reference does.
                ASSERT_EQ(loader.createClassicSimple(vd::ComponentParams(name)), reference.add(name))
                    << "round " << round << " step " << step;
            }
        }
        std::vector<std::string> const names = loader.registeredNames();
        // At the end, the loader's registered names must equal the reference's set.
        EXPECT_EQ(std::set<std::string>(names.begin(), names.end()), reference.names());
    }
}

TEST(SceneLoaderNames, ManyObjectsOfOneNameRegisterInLinearTime) {
    // Forty thousand grouping objects of one name: a search from suffix 2 for each would make
    // some 800 million look-ups; remembering the next suffix makes one or two each.
    vd::SceneGraph scene;
    vd::VdrSceneLoader loader(scene);
    int const n = 40000;
    // A null node exercises only the naming; nothing here reads the node.
    vd::Node* const node = nullptr;
    std::string last;
    for (int i = 0; i < n; ++i)
        last = loader.registerNode("Standard_Link", node);
    // The first registration takes the bare name and the i-th takes suffix i, so the 40000th is
    // Standard_Link_40000.
    EXPECT_EQ(last, "Standard_Link_" + std::to_string(n));
    EXPECT_EQ(loader.registeredNames().size(), static_cast<std::size_t>(n));
}

// Insertion and materials

TEST(SceneLoaderHierarchy, AChildUnderTwoParentsIsOneNodeEvaluatedUnderBoth) {
    vd::SceneGraph scene;
    vd::VdrSceneLoader loader(scene);
    std::string const a = loader.createClassicSimple(vd::ComponentParams("A"));
    Matrix const right = mt::translate<double>(mt::Vector(10, 0, 0));
    vd::ComponentParams bp("B");
    bp.matrix = right;
    std::string const b = loader.createClassicSimple(bp);
    // Size 2 at the origin, so its points stay well below x = 5 unless B's shift of 10 applies.
    std::string const box = loader.createBox("Box", Matrix(), 2.0, 1);
    EXPECT_TRUE(loader.insertUnder(box, a));
    EXPECT_TRUE(loader.insertUnder(box, b));
    // One node, referenced from both parents.
    EXPECT_EQ(loader.findNode(box)->getRefCount(), 2u);
    EXPECT_TRUE(loader.insertUnder(a, ""));
    EXPECT_TRUE(loader.insertUnder(b, ""));
    vd::MeshData mesh;
    scenetest::evaluateScene(scene, mesh);
    // The one box is evaluated twice, six faces under each parent.
    ASSERT_EQ(mesh.polygons.size(), 12u);
    // Six faces at the origin, six moved by 10 along x.
    int moved = 0;
    for (mt::Point const& p : mesh.points)
        moved += p.x > 5.0;
    // Half of all points lie past x = 5, so both copies came out, the second shifted by 10.
    EXPECT_EQ(2 * moved, static_cast<int>(mesh.points.size()));
}

TEST(SceneLoaderHierarchy, UnknownNamesAreRefused) {
    CapturedMessages messages;
    vd::SceneGraph scene;
    vd::VdrSceneLoader loader(scene);
    std::string const a = loader.createClassicSimple(vd::ComponentParams("A"));
    EXPECT_FALSE(loader.insertUnder("Nobody", a));
    EXPECT_FALSE(loader.insertUnder(a, "Nobody"));
    // A failing addMaterial also sends its debug message, which names the material, here Default,
    // and the id.
    EXPECT_FALSE(loader.addMaterial("Nobody", vd::VdrMaterial(), {}, {}, 1));
    EXPECT_THAT(messages.debugs,
                ElementsAre("createClassicSimple(A)", "insertUnder(Nobody, A)", "object not found in node list",
                            "insertUnder(A, Nobody)", "parent not found in node list", "addMaterial(Nobody, Default, 1)"));
    // An insertion that would close a loop is refused by the graph.
    std::string const b = loader.createClassicSimple(vd::ComponentParams("B"));
    // B is now A's child, so putting A under B would close a loop.
    EXPECT_TRUE(loader.insertUnder(b, a));
    EXPECT_FALSE(loader.insertUnder(a, b));
    EXPECT_EQ(messages.debugs.back(), "insertUnder Error");
}

TEST(SceneLoaderHierarchy, TheFirstMaterialOfAnIdIsKeptAndEveryCallAddsARecord) {
    vd::SceneGraph scene;
    vd::VdrSceneLoader loader(scene);
    std::string const a = loader.createClassicSimple(vd::ComponentParams("A"));
    std::string const b = loader.createClassicSimple(vd::ComponentParams("B"));
    vd::VdrMaterial red;
    red.name = "Red";
    red.textureOffset = mt::Vector(0.5, 0.25, 0);
    red.textureScale = mt::Vector(2, 3, 0);
    vd::VdrMaterial blue;
    blue.name = "Blue";
    // The walk's rescaled texture values are not what the records hold.
    EXPECT_TRUE(loader.addMaterial(a, red, mt::Vector(9, 9, 9), mt::Vector(8, 8, 8), 3));
    EXPECT_TRUE(loader.addMaterial(b, blue, mt::Vector(9, 9, 9), mt::Vector(8, 8, 8), 3));
    // The loader's map keeps one material per id: the first one added, Red. Blue is not kept
    // there.
    ASSERT_EQ(loader.getMaterials().size(), 1u);
    EXPECT_EQ(loader.getMaterials().at(3).name, "Red");
    // The scene keeps one record for every call, in call order.
    ASSERT_EQ(scene.getMaterials().size(), 2u);
    EXPECT_EQ(scene.getMaterials()[0]->name, "Red");
    EXPECT_EQ(scene.getMaterials()[1]->name, "Blue");
    EXPECT_DOUBLE_EQ(scene.getMaterials()[0]->textureOffset.x, 0.5);
    EXPECT_DOUBLE_EQ(scene.getMaterials()[0]->textureScale.y, 3.0);

    // Both objects carry ID 3: their boxes come out with material 3.
    EXPECT_TRUE(loader.insertUnder(loader.createBox("BoxA", Matrix(), 1, 1), a));
    EXPECT_TRUE(loader.insertUnder(loader.createBox("BoxB", Matrix(), 1, 1), b));
    EXPECT_TRUE(loader.insertUnder(a, ""));
    EXPECT_TRUE(loader.insertUnder(b, ""));
    vd::MeshData mesh;
    scenetest::evaluateScene(scene, mesh);
    ASSERT_EQ(mesh.polygons.size(), 12u);
    // Each box takes the material id set on its parent, 3, whether it hangs under A or B.
    for (vd::Polygon const& p : mesh.polygons)
        EXPECT_EQ(p.material, 3);
}

// Nodes that never reach the graph

/// A component that tells when it is destroyed.
class Witness : public vd::Simple {
public:
    explicit Witness(int* alive) : alive_(alive) { ++*alive_; }
    ~Witness() override { --*alive_; }

private:
    int* alive_;
};

TEST(SceneLoaderLifetime, NodesTheGraphNeverTookAreFreedWithTheLoader) {
    // Declared before the scene, so the counter is still alive when the scene frees the witnesses
    // it holds.
    int alive = 0;
    vd::SceneGraph scene;
    {
        vd::VdrSceneLoader loader(scene);
        std::string const kept = loader.createClassicSimple(vd::ComponentParams("Kept"));
        std::string const lost = loader.createClassicSimple(vd::ComponentParams("Lost"));
        std::string const below = loader.createClassicSimple(vd::ComponentParams("Below"));
        std::string const shared = loader.createClassicSimple(vd::ComponentParams("Shared"));
        ASSERT_TRUE(loader.insertUnder(below, lost));
        ASSERT_TRUE(loader.insertUnder(shared, lost));
        // Shared has two parents, one never inserted (Lost) and one hung at the top (Kept).
        ASSERT_TRUE(loader.insertUnder(shared, kept));
        for (std::string const& name : {kept, lost, below, shared})
            loader.findNode(name)->setObject(new Witness(&alive));
        ASSERT_TRUE(loader.insertUnder(kept, ""));
        ASSERT_EQ(alive, 4);
    }
    // Lost went, and Below with it; Shared stays for Kept, which the graph holds.
    EXPECT_EQ(alive, 2);
    ASSERT_EQ(scene.getChildren().size(), 1u);
    ASSERT_EQ(scene.getChildren()[0]->getChildren().size(), 1u);
    // Shared's count fell from 2 to 1 when Lost was freed.
    EXPECT_EQ(scene.getChildren()[0]->getChildren()[0]->getRefCount(), 1u);
}

TEST(SceneLoaderLifetime, PrimitivesNoComponentTakesAreFreedAfterALoad) {
    // A camera, a hydra, a wreath and a hyperpatch neither take their primitive nor hang it.
    std::string const text = "Version 0.93\nModel {\n"
                             "Struct {\nName \"Cam\"\nCamera {\n}\nPrimitive {\nType \"Box\"\n}\n"
                             "Children {\n\"H\"\n\"W\"\n\"P\"\n}\n}\n"
                             "Struct {\nName \"H\"\nHydra {\n}\nPrimitive {\nType \"Sphere\"\n}\n}\n"
                             "Struct {\nName \"W\"\nWreath {\n}\nPrimitive {\nType \"Cone\"\n}\n}\n"
                             "Struct {\nName \"P\"\nHyperPatch {\n}\nPrimitive {\nType \"Box\"\n}\n}\n"
                             "}\n";
    vd::SceneGraph scene;
    int alive = 0;
    {
        vd::VdrSceneLoader loader(scene);
        vd::ParameterSetData settings;
        loader.init(settings, 100.0);
        std::istringstream in(text);
        ASSERT_TRUE(loader.loadFrom(settings, in));
        // Lists the registered nodes that have no parent. Here it gives P_Box before W_Cone,
        // though W precedes P in the file.
        std::vector<std::string> const left = loader.uninsertedObjects();
        EXPECT_THAT(left, ElementsAre("Cam_Box", "H_Sphere", "P_Box", "W_Cone"));
        for (std::string const& name : left) {
            ASSERT_NE(loader.findNode(name), nullptr) << name;
            EXPECT_EQ(loader.findNode(name)->getRefCount(), 0u);
            loader.findNode(name)->setObject(new Witness(&alive));
        }
        // The four witnesses are alive while the loader lives; after it goes, none is left.
        EXPECT_EQ(alive, 4);
    }
    EXPECT_EQ(alive, 0);
}

// Placements scaled to nothing

/// Where the inverse of `inverse` takes p: solving p' * inverse = p, i.e. p * inverse^-1.
mt::Point placed(Matrix const& inverse, mt::Point const& p) {
    // Inverting the stored inverse gives back the placement, so the result is where the placement
    // puts p.
    return inverse.inverted() * p;
}

TEST(SceneLoaderPlacement, AZeroScaleKeepsTranslationAndRotation) {
    std::mt19937 random(2011);
    std::uniform_real_distribution<double> any(-1.0, 1.0);
    for (int trial = 0; trial < 200; ++trial) {
        mt::Vector const t(50 * any(random), 50 * any(random), 50 * any(random));
        // A random turn of up to 3 radians about an axis whose z component is 1.
        Matrix const turn = mt::rotate<double>(3.0 * any(random), mt::Vector(any(random), any(random), 1.0));
        // Before zeroing, the scales lie in [0, 2], [1, 3] and [0.25, 0.75].
        mt::Vector s(1.0 + any(random), 2.0 + any(random), 0.5 + 0.25 * any(random));
        int const flat = trial % 7; // bit i: axis i is scaled to zero; 7 is never drawn, 0 is all kept
        for (int i = 0; i < 3; ++i)
            if (flat & (1 << i))
                (i == 0 ? s.x : i == 1 ? s.y : s.z) = 0.0;
        // The same order as placement(): scale, then turn, then translation.
        Matrix const m = mt::scale<double>(s) * turn * mt::translate<double>(t);
        // The matrix the loader stores as parent-to-object; it must invert even when a scale is
        // zero.
        Matrix const inverse = vd::invertPlacement(m);
        SCOPED_TRACE("trial " + std::to_string(trial));
        // Every point lands where the placement takes it, up to the tiny thickness left to a flat
        // axis; the origin lands exactly on the translation.
        double const longest = std::max({s.x, s.y, s.z});
        for (mt::Point const& p : {mt::Point(0, 0, 0), mt::Point(1, 0, 0), mt::Point(0, 1, 0), mt::Point(0, 0, 1),
                                   mt::Point(0.3, -0.7, 0.2)}) {
            mt::Point const want = m * p;
            mt::Point const got = placed(inverse, p);
            // The tolerance grows with the largest scale; when nothing is flat the placement
            // should be reproduced almost exactly.
            EXPECT_NEAR(got.x, want.x, 1e-9 + 2e-6 * longest);
            EXPECT_NEAR(got.y, want.y, 1e-9 + 2e-6 * longest);
            EXPECT_NEAR(got.z, want.z, 1e-9 + 2e-6 * longest);
        }
        mt::Point const origin = placed(inverse, mt::Point(0, 0, 0));
        // The origin has no extent along any axis, so it must hit the translation to within 1e-9.
        EXPECT_NEAR(origin.x, t.x, 1e-9);
        EXPECT_NEAR(origin.y, t.y, 1e-9);
        EXPECT_NEAR(origin.z, t.z, 1e-9);
    }
    // All three axes at zero: only the translation is left.
    Matrix const point = mt::scale<double>(mt::Vector(0, 0, 0)) * mt::translate<double>(mt::Vector(1, 2, 3));
    // With every axis flat, any point, here (5, 5, 5), lands on the translation (1, 2, 3) within
    // 1e-5.
    mt::Point const at = placed(vd::invertPlacement(point), mt::Point(5, 5, 5));
    EXPECT_NEAR(at.x, 1.0, 1e-5);
    EXPECT_NEAR(at.y, 2.0, 1e-5);
    EXPECT_NEAR(at.z, 3.0, 1e-5);
}

TEST(SceneLoaderPlacement, AFlatBoxInAFileStaysWhereItsPlacementPutsIt) {
    // A box struct scaled to nothing along y, turned a quarter about z (file rotations about z
    // turn clockwise) and moved by (1, 2, 3) file units: a flat square at (100, 200, 300),
    // standing in the xz plane after the turn, its y extent gone.
    std::string const text = "Version 0.93\nModel {\n"
                             "Struct {\nName \"Cam\"\nCamera {\n}\nChildren {\n\"Flat\"\n}\n}\n"
                             "Struct {\nName \"Flat\"\nTransform {\nScale {1,1,1} {0,1,1} {1,1,1}\n"
                             "Rotation {0,0,0} {0,0,0} {1.5707963267948966,0,0}\n"
                             "Translation {1,0,0} {2,0,0} {3,0,0}\n}\n"
                             "Primitive {\nType \"Box\"\n}\n}\n"
                             "}\n";
    // importText uses the default unit 100, so the translation (1, 2, 3) becomes (100, 200, 300).
    // The result spans 100 units along y and along z.
    scenetest::Import const out = scenetest::importText(text);
    ASSERT_TRUE(out.loaded);
    // A box, flat or not, still gives its six faces.
    ASSERT_EQ(out.mesh.polygons.size(), 6u);
    // Bounds start at ±1e9 so that the first point sets both.
    double lo[3] = {1e9, 1e9, 1e9}, hi[3] = {-1e9, -1e9, -1e9};
    for (mt::Point const& p : out.mesh.points) {
        double const c[3] = {p.x, p.y, p.z};
        for (int i = 0; i < 3; ++i) {
            lo[i] = std::min(lo[i], c[i]);
            hi[i] = std::max(hi[i], c[i]);
        }
    }
    // The box's y axis, flattened, now runs along x: x is the thin side.
    EXPECT_NEAR(lo[0], 100.0, 1e-3);
    EXPECT_NEAR(hi[0], 100.0, 1e-3);
    // These two spans are the box's unflattened axes, each 100 wide around the translation (200 in
    // y, 300 in z).
    EXPECT_NEAR(lo[1], 150.0, 1e-6);
    EXPECT_NEAR(hi[1], 250.0, 1e-6);
    EXPECT_NEAR(lo[2], 250.0, 1e-6);
    EXPECT_NEAR(hi[2], 350.0, 1e-6);
}

} // namespace
