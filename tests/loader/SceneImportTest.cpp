// Whole plant files through the scene loader and the scene evaluation into one mesh, as the
// host's mesh import takes them.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "LoaderTestSupport.h"
#include "ScenePlant.h"
#include "vd/MeshData.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

scenetest::Import importFile(std::string const& name, double unit = 100.0) {
    return scenetest::importText(loadertest::readTestFile(name), unit);
}

bool allFinite(vd::MeshData const& mesh) {
    return std::all_of(mesh.points.begin(), mesh.points.end(), [](mt::Point const& p) {
        return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
    });
}

/// Every polygon's corners index existing points.
bool indicesInRange(vd::MeshData const& mesh) {
    auto const n = mesh.points.size();
    return std::all_of(mesh.polygons.begin(), mesh.polygons.end(), [n](vd::Polygon const& p) {
        return p.a < n && p.b < n && p.c < n && p.d < n;
    });
}

/// Checks that the mesh is the cube of edge 2 h centred on `centre`, one quad per face: every
/// corner sits on a cube corner, the corners of each quad lie on one face, and the six quads
/// cover the six faces.
void expectCube(vd::MeshData const& mesh, mt::Point centre, double h, double eps) {
    ASSERT_EQ(mesh.polygons.size(), 6u);
    std::set<std::tuple<int, int, int>> corners;
    for (mt::Point const& p : mesh.points) {
        double const c[3] = {p.x - centre.x, p.y - centre.y, p.z - centre.z};
        for (double v : c)
            EXPECT_NEAR(std::abs(v), h, eps);
        corners.emplace(c[0] > 0, c[1] > 0, c[2] > 0);
    }
    EXPECT_EQ(corners.size(), 8u);
    std::set<std::pair<int, int>> faces;
    for (vd::Polygon const& q : mesh.polygons) {
        std::set<std::tuple<int, int, int>> quadCorners;
        int common[3] = {0, 0, 0};
        for (unsigned int i : {q.a, q.b, q.c, q.d}) {
            mt::Point const p = mesh.points[i];
            double const c[3] = {p.x - centre.x, p.y - centre.y, p.z - centre.z};
            quadCorners.emplace(c[0] > 0, c[1] > 0, c[2] > 0);
            for (int k = 0; k < 3; ++k)
                common[k] += c[k] > 0 ? 1 : -1;
        }
        EXPECT_EQ(quadCorners.size(), 4u);
        for (int k = 0; k < 3; ++k)
            if (std::abs(common[k]) == 4)
                faces.emplace(k, common[k] > 0);
    }
    EXPECT_EQ(faces.size(), 6u);
}

TEST(SceneImport, AVisibleBoxIsTheExactCube) {
    // A Box primitive of unit 100 under a camera: the cube of edge 100 about the origin.
    scenetest::Import const out = importFile("scene_box.vdr");
    ASSERT_TRUE(out.loaded);
    ASSERT_TRUE(out.evaluated);
    expectCube(out.mesh, mt::Point(0, 0, 0), 50.0, 1e-9);
}

TEST(SceneImport, AFileWithoutACameraRootEvaluatesToNoPolygons) {
    scenetest::Import const out = importFile("scene_no_camera.vdr");
    ASSERT_TRUE(out.loaded);
    EXPECT_TRUE(out.evaluated);
    EXPECT_THAT(out.mesh.polygons, IsEmpty());
    EXPECT_THAT(out.mesh.points, IsEmpty());
}

