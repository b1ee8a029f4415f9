// verdo-host run as a user runs it: the built program is started with a command line, and what
// it prints, answers and writes is read back from the outside.

#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../source/PluginHost.h"
#include "../source/VdrImportSupport.h"
#include "Modeling.h"
#include "PluginIds.h"
#include "VdrLoader.h"
#include "c4d.h"

namespace {

namespace fs = std::filesystem;

std::string const kSample = std::string(VERDO_SOURCE_DIR) + "/samples/plant.vdr";

std::string readFile(fs::path const& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string quote(std::string const& s) {
    std::string out = "'";
    for (char c : s)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

struct Outcome {
    int exit = -1;
    std::string out;
    std::string err;
};

/// A fresh folder per test; the program runs with it as its working folder.
class VerdoHost : public ::testing::Test {
protected:
    void SetUp() override {
        folder = fs::temp_directory_path() /
                 ("verdo_cli_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    void TearDown() override { fs::remove_all(folder); }

    Outcome run(std::vector<std::string> const& args) const {
        std::string cmd = "cd " + quote(folder.string()) + " && " + quote(VERDO_HOST_PROGRAM);
        for (std::string const& a : args)
            cmd += " " + quote(a);
        cmd += " >" + quote((folder / "stdout").string()) + " 2>" + quote((folder / "stderr").string());
        int const status = std::system(cmd.c_str());
        Outcome r;
        r.exit = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        r.out = readFile(folder / "stdout");
        r.err = readFile(folder / "stderr");
        return r;
    }
    std::string write(std::string const& name, std::string const& text) const {
        std::ofstream(folder / name, std::ios::binary) << text;
        return (folder / name).string();
    }

    fs::path folder;
};

/// What a viewer reads from an OBJ and its MTL.
struct ObjFile {
    std::vector<std::array<double, 3>> vertices;
    std::size_t texCoords = 0;
    std::size_t faces = 0;
    std::size_t lines = 0;
    std::vector<std::string> groups;
    /// Faces by the material in use.
    std::map<std::string, std::size_t> facesByMaterial;
    std::string mtllib;
    /// MTL: each material's diffuse colour.
    std::map<std::string, std::array<double, 3>> diffuse;
    /// Every index that points at nothing, as "line: text".
    std::vector<std::string> badIndices;
};

ObjFile readObj(fs::path const& path) {
    ObjFile o;
    std::istringstream in(readFile(path));
    std::string line, material;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        std::istringstream l(line);
        std::string key;
        l >> key;
        if (key == "v") {
            std::array<double, 3> v{};
            l >> v[0] >> v[1] >> v[2];
            o.vertices.push_back(v);
        } else if (key == "vt") {
            ++o.texCoords;
        } else if (key == "g") {
            std::string name;
            l >> name;
            o.groups.push_back(name);
        } else if (key == "usemtl") {
            l >> material;
        } else if (key == "mtllib") {
            l >> o.mtllib;
        } else if (key == "f" || key == "l") {
            std::string corner;
            int corners = 0;
            while (l >> corner) {
                ++corners;
                std::size_t const slash = corner.find('/');
                long const v = std::stol(corner.substr(0, slash));
                long const t = slash == std::string::npos ? 1 : std::stol(corner.substr(slash + 1));
                if (v < 1 || static_cast<std::size_t>(v) > o.vertices.size() || t < 1 ||
                    static_cast<std::size_t>(t) > std::max<std::size_t>(o.texCoords, 1))
                    o.badIndices.push_back(std::to_string(number) + ": " + line);
            }
            if (key == "f") {
                ++o.faces;
                ++o.facesByMaterial[material];
                if (corners < 3 || corners > 4)
                    o.badIndices.push_back(std::to_string(number) + ": " + line);
            } else {
                ++o.lines;
            }
        }
    }
    std::istringstream mtl(readFile(path.parent_path() / o.mtllib));
    std::string current;
    while (std::getline(mtl, line)) {
        std::istringstream l(line);
        std::string key;
        l >> key;
        if (key == "newmtl")
            l >> current;
        else if (key == "Kd")
            l >> o.diffuse[current][0] >> o.diffuse[current][1] >> o.diffuse[current][2];
    }
    return o;
}

/// The polygons and points of the document's evaluated polygon objects, counted in this process
/// through the host's own current state, with the plug-in opening the file the same way.
struct Counts {
    std::size_t objects = 0, polygons = 0, points = 0;
};

void count(BaseObject* op, Counts& c) {
    for (; op; op = op->GetNext()) {
        if (op->GetType() == Opolygon) {
            ++c.objects;
            c.polygons += static_cast<std::size_t>(static_cast<PolygonObject*>(op)->GetPolygonCount());
            c.points += static_cast<std::size_t>(static_cast<PolygonObject*>(op)->GetPointCount());
        }
        count(op->GetDown(), c);
    }
}

Counts importedCounts(std::string const& file, VdrImportMode mode) {
    plugintest::PluginHost host;
    Counts c;
    if (!host.start())
        return c;
    BaseDocument* doc = host.newDocument();
    host.sceneLoader(PluginId::SceneLoader)->GetDataInstance()->SetInt32(VdrImportSetting::Mode,
                                                                        static_cast<Int32>(mode));
    if (host.importFile(doc, Filename(file.c_str()), SCENEFILTER_OBJECTS | SCENEFILTER_MATERIALS).error !=
        FILEERROR_NONE)
        return c;
    host.evaluate(doc);
    importtest::forEachTopState(doc, [&](BaseObject* r) { count(r, c); });
    return c;
}

bool hasLine(std::string const& text, std::string const& start) {
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(start, 0) == 0)
            return true;
    return false;
}

/// The sample's materials: the file's colours under the names the import gives them.
std::map<std::string, std::array<double, 3>> const kSampleMaterials = {
    {"Tree_Bark", {0.45, 0.3, 0.18}},
    {"Leaf_Leaf", {0.25, 0.6, 0.2}},
    {"Flower_Petal", {0.95, 0.75, 0.1}},
};

/// The sample written by a successful run. With `dressed`, each of the sample's materials must
/// dress some faces.
void expectSampleWritten(Outcome const& r, fs::path const& obj, VdrImportMode mode, bool dressed = true) {
    EXPECT_EQ(r.exit, 0) << r.err;
    EXPECT_TRUE(hasLine(r.out, "// Verdo 5.0 (")) << "the banner comes first, from the plug-in's start";
    EXPECT_TRUE(hasLine(r.out, "Objects:")) << r.out;
    EXPECT_TRUE(hasLine(r.out, "Materials:")) << r.out;
    ASSERT_TRUE(fs::exists(obj));
    ASSERT_TRUE(fs::exists(fs::path(obj).replace_extension(".mtl")));
    ObjFile const o = readObj(obj);
    Counts const want = importedCounts(kSample, mode);
    ASSERT_GT(want.polygons, 0u) << "the sample must make geometry";
    EXPECT_EQ(o.vertices.size(), want.points);
    EXPECT_EQ(o.faces, want.polygons);
    EXPECT_EQ(o.groups.size(), want.objects) << "one group per polygon object";
    EXPECT_TRUE(o.badIndices.empty()) << o.badIndices.front();
    EXPECT_GT(o.texCoords, 0u) << "the UVW tags become texture coordinates";
    for (auto const& [name, colour] : kSampleMaterials) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(o.diffuse.count(name));
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(o.diffuse.at(name)[static_cast<std::size_t>(i)], colour[static_cast<std::size_t>(i)], 1e-6);
        if (dressed) {
            EXPECT_GT(o.facesByMaterial.count(name) ? o.facesByMaterial.at(name) : 0u, 0u)
                << "every material of the sample dresses some faces";
        }
    }
    for (auto const& [name, faces] : o.facesByMaterial)
        EXPECT_TRUE(o.diffuse.count(name)) << "usemtl " << name << " has no material in the MTL";
}

} // namespace

TEST_F(VerdoHost, ImportsTheSampleAsOneMesh) {
    // No file: the shipped sample; mesh mode by default.
    Outcome const r = run({"import", "--obj", "plant.obj"});
    expectSampleWritten(r, folder / "plant.obj", VdrImportMode::Mesh);
    EXPECT_TRUE(hasLine(r.out, "  \"plant.vdr\" Polygon: ")) << "the one object, named after the file\n" << r.out;
    EXPECT_TRUE(hasLine(r.out, "Wrote plant.obj and ")) << r.out;
}

TEST_F(VerdoHost, ImportsTheSampleAsComponentObjects) {
    Outcome const r = run({"import", kSample, "--mode", "objects", "--obj", "plant.obj"});
    expectSampleWritten(r, folder / "plant.obj", VdrImportMode::Objects);
    EXPECT_TRUE(hasLine(r.out, "    \"Tree\" Branch: generates ")) << "the trunk is a branch object\n" << r.out;
}

TEST_F(VerdoHost, ComponentObjectsKeepTheirChildrensMaterials) {
    // The leaves are children of the trunk's branch object with a texture tag of their own; their
    // copies, merged into the trunk's geometry, keep their material in a polygon object of their
    // own.
    Outcome const r = run({"import", kSample, "--mode", "objects", "--obj", "plant.obj"});
    expectSampleWritten(r, folder / "plant.obj", VdrImportMode::Objects);
    ObjFile const o = readObj(folder / "plant.obj");
    for (char const* name : {"Tree_Bark", "Leaf_Leaf"}) {
        SCOPED_TRACE(name);
        EXPECT_GT(o.facesByMaterial.count(name) ? o.facesByMaterial.at(name) : 0u, 0u);
    }
    EXPECT_GE(o.groups.size(), 2u) << "the leaves stay apart from the trunk";
}

TEST_F(VerdoHost, TheSamplesFlowerHeadIsTheSameInBothModes) {
    // The flower head is a phyllotaxis of host cubes: each cube of the object mode has the six
    // faces of the mesh mode's box.
    ASSERT_EQ(run({"import", kSample, "--obj", "mesh.obj"}).exit, 0);
    ASSERT_EQ(run({"import", kSample, "--mode", "objects", "--obj", "objects.obj"}).exit, 0);
    ObjFile const mesh = readObj(folder / "mesh.obj");
    ObjFile const objects = readObj(folder / "objects.obj");
    auto petals = [](ObjFile const& o) { return o.facesByMaterial.count("Flower_Petal") ? o.facesByMaterial.at("Flower_Petal") : 0u; };
    EXPECT_GT(petals(mesh), 0u);
    EXPECT_EQ(petals(objects), petals(mesh));
}

TEST_F(VerdoHost, AStructOfTwoParentsIsDrawnUnderBoth) {
    // The box hangs under Left and under Right: the object mode hangs the struct under the first
    // and an instance of it under the second, and both show, as in the mesh mode, one box a
    // hundred units (the unit scale) left of the origin and one right of it.
    std::string const file = write("shared.vdr", R"(Version 0.93
Model {
Struct {
Name "Cam"
Camera {
}
Children {
"Left"
"Right"
}
}
Struct {
Name "Left"
Transform {
Translation {-1,-50,50} {0,-50,50} {0,-50,50}
}
Children {
"Shared"
}
}
Struct {
Name "Right"
Transform {
Translation {1,-50,50} {0,-50,50} {0,-50,50}
}
Children {
"Shared"
}
}
Struct {
Name "Shared"
Primitive {
Type "Box"
Resolution 1
}
}
}
)");
    for (char const* mode : {"mesh", "objects"}) {
        SCOPED_TRACE(mode);
        Outcome const r = run({"import", file, "--mode", mode, "--obj", std::string(mode) + ".obj"});
        ASSERT_EQ(r.exit, 0) << r.err;
        ObjFile const o = readObj(folder / (std::string(mode) + ".obj"));
        EXPECT_EQ(o.faces, 12u) << "two boxes of six faces";
        std::size_t left = 0, right = 0;
        for (auto const& v : o.vertices) {
            left += v[0] >= -150 - 1e-6 && v[0] <= -50 + 1e-6;
            right += v[0] >= 50 - 1e-6 && v[0] <= 150 + 1e-6;
        }
        EXPECT_EQ(left + right, o.vertices.size());
        EXPECT_EQ(left, right);
        EXPECT_GT(left, 0u);
    }
}

TEST_F(VerdoHost, ACreatedHydraDrawsItsSpheres) {
    // The menu's hydra holds the host's sphere: eight copies (the hydra's default number) of the
    // stand-in's default sphere, 24 segments around and 12 from pole to pole.
    Outcome const r = run({"create", "hydra", "--obj", "hydra.obj"});
    ASSERT_EQ(r.exit, 0) << r.err;
    ObjFile const o = readObj(folder / "hydra.obj");
    EXPECT_EQ(o.faces, 8u * 24u * 12u);
    EXPECT_EQ(o.vertices.size(), 8u * (24u * 11u + 2u));
    EXPECT_TRUE(o.badIndices.empty());
}

TEST_F(VerdoHost, UnitScalesEveryCoordinate) {
    // The unit scale multiplies every position and length of the file, so doubling it doubles
    // every vertex of the result: a check of the option that needs no expected geometry.
    ASSERT_EQ(run({"import", kSample, "--unit", "100", "--obj", "a.obj"}).exit, 0);
    ASSERT_EQ(run({"import", kSample, "--unit", "200", "--obj", "b.obj"}).exit, 0);
    ObjFile const a = readObj(folder / "a.obj");
    ObjFile const b = readObj(folder / "b.obj");
    ASSERT_EQ(a.vertices.size(), b.vertices.size());
    ASSERT_FALSE(a.vertices.empty());
    double worst = 0.0;
    for (std::size_t i = 0; i < a.vertices.size(); ++i)
        for (std::size_t k = 0; k < 3; ++k)
            worst = std::max(worst, std::abs(b.vertices[i][k] - 2.0 * a.vertices[i][k]) /
                                        (1.0 + std::abs(b.vertices[i][k])));
    EXPECT_LT(worst, 1e-4);
}

TEST_F(VerdoHost, FailsClearlyAndWritesNothing) {
    std::string const notPlant = write("notes.vdr", "hello, this is no plant\n");
    std::string const noRoot = write("noroot.vdr", "Version 0.93\nModel {\n}\n");
    std::string const wrongSuffix = write("plant.txt", readFile(kSample));
    std::string const copy = write("copy.vdr", readFile(kSample));
    struct Row {
        std::vector<std::string> args;
        int exit;
        char const* message;
        char const* why;
    } const rows[] = {
        {{"import", "missing.vdr"}, 1, "cannot read", "a file that is not there"},
        {{"import", folder.string()}, 1, "cannot read", "a folder is no file"},
        {{"import", notPlant}, 1, "is not a plant file", "no plant-file header: no importer takes it"},
        {{"import", wrongSuffix}, 1, "is not a plant file", "the importer takes only .vdr files"},
        {{"import", noRoot}, 1, "failed", "a plant file without a root object does not load"},
        {{"import", kSample, "--mode", "classic"}, 2, "unknown mode 'classic'", "modes are mesh and objects"},
        {{"import", kSample, "--mode"}, 2, "needs a value", "an option without its value"},
        {{"import", kSample, "--unit", "--obj", "x.obj"}, 2, "needs a value", "the next option is no value"},
        {{"import", kSample, "--colour", "red"}, 2, "unknown option '--colour'", "an option nobody knows"},
        {{"import", kSample, "--unit", "0"}, 2, "unit", "the unit scale must be above 0"},
        {{"import", kSample, "--unit", "3cm"}, 2, "unit", "a unit with trailing text"},
        {{"import", kSample, kSample}, 2, "unexpected argument", "two files"},
        {{"create", "tree"}, 2, "unknown object 'tree'", "not an object of the menu"},
        {{"create"}, 2, "create needs an object", "no object"},
        {{"create", "branch", "--mode", "mesh"}, 2, "unknown option '--mode'", "modes belong to import"},
        {{"grow"}, 2, "unknown command 'grow'", "an unknown command"},
        {{"import", kSample, "--obj", "no/such/folder/p.obj"}, 1, "cannot write", "an OBJ that cannot be written"},
        {{"import", copy, "--obj", copy}, 1, "would overwrite", "the OBJ would replace the plant file"},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.why);
        std::vector<std::string> args = row.args;
        if (std::find(args.begin(), args.end(), "--obj") == args.end()) {
            args.push_back("--obj");
            args.push_back("out.obj");
        }
        Outcome const r = run(args);
        EXPECT_EQ(r.exit, row.exit) << r.err;
        EXPECT_NE(r.err.find(row.message), std::string::npos) << r.err;
        for (auto const& entry : fs::directory_iterator(folder)) {
            std::string const ext = entry.path().extension().string();
            EXPECT_TRUE(ext != ".obj" && ext != ".mtl" && ext != ".part") << "written: " << entry.path();
        }
    }
    EXPECT_EQ(readFile(copy), readFile(kSample)) << "the plant file is left as it was";
}

