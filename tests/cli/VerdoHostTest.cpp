// verdo-host run as a user runs it: the built program is started with a command line, and what
// it prints, answers and writes is read back from the outside.

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <numbers>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../source/PluginHost.h"
#include "../source/VdrImportSupport.h"
#include "Immutable.h"
#include "ProgramRun.h"
#include "Modeling.h"
#include "PluginIds.h"
#include "VdrLoader.h"
#include "c4d.h"

namespace {

using namespace clitest;

std::string const kSample = std::string(VERDO_SOURCE_DIR) + "/samples/plant.vdr";
std::string const kBoxFlower = std::string(VERDO_TEST_DATA_DIR) + "/vdr/tree_with_box_flower.vdr";

/// The pieces of an OBJ that face inward, one line each: faces joined by shared points (points
/// alike to six significant digits count as one), a piece facing inward when its signed volume about the centre of
/// its points is negative. Flat pieces, and those of a material whose name holds one of `skip` (open
/// leaves and petals), are not judged. `judged` counts the others.
std::vector<std::string> inwardPieces(fs::path const& path, std::vector<std::string> const& skip,
                                      std::size_t& judged) {
    ObjFile const obj = readObj(path);
    std::vector<std::array<double, 3>> const& points = obj.vertices;
    // Alike to six significant digits, as a viewer's weld would join points: pieces of one
    // surface are made apart and meet at points computed apart.
    std::vector<std::size_t> same; // vertex index to its first alike point
    std::map<std::string, std::size_t> written;
    for (auto const& v : points) {
        char alike[96];
        std::snprintf(alike, sizeof alike, "%.6g %.6g %.6g", v[0], v[1], v[2]);
        same.push_back(written.emplace(alike, same.size()).first->second);
    }
    std::vector<std::pair<std::string, std::vector<std::size_t>>> faces;
    for (std::size_t i = 0; i < obj.corners.size(); ++i) {
        std::vector<std::size_t> corners;
        for (std::size_t c : obj.corners[i])
            corners.push_back(same.at(c));
        faces.emplace_back(obj.faceMaterials[i], corners);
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
        std::string const& material = key.first; // clang 14 lambdas take no structured bindings
        if (std::any_of(skip.begin(), skip.end(),
                        [&](std::string const& s) { return material.find(s) != std::string::npos; }))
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

/// The sample's materials: the file's colours under the names the import gives them (the
/// struct's name and the colour's).
std::map<std::string, std::array<double, 3>> const kSampleMaterials = {
    {"Trunk_Bark", {0.42, 0.28, 0.16}},  {"Leaf_Leaf", {0.25, 0.55, 0.2}},     {"Stalk_Stem", {0.35, 0.5, 0.2}},
    {"Petal_Petal", {0.95, 0.8, 0.15}}, {"Seeds_Seeds", {0.4, 0.22, 0.08}},
};

/// The sample written by a successful run: the counts the host holds, every material of the
/// sample with its colour and dressing some faces.
void expectSampleWritten(Outcome const& r, fs::path const& obj, VdrImportMode mode) {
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
        EXPECT_GT(o.facesByMaterial.count(name) ? o.facesByMaterial.at(name) : 0u, 0u)
            << "every material of the sample dresses some faces";
    }
    for (auto const& [name, faces] : o.facesByMaterial)
        EXPECT_TRUE(o.diffuse.count(name)) << "usemtl " << name << " has no material in the MTL";
}

/// Each material's bounding box (minimum x, y, z, then maximum), from the faces that use it.
std::map<std::string, std::array<double, 6>> materialBoxes(fs::path const& path) {
    std::map<std::string, std::array<double, 6>> out;
    ObjFile const obj = readObj(path);
    for (std::size_t f = 0; f < obj.corners.size(); ++f) {
        auto& b = out.try_emplace(obj.faceMaterials[f], std::array<double, 6>{1e300, 1e300, 1e300, -1e300, -1e300, -1e300})
                      .first->second;
        for (std::size_t c : obj.corners[f])
            for (std::size_t k = 0; k < 3; ++k) {
                b[k] = std::min(b[k], obj.vertices.at(c)[k]);
                b[k + 3] = std::max(b[k + 3], obj.vertices.at(c)[k]);
            }
    }
    return out;
}

/// The face lines of an OBJ, in order.
std::vector<std::string> faceLines(std::string const& obj) {
    std::vector<std::string> out;
    std::istringstream in(obj);
    for (std::string line; std::getline(in, line);)
        if (line.rfind("f ", 0) == 0)
            out.push_back(line);
    return out;
}

std::size_t lineCount(std::string const& text) {
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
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
    // The leaves, the stalk and the flower hang below the trunk's branch object with texture tags
    // of their own; their copies, merged into the trunk's geometry, keep their materials in
    // polygon objects of their own.
    Outcome const r = run({"import", kSample, "--mode", "objects", "--obj", "plant.obj"});
    expectSampleWritten(r, folder / "plant.obj", VdrImportMode::Objects);
    EXPECT_TRUE(hasLine(r.out, "    \"Trunk\" Branch: generates ")) << "the trunk is a branch object\n" << r.out;
    EXPECT_GE(readObj(folder / "plant.obj").groups.size(), kSampleMaterials.size())
        << "each material in a polygon object of its own";
}

TEST_F(VerdoHost, SampleLooksAlikeInBothModes) {
    // The two modes build the plant along different roads (one classic mesh, or branch and
    // phyllotaxis objects rebuilt from the classic values); for the sample they must show the
    // same parts in the same places: per material the same number of faces within the same box.
    ASSERT_EQ(run({"import", kSample, "--obj", "mesh.obj"}).exit, 0);
    ASSERT_EQ(run({"import", kSample, "--mode", "objects", "--obj", "objects.obj"}).exit, 0);
    ObjFile const mesh = readObj(folder / "mesh.obj");
    ObjFile const objects = readObj(folder / "objects.obj");
    auto const a = materialBoxes(folder / "mesh.obj");
    auto const b = materialBoxes(folder / "objects.obj");
    // The plant stands about 800 units tall; a part out of place is off by tens of units.
    double const tolerance = 10.0;
    for (auto const& [name, colour] : kSampleMaterials) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(a.count(name) && b.count(name));
        EXPECT_EQ(mesh.facesByMaterial.at(name), objects.facesByMaterial.at(name));
        for (std::size_t k = 0; k < 6; ++k)
            EXPECT_NEAR(a.at(name)[k], b.at(name)[k], tolerance) << "box coordinate " << k;
    }
    EXPECT_NEAR(a.at("Trunk_Bark")[4], 641.0, tolerance) << "the trunk stands straight, 600 units and its top branches";
}

TEST_F(VerdoHost, ConsoleShowsDebugLinesOnlyWhenAskedFor) {
    for (char const* mode : {"mesh", "objects"}) {
        SCOPED_TRACE(mode);
        Outcome const quiet = run({"import", "--mode", mode});
        ASSERT_EQ(quiet.exit, 0) << quiet.err;
        EXPECT_FALSE(hasLine(quiet.out, "Verdo Debug: ")) << quiet.out;
        EXPECT_TRUE(hasLine(quiet.out, "Verdo File Version : 0.93")) << "the plug-in's other lines stay";
        EXPECT_TRUE(hasLine(quiet.out, "Evaluated: ")) << quiet.out;
        // One screen of a terminal.
        EXPECT_LE(lineCount(quiet.out) + lineCount(quiet.err), 50u) << quiet.out;

        Outcome const verbose = run({"import", "--mode", mode, "--verbose"});
        ASSERT_EQ(verbose.exit, 0) << verbose.err;
        EXPECT_TRUE(hasLine(verbose.out, "Verdo Debug: ")) << verbose.out;
        EXPECT_GT(lineCount(verbose.out), lineCount(quiet.out));
    }
}

TEST_F(VerdoHost, VerboseNamesTheAllocatorTheBuildLinked) {
    // A build that should have linked jemalloc but runs on the system allocator imports large
    // plants at half the speed and says nothing else of it.
    Outcome const r = run({"import", "--verbose"});
    ASSERT_EQ(r.exit, 0) << r.err;
    std::string const allocator = VERDO_HOST_ALLOCATOR;
    std::string const start = allocator == "jemalloc"    ? "verdo-host: memory: jemalloc "
                              : allocator == "sanitizer" ? "verdo-host: memory: the sanitizer's allocator"
                                                         : "verdo-host: memory: the system allocator: freed memory kept";
    EXPECT_TRUE(hasLine(r.err, start)) << r.err;
    if (allocator == "jemalloc") {
        EXPECT_NE(r.err.find("huge pages asked for (always)"), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("freed memory kept"), std::string::npos) << r.err;
    }
    EXPECT_EQ(run({"import"}).err.find("memory:"), std::string::npos) << "only when asked for";
}

TEST_F(VerdoHost, AFlowerHeadOfBoxesIsTheSameInBothModes) {
    // The flower head is a phyllotaxis of host cubes: each cube of the object mode has the six
    // faces of the mesh mode's box.
    ASSERT_EQ(run({"import", kBoxFlower, "--obj", "mesh.obj"}).exit, 0);
    ASSERT_EQ(run({"import", kBoxFlower, "--mode", "objects", "--obj", "objects.obj"}).exit, 0);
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

TEST_F(VerdoHost, HiddenObjectsAreNotWritten) {
    // Only a camera root starts visible; a second root comes in hidden. Mesh mode leaves it out
    // of the mesh, and in object mode the viewport hides it: the OBJ holds only the visible tree.
    std::string const tube = "Primitive {\nType \"Tube\"\nPoints 6\n}\n";
    std::string const tree = "Tree {\nSegments {6,1,100}\nBranch_Num {1,1,100}\nLength {2,0,20}\n}\n";
    std::string const file = write("two.vdr", "Version 0.93\nModel {\nStruct {\nName \"Cam\"\nCamera {\n}\n"
                                              "Children {\n\"Shown\"\n}\n}\nStruct {\nName \"Shown\"\n" +
                                                  tree + tube + "}\nStruct {\nName \"Lone\"\n" + tree + tube +
                                                  "}\n}\n");
    ASSERT_EQ(run({"import", file, "--obj", "mesh.obj"}).exit, 0);
    Outcome const r = run({"import", file, "--mode", "objects", "--obj", "objects.obj"});
    ASSERT_EQ(r.exit, 0) << r.err;
    EXPECT_TRUE(hasLine(r.out, "  \"Lone\" Branch, hidden")) << r.out;
    ObjFile const mesh = readObj(folder / "mesh.obj");
    ObjFile const objects = readObj(folder / "objects.obj");
    ASSERT_GT(mesh.faces, 0u);
    EXPECT_EQ(objects.faces, mesh.faces) << "one tree, not two";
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
        std::vector<std::string> skip; // materials of open sheets, which have no inside
        char const* why;
    } const rows[] = {
        {kBoxFlower, "mesh", 47, {"Leaf"}, "a trunk, six branches and forty boxes"},
        {kBoxFlower, "objects", 47, {"Leaf"}, "the same as component objects, the host cubes included"},
        {kSample, "mesh", 27, {"Leaf", "Petal"}, "the sample: trunk, branches, twigs, the stalk and the seed dome"},
        {kSample, "objects", 27, {"Leaf", "Petal"}, "the sample as component objects"},
        {mirrored, "mesh", 1, {}, "a mirrored trunk in one mesh"},
        {mirrored, "objects", 1, {}, "a mirrored trunk as a branch object"},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.why);
        Outcome const r = run({"import", row.file, "--mode", row.mode, "--obj", "out.obj"});
        ASSERT_EQ(r.exit, 0) << r.err;
        std::size_t judged = 0;
        EXPECT_EQ(inwardPieces(folder / "out.obj", row.skip, judged), std::vector<std::string>());
        EXPECT_EQ(judged, row.pieces);
    }
}

