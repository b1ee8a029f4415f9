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

/// The pieces of an OBJ that face inward, one line each: faces joined by shared points (points
/// written alike count as one), a piece facing inward when its signed volume about the centre of
/// its points is negative. Flat pieces, and those of a material whose name holds `skip` (open
/// leaves), are not judged. `judged` counts the others.
std::vector<std::string> inwardPieces(fs::path const& path, std::string const& skip, std::size_t& judged) {
    std::vector<std::array<double, 3>> points;
    std::vector<std::size_t> same; // vertex index to its first alike point
    std::map<std::string, std::size_t> written;
    std::vector<std::pair<std::string, std::vector<std::size_t>>> faces;
    std::istringstream in(readFile(path));
    std::string line, material;
    while (std::getline(in, line)) {
        std::istringstream l(line);
        std::string key;
        l >> key;
        if (key == "v") {
            std::string rest;
            std::getline(l, rest);
            auto const [at, fresh] = written.emplace(rest, points.size());
            std::istringstream values(rest);
            std::array<double, 3> v{};
            values >> v[0] >> v[1] >> v[2];
            points.push_back(v);
            same.push_back(at->second);
        } else if (key == "usemtl") {
            l >> material;
        } else if (key == "f") {
            std::vector<std::size_t> corners;
            std::string corner;
            while (l >> corner)
                corners.push_back(same.at(std::stoul(corner.substr(0, corner.find('/'))) - 1));
            faces.emplace_back(material, corners);
        }
    }
    std::vector<std::size_t> parent(points.size());
    for (std::size_t i = 0; i < parent.size(); ++i)
        parent[i] = i;
    auto const find = [&](std::size_t a) {
        while (parent[a] != a)
            a = parent[a] = parent[parent[a]];
        return a;
    };
    for (auto const& [m, f] : faces)
        for (std::size_t c : f)
            parent[find(c)] = find(f.front());
    std::map<std::pair<std::string, std::size_t>, std::vector<std::size_t>> pieces;
    for (std::size_t i = 0; i < faces.size(); ++i)
        pieces[{faces[i].first, find(faces[i].second.front())}].push_back(i);

    std::vector<std::string> inward;
    judged = 0;
    for (auto const& [key, list] : pieces) {
        if (!skip.empty() && key.first.find(skip) != std::string::npos)
            continue;
        std::set<std::size_t> ids;
        for (std::size_t i : list)
            ids.insert(faces[i].second.begin(), faces[i].second.end());
        std::array<double, 3> mid{};
        for (std::size_t id : ids)
            for (int k = 0; k < 3; ++k)
                mid[k] += points[id][k] / double(ids.size());
        double extent = 0.0, volume = 0.0, area = 0.0;
        for (std::size_t id : ids)
            for (int k = 0; k < 3; ++k)
                extent = std::max(extent, std::fabs(points[id][k] - mid[k]));
        for (std::size_t i : list) {
            std::vector<std::size_t> const& f = faces[i].second;
            auto const rel = [&](std::size_t id) {
                return std::array<double, 3>{points[id][0] - mid[0], points[id][1] - mid[1],
                                             points[id][2] - mid[2]};
            };
            for (std::size_t j = 1; j + 1 < f.size(); ++j) {
                auto const a = rel(f[0]), b = rel(f[j]), c = rel(f[j + 1]);
                volume += (a[0] * (b[1] * c[2] - b[2] * c[1]) - a[1] * (b[0] * c[2] - b[2] * c[0]) +
                           a[2] * (b[0] * c[1] - b[1] * c[0])) /
                          6.0;
                std::array<double, 3> const u{b[0] - a[0], b[1] - a[1], b[2] - a[2]},
                    w{c[0] - a[0], c[1] - a[1], c[2] - a[2]};
                area += 0.5 * std::hypot(u[1] * w[2] - u[2] * w[1], u[2] * w[0] - u[0] * w[2],
                                         u[0] * w[1] - u[1] * w[0]);
            }
        }
        if (std::fabs(volume) < 1e-3 * area * extent / 3.0)
            continue;
        ++judged;
        if (volume < 0.0)
            inward.push_back(key.first + " piece of " + std::to_string(list.size()) + " faces, volume " +
                             std::to_string(volume));
    }
    return inward;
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
    for (BaseObject* op = doc->GetFirstObject(); op; op = op->GetNext()) {
        ModelingCommandData data;
        data.doc = doc;
        data.op = op;
        if (!SendModelingCommand(MCOMMAND_CURRENTSTATETOOBJECT, data))
            continue;
        for (BaseObject*& r : data.result) {
            count(r, c);
            BaseObject::Free(r);
        }
    }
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
    expectSampleWritten(r, folder / "plant.obj", VdrImportMode::Objects, false);
    EXPECT_TRUE(hasLine(r.out, "    \"Tree\" Branch: generates ")) << "the trunk is a branch object\n" << r.out;
}

TEST_F(VerdoHost, ComponentObjectsKeepTheirChildrensMaterials) {
    // The leaves are children of the trunk's branch object with a texture tag of their own; their
    // copies, merged into the trunk's geometry, keep their material in a polygon object of their
    // own. (The flower head's cubes are the host's parametric cubes, which the stand-in keeps
    // without geometry, so the petal material has no faces to dress here.)
    Outcome const r = run({"import", kSample, "--mode", "objects", "--obj", "plant.obj"});
    expectSampleWritten(r, folder / "plant.obj", VdrImportMode::Objects, false);
    ObjFile const o = readObj(folder / "plant.obj");
    for (char const* name : {"Tree_Bark", "Leaf_Leaf"}) {
        SCOPED_TRACE(name);
        EXPECT_GT(o.facesByMaterial.count(name) ? o.facesByMaterial.at(name) : 0u, 0u);
    }
    EXPECT_GE(o.groups.size(), 2u) << "the leaves stay apart from the trunk";
}

TEST_F(VerdoHost, NothingComesOutInsideOut) {
    // A trunk placed by a mirroring scale: in object mode a host object with a mirroring matrix,
    // whose faces keep their side in the host and must keep it in the OBJ's world space too.
    std::string const mirrored =
        write("mirrored.vdr", "Version 0.93\nModel {\nStruct {\nName \"Cam\"\nCamera {\n}\n"
                              "Children {\n\"Right\"\n}\n}\nStruct {\nName \"Right\"\n"
                              "Transform {\nScale {-1,-1,20} {1,-1,20} {1,-1,20}\n}\n"
                              "Children {\n\"Stem\"\n}\n}\nStruct {\nName \"Stem\"\n"
                              "Tree {\nSegments {8,1,100}\nLength {2,0,20}\n}\n"
                              "Primitive {\nType \"Tube\"\nPoints 8\n}\n}\n}\n");
    struct Row {
        std::string file, mode;
        std::size_t pieces;
        char const* why;
    } const rows[] = {
        {kSample, "mesh", 47, "the sample: trunk, six branches and forty boxes"},
        {kSample, "objects", 7, "the sample as component objects: its bark"},
        {mirrored, "mesh", 1, "a mirrored trunk in one mesh"},
        {mirrored, "objects", 1, "a mirrored trunk as a branch object"},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.why);
        Outcome const r = run({"import", row.file, "--mode", row.mode, "--obj", "out.obj"});
        ASSERT_EQ(r.exit, 0) << r.err;
        std::size_t judged = 0;
        EXPECT_EQ(inwardPieces(folder / "out.obj", "Leaf", judged), std::vector<std::string>());
        EXPECT_EQ(judged, row.pieces);
    }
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
