/*
 * Reads the blocks of a parsed plant file into records. `processChunk` walks the top level:
 * container blocks recurse, and KeyFrame and Model blocks become `KeyFrame`s whose Model children
 * yield one `StructData` per struct name. Each reader first scans its block's lines, split by
 * `splitKeyword` into keyword and value, then its named sub-blocks. Values assign in place, so
 * unknown keywords leave the defaults from Records.h, and for most keywords a later line overrides
 * an earlier one. Flag keywords only ever set true, and string-list blocks accumulate. A struct
 * reads its component blocks last, after its Primitive, Transform, Switch and Children blocks.
 */
#include "Records.h"

#include <algorithm>
#include <tuple>
#include <utility>

#include "vd/VdrLoader.h"

namespace vd {

namespace {

/// The text between the first two double quotes of a value.
std::string quoted(std::string_view value) {
    // Building a `std::string` copies the text, so the record holds no view into the block's
    // lines.
    return std::string(delimitedView(value, '"', '"'));
}

// Reads one bracketed group of three numbers into a `Triple` as value, minimum and maximum, in
// that order.
Triple bracketTriple(std::string_view value) {
    Triple t;
    getBracketArray3(value, t.data());
    return t;
}

} // namespace

// Ranges

RangeData::RangeData(double start, double end, std::string const& expression, double minimum, double maximum)
    : start(start), end(end), minimum(minimum), maximum(maximum), expression(expression) {}

// `text` is a local view, and `tokenizeView` takes each piece off its front, so field k reads the
// k-th comma-separated piece. "0,1,\"cos\",-1,1" gives start 0, end 1, expression cos, minimum -1
// and maximum 1. "0,1" sets start and end, then meets an empty third piece and returns false with
// the expression and bounds unchanged.
bool RangeData::getFromString(std::string_view text) {
    for (int field = 0; field < 5; ++field) {
        std::string_view piece = tokenizeView(text, ',');
        if (piece.empty())
            return false;
        switch (field) {
        case 0:
            start = readDouble(piece);
            break;
        case 1:
            end = readDouble(piece);
            break;
        case 2:
            // The piece was already cut at commas, so an expression holding a comma is split
            // before the quotes are read.
            expression = quoted(piece);
            break;
        case 3:
            minimum = readDouble(piece);
            break;
        default:
            maximum = readDouble(piece);
            break;
        }
    }
    return true;
}

// Generic blocks

bool isComponentIdentifier(std::string_view name) {
    // An exact, case-sensitive linear search over a fixed table of ten names.
    static constexpr std::string_view names[] = {"Camera", "Leaf",   "PhiBall", "Prune", "Revo",
                                                 "Tree",   "Wreath", "Horn",    "Hydra", "HyperPatch"};
    return std::find(std::begin(names), std::end(names), name) != std::end(names);
}

namespace {

void addStringList(Chunk const& block, std::set<std::string>& names) {
    // Inserts into the caller's set, so repeated blocks (Ribs and Branches both feed `ribs`) add
    // up rather than replace. The set drops duplicate names and keeps them sorted.
    for (std::string_view line : block.lines)
        names.insert(quoted(trimView(line)));
}

} // namespace

// The level is unused, as in the other block readers here.
std::set<std::string> processStringListChunk(unsigned int, Chunk const& block) {
    std::set<std::string> names;
    addStringList(block, names);
    return names;
}

// Words run on across lines: the first word of a second line follows the last word of the first.
// Their position alone gives each word its switch numbers.
SwitchWords processSwitchChunk(unsigned int, Chunk const& block) {
    SwitchWords words;
    for (std::string_view line : block.lines) {
        std::string_view rest(line);
        while (!rest.empty())
            words.emplace_back(readHex(tokenizeView(rest, ',')));
    }
    return words;
}

// Checks the first line for a Size keyword; any other first line, or an empty block, gives an
// empty profile.
Profile processProfileChunk(unsigned int, Chunk const& block) {
    Profile points;
    if (block.lines.empty())
        return points;
    KeywordLine size = splitKeyword(block.lines.front());
    if (size.keyword != "Size")
        return points;
    // A zero or negative count returns here, before it could become a huge `size_t`.
    int count = readInt(size.value);
    if (count <= 0)
        return points;
    // The count is outside input: never reserve more than the lines that are there.
    std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(count), block.lines.size() - 1);
    // The count is capped by the lines after the Size line. "Size 5" with three point lines reads
    // min(5, 4 − 1) = 3 points, and "Size 2" with four point lines reads two and ignores the rest.
    // The block is known to be non-empty here, so `lines.size() - 1` cannot wrap.
    points.reserve(n);
    for (std::size_t i = 1; i <= n; ++i) {
        double xyz[3];
        // Each point line is read as three numbers; its text is not checked for a keyword.
        getArray3(block.lines[i], xyz);
        points.emplace_back(xyz[0], xyz[1], xyz[2]);
    }
    return points;
}