TEST_F(VerdoHost, UnitScalesEveryCoordinate) {
    // The unit scale multiplies every position and length of the file, so the result at any unit
    // is the result at unit 1 scaled: the same points and faces, every coordinate proportional. A
    // tolerance fixed in absolute units would weld points together at a tiny unit.
    for (char const* mode : {"mesh", "objects"}) {
        SCOPED_TRACE(mode);
        ASSERT_EQ(run({"import", kSample, "--mode", mode, "--unit", "1", "--obj", "one.obj"}).exit, 0);
        std::string const one = readFile(folder / "one.obj");
        ObjFile const a = readObj(folder / "one.obj");
        ASSERT_FALSE(a.vertices.empty());
        double extent = 0.0;
        for (auto const& v : a.vertices)
            for (double c : v)
                extent = std::max(extent, std::abs(c));
        for (double const unit : {1e-6, 1e-3, 100.0, 1e4}) {
            SCOPED_TRACE(unit);
            std::ostringstream text;
            text << unit;
            ASSERT_EQ(run({"import", kSample, "--mode", mode, "--unit", text.str(), "--obj", "u.obj"}).exit, 0);
            ObjFile const b = readObj(folder / "u.obj");
            ASSERT_EQ(b.vertices.size(), a.vertices.size());
            EXPECT_EQ(b.faces, a.faces);
            EXPECT_EQ(faceLines(readFile(folder / "u.obj")), faceLines(one)) << "the same corners in every face";
            double worst = 0.0;
            for (std::size_t i = 0; i < a.vertices.size(); ++i)
                for (std::size_t k = 0; k < 3; ++k)
                    worst = std::max(worst, std::abs(b.vertices[i][k] / unit - a.vertices[i][k]) / extent);
            // The OBJ holds the points as the host does; only the scaled arithmetic rounds.
            EXPECT_LT(worst, 1e-9);
        }
    }
}

TEST_F(VerdoHost, CommandLineCases) {
    // Each row starts in an empty folder holding `before` ("<folder>" makes a folder), runs the
    // program there and compares the whole folder afterwards with `after` ("*": any contents).
    std::string const sample = readFile(kSample);
    std::string const any = "*";
    std::string const folderMark = "<folder>";
    using Files = std::map<std::string, std::string>;
    struct Row {
        std::vector<std::string> args;
        int exit;
        char const* message; ///< looked for in standard error, or standard output when exit is 0
        bool started;        ///< whether the plug-in started (its banner shows)
        Files before, after;
        char const* why;
    };
    std::vector<Row> const rows = {
        {{"import", "missing.vdr", "--obj", "out.obj"}, 1, "cannot read", false, {}, {}, "a file that is not there"},
        {{"import", "", "--obj", "out.obj"}, 1, "cannot read \"\": an empty name names no plant file", false, {}, {},
         "an empty name (an unset variable) is no name left out: not the sample"},
        {{"import", "--obj", "out.obj", "--", ""}, 1, "cannot read \"\"", false, {}, {}, "nor after --"},
        {{"import", "dir", "--obj", "out.obj"}, 1, "cannot read", false, {{"dir", folderMark}}, {{"dir", folderMark}},
         "a folder is no file"},
        {{"import", "notes.vdr", "--obj", "out.obj"}, 1, "is not a plant file", true,
         {{"notes.vdr", "hello, this is no plant\n"}}, {{"notes.vdr", "hello, this is no plant\n"}},
         "no plant-file header: no importer takes it"},
        {{"import", "plant.txt", "--obj", "out.obj"}, 1, "is not a plant file", true, {{"plant.txt", sample}},
         {{"plant.txt", sample}}, "the importer takes only .vdr files"},
        {{"import", "noroot.vdr", "--obj", "out.obj"}, 1, "failed", true, {{"noroot.vdr", "Version 0.93\nModel {\n}\n"}},
         {{"noroot.vdr", "Version 0.93\nModel {\n}\n"}}, "a plant file without a root object does not load"},
        {{"import", "--mode", "classic"}, 2, "unknown mode 'classic'", false, {}, {}, "modes are mesh and objects"},
        {{"import", "--mode"}, 2, "needs a value", false, {}, {}, "an option without its value"},
        {{"import", "--unit", "--obj", "x.obj"}, 2, "needs a value", false, {}, {}, "the next option is no value"},
        {{"import", "--colour", "red"}, 2, "unknown option '--colour'", false, {}, {}, "an option nobody knows"},
        {{"import", "--unit", "0"}, 2, "unit", false, {}, {}, "the unit scale must be above 0"},
        {{"import", "--unit", "3cm"}, 2, "unit", false, {}, {}, "a unit with trailing text"},
        {{"import", "--unit", "1e5"}, 2, "at most 10000", false, {}, {}, "the settings' largest unit"},
        {{"import", "a.vdr", "b.vdr"}, 2, "unexpected argument", false, {}, {}, "two files"},
        {{"create", "tree"}, 2, "unknown object 'tree'", false, {}, {}, "not an object of the menu"},
        {{"create"}, 2, "create needs an object", false, {}, {}, "no object"},
        {{"create", "branch", "--mode", "mesh"}, 2, "unknown option '--mode'", false, {}, {}, "modes belong to import"},
        {{"grow"}, 2, "unknown command 'grow'", false, {}, {}, "an unknown command"},
        {{"import", "--help"}, 0, "usage: verdo-host import", false, {}, {}, "help after the command"},
        {{"create", "branch", "-h"}, 0, "usage: verdo-host", false, {}, {}, "help anywhere on the line"},
        {{"import", "-odd.vdr", "--obj", "out.obj"}, 2, "unknown option '-odd.vdr'", false, {{"-odd.vdr", sample}},
         {{"-odd.vdr", sample}}, "a name beginning with '-' reads as an option"},
        {{"import", "--obj", "out.obj", "--", "-odd.vdr"}, 0, "Wrote out.obj", true, {{"-odd.vdr", sample}},
         {{"-odd.vdr", sample}, {"out.obj", any}, {"out.mtl", any}}, "after -- it is a file name"},
        {{"import", "--", "--obj", "out.obj"}, 2, "unexpected argument 'out.obj'", false, {}, {},
         "after -- even an option word is a name"},
        {{"import", "--obj", "x.mtl"}, 2, "does not end in .mtl", false, {}, {},
         "the MTL would replace the OBJ: refused before the import"},
        {{"import", "--obj", "d/"}, 2, "needs a file name", false, {{"d", folderMark}}, {{"d", folderMark}},
         "a folder is no OBJ name: nothing named d/.mtl"},
        {{"import", "--obj", "no/such/folder/p.obj"}, 1, "cannot write no/such/folder/p.obj: its folder does not exist",
         false, {}, {}, "an OBJ whose folder is missing, found before the import"},
        {{"import", "--obj", "p.obj"}, 1, "cannot write p.obj: it is a folder", false,
         {{"p.obj", folderMark}, {"p.mtl", "old"}}, {{"p.obj", folderMark}, {"p.mtl", "old"}},
         "a folder where the OBJ goes: the user's MTL stays, nothing is left behind"},
        {{"import", "--obj", "p.obj"}, 1, "cannot write p.mtl: it is a folder", false,
         {{"p.mtl", folderMark}, {"p.obj", "old"}}, {{"p.mtl", folderMark}, {"p.obj", "old"}},
         "a folder where the MTL goes"},
        {{"import", "--obj", "p.obj"}, 0, "Wrote p.obj and p.mtl", true, {{"p.obj", "old"}, {"p.mtl", "old"}},
         {{"p.obj", any}, {"p.mtl", any}}, "old files are replaced, nothing else is left"},
        {{"import", "copy.vdr", "--obj", "copy.vdr"}, 1, "would overwrite", false, {{"copy.vdr", sample}},
         {{"copy.vdr", sample}}, "the OBJ would replace the plant file"},
        {{"import", "--obj", "nl\nx.obj"}, 1, "cannot write nl\\nx.obj: its name holds a control character", false,
         {}, {}, "a line feed in the OBJ's name would cut its mtllib line: refused before the import"},
        {{"import", "--obj", "p.obj"}, 1, "cannot write p.obj: it is a fifo", false, {{"p.obj", "<fifo>"}},
         {{"p.obj", "<fifo>"}}, "a fifo is never replaced by a file"},
        {{"import", "--obj", "p.obj"}, 1, "cannot write p.mtl: it is a fifo", false,
         {{"p.obj", "old"}, {"p.mtl", "<fifo>"}}, {{"p.obj", "old"}, {"p.mtl", "<fifo>"}}, "nor where the MTL goes"},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.why);
        fs::remove_all(folder);
        fs::create_directories(folder);
        for (auto const& [name, text] : row.before) {
            if (text == folderMark)
                fs::create_directories(folder / name);
            else if (text == "<fifo>")
                ASSERT_EQ(::mkfifo((folder / name).c_str(), 0600), 0);
            else
                write(name, text);
        }
        Outcome const r = run(row.args);
        EXPECT_EQ(r.exit, row.exit) << r.err;
        std::string const& shown = row.exit == 0 ? r.out : r.err;
        EXPECT_NE(shown.find(row.message), std::string::npos) << shown;
        EXPECT_EQ(hasLine(r.out, "// Verdo 5.0 ("), row.started) << r.out;
        Files after;
        for (auto const& entry : fs::directory_iterator(folder)) {
            std::string const name = entry.path().filename().string();
            if (name == "stdout" || name == "stderr")
                continue;
            after[name] = entry.is_directory() ? folderMark
                          : entry.is_fifo()    ? "<fifo>" // never opened: that would wait for a writer
                                               : readFile(entry.path());
        }
        std::vector<std::string> names, wantNames;
        for (auto const& [name, text] : after)
            names.push_back(name);
        for (auto const& [name, text] : row.after)
            wantNames.push_back(name);
        EXPECT_EQ(names, wantNames) << "the files afterwards";
        for (auto const& [name, text] : row.after) {
            if (!after.count(name))
                continue;
            if (text == any)
                EXPECT_TRUE(!after.at(name).empty() && after.at(name) != "old") << name << " is new";
            else
                EXPECT_EQ(after.at(name), text) << name << " is as it was";
        }
        if (row.after.count("p.obj") && row.after.at("p.obj") == any) {
            // The OBJ that replaced an old one is whole: it names its MTL and holds the plant.
            EXPECT_FALSE(readObj(folder / "p.obj").vertices.empty());
            EXPECT_EQ(readObj(folder / "p.obj").mtllib, "p.mtl");
        }
    }
}

