/*
 * Checks the defaults of the shared material and component records and the behaviour of the base
 * loader, driven through a RecordingLoader that logs each call made on it. The tests cover which
 * import settings init writes, how objects are registered once per struct name, and how
 * HierarchyHelp copies share one material list and object map while each keeps its own current
 * material. They also cover how a list of points becomes a one-segment spline handed on to
 * createSpline. The helpers at the top compare values exactly, so every expected number is one the
 * code yields without rounding.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "LoaderTestSupport.h"
#include "vd/ComponentParams.h"
#include "vd/Message.h"
#include "vd/ParameterSetData.h"
#include "vd/VdrLoader.h"
#include "vd/VdrMaterial.h"

using loadertest::LoaderCall;
using loadertest::RecordingLoader;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// Checks all three channels against one grey level exactly; v is a float, so the expected defaults
// are written as float literals such as 0.1f.
void expectColor(mt::Color const& c, float v) {
    EXPECT_EQ(c.r(), v);
    EXPECT_EQ(c.g(), v);
    EXPECT_EQ(c.b(), v);
}

// Exact per-coordinate comparison, used for defaults and for points handed on unchanged, where no
// rounding can enter.
void expectPoint(mt::Point const& p, double x, double y, double z) {
    EXPECT_EQ(p.x, x);
    EXPECT_EQ(p.y, y);
    EXPECT_EQ(p.z, z);
}

// A default material with only its name changed, so lookups by name can tell materials apart while
// every other field keeps the defaults checked in VdrMaterial.Defaults.
vd::VdrMaterial named(std::string const& name) {
    vd::VdrMaterial m;
    m.name = name;
    return m;
}

// The names of a material list in list order, for matching the shared list with ElementsAre.
std::vector<std::string> names(std::vector<vd::VdrMaterial> const& list) {
    std::vector<std::string> out;
    for (auto const& m : list)
        out.push_back(m.name);
    return out;
}

// Shared types

TEST(VdrMaterial, Defaults) {
    vd::VdrMaterial m;
    EXPECT_EQ(m.name, "Default");
    EXPECT_EQ(m.colorName, "");
    EXPECT_EQ(m.texture, "");
    EXPECT_EQ(m.textureFile, "");
    expectColor(m.ambient, 0.1f);
    expectColor(m.diffuse, 0.6f);
    expectColor(m.specular, 0.0f);
    expectColor(m.emission, 0.0f);
    EXPECT_EQ(m.alpha, 1.0);
    expectPoint(m.textureOffset, 0, 0, 0);
    expectPoint(m.textureScale, 1, 1, 1);
}

TEST(ComponentParams, DefaultsAndTheNamedConstructor) {
    // Both constructors must agree on every default but the name, so one loop checks each
    // temporary from the brace list through the const reference.
    for (vd::ComponentParams const& p : {vd::ComponentParams(), vd::ComponentParams("Standard_Link")}) {
        EXPECT_FALSE(p.hide);
        EXPECT_EQ(p.existenceStart, 0.0);
        EXPECT_EQ(p.existenceEnd, 1.0);
        // The matrix starts as the 4x4 identity: ones on the diagonal, zeros everywhere else.
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                EXPECT_EQ(p.matrix.at(r, c), r == c ? 1.0 : 0.0);
        EXPECT_THAT(p.switches, IsEmpty());
        EXPECT_EQ(p.photoAxis, 1);
        EXPECT_EQ(p.photoMode, 0);
        EXPECT_EQ(p.photoValue, 0.0);
        EXPECT_EQ(p.primitiveType, "Undefined");
        EXPECT_FALSE(p.smooth);
        EXPECT_EQ(p.attractorMode, -1);
        EXPECT_EQ(p.attractorCenter, 0.0);
        EXPECT_EQ(p.attractorStrength, 0.0);
        expectPoint(p.primitiveTranslation, 0, 0, 0);
        // The primitive scale defaults to zero on every axis, unlike the material's texture scale,
        // which is one.
        expectPoint(p.primitiveScale, 0, 0, 0);
        expectPoint(p.primitiveRotation, 0, 0, 0);
    }
    // Only the name tells the two constructors apart: empty by default, the given string
    // otherwise.
    EXPECT_EQ(vd::ComponentParams().name, "");
    EXPECT_EQ(vd::ComponentParams("Standard_Link").name, "Standard_Link");
}

// Settings

TEST(VdrLoader, InitWritesTheImportSettings) {
    RecordingLoader loader;
    vd::ParameterSetData settings;
    // Set beforehand so the test shows init replaces an existing value with false rather than
    // keeping it.
    settings.setBool(2008, true); // overwritten
    // The second argument comes back under float id 2011, the id the primitive tests read the unit
    // from.
    EXPECT_TRUE(loader.init(settings, 100.0));
    bool found = false;
    // The same found flag is reused for every read, and each read must set it to true.
    EXPECT_EQ(settings.getFloat(2011, &found), 100.0);
    EXPECT_TRUE(found);
    EXPECT_EQ(settings.getInt(2005, &found), 1);
    EXPECT_TRUE(found);
    for (long id : {2007L, 2008L, 2009L}) {
        EXPECT_FALSE(settings.getBool(id, &found)) << id;
        EXPECT_TRUE(found) << id;
    }
    // Nothing else: the host's own settings ids stay unwritten.
    EXPECT_EQ(settings.floats.size(), 1u);
    EXPECT_EQ(settings.ints.size(), 1u);
    // Three bools, not four: the bool set at 2008 beforehand was replaced, so init wrote exactly
    // five entries in all.
    EXPECT_EQ(settings.bools.size(), 3u);
}

// Objects per struct

TEST(VdrLoader, ObjectsAreRegisteredOncePerStruct) {
    // One registration attempt: the struct and object names passed in, whether objectRegister must
    // answer true, and why, printed on failure.
    struct Step {
        char const* why;
        char const* structName;
        char const* objectName;
        bool registered;
    };
    // Order matters: the second Stem step still answers true yet must leave Stem_2 in place, and a
    // step with either name empty must be refused and add no entry.
    Step const steps[] = {
        {"a first registration", "Stem", "Stem_2", true},
        {"an existing entry is kept", "Stem", "Other", true},
        {"no struct name", "", "Lost", false},
        {"no object name", "Leaf", "", false},
        {"a second struct", "Leaf", "Leaf", true},
    };
    RecordingLoader loader;
    // An unregistered struct name answers the empty string, both before and after other names are
    // registered.
    EXPECT_EQ(loader.objectExists("Stem"), "");
    for (Step const& s : steps)
        EXPECT_EQ(loader.objectRegister(s.structName, s.objectName), s.registered) << s.why;
    EXPECT_EQ(loader.objectExists("Stem"), "Stem_2");
    EXPECT_EQ(loader.objectExists("Leaf"), "Leaf");
    EXPECT_EQ(loader.objectExists(""), "");
    EXPECT_EQ(loader.objectExists("Nothing"), "");
    // Two entries, Stem and Leaf; the refused steps and the repeated Stem added nothing.
    EXPECT_EQ(loader.objects().size(), 2u);
}

// Hierarchy state

TEST(HierarchyHelp, EachRootAppendsItsOwnDefault) {
    std::vector<vd::VdrMaterial> list;
    vd::ObjectNameMap objects;
    // A new root appends a Default to the shared list and makes it current, so here the list holds
    // one entry and the ID is its index, 0.
    vd::HierarchyHelp first(list, objects, vd::progress);
    EXPECT_EQ(first.getCurrentMaterialID(), 0);
    EXPECT_EQ(first.getCurrentMaterial().name, "Default");
    EXPECT_FALSE(first.hide);

    // The first root's subtree adds one material.
    vd::HierarchyHelp child = first;
    child.setCurrentMaterial(named("Bark"));
    EXPECT_EQ(child.getCurrentMaterialID(), 1);

    // The fourth argument sets hide; this root appends its own Default at index 2 rather than
    // reusing index 0, and Leaf then lands at 3.
    vd::HierarchyHelp second(list, objects, vd::progress, true);
    EXPECT_TRUE(second.hide);
    EXPECT_EQ(second.getCurrentMaterialID(), 2);
    second.setCurrentMaterial(named("Leaf"));
    EXPECT_EQ(second.getCurrentMaterialID(), 3);
    EXPECT_THAT(names(list), ElementsAre("Default", "Bark", "Default", "Leaf"));

    // A name already listed takes the first index with that name, however the rest differs.
    vd::VdrMaterial bark = named("Bark");
    bark.alpha = 0.5;
    second.setCurrentMaterial(bark);
    EXPECT_EQ(second.getCurrentMaterialID(), 1);
    EXPECT_EQ(second.getCurrentMaterial().alpha, 0.5);
    // List entry 1 keeps alpha 1.0: the current material is held apart from the list, and a name
    // match neither overwrites the entry nor appends one.
    EXPECT_EQ(list[1].alpha, 1.0);
    // Default is listed twice, at 0 and 2; the name match takes index 0, and the list stays at
    // four entries.
    second.setCurrentMaterial(named("Default"));
    EXPECT_EQ(second.getCurrentMaterialID(), 0);
    EXPECT_EQ(list.size(), 4u);
}

// The child's setCurrentMaterial changes only the child's current material and ID, while the list
// both share still grows.
TEST(HierarchyHelp, ACopyCarriesItsOwnCurrentMaterial) {
    std::vector<vd::VdrMaterial> list;
    vd::ObjectNameMap objects;
    vd::HierarchyHelp parent(list, objects, vd::progress, true);
    // The copy inherits hide from its parent along with the shared references.
    vd::HierarchyHelp child = parent;
    child.setCurrentMaterial(named("Bark"));
    EXPECT_EQ(parent.getCurrentMaterial().name, "Default");
    EXPECT_EQ(parent.getCurrentMaterialID(), 0);
    EXPECT_TRUE(child.hide);
    // Both share the one list and map.
    EXPECT_EQ(&child.materials(), &list);
    EXPECT_EQ(&child.objects(), &objects);
    EXPECT_EQ(&child.progress(), &vd::progress);
    // Two entries, the parent's Default and the child's Bark, seen through the parent because the
    // list is shared.
    EXPECT_EQ(parent.materials().size(), 2u);
}

// The point-list spline

struct PointSplineCase {
    // One point-list case: the message shown on failure, the points, whether the segment is
    // closed, and the parameter each point must carry, in order.
    char const* why;
    std::vector<mt::Point> points;
    bool closed;
    std::vector<double> parameters;
};
// Lets gtest name a failing case by its why text instead of dumping the struct's raw bytes.
void PrintTo(PointSplineCase const& c, std::ostream* os) {
    *os << c.why;
}

class PointSpline : public ::testing::TestWithParam<PointSplineCase> {};

TEST_P(PointSpline, MakesOneSegmentAndHandsItOn) {
    PointSplineCase const& c = GetParam();
    RecordingLoader loader;
    // A translation by (1,2,3); its z part is checked at row 3, column 2 of the recorded matrix,
    // showing the matrix is handed on as given.
    mt::BaseMatrix<double> const m = mt::translate<double>(mt::Vector(1, 2, 3));
    // Called through the VdrLoader reference so that the point-list createSpline of the base is
    // the one chosen.
    vd::VdrLoader& base = loader;
    // The recorder logs the true flag in its flags and the interpolated type with the 7 as the
    // ints 1 and 7.
    EXPECT_EQ(base.createSpline("Path", true, m, vd::ImportSplineType::Interpolated, c.closed, 7, c.points), "Path");
    ASSERT_EQ(loader.calls.size(), 1u);
    LoaderCall const& call = loader.calls[0];
    EXPECT_EQ(call.op, "createSpline");
    EXPECT_EQ(call.name, "Path");
    EXPECT_THAT(call.flags, ElementsAre(true));
    EXPECT_THAT(call.ints, ElementsAre(1, 7));
    EXPECT_EQ(call.matrix.at(3, 2), 3.0);
    ASSERT_EQ(call.spline.getSegmentCount(), 1u);
    EXPECT_EQ(call.spline.getSegmentPointCount(0), c.points.size());
    EXPECT_EQ(call.spline.isSegmentClosed(0), c.closed);
    // Each point becomes one linear point with parameter i / (n - 1); for n = 5 that gives 0,
    // 0.25, 0.5, 0.75 and 1.
    ASSERT_EQ(call.spline.getLinearPointCount(), c.points.size());
    for (unsigned int i = 0; i < c.points.size(); ++i) {
        // t starts at -1 so that a getLinearPoint leaving it unset would fail the parameter check.
        double t = -1;
        mt::Point p;
        ASSERT_TRUE(call.spline.getLinearPoint(i, t, p));
        EXPECT_EQ(t, c.parameters[i]) << c.why << " point " << i;
        expectPoint(p, c.points[i].x, c.points[i].y, c.points[i].z);
    }
}

// The single-point case guards the division by n - 1 = 0, and the empty case must still yield one
// segment holding no points.
INSTANTIATE_TEST_SUITE_P(
    VdrLoader, PointSpline,
    ::testing::Values(
        PointSplineCase{"parameters i / (n - 1)", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, false, {0, 0.5, 1}},
        PointSplineCase{"closed as asked", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}},
                        true, {0, 0.25, 0.5, 0.75, 1}},
        PointSplineCase{"a single point sits at 0, not at 0 / 0", {{4, 5, 6}}, false, {0}},
        PointSplineCase{"no point: one empty segment", {}, true, {}}));

// A loader that refuses the name answers the empty string, and createSpline passes that answer on.
TEST(VdrLoader, ARefusedSplineAnswersTheEmptyName) {
    RecordingLoader loader;
    loader.refuse.insert("Path");
    vd::VdrLoader& base = loader;
    EXPECT_EQ(base.createSpline("Path", false, mt::BaseMatrix<double>(), vd::ImportSplineType::Linear, false, 0,
                                {{0, 0, 0}, {1, 0, 0}}),
              "");
}

} // namespace