// A recognised line copies all three groups into the three consecutive elements behind the
// matching pointer, so each pointer must reach an array of at least three. Unrecognised lines are
// skipped, and a repeated keyword overwrites the earlier one.
bool processTransformationChunk(unsigned int, Chunk const& block, mt::Vector* scale, mt::Vector* rotation,
                                mt::Point* translation) {
    for (std::string_view line : block.lines) {
        KeywordLine k = splitKeyword(line);
        mt::Point read[3];
        if (k.keyword == "Scale") {
            getBracketVectorArray3(k.value, read);
            std::copy(read, read + 3, scale);
        } else if (k.keyword == "Rotation") {
            getBracketVectorArray3(k.value, read);
            std::copy(read, read + 3, rotation);
        } else if (k.keyword == "Translation") {
            getBracketVectorArray3(k.value, read);
            std::copy(read, read + 3, translation);
        }
    }
    return true;
}

namespace {

// Serves both `PrimitiveData` and `StructData` through their `Placement` base, passing the three
// arrays' storage to `processTransformationChunk`.
void readTransform(unsigned int level, Chunk const& block, Placement& p) {
    processTransformationChunk(level, block, p.scale.data(), p.rotation.data(), p.translation.data());
}

} // namespace

// Primitives

namespace {

// Each colour keyword reads three doubles, narrowed to float through `toFloat`. ALPHA sets `alpha`
// directly and leaves `target` null, so no RGB is read for it. Colours the block does not name
// keep their values.
void readGFXColor(Chunk const& block, GXFColor& colors) {
    for (std::string_view line : block.lines) {
        KeywordLine k = splitKeyword(line);
        mt::Color* target = nullptr;
        if (k.keyword == "AMBIENT")
            target = &colors.ambient;
        else if (k.keyword == "DIFFUSE")
            target = &colors.diffuse;
        else if (k.keyword == "SPECULAR")
            target = &colors.specular;
        else if (k.keyword == "EMISSION")
            target = &colors.emission;
        else if (k.keyword == "ALPHA")
            colors.alpha = readDouble(k.value);
        if (target) {
            double rgb[3];
            getArray3(k.value, rgb);
            *target = mt::Color(toFloat(rgb[0]), toFloat(rgb[1]), toFloat(rgb[2]));
        }
    }
}

} // namespace

