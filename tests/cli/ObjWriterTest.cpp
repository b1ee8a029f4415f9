// The OBJ writer on hand-made geometry: a file no viewer could read is not written, and every
// number reads back as the value the host holds; and on imported plants, whose materials name
// their own textures.

#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../source/PluginHost.h"
#include "Geometry.h"
#include "ObjWriter.h"
#include "PluginIds.h"
#include "VdrLoader.h"
#include "c4d.h"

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

namespace {

std::string readFile(fs::path const& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

/// The numbers after the key on each line that begins with `key` and a space, read as a viewer
/// reads them (correctly rounded).
std::vector<std::vector<double>> numbersOf(std::string const& text, std::string const& key) {
    std::vector<std::vector<double>> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (line.rfind(key + " ", 0) != 0)
            continue;
        std::vector<double>& row = out.emplace_back();
        std::istringstream words(line.substr(key.size() + 1));
        for (std::string w; words >> w;) {
            double v = 0.0;
            auto const r = std::from_chars(w.data(), w.data() + w.size(), v);
            EXPECT_TRUE(r.ec == std::errc() && r.ptr == w.data() + w.size()) << line;
            row.push_back(v);
        }
    }
    return out;
}

} // namespace

TEST(ObjWriter, NumbersReadBackAsTheHostHoldsThem) {
    // Neighbours a unit apart (and a third and a tenth of one, which no short decimal holds) at
    // each distance from the origin: six significant digits made the far ones one point.
    fs::path const folder = fs::temp_directory_path() / "verdo_obj_round_trip";
    for (double const base : {1e-6, 1.0, 1e5, 1e7, 1e12}) {
        SCOPED_TRACE(base);
        fs::remove_all(folder);
        fs::create_directories(folder);
        // Enough points that the file is written in several pieces.
        constexpr int kPoints = 3000;
        cli::MeshPart part;
        part.name = "Far";
        for (int k = 0; k < kPoints; ++k)
            part.points.emplace_back(base + k, -(base + k) / 3.0, base + k + 0.1);
        part.polygons = {CPolygon(0, 1, 2, 3)};
        UVWStruct const uvw{Vector64(1.0 / 3.0, 0.1, 0), Vector64(base + 1, 2.0 / 7.0, 0), Vector64(1e-7, base, 0),
                            Vector64(-0.3, 1.0 + 1e-12, 0)};
        part.uvw = {uvw};
        part.materials = {nullptr};
        part.placements = {{0.0, 0.0, 1.0, 1.0}};
        cli::Geometry g;
        g.meshes.push_back(part);
        g.lines.push_back({"Line", {{Vector64(base, base + 1, base + 2), Vector64(base + 3, 0.7, -base)}}});

        BaseMaterial* material = Material::Alloc();
        ASSERT_NE(material, nullptr);
        material->SetName(String("Far"));
        BaseContainer colour;
        colour.SetVector(BASECHANNEL_COLOR_EX, Vector64(1.0 / 3.0, 0.1, 2.0 / 7.0));
        colour.SetFloat(BASECHANNEL_BRIGHTNESS_EX, 1.0);
        static_cast<Material*>(material)->GetChannel(CHANNEL_COLOR)->SetData(colour);
        g.meshes[0].materials = {material};

        std::string error;
        std::vector<std::string> warnings;
        bool const ok = cli::writeObj(g, {material}, cli::TextureFiles(), (folder / "p.obj").string(), error, warnings);
        BaseMaterial::Free(material);
        ASSERT_TRUE(ok) << error;
        std::string const obj = readFile(folder / "p.obj");

        // The OBJ mirrors z; everything else is as held.
        std::vector<std::vector<double>> want;
        for (Vector64 const& p : part.points)
            want.push_back({p.x, p.y, -p.z});
        for (Vector64 const& p : g.lines[0].segments[0])
            want.push_back({p.x, p.y, -p.z});
        std::vector<std::vector<double>> const v = numbersOf(obj, "v");
        EXPECT_EQ(v, want);
        EXPECT_EQ(std::set<std::vector<double>>(v.begin(), v.end()).size(), want.size()) << "every point apart";
        // The host's v runs down the image, the OBJ's up.
        std::vector<std::vector<double>> const uvWant = {{uvw.a.x, 1.0 - uvw.a.y},
                                                         {uvw.b.x, 1.0 - uvw.b.y},
                                                         {uvw.c.x, 1.0 - uvw.c.y},
                                                         {uvw.d.x, 1.0 - uvw.d.y}};
        EXPECT_EQ(numbersOf(obj, "vt"), uvWant);
        EXPECT_EQ(numbersOf(readFile(folder / "p.mtl"), "Kd"),
                  (std::vector<std::vector<double>>{{1.0 / 3.0, 0.1, 2.0 / 7.0}}));
    }
    fs::remove_all(folder);
}