TEST_F(VerdoHost, TexturesResolveFromTheMtlsFolder) {
    // Each texture as the importer resolves it (the plant file's folder joined with its name, or
    // a name with a folder of its own), named from the MTL's folder: a viewer that opens the
    // MTL's texture paths from there finds the files. The plant and the OBJ sit in different
    // folders, and a Latin-1 file name keeps its bytes.
    fs::create_directories(folder / "plants" / "only");
    fs::create_directories(folder / "abs");
    fs::create_directories(folder / "out");
    std::string const latin1 = "rinde\xE9.png";
    write("plants/only/leaf.png", "LEAF");
    write("abs/bark.png", "BARK");
    write("plants/beside.png", "BESIDE");
    write("plants/" + latin1, "RINDE");
    struct Texture {
        char const* material;
        std::string file; ///< as the plant file names it
        char const* contents;
        char const* why;
    } const textures[] = {
        {"A_CA", "only/leaf.png", "LEAF", "a folder below the plant file's"},
        {"B_CB", (folder / "abs" / "bark.png").string(), "BARK", "an absolute path"},
        {"C_CC", "beside.png", "BESIDE", "beside the plant file, while the MTL goes elsewhere"},
        {"D_CD", latin1, "RINDE", "a Latin-1 file name"},
        {"E_CE", "cut\rname.png", nullptr, "a carriage return would cut the MTL's line: no texture, a warning"},
    };
    std::string plant = "Version 0.93\nModel {\nStruct {\nName \"Cam\"\nCamera {\n}\nChildren {\n";
    for (Texture const& t : textures)
        plant += std::string("\"") + t.material[0] + "\"\n";
    plant += "}\n}\n";
    for (Texture const& t : textures)
        plant += std::string("Struct {\nName \"") + t.material[0] +
                 "\"\nLeaf {\nSegments 3\n}\nPrimitive {\nType \"Area\"\nApplyProfil\nProfil {\nSize 3\n0,0.1,0\n0,0,0\n"
                 "0,0.1,0\n}\nUse_GFXColor\nColor \"C" + t.material[0] +
                 "\"\nTexture_Handler 1\nTexture_File \"" + t.file + "\"\n}\n}\n";
    plant += "}\n";
    std::string const file = write("plants/tex.vdr", plant);
    // The MTL in a folder of its own, and in the working folder (an OBJ name without a folder).
    for (auto const& [mode, objPath] : {std::pair{"mesh", "out/p.obj"}, std::pair{"objects", "out/p.obj"},
                                        std::pair{"mesh", "p.obj"}}) {
        SCOPED_TRACE(std::string(mode) + " " + objPath);
        fs::path const mtlFolder = (folder / objPath).parent_path();
        Outcome const r = run({"import", file, "--mode", mode, "--obj", objPath});
        ASSERT_EQ(r.exit, 0) << r.err;
        EXPECT_NE(r.err.find("warning: the texture of material \"E_CE\" has a control character"), std::string::npos)
            << r.err;
        // The MTL's materials and their colour textures, each line whole.
        std::map<std::string, std::string> maps;
        std::set<std::string> materials;
        std::istringstream mtl(readFile(fs::path(folder / objPath).replace_extension(".mtl")));
        std::string current;
        for (std::string line; std::getline(mtl, line);) {
            EXPECT_EQ(line.find('\r'), std::string::npos) << "a line cut by a carriage return";
            if (line.rfind("newmtl ", 0) == 0)
                materials.insert(current = line.substr(7));
            else if (line.rfind("map_Kd ", 0) == 0)
                maps[current] = line.substr(7);
        }
        for (Texture const& t : textures) {
            SCOPED_TRACE(t.why);
            EXPECT_TRUE(materials.count(t.material));
            if (!t.contents) {
                EXPECT_FALSE(maps.count(t.material));
                continue;
            }
            ASSERT_TRUE(maps.count(t.material));
            fs::path const reference(maps.at(t.material));
            EXPECT_TRUE(reference.is_relative()) << "every texture here can be reached from the MTL's folder";
            EXPECT_EQ(readFile(mtlFolder / reference), t.contents) << reference;
        }
    }
}

