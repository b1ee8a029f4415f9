#include "ObjWriter.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>

#include "ReplaceFiles.h"
#include "Session.h"
#include "VdrLoader.h"

namespace cli {

namespace fs = std::filesystem;

namespace {

// OBJ and MTL names end at white space, and a control character breaks their line.
std::string safeName(std::string const& name, char const* fallback) {
    std::string out;
    for (char c : name) {
        auto const u = static_cast<unsigned char>(c);
        out += std::isspace(u) || u < 0x20 || u == 0x7f ? '_' : c;
    }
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

/// Formats numbers for the files, noting the first object that holds one that is not finite.
class Numbers {
public:
    void object(std::string const& name) { current_ = &name; }
    std::string num(double v) {
        if (!std::isfinite(v) && !found_) {
            found_ = true;
            bad_ = current_ ? *current_ : std::string();
        }
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.6g", v == 0.0 ? 0.0 : v);
        return buf;
    }
    std::string triple(Vector64 const& v) { return num(v.x) + " " + num(v.y) + " " + num(v.z); }
    /// Whether a number was not finite, and the object or material it belongs to.
    bool found() const { return found_; }
    std::string const& bad() const { return bad_; }

private:
    std::string const* current_ = nullptr;
    bool found_ = false;
    std::string bad_;
};

// Host axes are left-handed with y up; the OBJ's are right-handed with y up.
Vector64 toObj(Vector64 const& p) {
    return Vector64(p.x, p.y, -p.z);
}

std::string textureName(Material* m, Int32 channel) {
    BaseChannel* c = m->GetChannel(channel);
    return c ? host::utf8(c->GetData().GetString(BASECHANNEL_TEXTURE)) : std::string();
}

/// What the MTL writes for its materials' textures.
struct TextureContext {
    TextureFiles const& files;
    fs::path mtlFolder;
    std::vector<std::string>& warnings;
};

/// The MTL's name for the texture of a material's channel; empty when there is none or the MTL
/// cannot name it.
std::string textureReference(Material* m, Int32 channel, TextureContext const& tc) {
    std::string const bare = textureName(m, channel);
    if (bare.empty())
        return {};
    std::string const material = host::utf8(m->GetName());
    std::string const reference = mtlReference(tc.files.find(material, bare), tc.mtlFolder);
    if (breaksMtlLine(reference)) {
        // Written as is it would cut its line; changed, it would name another file.
        std::string const warning = "the texture of material \"" + safeName(material, "material") +
                                    "\" has a control character in its file name; the MTL names no texture for it";
        if (std::find(tc.warnings.begin(), tc.warnings.end(), warning) == tc.warnings.end())
            tc.warnings.push_back(warning);
        return {};
    }
    return reference;
}

void writeMaterial(std::ostream& mtl, Numbers& n, std::string const& name, BaseMaterial* base,
                   TextureContext const& tc) {
    mtl << "newmtl " << name << "\n";
    n.object(name);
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
    mtl << "Kd " << n.triple(colour(CHANNEL_COLOR)) << "\n";
    mtl << "Ks " << (m->GetChannelState(CHANNEL_SPECULARCOLOR) ? n.triple(colour(CHANNEL_SPECULARCOLOR)) : "0 0 0")
        << "\n";
    if (m->GetChannelState(CHANNEL_LUMINANCE))
        mtl << "Ke " << n.triple(colour(CHANNEL_LUMINANCE)) << "\n";
    mtl << "illum 2\n";
    if (std::string const t = textureReference(m, CHANNEL_COLOR, tc); !t.empty())
        mtl << "map_Kd " << t << "\n";
    if (m->GetChannelState(CHANNEL_LUMINANCE))
        if (std::string const t = textureReference(m, CHANNEL_LUMINANCE, tc); !t.empty())
            mtl << "map_Ke " << t << "\n";
    if (m->GetChannelState(CHANNEL_ALPHA))
        if (std::string const t = textureReference(m, CHANNEL_ALPHA, tc); !t.empty())
            mtl << "map_d " << t << "\n";
    mtl << "\n";
}

/// The OBJ's texture coordinate of a host UVW coordinate under a texture tag's offset and length:
/// the host's v runs down the image, the OBJ's up.
std::string uv(Numbers& n, Vector64 const& c, std::array<Float, 4> const& placement) {
    return n.num((c.x - placement[0]) / textureDivisor(placement[2])) + " " +
           n.num(1.0 - (c.y - placement[1]) / textureDivisor(placement[3]));
}

} // namespace

bool hasTexture(BaseMaterial* material) {
    if (!material || material->GetType() != Mmaterial)
        return false;
    auto* m = static_cast<Material*>(material);
    for (Int32 channel : {CHANNEL_COLOR, CHANNEL_LUMINANCE, CHANNEL_ALPHA})
        if (!textureName(m, channel).empty())
            return true;
    return false;
}

std::string mtlPathFor(std::string const& objPath) {
    return fs::path(objPath).replace_extension(".mtl").string();
}

bool writeObj(Geometry const& geometry, std::vector<BaseMaterial*> const& materials, TextureFiles const& textures,
              std::string const& objPath, std::string& error, std::vector<std::string>& warnings) {
    std::string const mtlPath = mtlPathFor(objPath);
    if (fs::path(mtlPath) == fs::path(objPath)) {
        error = "the OBJ file needs a name that does not end in .mtl";
        return false;
    }
    Numbers n;

    // Materials: every material of the document, then a plain one for undressed polygons.
    TextureContext const tc{textures, fs::path(mtlPath).parent_path(), warnings};
    NameTable materialNames;
    std::map<BaseMaterial*, std::string> materialName;
    std::ostringstream mtl;
    mtl << "# Verdo materials\n\n";
    for (BaseMaterial* m : materials) {
        materialName[m] = materialNames.make(host::utf8(m->GetName()), "material");
        writeMaterial(mtl, n, materialName[m], m, tc);
    }
    bool undressed = false;
    for (MeshPart const& part : geometry.meshes)
        for (BaseMaterial* m : part.materials)
            if (!m || !materialName.count(m))
                undressed = true;
    std::string const plain = undressed ? materialNames.make("default", "default") : std::string();
    if (undressed)
        writeMaterial(mtl, n, plain, nullptr, tc);

    std::ostringstream obj;
    obj << "# Verdo: " << geometry.meshes.size() << " polygon objects, " << geometry.pointCount() << " points, "
        << geometry.polygonCount() << " polygons\n";
    obj << "mtllib " << fs::path(mtlPath).filename().string() << "\n";
    NameTable groupNames;
    std::size_t pointBase = 1;
    std::size_t uvBase = 1;
    for (MeshPart const& part : geometry.meshes) {
        n.object(part.name);
        obj << "g " << groupNames.make(part.name, "object") << "\n";
        for (Vector64 const& p : part.points)
            obj << "v " << n.triple(toObj(p)) << "\n";
        bool const textured = part.uvw.size() == part.polygons.size();
        if (textured) {
            for (std::size_t i = 0; i < part.polygons.size(); ++i) {
                UVWStruct const& s = part.uvw[i];
                bool const tri = part.polygons[i].IsTriangle();
                for (Vector64 const* c : {&s.a, &s.b, &s.c, &s.d}) {
                    if (tri && c == &s.d)
                        break;
                    obj << "vt " << uv(n, *c, part.placements[i]) << "\n";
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
            std::size_t const count = tri ? 3 : 4;
            // Mirroring z turns the winding around; walking the corners backwards turns it back.
            obj << "f";
            for (std::size_t k = count; k-- > 0;) {
                obj << " " << pointBase + static_cast<std::size_t>(corners[k]);
                if (textured)
                    obj << "/" << uvAt + k;
            }
            obj << "\n";
            if (textured)
                uvAt += count;
        }
        pointBase += part.points.size();
        uvBase = uvAt;
    }
    for (LinePart const& part : geometry.lines) {
        n.object(part.name);
        obj << "g " << groupNames.make(part.name, "line") << "\n";
        for (auto const& segment : part.segments) {
            for (Vector64 const& p : segment)
                obj << "v " << n.triple(toObj(p)) << "\n";
            obj << "l";
            for (std::size_t k = 0; k < segment.size(); ++k)
                obj << " " << pointBase + k;
            obj << "\n";
            pointBase += segment.size();
        }
    }

    if (n.found()) {
        error = "cannot write " + objPath + ": \"" + n.bad() + "\" holds a coordinate or colour that is no finite number";
        return false;
    }
    return replaceFiles({{mtlPath, mtl.str()}, {objPath, obj.str()}}, error);
}

} // namespace cli