TEST(ObjWriter, NumbersInTheirShortestForm) {
    // Each number as std::to_chars writes its shortest form, whole numbers and ties between the
    // plain and the exponent form included; zero without a sign.
    std::vector<double> const values = {0.0,   -0.0,  1.0,    -1.0,   7.0,     99999.0, -99999.0, 100000.0, 1e7,
                                        10000, 12000, -10000, 0.5,    0.125,   1e-7,    99999.5,  1e21,     -1e21,
                                        1e15,  1e16,  123456789.0,   1.0 / 3.0, 5e-324,  1.7976931348623157e308,
                                        9007199254740993.0, -2.5e-5, 4e-5};
    cli::Geometry g;
    cli::MeshPart part;
    part.name = "Values";
    for (std::size_t i = 0; i < values.size(); ++i)
        part.points.emplace_back(values[i], -values[i], 0.0);
    g.meshes.push_back(part);
    fs::path const folder = fs::temp_directory_path() / "verdo_obj_shortest";
    fs::remove_all(folder);
    fs::create_directories(folder);
    std::string error;
    std::vector<std::string> warnings;
    ASSERT_TRUE(cli::writeObj(g, {}, cli::TextureFiles(), (folder / "p.obj").string(), error, warnings)) << error;
    std::istringstream in(readFile(folder / "p.obj"));
    std::vector<std::string> written;
    for (std::string line; std::getline(in, line);)
        if (line.rfind("v ", 0) == 0)
            written.push_back(line);
    fs::remove_all(folder);
    auto const shortest = [](double v) {
        char text[64];
        return std::string(text, std::to_chars(text, text + sizeof text, v == 0.0 ? 0.0 : v).ptr);
    };
    std::vector<std::string> want;
    for (double v : values)
        want.push_back("v " + shortest(v) + " " + shortest(-v) + " 0");
    EXPECT_EQ(written, want);
}

namespace {

/// The material each face of an OBJ is drawn with, by group: (group, usemtl) per face.
std::vector<std::pair<std::string, std::string>> faceMaterials(std::string const& obj) {
    std::vector<std::pair<std::string, std::string>> out;
    std::istringstream in(obj);
    std::string group, material;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("g ", 0) == 0)
            group = line.substr(2);
        else if (line.rfind("usemtl ", 0) == 0)
            material = line.substr(7);
        else if (line.rfind("f ", 0) == 0)
            out.emplace_back(group, material);
    }
    return out;
}

/// Each MTL material's colour texture, as the MTL names it.
std::map<std::string, std::string> colourTextures(std::string const& mtl) {
    std::map<std::string, std::string> out;
    std::istringstream in(mtl);
    std::string current;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("newmtl ", 0) == 0)
            current = line.substr(7);
        else if (line.rfind("map_Kd ", 0) == 0)
            out[current] = line.substr(7);
    }
    return out;
}

std::string colourTexture(BaseMaterial* m) {
    return m ? host::utf8(static_cast<Material*>(m)->GetChannel(CHANNEL_COLOR)->GetData().GetString(BASECHANNEL_TEXTURE))
             : std::string();
}

} // namespace