TEST_F(VerdoHost, ABrokenTextureComesInWithoutAlpha) {
    // A texture beside the plant whose header points outside the file (a TIFF's first directory
    // at 2^32 - 1 or 2^32 - 2, where the offset plus the two bytes of its count wraps), is cut
    // short, is empty or is a folder is a texture without alpha: the import goes on in either
    // mode and the material still names it. A sound TIFF with an extra channel gets its alpha.
    fs::create_directories(folder / "plants" / "dir.tif");
    struct Texture {
        char const* material;
        char const* file;
        std::string bytes; ///< written beside the plant file unless it is the folder
        bool alpha;
        char const* why;
    } const textures[] = {
        {"A_CA", "bad.tif", std::string("\x49\x49\x2a\x00\xff\xff\xff\xff", 8), false, "little-endian, 0xFFFFFFFF"},
        {"B_CB", "badbe.tif", std::string("\x4d\x4d\x00\x2a\xff\xff\xff\xfe", 8), false, "big-endian, 0xFFFFFFFE"},
        {"C_CC", "cut.png", std::string("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16), false, "a PNG cut in its header"},
        {"D_CD", "empty.png", "", false, "an empty file"},
        {"E_CE", "dir.tif", "", false, "a folder"},
        {"F_CF", "good.tif",
         std::string("II*\0\x08\0\0\0\x01\0\x52\x01\x03\0\x01\0\0\0\x02\0\0\0\0\0\0\0", 26), true,
         "a TIFF with one extra channel"},
    };
    std::string plant = "Version 0.93\nModel {\nStruct {\nName \"Cam\"\nCamera {\n}\nChildren {\n";
    for (Texture const& t : textures)
        plant += std::string("\"") + t.material[0] + "\"\n";
    plant += "}\n}\n";
    for (Texture const& t : textures) {
        if (std::string(t.file) != "dir.tif")
            write(std::string("plants/") + t.file, t.bytes);
        plant += std::string("Struct {\nName \"") + t.material[0] + "\"\nPrimitive {\nType \"Box\"\nResolution 1\n" +
                 "Use_GFXColor\nColor \"C" + t.material[0] + "\"\nTexture_Handler 1\nTexture_File \"" + t.file +
                 "\"\n}\n}\n";
    }
    plant += "}\n";
    std::string const file = write("plants/tex.vdr", plant);
    for (char const* mode : {"mesh", "objects"}) {
        SCOPED_TRACE(mode);
        fs::remove(folder / "p.mtl");
        Outcome const r = run({"import", file, "--mode", mode, "--obj", "p.obj"});
        ASSERT_EQ(r.exit, 0) << r.err;
        // Each material's colour and alpha textures, by the MTL.
        std::map<std::string, std::string> colourMaps, alphaMaps;
        std::istringstream mtl(readFile(folder / "p.mtl"));
        std::string current;
        for (std::string line; std::getline(mtl, line);) {
            if (line.rfind("newmtl ", 0) == 0)
                current = line.substr(7);
            else if (line.rfind("map_Kd ", 0) == 0)
                colourMaps[current] = line.substr(7);
            else if (line.rfind("map_d ", 0) == 0)
                alphaMaps[current] = line.substr(6);
        }
        for (Texture const& t : textures) {
            SCOPED_TRACE(t.why);
            ASSERT_TRUE(colourMaps.count(t.material)) << "the material still names its texture";
            EXPECT_EQ(colourMaps.at(t.material), std::string("plants/") + t.file);
            EXPECT_EQ(alphaMaps.count(t.material), t.alpha ? 1u : 0u);
        }
        EXPECT_GE(readObj(folder / "p.obj").faces, 6u * std::size(textures)) << "a box for every material";
    }
}

TEST_F(VerdoHost, FileValuesNeverBecomeNumbersAViewerCannotRead) {
    // A huge stem length and a texture scale too small to divide by are finite numbers in the
    // file; the OBJ holds finite numbers only, in either mode.
    std::string const tube = "Primitive {\nType \"Tube\"\nPoints 6\n";
    std::string const head = "Version 0.93\nModel {\nStruct {\nName \"Cam\"\nCamera {\n}\nChildren {\n\"Tree\"\n}\n}\n"
                             "Struct {\nName \"Tree\"\n";
    struct Row {
        std::string file;
        char const* why;
    } const rows[] = {
        {head + "Tree {\nLength {1e40,0,20}\n}\n" + tube + "}\n}\n}\n", "a stem 1e40 long"},
        {head + "Tree {\nLength {2,0,20}\n}\n" + tube +
             "Use_GFXColor\nTexture_Handler 1\nTexture_File \"bark.png\"\nTexture_ScaleS {1e-320,0,10}\n"
             "Texture_ScaleT {1e-320,0,10}\n}\n}\n}\n",
         "a texture scale of 1e-320"},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.why);
        std::string const file = write("odd.vdr", row.file);
        for (char const* mode : {"mesh", "objects"}) {
            SCOPED_TRACE(mode);
            Outcome const r = run({"import", file, "--mode", mode, "--obj", "p.obj"});
            ASSERT_EQ(r.exit, 0) << r.err;
            std::string const obj = readFile(folder / "p.obj");
            EXPECT_EQ(obj.find("nan"), std::string::npos);
            EXPECT_EQ(obj.find("inf"), std::string::npos);
            ObjFile const o = readObj(folder / "p.obj");
            EXPECT_GT(o.faces, 0u);
            EXPECT_TRUE(o.badIndices.empty());
        }
    }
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
        // Named after its kind, as a host names a new object.
        EXPECT_TRUE(hasLine(r.out, std::string("  \"") + row.type + "\" " + row.type)) << r.out;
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

TEST_F(VerdoHost, AClosedPipeEndsThePrintingNotTheJob) {
    // `verdo-host ... | head -1`: the reader goes, the files are written whole all the same and
    // the exit status says so.
    ASSERT_EQ(run({"import", "--obj", "p.obj"}).exit, 0);
    std::string const obj = readFile(folder / "p.obj");
    std::string const mtl = readFile(folder / "p.mtl");
    ASSERT_FALSE(readObj(folder / "p.obj").vertices.empty());
    struct Row {
        int lines;
        char const* why;
    } const rows[] = {
        {1, "the reader reads the banner and goes"},
        {0, "no reader at all: the first line already fails"},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.why);
        fs::remove(folder / "p.obj");
        fs::remove(folder / "p.mtl");
        EXPECT_EQ(runIntoClosingPipe({"import", "--obj", "p.obj"}, row.lines), 0) << readFile(folder / "stderr");
        EXPECT_EQ(readFile(folder / "p.obj"), obj) << "the OBJ is written whole";
        EXPECT_EQ(readFile(folder / "p.mtl"), mtl);
        EXPECT_EQ(readFile(folder / "stderr"), "") << "a closed pipe is the reader's choice, not a fault";
        EXPECT_EQ(names(folder), (std::set<std::string>{"p.mtl", "p.obj"}));
    }
    // A job that fails still says so.
    fs::create_directories(folder / "q.obj");
    EXPECT_EQ(runIntoClosingPipe({"import", "--obj", "q.obj"}, 1), 1);
    EXPECT_NE(readFile(folder / "stderr").find("cannot write q.obj: it is a folder"), std::string::npos);
}

TEST_F(VerdoHost, LinksAndDevicesAreNeverTurnedIntoFiles) {
    // A link to a regular file (or a free name) is written through: the file it leads to is
    // replaced, and the MTL goes beside that file, named after it, where its mtllib line finds
    // it. A link to anything else, a device or a fifo, is refused before the import, and stays.
    fs::path const models = folder / "models";
    auto const fresh = [&] {
        fs::remove_all(folder);
        fs::create_directories(models);
    };

    fresh();
    std::ofstream(models / "plant.obj") << "old obj";
    fs::create_symlink("models/plant.obj", folder / "out.obj");
    Outcome r = run({"import", "--obj", "out.obj"});
    EXPECT_EQ(r.exit, 0) << r.err;
    EXPECT_TRUE(hasLine(r.out, "Wrote models/plant.obj and models/plant.mtl")) << r.out;
    EXPECT_EQ(fs::read_symlink(folder / "out.obj"), "models/plant.obj") << "the link stays as it was";
    ObjFile const through = readObj(models / "plant.obj");
    EXPECT_EQ(through.mtllib, "plant.mtl");
    EXPECT_FALSE(through.vertices.empty());
    EXPECT_FALSE(through.diffuse.empty()) << "the MTL is found beside the file";
    EXPECT_EQ(names(folder), (std::set<std::string>{"models", "out.obj"}));
    EXPECT_EQ(names(models), (std::set<std::string>{"plant.mtl", "plant.obj"}));

    fresh();
    std::ofstream(models / "own.mtl") << "old mtl";
    fs::create_symlink("models/own.mtl", folder / "p.mtl");
    r = run({"import", "--obj", "p.obj"});
    EXPECT_EQ(r.exit, 0) << r.err;
    EXPECT_TRUE(fs::is_symlink(folder / "p.mtl"));
    EXPECT_EQ(readObj(folder / "p.obj").mtllib, "p.mtl");
    EXPECT_NE(readFile(models / "own.mtl").find("newmtl "), std::string::npos) << "the MTL's link is written through";
    EXPECT_EQ(names(folder), (std::set<std::string>{"models", "p.mtl", "p.obj"}));

    // Refused: each stays what it was, and nothing is written.
    fs::path const fifo = models / "fifo";
    struct Row {
        std::string obj;
        std::string linkAt;
        fs::path linkTo;
        char const* message;
        char const* why;
    } const rows[] = {
        {"out.obj", "out.obj", "/dev/null", "cannot write out.obj: it leads to /dev/null, which is a device",
         "a link to /dev/null"},
        {"p.obj", "p.mtl", "/dev/null", "cannot write p.mtl: it leads to /dev/null, which is a device",
         "a link to /dev/null where the MTL goes"},
        {"out.obj", "out.obj", fifo, "which is a fifo", "a link to a fifo"},
        {"out.obj", "out.obj", "out.obj", "cannot write out.obj: ", "a link to itself"},
        {"out.obj", "out.obj", "/proc/self/fd/1", "it leads to /proc/self/fd/1, a process's link",
         "as /dev/stdout does: a link to the program's own standard output (a file here)"},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.why);
        fresh();
        ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
        fs::create_symlink(row.linkTo, folder / row.linkAt);
        r = run({"import", "--obj", row.obj});
        EXPECT_EQ(r.exit, 1);
        EXPECT_NE(r.err.find(row.message), std::string::npos) << r.err;
        EXPECT_FALSE(hasLine(r.out, "// Verdo 5.0 (")) << "refused before the import";
        EXPECT_EQ(fs::read_symlink(folder / row.linkAt), row.linkTo);
        EXPECT_EQ(names(folder), (std::set<std::string>{"models", row.linkAt}));
        EXPECT_EQ(names(models), (std::set<std::string>{"fifo"}));
        EXPECT_TRUE(fs::is_fifo(fifo));
    }
    EXPECT_TRUE(fs::is_character_file("/dev/null"));
}

TEST_F(VerdoHost, EveryLegalNameIsWritten) {
    // The temporary and second names fit wherever the name itself fits: the longest name a
    // folder takes (255 bytes), and the longest path the system takes (4095 bytes).
    std::string path = folder.string();
    while (4095 - path.size() - 1 > 255)
        path += "/" + std::string(std::min<std::size_t>(200, 4095 - path.size() - 103), 'd');
    fs::create_directories(path);
    path += "/" + std::string(4095 - path.size() - 1 - 4, 'p') + ".obj";
    ASSERT_EQ(path.size(), 4095u);
    struct Row {
        std::string obj;
        std::string mtllib;
        bool old;
        char const* why;
    } const rows[] = {
        {std::string(246, 'n') + ".obj", std::string(246, 'n') + ".mtl", false, "a 250-byte name"},
        {std::string(251, 'n') + ".obj", std::string(251, 'n') + ".mtl", true, "a 255-byte name over old files"},
        {path, fs::path(path).replace_extension(".mtl").filename().string(), true, "a 4095-byte path over old files"},
        {"my plant.obj", "my plant.mtl", false, "a space is no control character"},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.why);
        fs::path const obj = fs::path(row.obj).is_absolute() ? fs::path(row.obj) : folder / row.obj;
        fs::path const mtl = fs::path(obj).replace_extension(".mtl");
        if (row.old) {
            std::ofstream(obj) << "old obj";
            std::ofstream(mtl) << "old mtl";
        }
        Outcome const r = run({"import", "--obj", row.obj});
        EXPECT_EQ(r.exit, 0) << r.err;
        std::string const text = readFile(obj);
        EXPECT_NE(text.find("\nmtllib " + row.mtllib + "\n"), std::string::npos) << text.substr(0, 200);
        EXPECT_FALSE(readObj(obj).vertices.empty());
        EXPECT_NE(readFile(mtl).find("newmtl "), std::string::npos);
        // Nothing is left beside them.
        std::set<std::string> want = {obj.filename().string(), mtl.filename().string()};
        if (obj.parent_path() == folder)
            want.insert(fs::path(path).lexically_relative(folder).begin()->string());
        EXPECT_EQ(names(obj.parent_path()), want);
        fs::remove(obj);
        fs::remove(mtl);
    }
}