TEST(SceneImport, ASharedStructIsDrawnUnderEachParentWithItsMaterial) {
    // Left and Right, one file unit either side, both hold the struct Shared, a red box.
    scenetest::Import const out = importFile("scene_shared.vdr");
    ASSERT_TRUE(out.loaded);
    ASSERT_EQ(out.mesh.polygons.size(), 12u);
    // The root's "Default" is material 0; the red box's material is the next.
    ASSERT_EQ(out.materials.size(), 1u);
    EXPECT_EQ(out.materials.at(1).name, "Shared_Red");
    EXPECT_THAT(out.records, ElementsAre("Shared_Red"));
    for (vd::Polygon const& p : out.mesh.polygons)
        EXPECT_EQ(p.material, 1);
    vd::MeshData left, right;
    for (vd::MeshData* half : {&left, &right}) {
        // Split the mesh by side, keeping each half's polygons with their points.
        bool const wantRight = half == &right;
        for (vd::Polygon const& p : out.mesh.polygons) {
            if ((out.mesh.points[p.a].x > 0) != wantRight)
                continue;
            auto const first = static_cast<unsigned int>(half->points.size());
            for (unsigned int i : {p.a, p.b, p.c, p.d})
                half->points.push_back(out.mesh.points[i]);
            half->polygons.emplace_back(first, first + 1, first + 2, first + 3, p.material);
        }
    }
    expectCube(left, mt::Point(-100, 0, 0), 50.0, 1e-9);
    expectCube(right, mt::Point(100, 0, 0), 50.0, 1e-9);
}

/// One file per component type, with what its mesh must hold.
struct ComponentFile {
    std::string file;
    std::size_t polygons; ///< 0: more than none, not counted by hand
    std::string why;
};

TEST(SceneImport, EveryComponentTypeLoadsAndEvaluates) {
    std::vector<ComponentFile> const files = {
        {"scene_hydra.vdr", 5 * 6, "five copies of a six-faced box"},
        {"scene_wreath.vdr", 7 * 6, "seven copies of the box around the ring"},
        {"scene_phiball.vdr", 12 * 6, "twelve copies over the ball, all of scale 1"},
        {"scene_hyperpatch.vdr", 6, "the box gathered, bent by the lattice and added once"},
        {"scene_revo.vdr", 3 * 10, "three gaps between four profile rings of ten points"},
        {"scene_leaf.vdr", 6 * 2, "six segments across a profile of three points"},
        {"scene_horn.vdr", 20 * 8, "twenty segments of an eight-point tube"},
        {"scene_tree.vdr", 0, "a trunk with twigs on its branch links"},
        {"scene_prune.vdr", 0, "the same tree inside a prune box"},
    };
    for (ComponentFile const& f : files) {
        SCOPED_TRACE(f.file + ": " + f.why);
        scenetest::Import const out = importFile(f.file);
        ASSERT_TRUE(out.loaded);
        EXPECT_TRUE(out.evaluated);
        if (f.polygons)
            EXPECT_EQ(out.mesh.polygons.size(), f.polygons);
        else
            EXPECT_FALSE(out.mesh.polygons.empty());
        EXPECT_TRUE(allFinite(out.mesh));
        EXPECT_TRUE(indicesInRange(out.mesh));
        EXPECT_EQ(out.mesh.texturePolygons.size(), out.mesh.polygons.size());
    }
}

TEST(SceneImport, TheIdentityLatticeLeavesTheGatheredCubeInPlace) {
    scenetest::Import const out = importFile("scene_hyperpatch.vdr");
    expectCube(out.mesh, mt::Point(0, 0, 0), 50.0, 1e-9);
}

TEST(SceneImport, TwigsOnTheBranchLinksAddToTheTrunk) {
    std::string const text = loadertest::readTestFile("scene_tree.vdr");
    std::string bare = text;
    bare.erase(bare.find("Branches {"), std::string("Branches {\n\"Twig\"\n}\n").size());
    scenetest::Import const whole = scenetest::importText(text);
    scenetest::Import const trunk = scenetest::importText(bare);
    ASSERT_FALSE(trunk.mesh.polygons.empty());
    EXPECT_GT(whole.mesh.polygons.size(), trunk.mesh.polygons.size());
    // The trunk stands on the origin and grows up z.
    double low = 1e300;
    for (mt::Point const& p : trunk.mesh.points)
        low = std::min(low, p.z);
    EXPECT_NEAR(low, 0.0, 1e-9);
}