TEST_F(VerdoHost, CreatesEveryMenuObject) {
    struct Row {
        char const* object;
        char const* type;
    } const rows[] = {
        {"branch", "Branch"},       {"phyllotaxis", "Phyllotaxis"}, {"hydra", "Hydra"},
        {"variation", "Variation"}, {"tropism", "Tropism"},         {"deviation", "Deviation"},
        {"curvature", "Curvature Spline"},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.object);
        Outcome const r = run({"create", row.object, "--obj", std::string(row.object) + ".obj"});
        EXPECT_EQ(r.exit, 0) << r.err;
        EXPECT_NE(r.out.find(std::string(" ") + row.type), std::string::npos) << r.out;
        ObjFile const o = readObj(folder / (std::string(row.object) + ".obj"));
        EXPECT_TRUE(o.badIndices.empty()) << o.badIndices.front();
    }
}

TEST_F(VerdoHost, CreatedBranchWritesItsMesh) {
    Outcome const r = run({"create", "branch", "--obj", "branch.obj"});
    ASSERT_EQ(r.exit, 0) << r.err;
    ObjFile const o = readObj(folder / "branch.obj");
    EXPECT_GT(o.vertices.size(), 0u);
    EXPECT_GT(o.faces, 0u);
    EXPECT_TRUE(o.badIndices.empty());
}

TEST_F(VerdoHost, CurvatureSplineIsWrittenAsALine) {
    Outcome const r = run({"create", "curvature", "--obj", "c.obj"});
    ASSERT_EQ(r.exit, 0) << r.err;
    ObjFile const o = readObj(folder / "c.obj");
    EXPECT_EQ(o.faces, 0u);
    EXPECT_GE(o.lines, 1u) << "a spline shows as its line form";
}