TEST_F(VerdoHost, AFailedReplacementLeavesBothOldFilesAsTheyWere) {
    // The OBJ cannot be replaced (it is immutable): the MTL, renamed over first, is put back from
    // its second name. A name within 12 bytes of the longest once left no room for that second
    // name, and the new MTL stayed beside the old OBJ.
    for (std::string const& name : {std::string("p"), std::string(242, 'p'), std::string(251, 'p')}) {
        SCOPED_TRACE(name.size());
        fs::remove_all(folder);
        fs::create_directories(folder);
        std::string const obj = name + ".obj";
        std::string const mtl = name + ".mtl";
        write(obj, "# old\nmtllib " + mtl + "\nv 0 0 0\n");
        write(mtl, "newmtl old\nKd 1 0 0\n");
        testsupport::Immutable immutable;
        if (std::string const why = immutable.add(folder / obj); !why.empty())
            GTEST_SKIP() << "this file system makes no immutable file (" << why << "); the failed replacement is not tried";
        Outcome const r = run({"import", "--obj", obj});
        EXPECT_EQ(r.exit, 1);
        EXPECT_NE(r.err.find("cannot write " + obj + ": "), std::string::npos) << r.err;
        EXPECT_EQ(readFile(folder / obj), "# old\nmtllib " + mtl + "\nv 0 0 0\n");
        EXPECT_EQ(readFile(folder / mtl), "newmtl old\nKd 1 0 0\n");
        EXPECT_EQ(names(folder), (std::set<std::string>{mtl, obj})) << "nothing left behind";
    }
}

// Odd plant files against their plain counterparts, in both modes

namespace {

using importtest::structText;

std::string primitive(std::string const& type, double resolution, std::string const& more = "") {
    std::ostringstream text;
    text << "Primitive {\nType \"" << type << "\"\nResolution " << resolution << "\n" << more << "}\n";
    return text.str();
}

/// What one import shows: the run, the OBJ and the box around every face's corners (minimum x,
/// y, z, then maximum).
struct Shown {
    Outcome run;
    ObjFile obj;
    std::array<double, 6> box{1e300, 1e300, 1e300, -1e300, -1e300, -1e300};
};

class OddFiles : public VerdoHost {
protected:
    /// Imports `file` in `mode`, with any further options of the command line.
    Shown show(std::string const& file, std::string const& mode, std::vector<std::string> const& more = {}) const {
        Shown s;
        Imported r = importInMode(file, mode, more);
        s.run = std::move(r.run);
        if (s.run.exit != 0)
            return s;
        s.obj = std::move(r.obj);
        for (auto const& [material, b] : materialBoxes(folder / (mode + ".obj")))
            for (std::size_t k = 0; k < 3; ++k) {
                s.box[k] = std::min(s.box[k], b[k]);
                s.box[k + 3] = std::max(s.box[k + 3], b[k + 3]);
            }
        return s;
    }
};

void expectBox(std::array<double, 6> const& got, std::array<double, 6> const& want, double tolerance) {
    for (std::size_t k = 0; k < 6; ++k)
        EXPECT_NEAR(got[k], want[k], tolerance) << "box coordinate " << k;
}

char const* const kModes[] = {"mesh", "objects"};
constexpr double kPi = std::numbers::pi;

} // namespace

TEST_F(OddFiles, AHyperpatchOfNoLatticeKeepsItsChildrenUndeformed) {
    // The plain file holds the box straight under the camera; the odd ones under a hyperpatch
    // whose point list is no lattice. Either mode then shows the plain file's box, a hundred units
    // a side about the origin, and object mode says why nothing bends it.
    std::string const box = structText("Cube", primitive("Box", 1));
    std::string const plain = write("plain.vdr", importtest::plant({"Cube"}, box));
    auto points = [](int n) {
        std::string text;
        for (int i = 0; i < n; ++i)
            text += "0.5,0.5,0.5\n";
        return text;
    };
    struct Row {
        std::string patch; ///< the Patch_Points block's lines
        std::size_t read;  ///< the points the reader takes from it
        char const* why;
    } const rows[] = {
        {"Size 10\n" + points(10), 10, "ten points"},
        {"Size 0\n", 0, "none"},
        {"Size 1\n" + points(1), 1, "one"},
        {"Size 126\n" + points(126), 126, "one past 5 a side"},
        {"Size 1000\n" + points(1000), 1000, "10 a side"},
        {"Size -8\n" + points(8), 0, "a negative size"},
        {"Size nan\n" + points(8), 0, "a size that is no number"},
    };
    for (char const* mode : kModes) {
        SCOPED_TRACE(mode);
        Shown const want = show(plain, mode);
        ASSERT_EQ(want.run.exit, 0) << want.run.err;
        EXPECT_EQ(want.obj.faces, 6u);
        expectBox(want.box, {-50, -50, -50, 50, 50, 50}, 1e-9);
        for (Row const& row : rows) {
            SCOPED_TRACE(row.why);
            std::string const odd = write(
                "odd.vdr", importtest::plant({"Patch"}, structText("Patch", "HyperPatch {\nPatch_Points {\n" + row.patch + "}\n}\n",
                                                           {"Cube"}) +
                                                    box));
            Shown const got = show(odd, mode);
            ASSERT_EQ(got.run.exit, 0) << got.run.err;
            EXPECT_EQ(got.obj.faces, want.obj.faces);
            EXPECT_EQ(got.obj.vertices.size(), want.obj.vertices.size());
            expectBox(got.box, want.box, 1e-9);
            std::string const why = "Verdo Warning: HyperPatch \"Patch\": " + std::to_string(row.read) +
                                    " patch points are no lattice of 8, 27, 64 or 125; its children come in undeformed";
            EXPECT_EQ(hasLine(got.run.out, why), std::string(mode) == "objects") << got.run.out;
            if (std::string(mode) == "objects") {
                EXPECT_TRUE(hasLine(got.run.out, "    \"Patch\" Null")) << "a null holds the box\n" << got.run.out;
            }
        }
    }
}

TEST_F(OddFiles, ASharedStructNestsNoDeeperThanItsOwnCopy) {
    // The camera holds R, R holds A and B; B's switch words have `clear` clear bits; A and B both
    // list C (a box), or B lists a copy of C of its own. The deepest path is the camera, R, B and
    // its variations, C: 4 + clear levels, shared or not, and the limit is 256. C's primitive is
    // no struct and adds no level.
    // Bits 1 to `clear` clear: at the state index 0 every variation takes the box, so it shows.
    auto switches = [](long clear) {
        std::string words;
        for (long first = 0; first <= clear; first += 16) {
            unsigned word = 0xffffu;
            for (long bit = std::max(first, 1L); bit <= clear && bit < first + 16; ++bit)
                word &= ~(1u << (bit - first));
            char text[16];
            std::snprintf(text, sizeof text, "0x%04x", word & 0xffffu);
            words += std::string(first > 0 ? "," : "") + text;
        }
        return "Switch {\n" + words + "\n}\n";
    };
    auto file = [&](long clear, bool shared) {
        std::string const cBox = primitive("Box", 1);
        return write("nest.vdr", importtest::plant({"R"}, structText("R", "", {"A", "B"}) + structText("A", "", {"C"}) +
                                                      structText("B", switches(clear), {shared ? "C" : "D"}) +
                                                      structText("C", cBox) + (shared ? "" : structText("D", cBox))));
    };
    struct Row {
        long clear;
        bool shared;
        bool loads;
        char const* why;
    } const rows[] = {
        {252, true, true, "shared: 256 levels"},
        {252, false, true, "its own copy: 256 levels"},
        {253, true, false, "shared: 257 levels"},
        {253, false, false, "its own copy: 257 levels"},
    };
    for (char const* mode : kModes) {
        SCOPED_TRACE(mode);
        for (Row const& row : rows) {
            SCOPED_TRACE(row.why);
            Shown const got = show(file(row.clear, row.shared), mode);
            if (row.loads) {
                ASSERT_EQ(got.run.exit, 0) << got.run.out << got.run.err;
                EXPECT_EQ(got.obj.faces, 12u) << "two boxes of six faces";
            } else {
                EXPECT_EQ(got.run.exit, 1);
                EXPECT_NE((got.run.out + got.run.err).find("nested deeper than 256 levels"), std::string::npos)
                    << got.run.out << got.run.err;
            }
        }
    }
}