TEST(ObjWriter, EachMaterialNamesItsOwnTexture) {
    // Struct "A" of colour "B" and struct "A_B" without one make two materials named "A_B" in
    // object mode, each with its own texture; so do "C" of colour "D" and "C_D", whose textures
    // share a file name in two folders. The MTL once gave each pair the first one's texture.
    fs::path const folder = fs::temp_directory_path() / "verdo_obj_twin_materials";
    fs::remove_all(folder);
    fs::create_directories(folder / "x");
    fs::create_directories(folder / "y");
    std::map<std::string, std::string> const files = {
        {"one.png", "ONE"}, {"two.png", "TWO"}, {"x/bark.png", "X-BARK"}, {"y/bark.png", "Y-BARK"}};
    for (auto const& [name, contents] : files)
        std::ofstream(folder / name, std::ios::binary) << contents;
    struct Box {
        char const* name;
        char const* colour; ///< empty: none
        char const* texture;
    } const boxes[] = {{"A", "B", "one.png"}, {"A_B", "", "two.png"}, {"C", "D", "x/bark.png"}, {"C_D", "", "y/bark.png"}};
    std::string plant = "Version 0.93\nModel {\nStruct {\nName \"Cam\"\nCamera {\n}\nChildren {\n";
    for (Box const& b : boxes)
        plant += std::string("\"") + b.name + "\"\n";
    plant += "}\n}\n";
    int x = 0;
    for (Box const& b : boxes) {
        plant += std::string("Struct {\nName \"") + b.name + "\"\nTransform {\nTranslation {" + std::to_string(2 * x++) +
                 ",-50,50} {0,-50,50} {0,-50,50}\n}\nPrimitive {\nType \"Box\"\nResolution 1\n" +
                 (*b.colour ? std::string("Use_GFXColor\nColor \"") + b.colour + "\"\n" : std::string()) +
                 "Texture_Handler 1\nTexture_File \"" + b.texture + "\"\n}\n}\n";
    }
    plant += "}\n";
    std::string const file = (folder / "twins.vdr").string();
    std::ofstream(file, std::ios::binary) << plant;

    for (VdrImportMode const mode : {VdrImportMode::Objects, VdrImportMode::Mesh}) {
        SCOPED_TRACE(mode == VdrImportMode::Objects ? "objects" : "mesh");
        plugintest::PluginHost host;
        ASSERT_TRUE(host.start());
        BaseDocument* doc = host.newDocument();
        host.sceneLoader(PluginId::SceneLoader)->GetDataInstance()->SetInt32(VdrImportSetting::Mode,
                                                                            static_cast<Int32>(mode));
        ASSERT_EQ(host.importFile(doc, Filename(file.c_str()), SCENEFILTER_OBJECTS | SCENEFILTER_MATERIALS).error,
                  FILEERROR_NONE);
        host.evaluate(doc);
        cli::Geometry const g = cli::collectGeometry(doc);
        std::vector<BaseMaterial*> materials;
        for (BaseMaterial* m = doc->GetFirstMaterial(); m; m = m->GetNext())
            materials.push_back(m);
        std::string error;
        std::vector<std::string> warnings;
        fs::path const obj = folder / "out" / "p.obj";
        fs::create_directories(obj.parent_path());
        ASSERT_TRUE(cli::writeObj(g, materials, cli::TextureFiles(file), obj.string(), error, warnings)) << error;
        std::map<std::string, std::string> const textures = colourTextures(readFile(folder / "out" / "p.mtl"));

        // Every face opens the texture its host material holds, the file the plant names for it.
        std::vector<std::pair<std::string, std::string>> const faces = faceMaterials(readFile(obj));
        std::vector<BaseMaterial*> hostMaterials;
        for (cli::MeshPart const& part : g.meshes)
            hostMaterials.insert(hostMaterials.end(), part.materials.begin(), part.materials.end());
        ASSERT_EQ(faces.size(), hostMaterials.size());
        for (std::size_t i = 0; i < faces.size(); ++i) {
            SCOPED_TRACE(faces[i].first + " " + faces[i].second);
            ASSERT_TRUE(textures.count(faces[i].second));
            fs::path const reference(textures.at(faces[i].second));
            EXPECT_EQ(reference.filename().string(), colourTexture(hostMaterials[i]));
            EXPECT_TRUE(fs::exists(obj.parent_path() / reference)) << reference;
        }
        if (mode == VdrImportMode::Objects) {
            // Each box shows the file its struct names: the object mode makes a material of each.
            std::map<std::string, std::string> shown;
            for (auto const& [group, material] : faces)
                shown[group] = readFile(obj.parent_path() / textures.at(material));
            std::map<std::string, std::string> want;
            for (Box const& b : boxes)
                want[std::string(b.name) + "_Box"] = files.at(b.texture);
            EXPECT_EQ(shown, want);
        }
    }
    fs::remove_all(folder);
}