// Reads over the current values: lines first, then sub-blocks.
bool PrimitiveData::getFromChunk(unsigned int level, Chunk const& block) {
    for (std::string_view line : block.lines) {
        // Separator and Deformable are true only for the exact text TRUE. Use_GFXColor, Flat,
        // ApplyProfil3D and ApplyProfil are set by the keyword alone: their values are not read,
        // so "Flat FALSE" still sets `flat`, and no later block clears them.
        auto [key, value] = splitKeyword(line);
        if (key == "Type")
            type = quoted(value);
        else if (key == "Points")
            points = readDouble(value);
        else if (key == "Separator")
            separator = value == "TRUE";
        else if (key == "Deformable")
            deformable = value == "TRUE";
        else if (key == "TorusMinor")
            torusMinor = bracketTriple(value);
        else if (key == "Resolution")
            resolution = readDouble(value);
        else if (key == "Displace")
            displace.getFromString(value);
        else if (key == "Color")
            colorName = quoted(value);
        else if (key == "Texture")
            texture = quoted(value);
        else if (key == "Texture_File")
            textureFile = quoted(value);
        else if (key == "Texture_Handler")
            textureHandler = readInt(value);
        else if (key == "Texture_Mode")
            textureHandler = 0;
        else if (key == "Texture_ScaleS")
            textureScaleS = bracketTriple(value);
        else if (key == "Texture_ScaleT")
            textureScaleT = bracketTriple(value);
        else if (key == "Texture_ShiftS")
            textureShiftS = bracketTriple(value);
        else if (key == "Texture_ShiftT")
            textureShiftT = bracketTriple(value);
        else if (key == "Texture_Speed")
            textureSpeed = bracketTriple(value);
        else if (key == "Alpha")
            alpha = bracketTriple(value);
        else if (key == "Attractor_Center")
            attractorCenter = readDouble(value);
        else if (key == "Attractor_Strength")
            attractorStrength = bracketTriple(value);
        else if (key == "Attractor_Mode")
            attractorMode = readInt(value);
        else if (key == "Use_GFXColor")
            useGFXColor = true;
        else if (key == "Flat")
            flat = true;
        else if (key == "ApplyProfil3D")
            applyProfil3D = true;
        else if (key == "ApplyProfil")
            applyProfil = true;
    }
    // A Profil block replaces the whole profile, a GFXColor block changes only the colours it
    // names, and a Transform block changes only the parts it has lines for.
    for (auto const& [name, sub] : block.children) {
        if (name == "Transform")
            readTransform(level + 1, *sub, *this);
        else if (name == "GFXColor")
            readGFXColor(*sub, gfxColors);
        else if (name == "Profil")
            profile = processProfileChunk(level + 1, *sub);
    }
    return true;
}

// Components