TEST_F(OddFiles, CylindersAndConesAreTheSameSolidInBothModes) {
    // A cylinder 100 wide and 100 tall about the origin, its axis along y; a cone of radius 50
    // and height 100, its apex up. Point k of a ring of n stands at angle 2 pi k / n from -z: a
    // hexagon spans x within +-50 sin 60 = +-43.30 and z within +-50, a triangle x within +-43.30
    // and z from -50 to 25. Resolution 1 and 2 make the triangular prism of 3; a cone takes its
    // resolution + 5 around.
    double const s60 = 50.0 * std::sqrt(0.75);
    double const s72 = 50.0 * std::sin(0.4 * kPi), c144 = 50.0 * std::cos(0.8 * kPi);
    double const s80 = 50.0 * std::sin(80.0 * kPi / 180.0), c160 = 50.0 * std::cos(160.0 * kPi / 180.0);
    // Faces: the classic side is `around` by `along` quads, open at its ends; the host's solid
    // adds its caps, a ring of `around` faces per cap ring (the cylinder's two fans, the cone's
    // base of ceil(resolution / 2) rings).
    struct Row {
        char const* type;
        double resolution;
        std::array<double, 6> box;
        std::size_t around, along, capRings;
        char const* why;
    } const rows[] = {
        {"Cylinder", 6, {-s60, -50, -50, s60, 50, 50}, 6, 6, 2, "a hexagonal prism"},
        {"Cylinder", 3, {-s60, -50, -50, s60, 50, 25}, 3, 3, 2, "a triangular prism"},
        {"Cylinder", 2, {-s60, -50, -50, s60, 50, 25}, 3, 2, 2, "two around: the triangular prism"},
        {"Cylinder", 1, {-s60, -50, -50, s60, 50, 25}, 3, 1, 2, "one around: the triangular prism"},
        {"Cylinder", 5, {-s72, -50, -50, s72, 50, -c144}, 5, 5, 2, "a pentagonal prism"},
        {"Cone", 4, {-s80, -50, -50, s80, 50, -c160}, 9, 4, 2, "nine around"},
        {"Cone", 5, {-50 * std::sin(72.0 * kPi / 180.0), -50, -50, 50 * std::sin(72.0 * kPi / 180.0), 50, 50}, 10, 5,
         3, "ten around"},
        {"Cone", 6, {-50 * std::sin(5.0 * kPi / 11.0), -50, -50, 50 * std::sin(5.0 * kPi / 11.0), 50,
                     -50 * std::cos(10.0 * kPi / 11.0)},
         11, 6, 3, "eleven around"},
        {"Cone", 8, {-50 * std::sin(6.0 * kPi / 13.0), -50, -50, 50 * std::sin(6.0 * kPi / 13.0), 50,
                     -50 * std::cos(12.0 * kPi / 13.0)},
         13, 8, 4, "thirteen around"},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.why);
        std::string const file = write("solid.vdr", importtest::plant({"S"}, structText("S", primitive(row.type, row.resolution))));
        std::map<std::string, std::vector<std::array<double, 3>>> rings;
        for (char const* mode : kModes) {
            SCOPED_TRACE(mode);
            Shown const got = show(file, mode);
            ASSERT_EQ(got.run.exit, 0) << got.run.err;
            expectBox(got.box, row.box, 1e-3);
            EXPECT_EQ(got.obj.faces, row.around * (row.along + (std::string(mode) == "objects" ? row.capRings : 0)));
            // The points of the outer rings (the host's caps and the classic cone's rows inside
            // them differ), each mode's set, in the same places.
            std::set<std::array<double, 3>> rim;
            for (auto const& v : got.obj.vertices)
                if (std::hypot(v[0], v[2]) > 49.99)
                    rim.insert({std::round(v[0] * 1e3) / 1e3, std::round(v[1] * 1e3) / 1e3, std::round(v[2] * 1e3) / 1e3});
            rings[mode].assign(rim.begin(), rim.end());
        }
        EXPECT_EQ(rings["mesh"], rings["objects"]) << "the same points on the rims";
    }
}

TEST_F(OddFiles, AFlatShapeUnderAHyperpatchBendsAlikeInBothModes) {
    // A square 100 a side, flat in y, of 2 x 2 segments; the lattice doubles x about the centre
    // of what it holds. Plain, the square spans x and z within +-50; bent, x within +-100, its
    // middle column staying at x = 0, in both modes.
    std::string const square = structText("Leaf", primitive("Square", 2));
    std::string const doubling = "HyperPatch {\nPatch_Points {\nSize 8\n-0.5,0,0\n1.5,0,0\n-0.5,1,0\n1.5,1,0\n"
                                 "-0.5,0,1\n1.5,0,1\n-0.5,1,1\n1.5,1,1\n}\n}\n";
    std::string const plain = write("plain.vdr", importtest::plant({"Leaf"}, square));
    std::string const bent = write("bent.vdr", importtest::plant({"Patch"}, structText("Patch", doubling, {"Leaf"}) + square));
    std::map<std::string, std::set<std::array<double, 3>>> points;
    for (char const* mode : kModes) {
        SCOPED_TRACE(mode);
        Shown const flat = show(plain, mode);
        ASSERT_EQ(flat.run.exit, 0) << flat.run.err;
        EXPECT_EQ(flat.obj.faces, 4u);
        expectBox(flat.box, {-50, 0, -50, 50, 0, 50}, 1e-9);
        Shown const got = show(bent, mode);
        ASSERT_EQ(got.run.exit, 0) << got.run.err;
        EXPECT_EQ(got.obj.faces, 4u);
        expectBox(got.box, {-100, 0, -50, 100, 0, 50}, 1e-3);
        for (auto const& v : got.obj.vertices)
            points[mode].insert({std::round(v[0] * 100) / 100, std::round(v[1] * 100) / 100, std::round(v[2] * 100) / 100});
    }
    EXPECT_EQ(points["mesh"], points["objects"]);
    EXPECT_EQ(points["mesh"].size(), 9u);
    EXPECT_TRUE(points["mesh"].contains({0, 0, 0})) << "the middle stays";
}

TEST_F(OddFiles, APruningsEnvelopeIsNotDrawn) {
    // A pruning holds a stem 1007 units tall and, as its primitive, a box 4000 units a side
    // around it; the plain counterpart's pruning has no primitive. Neither mode draws the
    // envelope: each shows what it shows of the plain file, all of it well inside the box.
    auto file = [&](char const* name, char const* envelope) {
        return write(name, importtest::plant({"Cut"}, structText("Cut", std::string("Prune {\nMethod 1\n}\n") +
                                                             primitive(envelope, 1,
                                                                       "Transform {\nScale {40,40,40} {40,40,40} "
                                                                       "{40,40,40}\n}\n"),
                                                         {"Trunk"}) +
                                                  structText("Trunk",
                                                             "Tree {\nSegments {6,1,100}\nBranch_Num {4,1,100}\n"
                                                             "Length {1,0,20}\n}\n" +
                                                                 primitive("Tube", 0, "Points 8\n"))));
    };
    std::string const plain = file("plain.vdr", "Undefined");
    std::string const pruned = file("pruned.vdr", "Box");
    for (char const* mode : kModes) {
        SCOPED_TRACE(mode);
        Shown const want = show(plain, mode);
        ASSERT_EQ(want.run.exit, 0) << want.run.err;
        ASSERT_GT(want.obj.faces, 0u);
        Shown const got = show(pruned, mode);
        ASSERT_EQ(got.run.exit, 0) << got.run.err;
        EXPECT_EQ(got.obj.faces, want.obj.faces);
        EXPECT_EQ(got.obj.vertices.size(), want.obj.vertices.size());
        expectBox(got.box, want.box, 1e-9);
        for (std::size_t k = 0; k < 6; ++k)
            EXPECT_LT(std::abs(got.box[k]), 1500.0) << "nothing of the envelope";
    }
    Outcome const r = run({"import", pruned, "--mode", "objects"});
    EXPECT_TRUE(hasLine(r.out, "      \"Cut_Box\" Cube, hidden")) << "in the document, hidden\n" << r.out;
}

/// A tree of four branches standing 300 units tall, its stem straight and its branches (the struct
/// `branch`) at its nodes in both modes: every profile block written, Segments = Branch_Num + 2.
std::string fourBranchTree(std::string const& branch) {
    auto const profile = [](char const* name, char const* points) {
        return std::string(name) + " {\n" + points + "}\n";
    };
    return structText("Trunk", "Tree {\nSegments {6,1,100}\nBranch_Num {4,1,100}\nLength {3,0,20}\n" +
                                   profile("Shape", "Size 2\n0,0.5,0\n1,0.15,0\n") +
                                   profile("Deviate", "Size 3\n0,0,0\n0.5,0,0\n1,0,0\n") +
                                   profile("Kruschtl", "Size 3\n0,0,0\n0.5,0,0\n1,0,0\n") +
                                   profile("Branchiness", "Size 2\n0,1,0\n1,1,0\n") +
                                   profile("Screw", "Size 2\n0,1.2,0\n1,1.2,0\n") +
                                   profile("Angle", "Size 2\n0,0.25,0\n1,0.25,0\n") +
                                   profile("Dense", "Size 2\n0,1,0\n1,1,0\n") +
                                   profile("Scale", "Size 2\n0,0.6,0\n1,0.4,0\n") +
                                   profile("GeomScale", "Size 2\n0,1,0\n1,1,0\n") +
                                   profile("Phototropism", "Size 2\n0,0,0\n1,0,0\n") +
                                   profile("Gravitropism", "Size 2\n0,0,0\n1,0,0\n") + "Branches {\n\"" + branch +
                                   "\"\n}\n}\n" + primitive("Tube", 0, "Points 6\n"));
}

TEST_F(OddFiles, ASwitchShowsAndHidesTheSameInBothModes) {
    // A box "A" whose switch words have clear bits stands under a chain of switch variations, one
    // per clear bit k, each taking its empty null where the copy index is k. At the top of the
    // plant no link hands an index down: the plant's evaluation starts at copy 0, so the box goes
    // exactly when bit 0 is clear. Along the four branches of a tree (copies 0 to 3), a clear bit
    // below 4 takes that one copy away. Either way both modes show the same faces in the same box.
    struct Row {
        char const* words;
        bool atTop;          ///< whether the box shows at the top
        std::size_t branches; ///< the copies of the box along the tree
    } const rows[] = {
        {"0xffff", true, 4},        {"0xfffe", false, 3},        {"0xfffd", true, 3},
        {"0xfffb", true, 3},        {"0x7fff", true, 4},         {"0xffff,0xfffe", true, 4},
        {"0xfffc", false, 2},       {"0xfff5", true, 2},
    };
    auto const box = [](std::string const& words) {
        return structText("A", primitive("Box", 1) + "Switch {\n" + words + "\n}\n");
    };
    // The tree without branches: its stem's faces and box.
    Shown const stem = show(write("stem.vdr", importtest::plant({"Trunk"}, fourBranchTree("None"))), "mesh");
    ASSERT_EQ(stem.run.exit, 0) << stem.run.err;
    ASSERT_GT(stem.obj.faces, 0u);
    for (Row const& row : rows) {
        SCOPED_TRACE(row.words);
        std::string const top = write("top.vdr", importtest::plant({"A"}, box(row.words)));
        std::string const tree = write("tree.vdr", importtest::plant({"Trunk"}, fourBranchTree("A") + box(row.words)));
        std::map<std::string, Shown> shown;
        for (char const* mode : kModes) {
            SCOPED_TRACE(mode);
            Shown const a = show(top, mode);
            ASSERT_EQ(a.run.exit, 0) << a.run.err;
            EXPECT_EQ(a.obj.faces, row.atTop ? 6u : 0u);
            if (row.atTop)
                expectBox(a.box, {-50, -50, -50, 50, 50, 50}, 1e-9);
            Shown const b = show(tree, mode);
            ASSERT_EQ(b.run.exit, 0) << b.run.err;
            EXPECT_EQ(b.obj.faces, stem.obj.faces + 6 * row.branches);
            shown[mode] = b;
        }
        expectBox(shown["objects"].box, shown["mesh"].box, 1e-6);
    }
}

