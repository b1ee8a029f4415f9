#include "ObjWriter.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "Names.h"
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

/// A file's text, made in place in a buffer that goes to the file whenever it fills: numbers go
/// straight into it with `std::to_chars`. The buffer is large enough that each write to the file
/// is worth its call, and small enough to stay in the cache rather than take fresh pages.
class Text {
public:
    using Write = std::function<void(std::string_view)>;
    explicit Text(Write const& write) : write_(write), buffer_(std::make_unique_for_overwrite<char[]>(kSize)) {}
    Text(Text const&) = delete;
    Text& operator=(Text const&) = delete;

    Text& operator<<(std::string_view s) {
        if (s.size() > kSize / 2) {
            flush();
            write_(s);
        } else {
            std::memcpy(room(s.size()), s.data(), s.size());
            size_ += s.size();
        }
        return *this;
    }
    Text& operator<<(char c) {
        *room(1) = c;
        ++size_;
        return *this;
    }
    /// A count in decimal.
    Text& operator<<(std::size_t n) {
        char* at = room(kRoom);
        size_ = static_cast<std::size_t>(std::to_chars(at, at + kRoom, n).ptr - buffer_.get());
        return *this;
    }
    /// The shortest text that reads back as exactly `v` (as `std::to_chars` writes it); zero
    /// without its sign.
    void number(double v) {
        char* at = room(kRoom);
        // A whole number below 1e5 is as short in digits as in any exponent form (a tie goes to
        // the digits), and integer digits come several times sooner.
        char* const end = v > -1e5 && v < 1e5 && v == static_cast<double>(static_cast<long>(v))
                              ? std::to_chars(at, at + kRoom, static_cast<long>(v)).ptr
                              : std::to_chars(at, at + kRoom, v).ptr;
        size_ = static_cast<std::size_t>(end - buffer_.get());
    }
    /// Hands what the buffer holds to the file.
    void flush() {
        if (size_ > 0)
            write_(std::string_view(buffer_.get(), size_));
        size_ = 0;
    }

private:
    static constexpr std::size_t kSize = std::size_t(1) << 16;
    /// Room for any number: "-2.2250738585072014e-308" is as long as a double gets.
    static constexpr std::size_t kRoom = 32;

    char* room(std::size_t n) {
        if (kSize - size_ < n)
            flush();
        return buffer_.get() + size_;
    }

    Write const& write_;
    std::unique_ptr<char[]> buffer_;
    std::size_t size_ = 0;
};

/// Writes numbers into a file's text, noting the first object that holds one that is not finite.
class Numbers {
public:
    void object(std::string const& name) { current_ = &name; }
    void num(Text& t, double v) {
        if (!std::isfinite(v) && !found_) {
            found_ = true;
            bad_ = current_ ? *current_ : std::string();
        }
        t.number(v);
    }
    void triple(Text& t, Vector64 const& v) {
        num(t, v.x);
        t << ' ';
        num(t, v.y);
        t << ' ';
        num(t, v.z);
    }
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
    /// Per material: how many of the document's materials with its name and colour texture were
    /// made before it (see `TextureFiles::find`).
    std::map<BaseMaterial*, std::size_t> made;
};