void ComponentData::getFromChunk(unsigned int level, std::string const& blockType, Chunk const& block) {
    // The type is fixed before the lines are read, because Segments, Scale, Shape and Dense are
    // read according to it.
    type = blockType;
    bool const leaf = type == "Leaf";
    bool const tree = type == "Tree";
    bool const rangeScale = type == "Horn" || type == "PhiBall" || type == "Hydra";
    for (std::string_view line : block.lines) {
        auto [key, value] = splitKeyword(line);
        if (key == "Segments") {
            // A Leaf block reads one plain number, so "Segments 8" gives {8, 8, 8}. Other types
            // read a bracketed triple.
            if (leaf)
                segments.fill(readDouble(value));
            else
                segments = bracketTriple(value);
        } else if (key == "Top") {
            top = value == "TRUE";
        } else if (key == "Scale") {
            // For Horn, PhiBall and Hydra, Scale is range text; for every other type it is three
            // brace groups copied into `scale`.
            if (rangeScale) {
                scaleRange.getFromString(value);
            } else {
                mt::Point read[3];
                getBracketVectorArray3(value, read);
                std::copy(read, read + 3, scale.begin());
            }
        } else if (key == "Shape") {
            // A Tree block leaves `shape` at its default or a previous block's value.
            if (!tree)
                shape.getFromString(value);
        } else if (key == "Dense") {
            if (!tree)
                dense.getFromString(value);
        } else if (key == "Steps") {
            steps.getFromString(value);
        } else if (key == "Flap") {
            flap.getFromString(value);
        } else if (key == "Screw") {
            screw.getFromString(value);
        } else if (key == "RotX") {
            rotX.getFromString(value);
        } else if (key == "RotY") {
            rotY.getFromString(value);
        } else if (key == "RotZ") {
            rotZ.getFromString(value);
        } else if (key == "TrX") {
            trX.getFromString(value);
        } else if (key == "TrY") {
            trY.getFromString(value);
        } else if (key == "TrZ") {
            trZ.getFromString(value);
        } else if (key == "Smooth") {
            smooth = true;
        } else if (key == "Characteristic") {
            characteristic = readInt(value);
        } else if (key == "ApplyShape") {
            applyShape = true;
        } else if (key == "MoveScale") {
            moveScale = readDouble(value);
        } else if (key == "Length" || key == "Len") {
            length = bracketTriple(value);
        } else if (key == "Spline") {
            spline = true;
        } else if (key == "Pairs") {
            pairs = readInt(value);
        } else if (key == "Branch_Num") {
            branchNum = bracketTriple(value);
        } else if (key == "KruschtlKnots") {
            kruschtlKnots = bracketTriple(value);
        } else if (key == "IniScale") {
            iniScale = bracketTriple(value);
        } else if (key == "Version") {
            // This is the version `createPrimitive` hands to the loader's `treeSectionTurn` for a
            // Tree's Tube or Area.
            version = readUint16(value);
        } else if (key == "Number") {
            number = bracketTriple(value);
        } else if (key == "Radius") {
            radius = bracketTriple(value);
        } else if (key == "Influence") {
            influence = bracketTriple(value);
        } else if (key == "Fan") {
            fan.getFromString(value);
        } else if (key == "Trans") {
            trans.getFromString(value);
        } else if (key == "Angle") {
            angle.getFromString(value);
        } else if (key == "Twist") {
            twist.getFromString(value);
        } else if (key == "Spin") {
            spin.getFromString(value);
        } else if (key == "Translation") {
            translation = bracketTriple(value);
        } else if (key == "Method") {
            method = readUint16(value);
        } else if (key == "Basis") {
            basis = readUint16(value);
        } else if (key == "Operation") {
            operation = readUint16(value);
        } else if (key == "Deform_Points") {
            deformPoints = value == "TRUE";
        } else if (key == "Separator") {
            separator = value == "TRUE";
        }
    }
    // A profile sub-block replaces the whole default, even with an empty result. A Scale block
    // without a Size line turns the three-point `scaleProfile` into an empty one. Ribs and
    // Branches only add names.
    for (auto const& [name, sub] : block.children) {
        Profile* target = nullptr;
        if (name == "Ribs" || name == "Branches")
            addStringList(*sub, ribs);
        else if (name == "Knots")
            target = &knots;
        else if (name == "ShapeKnots" || name == "Shape")
            target = &shapeKnots;
        else if (name == "Branchiness")
            target = &branchiness;
        else if (name == "Scale")
            target = &scaleProfile;
        else if (name == "Deviate")
            target = &deviate;
        else if (name == "GeomScale")
            target = &geomScale;
        else if (name == "Angle")
            target = &angleProfile;
        else if (name == "Screw")
            target = &screwProfile;
        else if (name == "Phototropism")
            target = &phototropism;
        else if (name == "Gravitropism")
            target = &gravitropism;
        else if (name == "Kruschtl")
            target = &kruschtl;
        else if (name == "Dense")
            target = &denseProfile;
        else if (name == "Patch_Points")
            target = &patchPoints;
        if (target)
            *target = processProfileChunk(level + 1, *sub);
    }
}

// Structs

namespace {

/// The name the struct reader gives a Struct block: that of its last Name line.
std::string structName(Chunk const& block) {
    // The view points into the block's own lines and is copied on return. A struct without a Name
    // line is keyed by the empty string.
    std::string_view name;
    for (std::string_view line : block.lines) {
        auto [key, value] = splitKeyword(line);
        if (key == "Name")
            name = delimitedView(value, '"', '"');
    }
    return std::string(name);
}

} // namespace