TEST_F(OddFiles, AnAttractorDrawsNothingInEitherMode) {
    // No component of an imported plant attracts. An attractor beside a box, and one standing as
    // a tree's cross-section, draw nothing: each file shows, in both modes, what its counterpart
    // without the attractor shows (the box alone; the tree's four branch boxes without a stem).
    std::string const attractor = "Primitive {\nType \"Attractor\"\nAttractor_Strength {5,-5,5}\n}\n"
                                  "Transform {\nTranslation {0.6,0,0} {0,0,0} {0,0,0}\n}\n";
    std::string const branchBox = structText("A", primitive("Box", 1));
    std::string const tree = fourBranchTree("A");
    std::string const tube = primitive("Tube", 0, "Points 6\n");
    ASSERT_NE(tree.find(tube), std::string::npos);
    auto const withPrimitive = [&](std::string const& p) {
        std::string t = tree;
        return t.replace(t.find(tube), tube.size(), p);
    };
    struct Row {
        std::string file, without;
        std::size_t faces;
        char const* why;
    } const rows[] = {
        {importtest::plant({"Pull", "A"}, structText("Pull", attractor) + branchBox),
         importtest::plant({"A"}, branchBox), 6, "beside a box"},
        {importtest::plant({"Trunk"}, withPrimitive("Primitive {\nType \"Attractor\"\n}\n") + branchBox),
         importtest::plant({"Trunk"}, withPrimitive("Primitive {\nType \"Undefined\"\n}\n") + branchBox), 24,
         "a tree's cross-section"},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.why);
        for (char const* mode : kModes) {
            SCOPED_TRACE(mode);
            Shown const want = show(write("without.vdr", row.without), mode);
            ASSERT_EQ(want.run.exit, 0) << want.run.err;
            EXPECT_EQ(want.obj.faces, row.faces);
            Shown const got = show(write("with.vdr", row.file), mode);
            ASSERT_EQ(got.run.exit, 0) << got.run.err;
            EXPECT_EQ(got.obj.faces, want.obj.faces);
            EXPECT_EQ(got.obj.vertices.size(), want.obj.vertices.size());
            expectBox(got.box, want.box, 1e-9);
        }
    }
}

TEST_F(OddFiles, AHornAlongItsKnotsIsAsTallInBothModesAtAnyUnit) {
    // Knots (0, 0, 0) and (0, 0, 2), four segments: the spine is the classic spline between them,
    // Hermite with end tangents 2 / 1.325 along the chord, times the unit. Mesh mode lays frames at
    // t = 0, 1/4, 1/2, 3/4 (a step short of the last knot), objects mode its path at t = 0 .. 1.
    auto const hermite = [](double u) {
        double const p1 = 2.0, m = 2.0 / 1.325;
        return (m - 2 * p1 + m) * u * u * u + (3 * p1 - 2 * m - m) * u * u + m * u;
    };
    std::string const horn = "Horn {\nSegments {4,1,100}\nSpline\nKnots {\nSize 2\n0,0,0\n0,0,2\n}\n}\n";
    std::string const file = write(
        "horn.vdr", importtest::plant({"Stalk"}, structText("Stalk", horn + primitive("Tube", 1, "Points 6\n"))));
    for (double const unit : {100.0, 37.0}) {
        SCOPED_TRACE(unit);
        std::map<std::string, Shown> shown;
        for (char const* mode : kModes) {
            shown[mode] = show(file, mode, {"--unit", std::to_string(unit)});
            ASSERT_EQ(shown[mode].run.exit, 0) << shown[mode].run.err;
        }
        EXPECT_NEAR(shown["mesh"].box[1], 0.0, 1e-9);
        EXPECT_NEAR(shown["objects"].box[1], 0.0, 1e-9);
        EXPECT_NEAR(shown["mesh"].box[4], hermite(0.75) * unit, 1e-9 * unit) << "154.6 at unit 100";
        EXPECT_NEAR(shown["objects"].box[4], 2.0 * unit, 1e-9 * unit) << "the last knot";
    }
}

TEST_F(OddFiles, AWreathStandsOnTheSameCircleInBothModes) {
    // Boxes 100 units a side on a wreath of radius 200: copy i at angle b = 2 pi i / n from the
    // wreath's y axis (the host's -z) towards x, turned with its place; a fractional n keeps the
    // gap after the last copy. Each copy is 6 faces; its centre is the mean of its corners.
    for (double const n : {6.0, 6.5, 4.0}) {
        SCOPED_TRACE(n);
        std::ostringstream wreath;
        wreath << "Wreath {\nNumber {" << n << ",1,500}\nTranslation {2,0,10}\n}\n";
        std::string const file = write("wreath.vdr", importtest::plant({"Ring"}, structText("Ring", wreath.str(), {"K"}) +
                                                                         structText("K", primitive("Box", 1))));
        std::map<std::string, std::vector<std::array<double, 3>>> corners;
        for (char const* mode : kModes) {
            SCOPED_TRACE(mode);
            ASSERT_EQ(run({"import", file, "--mode", mode, "--obj", "w.obj"}).exit, 0);
            ObjFile const obj = readObj(folder / "w.obj");
            std::size_t const copies = static_cast<std::size_t>(std::floor(n));
            ASSERT_EQ(obj.faces, 6 * copies);
            std::vector<std::array<double, 3>> centres;
            for (std::size_t c = 0; c < copies; ++c) {
                std::array<double, 3> m{0, 0, 0};
                for (std::size_t f = 6 * c; f < 6 * c + 6; ++f)
                    for (std::size_t i : obj.corners[f])
                        for (std::size_t k = 0; k < 3; ++k)
                            m[k] += obj.vertices[i][k] / 24.0;
                centres.push_back(m);
            }
            for (std::size_t c = 0; c < copies; ++c) {
                double const b = 2 * kPi * double(c) / n;
                EXPECT_NEAR(centres[c][0], 200 * std::sin(b), 1e-9) << c;
                EXPECT_NEAR(centres[c][1], 0.0, 1e-9) << c;
                EXPECT_NEAR(centres[c][2], -200 * std::cos(b), 1e-9) << c;
            }
            for (auto const& v : obj.vertices)
                corners[mode].push_back({std::round(v[0] * 1e6) / 1e6, std::round(v[1] * 1e6) / 1e6,
                                         std::round(v[2] * 1e6) / 1e6});
            std::sort(corners[mode].begin(), corners[mode].end());
            corners[mode].erase(std::unique(corners[mode].begin(), corners[mode].end()), corners[mode].end());
        }
        EXPECT_EQ(corners["mesh"], corners["objects"]) << "each copy turned alike";
    }
}

TEST_F(OddFiles, ARevoOfNoHeightLiesFlatAlikeInBothModes) {
    // A revo without its profile block takes the default shape: radii 0, 0.5 and 1 at height 0.
    // Its rings of the six-sided tube (radius 50) lie flat: two bands of six quadrangles, a hexagon
    // within x +-50 sin 60 and z +-50 at y 0, in both modes; before, objects mode drew its twelve
    // faces as points at the origin. A box it holds stands at its place in both.
    for (bool const child : {false, true}) {
        SCOPED_TRACE(child);
        std::string const revo = structText("Vase", "Revo {\n}\n" + primitive("Tube", 1, "Points 6\n"),
                                            child ? std::vector<std::string>{"K"} : std::vector<std::string>{});
        std::string const file =
            write("revo.vdr", importtest::plant({"Vase"}, revo + (child ? structText("K", primitive("Box", 1)) : "")));
        for (char const* mode : kModes) {
            SCOPED_TRACE(mode);
            Shown const s = show(file, mode);
            ASSERT_EQ(s.run.exit, 0) << s.run.err;
            EXPECT_EQ(s.obj.faces, child ? 18u : 12u);
            double const s60 = 50 * std::sqrt(0.75);
            if (child)
                expectBox(s.box, {-50, -50, -50, 50, 50, 50}, 1e-9);
            else
                expectBox(s.box, {-s60, 0, -50, s60, 0, 50}, 1e-9);
            std::size_t flat = 0;
            for (std::size_t f = 0; f < 12; ++f)
                flat += std::abs(areaVector(s.obj, f)[1]) < 5e-7;
            EXPECT_EQ(flat, 0u) << "every band face covers ground in the x-z plane";
        }
    }
}