/// The MTL's name for the texture of a material's channel; empty when there is none or the MTL
/// cannot name it.
std::string textureReference(Material* m, Int32 channel, TextureContext const& tc) {
    std::string const bare = textureName(m, channel);
    if (bare.empty())
        return {};
    std::string const material = host::utf8(m->GetName());
    auto const made = tc.made.find(m);
    std::string const reference =
        mtlReference(tc.files.find(material, bare, made != tc.made.end() ? made->second : 0), tc.mtlFolder);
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

void writeMaterial(Text& mtl, Numbers& n, std::string const& name, BaseMaterial* base, TextureContext const& tc) {
    mtl << "newmtl " << name << '\n';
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
    mtl << "Ka 0 0 0\nKd ";
    n.triple(mtl, colour(CHANNEL_COLOR));
    mtl << "\nKs ";
    if (m->GetChannelState(CHANNEL_SPECULARCOLOR))
        n.triple(mtl, colour(CHANNEL_SPECULARCOLOR));
    else
        mtl << "0 0 0";
    mtl << '\n';
    if (m->GetChannelState(CHANNEL_LUMINANCE)) {
        mtl << "Ke ";
        n.triple(mtl, colour(CHANNEL_LUMINANCE));
        mtl << '\n';
    }
    mtl << "illum 2\n";
    if (std::string const t = textureReference(m, CHANNEL_COLOR, tc); !t.empty())
        mtl << "map_Kd " << t << '\n';
    if (m->GetChannelState(CHANNEL_LUMINANCE))
        if (std::string const t = textureReference(m, CHANNEL_LUMINANCE, tc); !t.empty())
            mtl << "map_Ke " << t << '\n';
    if (m->GetChannelState(CHANNEL_ALPHA))
        if (std::string const t = textureReference(m, CHANNEL_ALPHA, tc); !t.empty())
            mtl << "map_d " << t << '\n';
    mtl << '\n';
}

/// The OBJ's texture coordinate of a host UVW coordinate under a texture tag's offset and length:
/// the host's v runs down the image, the OBJ's up.
void uv(Text& t, Numbers& n, Vector64 const& c, std::array<Float, 4> const& placement) {
    n.num(t, (c.x - placement[0]) / textureDivisor(placement[2]));
    t << ' ';
    n.num(t, 1.0 - (c.y - placement[1]) / textureDivisor(placement[3]));
}

/// Per material, how many of the document's materials with its name and colour texture were made
/// before it. The host inserts each new material first, so the document's materials from last
/// to first are in the order they were made; the importer gives the colour channel the texture
/// of every material that has one.
std::map<BaseMaterial*, std::size_t> madeBefore(std::vector<BaseMaterial*> const& materials) {
    std::map<BaseMaterial*, std::size_t> made;
    std::map<std::pair<std::string, std::string>, std::size_t> counts;
    for (auto it = materials.rbegin(); it != materials.rend(); ++it) {
        if (!*it || (*it)->GetType() != Mmaterial)
            continue;
        auto* m = static_cast<Material*>(*it);
        made[m] = counts[{host::utf8(m->GetName()), textureName(m, CHANNEL_COLOR)}]++;
    }
    return made;
}

/// The faces of a part in the order the OBJ writes them: one run per material, the runs in the
/// order their materials first come, each face after the one before it of its material.
struct Runs {
    /// Indices of the part's faces (which the host counts in Int32).
    std::vector<std::uint32_t> order;
    /// Where each run begins in `order`, and its material's name.
    std::vector<std::pair<std::size_t, std::string const*>> starts;
};

Runs materialRuns(MeshPart const& part, std::map<BaseMaterial*, std::string> const& materialName,
                  std::string const& plain) {
    // Each face's run, by its material's name (a material the MTL does not hold is the plain one),
    // looked up only where the material changes; two passes, so that no run is stored per face.
    std::vector<std::string const*> names;
    std::unordered_map<std::string const*, std::size_t> runByName;
    BaseMaterial* last = nullptr;
    std::size_t lastRun = 0;
    auto const runOf = [&](std::size_t i) {
        BaseMaterial* m = part.materials[i];
        if (i == 0 || m != last) {
            last = m;
            auto const named = m ? materialName.find(m) : materialName.end();
            std::string const* name = named != materialName.end() ? &named->second : &plain;
            lastRun = runByName.emplace(name, names.size()).first->second;
            if (lastRun == names.size())
                names.push_back(name);
        }
        return lastRun;
    };
    std::size_t const faces = part.polygons.size();
    std::vector<std::size_t> at;
    for (std::size_t i = 0; i < faces; ++i) {
        std::size_t const r = runOf(i);
        at.resize(names.size());
        ++at[r];
    }
    Runs runs;
    for (std::size_t r = 0, begin = 0; r < names.size(); ++r) {
        runs.starts.emplace_back(begin, names[r]);
        begin += std::exchange(at[r], begin);
    }
    runs.order.resize(faces);
    for (std::size_t i = 0; i < faces; ++i)
        runs.order[at[runOf(i)]++] = static_cast<std::uint32_t>(i);
    return runs;
}

/// The OBJ's header line: what the file holds.
std::string header(Geometry const& geometry) {
    std::size_t points = 0, polygons = 0, lines = 0;
    for (MeshPart const& m : geometry.meshes) {
        points += m.points.size();
        polygons += m.polygons.size();
    }
    for (LinePart const& l : geometry.lines)
        for (auto const& segment : l.segments) {
            points += segment.size();
            ++lines;
        }
    std::string text = counted(geometry.meshes.size(), "polygon object", "polygon objects") + ", " +
                       counted(points, "point", "points") + ", " + counted(polygons, "polygon", "polygons");
    if (lines > 0)
        text += ", " + counted(lines, "line", "lines");
    return text;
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

namespace {

/// A name as a message shows it: a control character as an escape, so that the message stays
/// one line.
std::string shown(std::string const& name) {
    static char const hex[] = "0123456789abcdef";
    std::string out;
    for (char c : name) {
        auto const u = static_cast<unsigned char>(c);
        if (u == '\n')
            out += "\\n";
        else if (u < 0x20 || u == 0x7f)
            out.append("\\x").append(1, hex[u >> 4]).append(1, hex[u & 15]);
        else
            out += c;
    }
    return out;
}

} // namespace

bool objFiles(std::string const& objPath, ObjFiles& files, std::string& error) {
    // Checked before anything is looked up: a message naming the file must not break either.
    if (breaksMtlLine(fs::path(objPath).filename().string())) {
        error = "cannot write " + shown(objPath) +
                ": its name holds a control character, which would break the OBJ's mtllib line";
        return false;
    }
    if (!writeTarget(objPath, files.obj, error))
        return false;
    if (breaksMtlLine(fs::path(files.obj).filename().string())) {
        error = "cannot write " + objPath + ": it leads to " + shown(files.obj) +
                ", whose name holds a control character, which would break the OBJ's mtllib line";
        return false;
    }
    std::string const mtlBeside = mtlPathFor(files.obj);
    files.mtlName = fs::path(mtlBeside).filename().string();
    if (!writeTarget(mtlBeside, files.mtl, error))
        return false;
    if (mtlBeside == files.obj) {
        error = files.obj == objPath ? "the OBJ file needs a name that does not end in .mtl"
                                     : "cannot write " + objPath + ": it leads to " + files.obj +
                                           ", and an OBJ whose name ends in .mtl would be its own MTL";
        return false;
    }
    // Links or a second name of one file can make the two one file, which cannot hold both.
    std::error_code ec;
    if (fs::path(files.mtl).lexically_normal() == fs::path(files.obj).lexically_normal() ||
        fs::equivalent(files.mtl, files.obj, ec)) {
        error = "cannot write " + objPath + ": its MTL, " + mtlBeside + ", is the OBJ's own file";
        return false;
    }
    return true;
}

bool writeObj(Geometry const& geometry, std::vector<BaseMaterial*> const& materials, TextureFiles const& textures,
              std::string const& objPath, std::string& error, std::vector<std::string>& warnings) {
    ObjFiles files;
    if (!objFiles(objPath, files, error))
        return false;
    // Names first: the OBJ names the MTL's materials.
    UniqueNames materialNames;
    std::map<BaseMaterial*, std::string> materialName;
    for (BaseMaterial* m : materials)
        materialName[m] = materialNames.make(safeName(host::utf8(m->GetName()), "material"));
    bool undressed = false;
    for (MeshPart const& part : geometry.meshes)
        for (BaseMaterial* m : part.materials)
            if (!m || !materialName.count(m))
                undressed = true;
    std::string const plain = undressed ? materialNames.make("default") : std::string();

    // Each file is made as it is written and given up at the first number that is not finite.
    Numbers n;
    // A viewer looks for the MTL, and from there for the textures, beside the OBJ.
    TextureContext const tc{textures, fs::path(files.obj).parent_path(), warnings, madeBefore(materials)};
    auto const makeMtl = [&](Text::Write const& write) {
        Text mtl(write);
        mtl << "# Verdo materials\n\n";
        // Every material of the document, then a plain one for undressed polygons.
        for (BaseMaterial* m : materials)
            writeMaterial(mtl, n, materialName.at(m), m, tc);
        if (undressed)
            writeMaterial(mtl, n, plain, nullptr, tc);
        mtl.flush();
        return !n.found();
    };
    auto const makeObj = [&](Text::Write const& write) {
        Text obj(write);
        obj << "# Verdo: " << header(geometry) << '\n';
        obj << "mtllib " << files.mtlName << '\n';
        UniqueNames groupNames;
        std::size_t pointBase = 1;
        std::size_t uvBase = 1;
        for (MeshPart const& part : geometry.meshes) {
            n.object(part.name);
            obj << "g " << groupNames.make(safeName(part.name, "object")) << '\n';
            for (Vector64 const& p : part.points) {
                obj << "v ";
                n.triple(obj, toObj(p));
                obj << '\n';
            }
            // One run of faces per material: readers that start a mesh at every usemtl keep
            // only some of a group's meshes of one material.
            Runs const runs = materialRuns(part, materialName, plain);
            bool const textured = part.uvw.size() == part.polygons.size();
            if (textured) {
                // In the order of the faces, so that each face's coordinates follow the last's.
                for (std::size_t const i : runs.order) {
                    UVWStruct const& s = part.uvw[i];
                    bool const tri = part.polygons[i].IsTriangle();
                    for (Vector64 const* c : {&s.a, &s.b, &s.c, &s.d}) {
                        if (tri && c == &s.d)
                            break;
                        obj << "vt ";
                        uv(obj, n, *c, part.placements[i]);
                        obj << '\n';
                    }
                }
            }
            if (n.found())
                return false;
            std::size_t uvAt = uvBase;
            std::size_t run = 0;
            for (std::size_t k = 0; k < runs.order.size(); ++k) {
                if (run < runs.starts.size() && runs.starts[run].first == k)
                    obj << "usemtl " << *runs.starts[run++].second << '\n';
                CPolygon const& q = part.polygons[runs.order[k]];
                bool const tri = q.IsTriangle();
                Int32 const corners[4] = {q.a, q.b, q.c, q.d};
                std::size_t const count = tri ? 3 : 4;
                // Mirroring z turns the winding around; walking the corners backwards turns it back.
                obj << 'f';
                for (std::size_t c = count; c-- > 0;) {
                    obj << ' ' << pointBase + static_cast<std::size_t>(corners[c]);
                    if (textured)
                        obj << '/' << uvAt + c;
                }
                obj << '\n';
                if (textured)
                    uvAt += count;
            }
            pointBase += part.points.size();
            uvBase = uvAt;
        }
        for (LinePart const& part : geometry.lines) {
            n.object(part.name);
            obj << "g " << groupNames.make(safeName(part.name, "line")) << '\n';
            for (auto const& segment : part.segments) {
                for (Vector64 const& p : segment) {
                    obj << "v ";
                    n.triple(obj, toObj(p));
                    obj << '\n';
                }
                obj << 'l';
                for (std::size_t k = 0; k < segment.size(); ++k)
                    obj << ' ' << pointBase + k;
                obj << '\n';
                pointBase += segment.size();
            }
            if (n.found())
                return false;
        }
        obj.flush();
        return true;
    };

    if (replaceFiles({{files.mtl, makeMtl}, {files.obj, makeObj}}, error))
        return true;
    if (n.found())
        error = "cannot write " + objPath + ": \"" + n.bad() + "\" holds a coordinate or colour that is no finite number";
    return false;
}

} // namespace cli
