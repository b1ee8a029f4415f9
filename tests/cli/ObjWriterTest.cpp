// The OBJ writer on hand-made geometry: a file no viewer could read is not written.

#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ObjWriter.h"

namespace {

namespace fs = std::filesystem;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

/// One triangle named "Leaf" with texture coordinates, and one line named "Stalk".
cli::Geometry triangleAndLine() {
    cli::Geometry g;
    cli::MeshPart leaf;
    leaf.name = "Leaf";
    leaf.points = {Vector64(0, 0, 0), Vector64(1, 0, 0), Vector64(0, 1, 0)};
    leaf.polygons = {CPolygon(0, 1, 2)};
    leaf.uvw = {UVWStruct{Vector64(0, 0, 0), Vector64(1, 0, 0), Vector64(0, 1, 0), Vector64(0, 1, 0)}};
    leaf.materials = {nullptr};
    leaf.placements = {{0.0, 0.0, 1.0, 1.0}};
    g.meshes.push_back(leaf);
    g.lines.push_back({"Stalk", {{Vector64(0, 0, 0), Vector64(0, 2, 0)}}});
    return g;
}

} // namespace

TEST(ObjWriter, RefusesNumbersThatAreNotFinite) {
    struct Row {
        char const* why;
        void (*spoil)(cli::Geometry&);
        char const* object; ///< null: the file is written
    } const rows[] = {
        {"finite throughout", [](cli::Geometry&) {}, nullptr},
        {"a point at NaN", [](cli::Geometry& g) { g.meshes[0].points[1].y = kNaN; }, "Leaf"},
        {"a point at infinity", [](cli::Geometry& g) { g.meshes[0].points[2].z = -kInf; }, "Leaf"},
        {"a line point at NaN", [](cli::Geometry& g) { g.lines[0].segments[0][1].x = kNaN; }, "Stalk"},
        {"a texture coordinate at infinity", [](cli::Geometry& g) { g.meshes[0].uvw[0].b.x = kInf; }, "Leaf"},
        {"a texture offset at NaN", [](cli::Geometry& g) { g.meshes[0].placements[0][1] = kNaN; }, "Leaf"},
        // A texture length too small to divide by lays the texture unscaled.
        {"a texture length of 1e-320", [](cli::Geometry& g) { g.meshes[0].placements[0][2] = 1e-320; }, nullptr},
    };
    fs::path const folder = fs::temp_directory_path() / "verdo_obj_writer";
    for (Row const& row : rows) {
        SCOPED_TRACE(row.why);
        fs::remove_all(folder);
        fs::create_directories(folder);
        cli::Geometry g = triangleAndLine();
        row.spoil(g);
        std::string error;
        std::vector<std::string> warnings;
        bool const ok = cli::writeObj(g, {}, cli::TextureFiles(), (folder / "p.obj").string(), error, warnings);
        if (!row.object) {
            EXPECT_TRUE(ok) << error;
            std::ifstream in(folder / "p.obj");
            std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            EXPECT_EQ(text.find("inf"), std::string::npos) << text;
            EXPECT_EQ(text.find("nan"), std::string::npos) << text;
        } else {
            EXPECT_FALSE(ok);
            EXPECT_NE(error.find(std::string("\"") + row.object + "\""), std::string::npos) << error;
            EXPECT_NE(error.find("no finite number"), std::string::npos) << error;
            EXPECT_TRUE(fs::is_empty(folder)) << "neither file is written";
        }
    }
    fs::remove_all(folder);
}