// One bad value in a plant file: every count is clamped, but the clamped counts multiply down the
// hierarchy (100,000 branches, each with its twigs and leaves). The geometry budget ends each run
// soon after it crosses: the import either comes in within the budget or fails with its message.
TEST_F(VerdoHost, OneBadValueEndsWithinTheGeometryBudget) {
    struct Row {
        char const* why;
        char const* from;
        char const* to;
    } const rows[] = {
        {"a billion branches on the trunk", "Branch_Num {6,1,100}", "Branch_Num {1e9,1,100}"},
        {"a leaf of 3e9 segments (past the ints)", "Segments 6", "Segments 3e9"},
        {"boxes of a resolution of 1e300", "Resolution 1", "Resolution 1e300"},
    };
    std::string const plant = readFile(kBoxFlower);
    for (Row const& row : rows) {
        std::string text = plant;
        std::size_t const at = text.find(row.from);
        ASSERT_NE(at, std::string::npos) << row.from;
        text.replace(at, std::string(row.from).size(), row.to);
        std::string const file = write("bad.vdr", text);
        for (char const* mode : {"mesh", "objects"}) {
            SCOPED_TRACE(std::string(row.why) + ", " + mode);
            Outcome const r = run({"import", file, "--mode", mode, "--max-polygons", "20000"});
            std::string const budget = "makes more than the geometry budget of 20000 polygons";
            ASSERT_TRUE(r.exit == 0 || r.exit == 1) << "ended by a signal: " << r.exit;
            EXPECT_NE((r.out + r.err).find(budget), std::string::npos) << r.out << r.err;
            if (r.exit == 1) {
                EXPECT_NE(r.err.find("failed: \""), std::string::npos) << "names the struct: " << r.err;
            }
        }
    }
}

TEST_F(VerdoHost, APlantJustWithinTheBudgetComesInWhole) {
    Outcome const whole = run({"import", kBoxFlower});
    ASSERT_EQ(whole.exit, 0) << whole.err;
    std::size_t const at = whole.out.find("Evaluated: 1 polygon object, ");
    ASSERT_NE(at, std::string::npos) << whole.out;
    long long const polygons = std::stoll(whole.out.substr(at + std::string("Evaluated: 1 polygon object, ").size()));
    ASSERT_GT(polygons, 0);

    Outcome const exact = run({"import", kBoxFlower, "--max-polygons", std::to_string(polygons)});
    EXPECT_EQ(exact.exit, 0) << exact.err;
    EXPECT_NE(exact.out.find(", " + std::to_string(polygons) + " polygons"), std::string::npos) << exact.out;

    Outcome const one = run({"import", kBoxFlower, "--max-polygons", std::to_string(polygons - 1)});
    EXPECT_EQ(one.exit, 1);
    EXPECT_NE(one.err.find("geometry budget of " + std::to_string(polygons - 1) + " polygons"), std::string::npos)
        << one.err;
    EXPECT_EQ(one.out.find("Evaluated: 1 polygon object"), std::string::npos) << "nothing came in";
}

namespace {

using importtest::hydraOver;
using importtest::phiBallOver;

std::string const kBox = importtest::kBoxPrimitive;

} // namespace

// Plants of a few lines whose work makes nothing, or little: copies of an empty struct, sweeps
// without a cross-section, copies of copies. Every one is work the budget counts, so each run ends
// soon, with what it made or with the budget's message, in both modes.
TEST_F(VerdoHost, WorkThatMakesNothingEndsWithinTheGeometryBudget) {
    using importtest::structText;
    std::string const empty = structText("Nothing", "");
    std::string const tree = structText("Stem", "Tree {\nSegments {100000,1,1000000}\n}\n");
    std::string const leaf = structText("Blade", "Leaf {\nSegments 100000\n}\n");
    std::string const horn = structText("Horn", "Horn {\nSegments {100000,1,1000000}\n}\n");
    struct Row {
        char const* why;
        std::string root;
        std::string structs;
    } const rows[] = {
        {"a hydra of 10,000 over a hydra of 10,000 over an empty struct", "Outer",
         hydraOver("Outer", 10000, "Inner") + hydraOver("Inner", 10000, "Nothing") + empty},
        {"four nested hydras of 100,000 over an empty struct", "A",
         hydraOver("A", 100000, "B") + hydraOver("B", 100000, "C") + hydraOver("C", 100000, "D") +
             hydraOver("D", 100000, "Nothing") + empty},
        {"a hydra of 1,000 over a tree of 100,000 segments, no cross-section", "Outer",
         hydraOver("Outer", 1000, "Stem") + tree},
        {"a hydra of 1,000 over a leaf of 100,000 segments, no cross-section", "Outer",
         hydraOver("Outer", 1000, "Blade") + leaf},
        {"a hydra of 1,000 over a horn of 100,000 segments, no cross-section", "Outer",
         hydraOver("Outer", 1000, "Horn") + horn},
        {"a hydra of 100,000 over such a tree", "Outer", hydraOver("Outer", 100000, "Stem") + tree},
        {"a hydra of 1,000 over a bare tree of 100,000 segments with a box at its tip", "Outer",
         hydraOver("Outer", 1000, "Stem") +
             structText("Stem", "Tree {\nSegments {100000,1,1000000}\n}\nPrimitive {\nType \"Undefined\"\n}\n",
                        {"Tip"}) +
             structText("Tip", kBox)},
        {"three nested phi-balls of 1,000 over a box", "A",
         phiBallOver("A", 1000, "B") + phiBallOver("B", 1000, "C") + phiBallOver("C", 1000, "Box") +
             structText("Box", kBox)},
    };
    std::string const budget = "makes more than the geometry budget of 20000 polygons";
    for (Row const& row : rows) {
        std::string const file = write("work.vdr", importtest::plant({row.root}, row.structs));
        for (char const* mode : {"mesh", "objects"}) {
            SCOPED_TRACE(std::string(row.why) + ", " + mode);
            Outcome const r = run({"import", file, "--mode", mode, "--max-polygons", "20000"});
            ASSERT_TRUE(r.exit == 0 || r.exit == 1) << "ended by a signal: " << r.exit << r.err;
            if (r.exit == 1) {
                EXPECT_NE(r.err.find(budget), std::string::npos) << r.err;
                EXPECT_NE(r.err.find("failed: \""), std::string::npos) << "names the struct: " << r.err;
            } else {
                EXPECT_NE(r.out.find("Evaluated: "), std::string::npos) << r.out;
            }
        }
    }
}

TEST_F(VerdoHost, APlantThatFillsTheBudgetComesInWholeInBothModes) {
    // 20 copies of 25 boxes: 500 boxes of 6 quads, 3,000 polygons; the copies and rebuilds
    // that place them take far fewer steps than that.
    std::string const file =
        write("fill.vdr", importtest::plant({"Outer"}, hydraOver("Outer", 20, "Inner") + hydraOver("Inner", 25, "Box") +
                                                           importtest::structText("Box", kBox)));
    for (char const* mode : {"mesh", "objects"}) {
        SCOPED_TRACE(mode);
        Outcome const whole = run({"import", file, "--mode", mode, "--max-polygons", "3000"});
        EXPECT_EQ(whole.exit, 0) << whole.err;
        EXPECT_NE(whole.out.find("Evaluated: 1 polygon object, 3000 polygons, "), std::string::npos) << whole.out;
        EXPECT_EQ((whole.out + whole.err).find("geometry budget"), std::string::npos) << whole.out << whole.err;

        Outcome const one = run({"import", file, "--mode", mode, "--max-polygons", "2999"});
        EXPECT_NE((one.out + one.err).find("makes more than the geometry budget of 2999 polygons"), std::string::npos)
            << one.out << one.err;
        EXPECT_EQ(one.out.find("3000 polygons"), std::string::npos) << "not whole: " << one.out;
    }
}

TEST_F(VerdoHost, ARevoObjectModeEvaluatesItselfStaysWithinTheBudget) {
    // A revo whose profile turns back, or has no height, is evaluated by the conversion itself:
    // 40 profile points on a 32-sided tube make 39 x 32 = 1,248 quadrangles, against the budget
    // as mesh mode's whole plant is. Within it both modes come in whole; one below, both refuse.
    for (bool const flat : {false, true}) {
        SCOPED_TRACE(flat ? "no height" : "a zigzag height");
        std::string shape = "Shape {\nSize 40\n";
        for (int i = 0; i < 40; ++i)
            shape += std::to_string(0.5 + 0.01 * i) + ",0," + (flat ? "0" : std::to_string(i % 2)) + "\n";
        std::string const file = write(
            "vase.vdr", importtest::plant({"Vase"}, importtest::structText("Vase", "Revo {\n" + shape + "}\n}\n" +
                                                                                   "Primitive {\nType \"Tube\"\nPoints "
                                                                                   "32\n}\n")));
        for (char const* mode : {"mesh", "objects"}) {
            SCOPED_TRACE(mode);
            Outcome const whole = run({"import", file, "--mode", mode, "--max-polygons", "1248"});
            EXPECT_EQ(whole.exit, 0) << whole.out << whole.err;
            EXPECT_NE(whole.out.find(" 1248 polygons, "), std::string::npos) << whole.out;

            Outcome const over = run({"import", file, "--mode", mode, "--max-polygons", "1247"});
            EXPECT_EQ(over.exit, 1);
            EXPECT_NE(over.err.find("\"Vase\" makes more than the geometry budget of 1247 polygons"), std::string::npos)
                << over.out << over.err;
            EXPECT_EQ(over.out.find("\"Vase\" Polygon"), std::string::npos) << "nothing comes in\n" << over.out;
        }
    }
}

TEST_F(VerdoHost, MaxPolygonsTakesAWholeNumber) {
    for (char const* value : {"0", "-5", "1e6", "12x", "10000000000000"}) {
        SCOPED_TRACE(value);
        Outcome const r = run({"create", "hydra", "--max-polygons", value});
        EXPECT_EQ(r.exit, 2);
        EXPECT_NE(r.err.find("polygon budget"), std::string::npos) << r.err;
    }
    // The hydra's rebuild crosses the budget: the job fails with its message.
    Outcome const tight = run({"create", "hydra", "--max-polygons", "100"});
    EXPECT_EQ(tight.exit, 1) << tight.err;
    EXPECT_NE(tight.err.find("makes more than the geometry budget of 100 polygons"), std::string::npos) << tight.err;
}