TEST(SceneImport, ASmallerPruneBoxNeverKeepsMore) {
    std::string const text = loadertest::readTestFile("scene_prune.vdr");
    std::string const scale = "{20,1,20} {20,1,20} {20,1,20}";
    auto withScale = [&](std::string const& s) {
        std::string t = text;
        t.replace(t.find(scale), scale.size(), s);
        return scenetest::importText(t).mesh.polygons.size();
    };
    std::size_t const tiny = withScale("{0.01,0,1} {0.01,0,1} {0.01,0,1}");
    std::size_t const medium = withScale(scale);
    std::size_t const huge = withScale("{1000,1,1000} {1000,1,1000} {1000,1,1000}");
    EXPECT_EQ(tiny, 0u);
    EXPECT_LT(medium, huge);
}

TEST(SceneImport, TheRichPlantIsItsPartsTogether) {
    // The rich plant holds the structs of every file above under one camera, renamed, with
    // materials and textures on the trunk and the horn, the horn behind switch 1 (drawn at state
    // 0) and the hydra behind switch 0 (not drawn at state 0), and a second, hidden root that
    // holds the box again.
    std::size_t parts = 0;
    for (char const* f : {"scene_box.vdr", "scene_shared.vdr", "scene_tree.vdr", "scene_horn.vdr", "scene_leaf.vdr",
                          "scene_revo.vdr", "scene_wreath.vdr", "scene_phiball.vdr", "scene_prune.vdr",
                          "scene_hyperpatch.vdr"})
        parts += importFile(f).mesh.polygons.size();
    scenetest::Import const out = importFile("scene_rich.vdr");
    ASSERT_TRUE(out.loaded);
    EXPECT_TRUE(out.evaluated);
    EXPECT_EQ(out.mesh.polygons.size(), parts);
    EXPECT_TRUE(allFinite(out.mesh));
    EXPECT_TRUE(indicesInRange(out.mesh));

    // Materials in walk order (children by name): the camera root's "Default" (0), the horn's
    // ivory (1), the shared box's red (2), the trunk's bark (3); the hidden root's "Default" last.
    std::map<int, std::string> names;
    for (auto const& [id, m] : out.materials)
        names[id] = m.name;
    EXPECT_EQ(names, (std::map<int, std::string>{{1, "Horn_Horn_Ivory"}, {2, "Shared_Shared_Red"}, {3, "Tree_Trunk_Bark"}}));
    EXPECT_EQ(out.materials.at(3).texture, "bark");
    EXPECT_EQ(out.materials.at(3).textureFile, "bark.png");
    EXPECT_FLOAT_EQ(out.materials.at(3).diffuse.g(), 0.3f);
    std::map<int, std::size_t> perMaterial;
    for (vd::Polygon const& p : out.mesh.polygons)
        ++perMaterial[p.material];
    // The horn alone wears ivory, the shared boxes red; the bark covers the trunk and its twigs.
    EXPECT_EQ(perMaterial[1], importFile("scene_horn.vdr").mesh.polygons.size());
    EXPECT_EQ(perMaterial[2], 12u);
    EXPECT_EQ(perMaterial[3], importFile("scene_tree.vdr").mesh.polygons.size());
    for (auto const& [id, count] : perMaterial)
        EXPECT_TRUE(id == -1 || out.materials.contains(id)) << id;
}

TEST(SceneImport, TheUnitScaleScalesTheWholePlant) {
    // Every position and length of a file is multiplied by the unit: twice the unit, twice the
    // plant, point for point.
    scenetest::Import const one = importFile("scene_rich.vdr", 100.0);
    scenetest::Import const two = importFile("scene_rich.vdr", 200.0);
    ASSERT_EQ(one.mesh.points.size(), two.mesh.points.size());
    double worst = 0.0;
    for (std::size_t i = 0; i < one.mesh.points.size(); ++i) {
        mt::Point const a = one.mesh.points[i];
        mt::Point const b = two.mesh.points[i];
        worst = std::max({worst, std::abs(2 * a.x - b.x), std::abs(2 * a.y - b.y), std::abs(2 * a.z - b.z)});
    }
    EXPECT_LT(worst, 1e-6);
}

} // namespace
