#include "HierarchyWalk.h"

#include <algorithm>
#include <fstream>
#include <set>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "Chunk.h"
#include "ComponentCreation.h"
#include "mt/Color.h"
#include "vd/Link.h"
#include "vd/Message.h"

namespace vd {

namespace {

/// A component that counts its children by kind: branches along the stem first, then the
/// children on its nodes.
bool isStem(std::string const& type) {
    return type == "Horn" || type == "Tree" || type == "Leaf";
}

/// A component that distributes its first child and needs its other standard children gathered.
bool groupsChildren(std::string const& type) {
    return type == "Tree" || type == "Horn" || type == "Hydra" || type == "Wreath";
}

/// True, with a warning, when hanging `child` under `parent` would make it its own ancestor.
bool refuseCycle(LoadRecord const& record, std::string const& child, std::string const& parent) {
    if (!record.wouldCycle(child, parent))
        return false;
    msg.warning("Not inserting \"" + child + "\" under its own descendant \"" + parent + "\"");
    return true;
}

/// Every insertion of the walk: refused when it would close a loop, noted when the loader takes it.
bool hang(VdrLoader& loader, std::string const& child, std::string const& parent) {
    LoadRecord& record = loader.walkRecord();
    if (refuseCycle(record, child, parent) || !loader.insertUnder(child, parent))
        return false;
    record.inserted(child, parent);
    return true;
}

/// A plain component that only holds others, noted as made.
std::string makeHolder(VdrLoader& loader, std::string const& name,
                       VdrLoader::Matrix const& matrix = VdrLoader::Matrix()) {
    ComponentParams params(name);
    params.matrix = matrix;
    std::string const made = loader.createClassicSimple(params);
    loader.walkRecord().created(made);
    return made;
}

/// An object to hang under a struct's object: a child struct's object with the struct it was made
/// from, whose switch words it takes along, or the struct's own primitive (no struct).
struct Child {
    std::string name;
    StructData const* from;
};

void hangChild(VdrLoader& loader, Child const& child, std::string const& target) {
    if (child.from)
        insertWithSwitchRec(loader, child.name, target, child.from->switches, -1);
    else
        hang(loader, child.name, target);
}

/// Hangs `children` under `parent` through one "Special_Link" holder placed by `matrix`; false
/// when the holder cannot be made.
bool hangThroughHolder(VdrLoader& loader, std::span<Child const> children, VdrLoader::Matrix const& matrix,
                       std::string const& parent) {
    std::string const holder = makeHolder(loader, "Special_Link", matrix);
    if (holder.empty())
        return false;
    for (Child const& child : children)
        hangChild(loader, child, holder);
    hang(loader, holder, parent);
    return true;
}

/// The variations that hang an object with these switch words under its parent: one per clear bit.
std::size_t switchVariations(SwitchWords const& switches) {
    std::size_t n = 0;
    for (auto const& word : switches)
        n += word.size() - word.count();
    return n;
}

/// True, with an error that stops the load, when an object of `data` would nest `levels` deep.
bool tooDeep(LoadRecord& record, StructData const& data, std::size_t levels) {
    if (levels <= maxStructDepth)
        return false;
    msg.error("Plant file structs nested deeper than " + std::to_string(maxStructDepth) +
              " levels (one per struct and one per clear switch bit) at \"" + data.name + "\": loading stopped");
    record.fail();
    return true;
}

/// Marks an object as waiting for its children for as long as it lives.
class Opened {
public:
    Opened(LoadRecord& record, std::string const& name, std::size_t levels) : record_(record) {
        record_.enter(name, levels);
    }
    ~Opened() { record_.leave(); }
    Opened(Opened const&) = delete;
    Opened& operator=(Opened const&) = delete;

private:
    LoadRecord& record_;
};

/// The material a struct's primitive gives it and its subtree, if the primitive sets colours or
/// a texture of its own; otherwise the help's current material is kept and false is answered.
bool ownMaterial(StructData const& data, HierarchyHelp& help) {
    PrimitiveData const& p = data.primitive;
    VdrMaterial m = help.getCurrentMaterial();
    bool own = false;
    if (p.useGFXColor) {
        m.colorName = p.colorName;
        m.ambient = p.gfxColors.ambient;
        m.diffuse = p.gfxColors.diffuse;
        m.specular = p.gfxColors.specular;
        m.emission = p.gfxColors.emission;
        // The colour set's own alpha is not the one that counts.
        m.alpha = p.alpha[0];
        own = true;
    }
    if (p.textureHandler == 1) {
        m.texture = p.texture;
        m.textureFile = p.textureFile == "None" ? std::string() : p.textureFile;
        m.textureOffset = mt::Vector(p.textureShiftS[0], p.textureShiftT[0], 0.0);
        m.textureScale = mt::Vector(p.textureScaleS[0], p.textureScaleT[0], 0.0);
        own = true;
    }
    if (own) {
        m.name = p.colorName.empty() ? data.name : data.name + "_" + p.colorName;
        help.setCurrentMaterial(m);
    }
    return own;
}

/// The rows a swept stem lays along its length in mesh mode, where its texture's t counts them;
/// 0 for anything that sweeps nothing. A revo's rows are its profile's points.
double sweptRows(StructData const& data) {
    PrimitiveData const& p = data.primitive;
    std::string const& type = data.component.type;
    if (p.type != "Area" && p.type != "Tube")
        return 0.0;
    if (type == "Revo")
        return double(data.component.shapeKnots.size()) - 1.0;
    if (!isStem(type))
        return 0.0;
    double const segments = data.component.segments[0];
    return type == "Tree" ? segments - 1.0 : segments;
}

/// Gives the object the help's current material with the texture tag's offset and length. Mesh
/// mode lays the material's texture as (u / scale s - shift s, v / scale t - shift t) over the
/// raw coordinates and flips t with its texture tag; the tag made here does the same over the
/// host's coordinates, which a swept stem runs from 0 to 1 along its length instead of over its
/// rows. With less than one row there is nothing to divide among and the texture is laid as it
/// is.
void giveMaterial(VdrLoader& loader, StructData const& data, HierarchyHelp const& help, std::string const& name) {
    VdrMaterial const& material = help.getCurrentMaterial();
    double const rows = sweptRows(data);
    double const n = rows >= 1.0 ? rows : 1.0;
    double const s = material.textureScale.x;
    double const t = material.textureScale.y;
    mt::Vector const offset(material.textureOffset.x * s, material.textureOffset.y * t / n, 0.0);
    mt::Vector const scale(s, -t / n, 1.0);
    if (!loader.addMaterial(name, material, scale, offset, help.getCurrentMaterialID()))
        msg.warning("Could not create Material for Object \"" + name + "\"");
}

/// The most names that no struct defines warned about one by one; the rest are counted in one
/// more line, so that a file cut short early keeps the console readable.
constexpr std::size_t maxUndefinedWarnings = 10;

/// Warns once about each name in a struct's Children or Ribs that no struct of the plant has:
/// the walk passes over it, and what the file meant to hang there is missing.
void warnAboutUndefinedStructs(StructMap const& structs) {
    std::size_t found = 0;
    for (auto const& [name, data] : structs)
        for (auto const& [list, kind] : {std::pair{&data.children, "child"}, {&data.component.ribs, "rib"}})
            for (std::string const& named : *list) {
                if (structs.contains(named) || ++found > maxUndefinedWarnings)
                    continue;
                msg.warning("Struct \"" + name + "\" names the " + kind + " \"" + named +
                            "\", which no struct defines: left out");
            }
    if (std::size_t const more = found > maxUndefinedWarnings ? found - maxUndefinedWarnings : 0; more == 1)
        msg.warning("1 more child or rib names a struct that no struct defines: left out");
    else if (more > 1)
        msg.warning(std::to_string(more) + " more children and ribs name structs that no struct defines: left out");
}

} // namespace

// Bounds

void boundCounts(StructMap& structs, ParameterSet const& settings) {
    int const counts = settings.getInt(ImportSetting::CountBound);
    int const points = settings.getInt(ImportSetting::PointBound);
    auto const count = [counts](double& v) {
        if (counts > 0)
            v = v > counts ? counts : v < -counts ? -counts : v;
    };
    auto const list = [points](auto& v) {
        if (points > 0 && v.size() > static_cast<std::size_t>(points))
            v.resize(static_cast<std::size_t>(points));
    };
    for (auto& [name, data] : structs) {
        ComponentData& c = data.component;
        for (double* v : {&c.segments[0], &c.branchNum[0], &c.kruschtlKnots[0], &c.number[0],
                          &data.primitive.resolution, &data.primitive.points})
            count(*v);
        for (Profile* p : {&c.knots, &c.shapeKnots, &c.branchiness, &c.scaleProfile, &c.deviate, &c.geomScale,
                           &c.angleProfile, &c.screwProfile, &c.phototropism, &c.gravitropism, &c.kruschtl,
                           &c.denseProfile, &c.patchPoints, &data.primitive.profile})
            list(*p);
        if (points > 0 && data.switches.size() > static_cast<std::size_t>(points + 15) / 16)
            data.switches.resize(static_cast<std::size_t>(points + 15) / 16);
    }
}

// The walk

std::string createAndRecurse(ParameterSet const& settings, VdrLoader& loader, StructData const& data,
                             HierarchyHelp help, StructMap const& structs) {
    LoadRecord& record = loader.walkRecord();
    if (record.failed())
        return std::string();
    // The object hangs a level below its parent's and one more per variation its switch words put
    // between them; a root hangs at the top, where switch words make none.
    std::size_t const levels = 1 + (record.depth() > 0 ? switchVariations(data.switches) : 0);
    // A struct reached before is hung again, as an instance, under the caller's object, and its
    // whole hierarchy nests there too.
    ObjectNameMap& objects = help.objects();
    if (auto const found = objects.find(data.name); found != objects.end()) {
        if (tooDeep(record, data, record.nesting() + levels - 1 + record.height(found->second)))
            return std::string();
        return found->second;
    }
    if (tooDeep(record, data, record.nesting() + levels))
        return std::string();

    bool const own = ownMaterial(data, help);
    std::string special;
    std::vector<LinkSegment> links;
    std::string const name = createComponent(settings, loader, data, help, special, links);
    if (name.empty() || help.progress().getCancel())
        return std::string();
    objects.emplace(data.name, name);
    if (own)
        giveMaterial(loader, data, help, name);

    Opened const opened(record, name, levels);
    std::string const& type = data.component.type;
    bool const stem = isStem(type);
    std::vector<Child> standard;
    std::vector<Child> specials;
    if (!special.empty())
        standard.push_back({special, nullptr});
    for (std::string const& childName : data.children) {
        auto const child = structs.find(childName);
        if (child == structs.end())
            continue;
        std::string made = createAndRecurse(settings, loader, child->second, help, structs);
        if (record.failed())
            return std::string();
        if (!made.empty())
            (stem ? specials : standard).push_back({std::move(made), &child->second});
    }
    for (std::string const& ribName : data.component.ribs) {
        auto const rib = structs.find(ribName);
        if (rib == structs.end())
            continue;
        if (!stem) {
            msg.error("Found Branch/Rib Link in non Tree/Horn Object \"" + data.name + "\"");
            return std::string();
        }
        std::string made = createAndRecurse(settings, loader, rib->second, help, structs);
        if (record.failed())
            return std::string();
        if (!made.empty())
            standard.push_back({std::move(made), &rib->second});
    }

    // The component counts its children by position: the standard ones (or their holder) first,
    // then the special ones (or theirs). An empty standard holder keeps the special ones second.
    bool const group = groupsChildren(type) && ((standard.empty() && !specials.empty()) || standard.size() > 1);
    std::string standardHolder;
    // A holder that cannot be made fails the struct like any failed creation, rather than leave
    // its children at the top level or out of place.
    if (group && (standardHolder = makeHolder(loader, "Standard_Link")).empty())
        return std::string();
    // A leaf's first standard child (a rib) hangs on its tip, turned as the tip's children are.
    std::optional<VdrLoader::Matrix> const ribTurn =
        type == "Leaf" && !group && !standard.empty() ? loader.tipTurn(name) : std::nullopt;
    for (std::size_t i = 0; i < standard.size(); ++i) {
        if (i == 0 && ribTurn) {
            if (!hangThroughHolder(loader, std::span(standard).first(1), *ribTurn, name))
                return std::string();
        } else {
            hangChild(loader, standard[i], group ? standardHolder : name);
        }
    }
    if (group)
        hang(loader, standardHolder, name);
    // Where the stem's object leaves its tip unturned and the classic stem turns it, a holder
    // turned as the classic tip is carries what hangs there.
    std::optional<VdrLoader::Matrix> const tipTurn =
        stem && !specials.empty() ? loader.tipTurn(name) : std::nullopt;
    if (specials.size() > 1 || tipTurn) {
        if (!hangThroughHolder(loader, specials, tipTurn.value_or(VdrLoader::Matrix()), name))
            return std::string();
    } else if (specials.size() == 1) {
        hangChild(loader, specials.front(), name);
    }
    // Only structs and their switch variations count, as on the way down: the struct's own
    // primitive (no struct) adds no level.
    std::size_t height = 1;
    for (auto const* list : {&standard, &specials})
        for (Child const& child : *list)
            if (child.from)
                height = std::max(height, 1 + switchVariations(child.from->switches) + record.height(child.name));
    record.completed(name, height);
    return name;
}

bool insertWithSwitchRec(VdrLoader& loader, std::string const& child, std::string const& parent,
                         SwitchWords const& switches, int last) {
    LoadRecord& record = loader.walkRecord();
    // The chain is made of new objects, so it closes a loop exactly when a direct insertion would.
    if (refuseCycle(record, child, parent))
        return false;
    // The variations top-down, the child at the bottom, then each variation's null bottom-up: the
    // calls of one nesting per clear bit, in their order, without a stack frame per bit.
    std::vector<std::pair<std::string, long>> chain;
    std::string above = parent;
    long const bits = 16 * static_cast<long>(switches.size());
    for (long i = static_cast<long>(last) + 1 < 0 ? 0 : static_cast<long>(last) + 1; i < bits; ++i) {
        if (switches[static_cast<std::size_t>(i / 16)].test(static_cast<std::size_t>(i % 16)))
            continue;
        std::string variation = loader.createVariation("Switch_" + std::to_string(i), 3, 4357, static_cast<int>(i));
        record.created(variation);
        if (variation.empty() || record.failed())
            return false;
        hang(loader, variation, above);
        above = variation;
        chain.emplace_back(std::move(variation), i);
    }
    if (!hang(loader, child, above))
        return false;
    for (auto link = chain.rbegin(); link != chain.rend(); ++link) {
        std::string const null = makeHolder(loader, "Switch_" + std::to_string(link->second) + "_Null");
        if (null.empty())
            return false;
        hang(loader, null, link->first);
    }
    return true;
}

// Loading a file

bool VdrLoader::load(ParameterSet const& settings, std::string const& path) {
    std::ifstream file(path);
    if (!file) {
        // Only the old colon-separated form ("Disk:dir:file.vdr") is rewritten, into the absolute
        // path it stands for; any other path names exactly the file to open.
        if (path.find(':') == std::string::npos) {
            msg.debug("The file can't be opened!!!");
            return false;
        }
        std::string second = path;
        for (char& c : second)
            if (c == ':')
                c = '/';
        second.erase(0, second.find('/'));
        msg.debug(second);
        file.open(second);
        if (!file) {
            msg.debug("The file can't be opened!!!");
            return false;
        }
    }
    return loadFrom(settings, file);
}

bool VdrLoader::loadFrom(ParameterSet const& settings, std::istream& in) {
    record_.clear();
    materials_.clear();
    progress.init("Loading...");
    progress.setVal(0.0);
    // Every return from here on closes the progress.
    struct ProgressCloser {
        ~ProgressCloser() { progress.clear(); }
    } const closer;

    Chunk root;
    // A file that could not be read to its end is not walked in part.
    if (!root.parse(in))
        return false;
    for (std::string_view line : root.lines) {
        auto const [keyword, value] = splitKeyword(line);
        if (keyword == "Version") {
            std::string text(value);
            std::string const major = tokenize(text, '.');
            msg.verbatim("Verdo File Version : " + std::to_string(readInt(major)) + "." +
                         std::to_string(readInt(text)));
        } else if (keyword == "Background") {
            double rgb[3];
            getArray3(value, rgb);
            setBackgroundColor(mt::Color(toFloat(rgb[0] / 255.0), toFloat(rgb[1] / 255.0), toFloat(rgb[2] / 255.0)));
        }
    }
    KeyFrameMap frames;
    for (auto const& [name, block] : root.children)
        processChunk(*this, block->level, name, *block, frames);
    if (frames.empty())
        return false;
    progress.setVal(0.1);

    // The earliest key frame is the plant; the others are not imported.
    StructMap& structs = frames.begin()->second.structs;
    warnAboutUndefinedStructs(structs);
    boundCounts(structs, settings);
    int const objectBound = settings.getInt(ImportSetting::ObjectBound);
    record_.limitObjects(objectBound > 0 ? static_cast<std::size_t>(objectBound) : 0);
    std::set<std::string> hung;
    for (auto const& [name, data] : structs) {
        hung.insert(data.children.begin(), data.children.end());
        hung.insert(data.component.ribs.begin(), data.component.ribs.end());
    }
    std::vector<StructData const*> roots;
    for (auto const& [name, data] : structs)
        if (!hung.contains(name))
            roots.push_back(&data);
    if (roots.empty()) {
        msg.error("IMPORT: No Root Object(s) found!");
        return false;
    }

    ObjectNameMap objects;
    for (StructData const* root : roots) {
        // Only a camera's plant starts visible.
        HierarchyHelp help(materials_, objects, progress, root->component.type != "Camera");
        std::string const name = createAndRecurse(settings, *this, *root, help, structs);
        if (name.empty())
            return false;
        hang(*this, name, "");
    }
    // A bound on the objects may stop the walk inside an insertion, which drops no branch.
    if (record_.failed())
        return false;
    progress.setVal(1.0);
    return true;
}

} // namespace vd