TEST(ObjWriter, WhereTheOBJAndItsMtlGo) {
    // Each row's folder holds the given regular files (by name) and links (name -> target).
    namespace fs = std::filesystem;
    fs::path const folder = fs::temp_directory_path() / "verdo_objwriter_files";
    struct Row {
        std::vector<std::string> files;
        std::vector<std::pair<std::string, std::string>> links;
        std::string given;
        std::string obj, mtl, mtlName; ///< empty obj: refused with `message`
        std::string message;
        char const* why;
    } const rows[] = {
        {{}, {}, "p.obj", "p.obj", "p.mtl", "p.mtl", "", "plain names"},
        {{}, {}, "my plant.obj", "my plant.obj", "my plant.mtl", "my plant.mtl", "", "a space is allowed"},
        {{"m/real.obj"}, {{"p.obj", "m/real.obj"}}, "p.obj", "m/real.obj", "m/real.mtl", "real.mtl", "",
         "the MTL goes beside the file the link leads to, named after it"},
        {{"m/own.mtl"}, {{"p.mtl", "m/own.mtl"}}, "p.obj", "p.obj", "m/own.mtl", "p.mtl", "",
         "the MTL's link is followed; the OBJ names it by the link"},
        {{}, {}, "tab\tx.obj", "", "", "", "tab\\x09x.obj: its name holds a control character",
         "a tab in the name"},
        {{"m/a\rb.obj"}, {{"p.obj", "m/a\rb.obj"}}, "p.obj", "", "", "", "/m/a\\x0db.obj, whose name holds",
         "a control character in the name a link leads to"},
        {{}, {{"q.obj", "x.mtl"}}, "q.obj", "", "", "", "would be its own MTL", "a link to an MTL name"},
        {{"p.obj"}, {{"p.mtl", "p.obj"}}, "p.obj", "", "", "", "p.mtl, is the OBJ's own file",
         "the MTL's link leads to the OBJ"},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.why);
        fs::remove_all(folder);
        fs::create_directories(folder / "m");
        for (std::string const& f : row.files)
            std::ofstream(folder / f) << "old";
        for (auto const& [name, target] : row.links)
            fs::create_symlink(target, folder / name);
        cli::ObjFiles files;
        std::string error;
        bool const ok = cli::objFiles((folder / row.given).string(), files, error);
        EXPECT_EQ(ok, !row.obj.empty()) << error;
        if (ok) {
            EXPECT_EQ(fs::path(files.obj).lexically_normal(), (folder / row.obj).lexically_normal());
            EXPECT_EQ(fs::path(files.mtl).lexically_normal(), (folder / row.mtl).lexically_normal());
            EXPECT_EQ(files.mtlName, row.mtlName);
        } else {
            EXPECT_NE(error.find(row.message), std::string::npos) << error;
        }
    }
    // The same file under two names.
    fs::remove_all(folder);
    fs::create_directories(folder);
    std::ofstream(folder / "p.obj") << "old";
    fs::create_hard_link(folder / "p.obj", folder / "p.mtl");
    cli::ObjFiles files;
    std::string error;
    EXPECT_FALSE(cli::objFiles((folder / "p.obj").string(), files, error));
    EXPECT_NE(error.find("is the OBJ's own file"), std::string::npos) << error;
    fs::remove_all(folder);
}

