#include "ObjWriter.h"

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "Session.h"

namespace cli {

namespace fs = std::filesystem;

namespace {

// OBJ and MTL names end at white space.
std::string safeName(std::string const& name, char const* fallback) {
    std::string out;
    for (char c : name)
        out += std::isspace(static_cast<unsigned char>(c)) ? '_' : c;
    return out.empty() ? std::string(fallback) : out;
}

/// Unique OBJ-safe names for the things named so far.
class NameTable {
public:
    std::string make(std::string const& name, char const* fallback) {
        std::string const base = safeName(name, fallback);
        std::string n = base;
        for (int i = 2; !used_.insert(n).second; ++i)
            n = base + "_" + std::to_string(i);
        return n;
    }

private:
    std::set<std::string> used_;
};

std::string num(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.6g", v == 0.0 ? 0.0 : v);
    return buf;
}

std::string triple(Vector64 const& v) {
    return num(v.x) + " " + num(v.y) + " " + num(v.z);
}

// Host axes are left-handed with y up; the OBJ's are right-handed with y up.
Vector64 toObj(Vector64 const& p) {
    return Vector64(p.x, p.y, -p.z);
}

std::string textureName(Material* m, Int32 channel) {
    BaseChannel* c = m->GetChannel(channel);
    return c ? host::utf8(c->GetData().GetString(BASECHANNEL_TEXTURE)) : std::string();
}

void writeMaterial(std::ostream& mtl, std::string const& name, BaseMaterial* base) {
    mtl << "newmtl " << name << "\n";
    if (!base || base->GetType() != Mmaterial) {
        mtl << "Kd 0.8 0.8 0.8\n\n";
        return;
    }
    auto* m = static_cast<Material*>(base);
    auto colour = [&](Int32 channel) {
        BaseContainer const bc = m->GetChannel(channel)->GetData();
        return bc.GetVector(BASECHANNEL_COLOR_EX) * bc.GetFloat(BASECHANNEL_BRIGHTNESS_EX, 1.0);
    };
    mtl << "Ka 0 0 0\n";
    mtl << "Kd " << triple(colour(CHANNEL_COLOR)) << "\n";
    mtl << "Ks " << (m->GetChannelState(CHANNEL_SPECULARCOLOR) ? triple(colour(CHANNEL_SPECULARCOLOR)) : "0 0 0")
        << "\n";
    if (m->GetChannelState(CHANNEL_LUMINANCE))
        mtl << "Ke " << triple(colour(CHANNEL_LUMINANCE)) << "\n";
    mtl << "illum 2\n";
    if (std::string const t = textureName(m, CHANNEL_COLOR); !t.empty())
        mtl << "map_Kd " << t << "\n";
    if (m->GetChannelState(CHANNEL_LUMINANCE))
        if (std::string const t = textureName(m, CHANNEL_LUMINANCE); !t.empty())
            mtl << "map_Ke " << t << "\n";
    if (m->GetChannelState(CHANNEL_ALPHA))
        if (std::string const t = textureName(m, CHANNEL_ALPHA); !t.empty())
            mtl << "map_d " << t << "\n";
    mtl << "\n";
}

/// The OBJ's texture coordinate of a host UVW coordinate under a texture tag's offset and length:
/// the host's v runs down the image, the OBJ's up.
std::string uv(Vector64 const& c, std::array<Float, 4> const& placement) {
    double const lx = placement[2] != 0.0 ? placement[2] : 1.0;
    double const ly = placement[3] != 0.0 ? placement[3] : 1.0;
    return num((c.x - placement[0]) / lx) + " " + num(1.0 - (c.y - placement[1]) / ly);
}

} // namespace

std::string mtlPathFor(std::string const& objPath) {
    return fs::path(objPath).replace_extension(".mtl").string();
}

bool writeObj(Geometry const& geometry, BaseDocument* doc, std::string const& objPath, std::string& error) {
    std::string const mtlPath = mtlPathFor(objPath);
    if (fs::path(mtlPath) == fs::path(objPath)) {
        error = "the OBJ file needs a name that does not end in .mtl";
        return false;
    }

    // Materials: every material of the document, then a plain one for undressed polygons.
    NameTable materialNames;
    std::map<BaseMaterial*, std::string> materialName;
    std::ostringstream mtl;
    mtl << "# Verdo materials\n\n";
    for (BaseMaterial* m = doc->GetFirstMaterial(); m; m = m->GetNext()) {
        materialName[m] = materialNames.make(host::utf8(m->GetName()), "material");
        writeMaterial(mtl, materialName[m], m);
    }
    bool undressed = false;
    for (MeshPart const& part : geometry.meshes)
        for (BaseMaterial* m : part.materials)
            if (!m || !materialName.count(m))
                undressed = true;
    std::string const plain = undressed ? materialNames.make("default", "default") : std::string();
    if (undressed)
        writeMaterial(mtl, plain, nullptr);

    std::ostringstream obj;
    obj << "# Verdo: " << geometry.meshes.size() << " polygon objects, " << geometry.pointCount() << " points, "
        << geometry.polygonCount() << " polygons\n";
    obj << "mtllib " << fs::path(mtlPath).filename().string() << "\n";
    NameTable groupNames;
    std::size_t pointBase = 1;
    std::size_t uvBase = 1;
    for (MeshPart const& part : geometry.meshes) {
        obj << "g " << groupNames.make(part.name, "object") << "\n";
        for (Vector64 const& p : part.points)
            obj << "v " << triple(toObj(p)) << "\n";
        bool const textured = part.uvw.size() == part.polygons.size();
        if (textured) {
            for (std::size_t i = 0; i < part.polygons.size(); ++i) {
                UVWStruct const& s = part.uvw[i];
                bool const tri = part.polygons[i].IsTriangle();
                for (Vector64 const* c : {&s.a, &s.b, &s.c, &s.d}) {
                    if (tri && c == &s.d)
                        break;
                    obj << "vt " << uv(*c, part.placements[i]) << "\n";
                }
            }
        }
        std::string current;
        std::size_t uvAt = uvBase;
        for (std::size_t i = 0; i < part.polygons.size(); ++i) {
            BaseMaterial* m = part.materials[i];
            std::string const want = m && materialName.count(m) ? materialName[m] : plain;
            if (want != current) {
                obj << "usemtl " << want << "\n";
                current = want;
            }
            CPolygon const& q = part.polygons[i];
            bool const tri = q.IsTriangle();
            Int32 const corners[4] = {q.a, q.b, q.c, q.d};
            std::size_t const n = tri ? 3 : 4;
            // Mirroring z turns the winding around; walking the corners backwards turns it back.
            obj << "f";
            for (std::size_t k = n; k-- > 0;) {
                obj << " " << pointBase + static_cast<std::size_t>(corners[k]);
                if (textured)
                    obj << "/" << uvAt + k;
            }
            obj << "\n";
            if (textured)
                uvAt += n;
        }
        pointBase += part.points.size();
        uvBase = uvAt;
    }
    for (LinePart const& part : geometry.lines) {
        obj << "g " << groupNames.make(part.name, "line") << "\n";
        for (auto const& segment : part.segments) {
            for (Vector64 const& p : segment)
                obj << "v " << triple(toObj(p)) << "\n";
            obj << "l";
            for (std::size_t k = 0; k < segment.size(); ++k)
                obj << " " << pointBase + k;
            obj << "\n";
            pointBase += segment.size();
        }
    }

    // Written beside their final names and then renamed, so that a failure leaves nothing behind.
    std::string const objTemp = objPath + ".part";
    std::string const mtlTemp = mtlPath + ".part";
    auto write = [](std::string const& path, std::string const& text) {
        std::ofstream out(path, std::ios::binary);
        out << text;
        out.close();
        return static_cast<bool>(out);
    };
    std::error_code ec;
    if (!write(mtlTemp, mtl.str()) || !write(objTemp, obj.str())) {
        fs::remove(mtlTemp, ec);
        fs::remove(objTemp, ec);
        error = "cannot write " + objPath;
        return false;
    }
    fs::rename(mtlTemp, mtlPath, ec);
    if (!ec) {
        fs::rename(objTemp, objPath, ec);
        if (ec)
            fs::remove(mtlPath, ec);
    }
    if (ec) {
        fs::remove(mtlTemp, ec);
        fs::remove(objTemp, ec);
        error = "cannot write " + objPath;
        return false;
    }
    return true;
}

} // namespace cli
