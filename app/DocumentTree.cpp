/*
 * Prints the document as text in three parts. printDocument walks the top-level objects, and
 * printObject writes one indented line per object before recursing into its children, marking the
 * children a consuming generator takes in. For generators, addCounts sums the polygons and points
 * of their caches. Materials follow, with the colour channel, then totals taken from the already
 * evaluated Geometry rather than from the objects.
 */
#include "DocumentTree.h"

#include <cstdio>

#include "Names.h"
#include "Terminal.h"
#include "VariableTag.h"

namespace cli {

namespace {

struct Counts {
    Int32 polygons = 0;
    Int32 points = 0;
};

/// The polygons and points drawn for a cache: its polygon objects, the caches of the generators
/// in it in their place, and the children that no generator consumes.
void addCounts(BaseObject* op, Counts& c) {
    // Walks the whole sibling chain. An object with a cache is counted through the cache alone, so
    // a generator's own polygons never add to the sum.
    for (; op; op = op->GetNext()) {
        if (op->GetCache()) {
            addCounts(op->GetCache(), c);
        } else if (op->GetType() == Opolygon) {
            auto* p = static_cast<PolygonObject*>(op);
            c.polygons += p->GetPolygonCount();
            c.points += p->GetPointCount();
        }
        // Children of a generator that consumes its input are already in its cache, so only other
        // children are descended into.
        if (!((op->GetInfo() & OBJECT_GENERATOR) && (op->GetInfo() & OBJECT_INPUT)))
            addCounts(op->GetDown(), c);
    }
}

std::string quoted(String const& s) {
    std::string out(1, '"');
    out += printable(host::utf8(s));
    out += '"';
    return out;
}

std::string nameOf(BaseList2D const* node) {
    // A name with no content prints as (no name) instead of an empty pair of quotes.
    return node->GetName().Content() ? quoted(node->GetName()) : std::string("(no name)");
}

// The texts here are appended piece by piece: prepending a literal to a temporary string makes
// GCC 12 at -O3 warn of an overlapping copy that cannot happen.
std::string tagText(host::Session const& session, BaseTag* tag) {
    std::string text = tagTypeName(session, tag->GetType());
    if (tag->GetType() == Tpolygonselection) {
        text += ' ';
        text += quoted(tag->GetName());
        text += " (";
        text += std::to_string(static_cast<SelectionTag*>(tag)->GetBaseSelect()->GetCount());
        text += " polygons)";
    } else if (tag->GetType() == Ttexture) {
        BaseMaterial* m = static_cast<TextureTag*>(tag)->GetMaterial();
        text += " -> ";
        text += m ? quoted(m->GetName()) : std::string("no material");
        std::string const only = host::utf8(tag->GetDataInstance()->GetString(TEXTURETAG_RESTRICTION));
        if (!only.empty()) {
            text += " on \"";
            text += printable(only);
            text += '"';
        }
    }
    return text;
}

void printObject(host::Session const& session, BaseObject* op, int depth, bool takenIn, std::ostream& out) {
    // Two spaces per level plus two: depth 0 gets 2 spaces, depth 2 gets 6.
    out << std::string(static_cast<std::size_t>(2 + 2 * depth), ' ') << nameOf(op) << " "
        << objectTypeName(session, op->GetType());
    if (op->GetEditorMode() == MODE_OFF)
        out << ", hidden";
    // A taken-in object shows no counts, even as a polygon object, because its geometry appears
    // only through its parent's cache.
    if (takenIn) {
        out << ", taken in by its parent";
    } else if (op->GetType() == Opolygon) {
        auto* p = static_cast<PolygonObject*>(op);
        out << ": " << p->GetPolygonCount() << " polygons, " << p->GetPointCount() << " points";
    } else if (op->GetType() == Ospline || op->GetType() == Oline) {
        out << ": " << static_cast<SegmentedObject*>(op)->GetPointCount() << " points";
    } else if (op->GetInfo() & OBJECT_GENERATOR) {
        Counts c;
        // A generator with no cache passes null, so the loop in addCounts never runs and the line
        // reads generates 0 polygons, 0 points.
        addCounts(op->GetCache(), c);
        out << ": generates " << c.polygons << " polygons, " << c.points << " points";
    }
    std::string tags;
    for (BaseTag* t = op->GetFirstTag(); t; t = t->GetNext()) {
        // The comma goes only between tags, so a single tag prints with none.
        if (!tags.empty())
            tags += ", ";
        tags += tagText(session, t);
    }
    if (!tags.empty())
        out << "; tags: " << tags;
    out << "\n";
    // A generator that consumes its children builds them into its own geometry.
    bool const consumes = takenIn || ((op->GetInfo() & OBJECT_GENERATOR) && (op->GetInfo() & OBJECT_INPUT));
    for (BaseObject* child = op->GetDown(); child; child = child->GetNext())
        printObject(session, child, depth + 1, consumes, out);
}

std::string colourText(Vector64 const& c) {
    char buf[64];
    // Three significant digits per channel: (1, 0.5, 0.123456) prints as (1, 0.5, 0.123).
    std::snprintf(buf, sizeof buf, "(%.3g, %.3g, %.3g)", c.x, c.y, c.z);
    return buf;
}

} // namespace

void printDocument(host::Session const& session, BaseDocument* doc, Geometry const& geometry, std::ostream& out) {
    out << "Objects:\n";
    if (!doc->GetFirstObject())
        out << "  (none)\n";
    for (BaseObject* op = doc->GetFirstObject(); op; op = op->GetNext())
        printObject(session, op, 0, false, out);

    out << "Materials:\n";
    if (!doc->GetFirstMaterial())
        out << "  (none)\n";
    for (BaseMaterial* base = doc->GetFirstMaterial(); base; base = base->GetNext()) {
        out << "  " << nameOf(base);
        // Only materials of type Mmaterial show a colour and texture; any other material prints
        // its name alone.
        if (base->GetType() == Mmaterial) {
            auto* m = static_cast<Material*>(base);
            BaseContainer const colour = m->GetChannel(CHANNEL_COLOR)->GetData();
            out << ": colour " << colourText(colour.GetVector(BASECHANNEL_COLOR_EX));
            std::string const texture = host::utf8(colour.GetString(BASECHANNEL_TEXTURE));
            if (!texture.empty())
                out << ", texture " << printable(texture);
        }
        out << "\n";
    }

    // Line segments are summed across every LinePart, and the count is printed only when at least
    // one exists.
    Int32 segments = 0;
    for (LinePart const& l : geometry.lines)
        segments += static_cast<Int32>(l.segments.size());
    // These totals come from the evaluated geometry, which leaves out hidden objects, so they can
    // differ from the sums of the object lines above.
    out << "Evaluated: " << counted(geometry.meshes.size(), "polygon object", "polygon objects") << ", "
        << counted(static_cast<std::size_t>(geometry.polygonCount()), "polygon", "polygons") << ", "
        << counted(static_cast<std::size_t>(geometry.pointCount()), "point", "points");
    if (segments > 0)
        out << ", " << counted(static_cast<std::size_t>(segments), "line", "lines");
    out << "\n";
}

} // namespace cli
