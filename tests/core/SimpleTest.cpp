/*
 * Tests vd::Simple, the plain component. init() adds no parameters, type() is "Simple",
 * makesMesh() is false and isDeformer() is 0. getLinkBehaviour() appends one LinkOther per child.
 * evaluate() returns 16 for the masks tried that hold bit 16 and 0 for the others, and gives one
 * open segment with one identity-frame link and no points. Every deform overload and
 * getObjSpline() return false and move no point. The fixture gives each test a fresh component,
 * parameter set and mesh.
 */
#include <gtest/gtest.h>

#include "vd/MeshData.h"
#include "vd/ParameterSetData.h"
#include "vd/PolygonStream.h"
#include "vd/Simple.h"
#include "vd/SplineData.h"

namespace {

/// The plain component, driven the way both evaluators drive it, into a real mesh.
struct PlainSimple : ::testing::Test {
    vd::Simple component;
    vd::ParameterSetData params;
    vd::MeshData mesh;
};

} // namespace

TEST_F(PlainSimple, DescribesItselfAndWritesNoDefaults) {
    // Returns true for size 100 yet writes no map entry.
    EXPECT_TRUE(component.init(params, 100.0));
    EXPECT_TRUE(params.floats.empty() && params.ints.empty() && params.curves.empty() &&
                params.bools.empty());
    EXPECT_EQ(component.type(), "Simple");
    EXPECT_FALSE(component.makesMesh(params));
    EXPECT_EQ(component.isDeformer(), 0);
}

TEST_F(PlainSimple, GivesEveryChildTheOtherLinkType) {
    // The vector starts with one entry so the test can tell appending from replacing.
    std::vector<vd::LinkTypeFlag> flags = {vd::LinkPath};
    EXPECT_TRUE(component.getLinkBehaviour(params, flags, 3));
    EXPECT_EQ(flags,
              (std::vector<vd::LinkTypeFlag>{vd::LinkPath, vd::LinkOther, vd::LinkOther, vd::LinkOther}))
        << "appends, keeping what the caller had";
    std::vector<vd::LinkTypeFlag> none;
    // With zero children the call still returns true and adds nothing.
    EXPECT_TRUE(component.getLinkBehaviour(params, none, 0));
    EXPECT_TRUE(none.empty());
}

TEST_F(PlainSimple, ServesOnlyTheOtherLinkTypeWithOneIdentityLinkAndNoGeometry) {
    struct Case {
        int mask;
        int served;
        const char* why;
    } cases[] = {
        {16, 16, "the default type alone"},
        {16 | 4 | 1, 16, "only bit 16 of a wider mask is served"},
        {6, 0, "path and distributed types are not served"},
        {0, 0, "nothing asked"},
    };
    for (auto const& c : cases) {
        std::vector<vd::LinkSegment> segments;
        {
            // The braces end the stream before the mesh is checked. The one mesh is shared by
            // every case, so its point count must stay 0 across them all.
            vd::OPolygonStream out(mesh, true);
            EXPECT_EQ(component.evaluate(params, out, c.mask, segments, 1.0), c.served) << c.why;
        }
        EXPECT_EQ(mesh.getPointCount(), 0u) << c.why;
        // When nothing is served, no segment may be added either.
        if (c.served == 0) {
            EXPECT_TRUE(segments.empty()) << c.why;
            continue;
        }
        ASSERT_EQ(segments.size(), 1u) << c.why;
        EXPECT_EQ(segments[0].type, vd::LinkOther);
        EXPECT_FALSE(segments[0].closed);
        ASSERT_EQ(segments[0].links.size(), 1u);
        vd::Link const& l = segments[0].links[0];
        EXPECT_FALSE(l.hasState);
        // The frame must be the 4 x 4 identity, compared exactly.
        for (int r = 0; r < 4; ++r)
            for (int col = 0; col < 4; ++col)
                EXPECT_EQ(l.frame.at(r, col), r == col ? 1.0 : 0.0);
    }
}

TEST_F(PlainSimple, DeformsNothing) {
    // One point whose z is read back after every call, to show nothing moved it.
    mesh.points = {mt::Point(1, 2, 3)};
    std::vector<vd::LinkSegment> segments;
    vd::SplineData spline;
    EXPECT_FALSE(component.deform(params, mesh));
    EXPECT_FALSE(component.deform(params, mesh, segments, nullptr));
    // The spline overload declines even with a default-constructed matrix.
    EXPECT_FALSE(component.deform(params, spline, mt::Matrix()));
    EXPECT_FALSE(component.getObjSpline(params, spline));
    EXPECT_EQ(mesh.points[0].z, 3.0);
}