StructData::StructData(unsigned int level, Chunk const& block) {
    // The name is taken in the same pass over the lines: that of the last Name line, as
    // `structName` gives it.
    std::string_view nameText;
    for (std::string_view line : block.lines) {
        auto [key, value] = splitKeyword(line);
        if (key == "Name")
            nameText = delimitedView(value, '"', '"');
        else if (key == "Photo_Dir")
            photoDir = std::string(value);
        else if (key == "Photo_Mode")
            photoMode = std::string(value);
        else if (key == "Photo")
            photo = bracketTriple(value);
        else if (key == "Existence")
            existence.getFromString(value);
        else if (key == "Hide")
            hide = true;
    }
    // With several component blocks, each one sets `type` in turn, so the last one's type stands,
    // while fields it does not set keep earlier blocks' values.
    name = nameText;
    // Children names accumulate, a Switch block replaces all switch words, and a Primitive block
    // reads over the primitive's current values.
    for (auto const& [blockName, sub] : block.children) {
        if (blockName == "Children")
            addStringList(*sub, children);
        else if (blockName == "Primitive")
            primitive.getFromChunk(level + 1, *sub);
        else if (blockName == "Transform")
            readTransform(level + 1, *sub, *this);
        else if (blockName == "Switch")
            switches = processSwitchChunk(level + 1, *sub);
    }
    // Component blocks come in a pass of their own, after every other block.
    for (auto const& [blockName, sub] : block.children)
        if (isComponentIdentifier(blockName))
            component.getFromChunk(level + 1, blockName, *sub);
}

// Key frames and the file's top level

KeyFrame::KeyFrame(unsigned int level, Chunk const& block) {
    // `timeText` keeps the Time value as written, and `time` holds its parsed number.
    for (std::string_view line : block.lines) {
        auto [key, value] = splitKeyword(line);
        if (key == "Name") {
            name = quoted(value);
        } else if (key == "Time") {
            timeText = std::string(value);
            time = readDouble(value);
        }
    }
    // Every Model block of the frame fills the same `structs` map, so a struct named again in a
    // later Model block replaces the earlier one.
    for (auto const& [blockName, sub] : block.children)
        if (blockName == "Model")
            processModelChunk(level + 1, *sub, this);
}

// Returns false for a null frame and reads nothing.
bool processModelChunk(unsigned int level, Chunk const& block, KeyFrame* frame) {
    if (!frame)
        return false;
    auto& structs = frame->structs;
    for (auto const& [blockName, sub] : block.children) {
        if (blockName != "Struct")
            continue;
        // A struct is some 3 KB; it is read straight into its map node rather than built
        // beside the map and moved in.
        std::string key = structName(*sub);
        // A found name is overwritten by a struct built in full from the new block, with nothing
        // merged from the old one. A new name is constructed in its map node by `emplace_hint` at
        // the position `lower_bound` found.
        auto at = structs.lower_bound(key);
        if (at != structs.end() && at->first == key)
            at->second = StructData(level + 1, *sub);
        else
            structs.emplace_hint(at, std::piecewise_construct, std::forward_as_tuple(std::move(key)),
                                 std::forward_as_tuple(level + 1, *sub));
    }
    return true;
}

bool processChunk(VdrLoader& loader, unsigned int level, std::string const& name, Chunk const& block,
                  KeyFrameMap& frames) {
    // Each Frames line calls `setNFrames`, so the last one in a Queue block gives the final count.
    bool const queue = name == "Queue";
    if (queue || name == "Unit" || name == "Entity" || name == "KeySequence") {
        if (queue)
            for (std::string_view line : block.lines) {
                auto [key, value] = splitKeyword(line);
                if (key == "Frames")
                    loader.setNFrames(readInt(value));
            }
        // The nesting of these blocks is bounded by the parser's level limit.
        for (auto const& [blockName, sub] : block.children)
            processChunk(loader, level + 1, blockName, *sub, frames);
    } else if (name == "KeyFrame") {
        KeyFrame frame(level, block);
        // The time is copied first, so the key does not refer into the frame that the same call
        // moves from.
        double time = frame.time;
        frames.insert_or_assign(time, std::move(frame));
    } else if (name == "Model") {
        // A bare Model block becomes a default frame named "Key 1" at time 0. It replaces any
        // frame already at 0.0, including an earlier KeyFrame block whose Time is 0.
        KeyFrame frame;
        processModelChunk(level, block, &frame);
        frames.insert_or_assign(0.0, std::move(frame));
    }
    return true;
}

} // namespace vd
