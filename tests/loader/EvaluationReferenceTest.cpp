// Whole plants evaluated into meshes that must match, bit for bit, the meshes recorded for them
// (as fingerprints of every point, polygon, texture corner and selection). The classic
// components' evaluation is tuned for speed; none of that tuning may change one output value.
// A fingerprint changes only with a deliberate change of the geometry, which then records the new
// value here and says why in its commit.

#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

#include "ClassicTreeScene.h"
#include "LoaderTestSupport.h"
#include "MeshHash.h"
#include "RandomPlant.h"
#include "ScenePlant.h"
#include "WholePlant.h"
#include "vd/Expression.h"
#include "vd/MeshData.h"

namespace {

// Trees, leaves and a horn with every bend the classic components know: photo- and gravitropism
// along the stems and blades, the photo tropism of the frame on each axis and both signs, bends
// and zigzags between the nodes, branch pairs and arrangements, older tree versions, shape
// splines, turned, scaled and mirrored placements.
char const* const kTropicPlant = R"vdr(Version 0.93
Model {
Struct {
Name "Cam"
Camera {
}
Children {
"Trunk"
"Horn"
"Tilted"
}
}
Struct {
Name "Trunk"
Photo {0.6,-1,1}
Photo_Dir "X"
Transform {
Rotation {0.3,-4,4} {0.2,-4,4} {0.1,-4,4}
Scale {1.2,0,10} {0.9,0,10} {1.1,0,10}
}
Tree {
Segments {14,1,100}
Branch_Num {6,1,100}
Length {5,0,20}
Pairs 4
Deviate {
Size 3
0,0.3,0
0.5,0.6,0
1,0.2,0
}
Kruschtl {
Size 2
0,0.2,0
1,0.4,0
}
KruschtlKnots {3,1,10}
Phototropism {
Size 2
0,0.3,0
1,0.8,0
}
Gravitropism {
Size 2
0,0.1,0
1,0.5,0
}
Branches {
"Branch"
}
}
Primitive {
Type "Tube"
Points 7
}
Children {
"Flag"
}
}
Struct {
Name "Branch"
Photo {-0.4,-1,1}
Photo_Dir "Z"
Tree {
Version 5
Pairs 1
Segments {9,1,100}
Branch_Num {3,1,100}
Length {2,0,20}
Deviate {
Size 2
0,0.5,0
1,0.1,0
}
Gravitropism {
Size 2
0,0.7,0
1,0.2,0
}
Branches {
"Twig"
}
}
Primitive {
Type "Tube"
Points 5
}
}
Struct {
Name "Twig"
Photo {0.3,-1,1}
Photo_Dir "Y"
Tree {
Version 3
Pairs 5
Spline
Knots {
Size 4
0,0,0
0.1,0.2,0.5
-0.1,0.3,1
0,0.5,1.5
}
Segments {6,1,100}
Branch_Num {2,1,100}
Branches {
"Blade"
}
}
Primitive {
Type "Tube"
Points 4
}
}
Struct {
Name "Blade"
Photo {0.5,-1,1}
Photo_Dir "Y"
Leaf {
Segments 5
RotX 0.2,0.6,"id",-1,1
Phototropism {
Size 2
0,0.6,0
1,0.1,0
}
Gravitropism {
Size 2
0,0.2,0
1,0.9,0
}
}
Primitive {
Type "Area"
ApplyProfil
Profil {
Size 3
0,0.2,0
0,0.5,0
0,0.2,0
}
}
}
Struct {
Name "Flag"
Photo {-0.7,-1,1}
Photo_Dir "X"
Transform {
Scale {-1,-10,10} {1,-10,10} {1,-10,10}
}
Leaf {
Segments 7
RotY 0.3,-0.2,"id",-1,1
}
Primitive {
Type "Area"
ApplyProfil
Profil {
Size 3
0,0.3,0
0,0.6,0
0,0.1,0
}
}
}
Struct {
Name "Horn"
Photo {0.8,-1,1}
Photo_Dir "Z"
Horn {
Steps 9,9,"id",1,200
Spline
Knots {
Size 3
0,0,0
0.3,0.1,0.6
0.2,0.4,1.2
}
}
Primitive {
Type "Tube"
Points 6
}
}
Struct {
Name "Tilted"
Photo {0.9,-1,1}
Photo_Dir "Y"
Transform {
Translation {2,-50,50} {0,-50,50} {1,-50,50}
Rotation {-0.5,-4,4} {0.4,-4,4} {0.7,-4,4}
Scale {1,0,10} {-0.8,-10,10} {1.3,0,10}
}
Tree {
Version 2
Pairs 2
Segments {10,1,100}
Branch_Num {4,1,100}
Length {3,0,20}
Kruschtl {
Size 2
0,0.5,0
1,0.1,0
}
Phototropism {
Size 2
0,0.9,0
1,0.9,0
}
Branches {
"Blade"
}
}
Primitive {
Type "Tube"
Points 6
}
}
}
)vdr";

vd::MeshData importMesh(std::string const& text) {
    return scenetest::importText(text).mesh;
}

vd::MeshData classicTreeScene() {
    vd::SceneGraph root;
    treescene::build(root);
    vd::MeshData mesh;
    scenetest::evaluateScene(root, mesh);
    return mesh;
}

struct Case {
    char const* name;
    std::function<vd::MeshData()> make;
    std::uint64_t fingerprint;
    char const* why;
};

Case const kCases[] = {
    {"whole plant", [] { return importMesh(wholeplant::plant()); }, wholeplant::kFingerprint,
     "the whole-plant benchmark's plant: trees three deep and about a thousand leaves"},
    {"classic tree scene", classicTreeScene, treescene::kFingerprint,
     "the classic-tree benchmark's scene: built in code, with gravitropism and the photo tropism on"},
    {"tree with a box flower", [] { return importMesh(loadertest::readTestFile("tree_with_box_flower.vdr")); },
     0x4094d49cd6287318ull, "a tree, branches, leaves and a phi-ball of boxes"},
    {"rich scene", [] { return importMesh(loadertest::readTestFile("scene_rich.vdr")); }, 0xa5f46c76960abbd4ull,
     "every classic component once, with prune, instances and switches"},
    {"tropic plant", [] { return importMesh(kTropicPlant); }, 0xa8789a1ff315a5e4ull,
     "every bend: tropisms, bends, zigzags, pairs, old versions, shapes, mirrored placements"},
    {"random plant",
     [] {
         vd::ExprFuncRnd::random().seed(mt::Random::kDefaultSeed);
         return importMesh(randomplant::kText);
     },
     0x37cdae5b1360dc77ull, "curves that draw random numbers: every curve value read, in the same order"},
};

TEST(EvaluationReference, MeshesMatchTheirRecordedFingerprints) {
    for (Case const& c : kCases) {
        vd::MeshData const mesh = c.make();
        ASSERT_FALSE(mesh.polygons.empty()) << c.name << " (" << c.why << ")";
        char hex[32];
        std::snprintf(hex, sizeof hex, "0x%016" PRIx64, meshhash::of(mesh));
        EXPECT_EQ(meshhash::of(mesh), c.fingerprint)
            << c.name << " (" << c.why << "): fingerprint " << hex << ", " << mesh.points.size() << " points, "
            << mesh.polygons.size() << " polygons";
    }
}

} // namespace