TEST(ObjWriter, EachMaterialInOneRunPerGroup) {
    // Faces of materials A, B, A, none, B, A, then a second group of B, A, B: each group writes its
    // faces one material after another, in the order the materials first come, each face after
    // the one before it of its material, and its texture coordinates with it. A reader that starts
    // a mesh at every usemtl otherwise made a mesh of each change of material.
    BaseMaterial* a = Material::Alloc();
    BaseMaterial* b = Material::Alloc();
    ASSERT_TRUE(a && b);
    a->SetName(String("A"));
    b->SetName(String("B"));
    auto const part = [](char const* name, std::vector<BaseMaterial*> const& materials) {
        cli::MeshPart p;
        p.name = name;
        // Face i is the triangle (i, i + 1, i + 2) with texture coordinates (10 i, 10 i + 1, 10 i + 2).
        for (std::size_t i = 0; i < materials.size() + 2; ++i)
            p.points.emplace_back(static_cast<double>(i), 0, 0);
        for (std::size_t i = 0; i < materials.size(); ++i) {
            auto const k = static_cast<Int32>(i);
            double const u = 10.0 * static_cast<double>(i);
            p.polygons.emplace_back(k, k + 1, k + 2);
            p.uvw.push_back(UVWStruct{Vector64(u, 0, 0), Vector64(u + 1, 0, 0), Vector64(u + 2, 0, 0), Vector64()});
            p.placements.push_back({0.0, 0.0, 1.0, 1.0});
        }
        p.materials = materials;
        return p;
    };
    cli::Geometry g;
    g.meshes.push_back(part("One", {a, b, a, nullptr, b, a}));
    g.meshes.push_back(part("Two", {b, a, b}));
    fs::path const folder = fs::temp_directory_path() / "verdo_obj_material_runs";
    fs::remove_all(folder);
    fs::create_directories(folder);
    std::string error;
    std::vector<std::string> warnings;
    bool const ok = cli::writeObj(g, {a, b}, cli::TextureFiles(), (folder / "p.obj").string(), error, warnings);
    BaseMaterial::Free(a);
    BaseMaterial::Free(b);
    ASSERT_TRUE(ok) << error;

    // Each face by its group, material and first point, and the u of its first texture coordinate.
    std::istringstream in(readFile(folder / "p.obj"));
    std::vector<std::string> runs;
    std::vector<std::string> faces;
    std::vector<std::vector<double>> us;
    std::string group, material;
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line);
        std::string key;
        words >> key;
        if (key == "g")
            words >> group;
        if (key == "usemtl") {
            words >> material;
            runs.push_back(group + " " + material);
        }
        if (key == "vt")
            words >> us.emplace_back(1)[0];
        if (key == "f") {
            // Written backwards: the last corner is the face's first point.
            std::vector<std::string> corners(std::istream_iterator<std::string>(words), {});
            std::size_t const slash = corners.back().find('/');
            std::size_t const v = std::stoul(corners.back().substr(0, slash));
            std::size_t const t = std::stoul(corners.back().substr(slash + 1));
            faces.push_back(group + " " + material + " v" + std::to_string(v) + " u" +
                            std::to_string(static_cast<int>(us.at(t - 1)[0])));
        }
    }
    fs::remove_all(folder);
    EXPECT_EQ(runs, (std::vector<std::string>{"One A", "One B", "One default", "Two B", "Two A"}));
    // Group One's points are 1 to 8, group Two's 9 to 13.
    EXPECT_EQ(faces, (std::vector<std::string>{"One A v1 u0", "One A v3 u20", "One A v6 u50", "One B v2 u10",
                                               "One B v5 u40", "One default v4 u30", "Two B v9 u0",
                                               "Two B v11 u20", "Two A v10 u10"}));
}
