#include "Geometry.h"

#include <utility>

#include "Evaluation.h"
#include "Session.h"
#include "VariableTag.h"

namespace cli {

namespace {

/// A texture tag's material and where it lays it.
struct Texture {
    BaseMaterial* material = nullptr;
    std::string restriction;
    std::array<Float, 4> placement{0.0, 0.0, 1.0, 1.0};
};

Texture textureOf(BaseTag* tag) {
    auto* t = static_cast<TextureTag*>(tag);
    BaseContainer const* bc = t->GetDataInstance();
    Texture out;
    out.material = t->GetMaterial();
    out.restriction = host::utf8(bc->GetString(TEXTURETAG_RESTRICTION));
    out.placement = {bc->GetFloat(TEXTURETAG_OFFSETX), bc->GetFloat(TEXTURETAG_OFFSETY),
                     bc->GetFloat(TEXTURETAG_LENGTHX, 1.0), bc->GetFloat(TEXTURETAG_LENGTHY, 1.0)};
    return out;
}

/// The corners the other way round, (d, c, b, a); a triangle (c, b, a, a) stays a triangle.
template <typename Corners> void turnAround(Corners& q, bool triangle) {
    if (triangle) {
        std::swap(q.a, q.c);
        q.d = q.c;
    } else {
        std::swap(q.a, q.d);
        std::swap(q.b, q.c);
    }
}

SelectionTag* selectionNamed(BaseObject* op, std::string const& name) {
    for (Int32 i = 0; BaseTag* t = op->GetTag(Tpolygonselection, i); ++i)
        if (host::utf8(t->GetName()) == name)
            return static_cast<SelectionTag*>(t);
    return nullptr;
}

void addMesh(PolygonObject* op, Matrix64 const& mg, Texture const& inherited, std::vector<Texture> const& own,
             Geometry& out) {
    MeshPart part;
    part.name = host::utf8(op->GetName());
    Int32 const pc = op->GetPointCount();
    Int32 const vc = op->GetPolygonCount();
    part.points.reserve(static_cast<std::size_t>(pc));
    for (Int32 i = 0; i < pc; ++i)
        part.points.push_back(mg * op->GetPointR()[i]);
    part.polygons.assign(op->GetPolygonR(), op->GetPolygonR() + vc);
    if (auto* uvw = static_cast<UVWTag*>(op->GetTag(Tuvw))) {
        part.uvw.reserve(static_cast<std::size_t>(vc));
        for (Int32 i = 0; i < vc; ++i)
            part.uvw.push_back(uvw->GetSlow(i));
    }
    // The host takes a polygon's side in its object's axes and carries it by the object's matrix;
    // flattened into world space through a mirroring matrix, the corners turn around to keep it.
    if (Dot(Cross(mg.v1, mg.v2), mg.v3) < 0.0) {
        for (std::size_t i = 0; i < part.polygons.size(); ++i) {
            bool const triangle = part.polygons[i].IsTriangle();
            turnAround(part.polygons[i], triangle);
            if (i < part.uvw.size())
                turnAround(part.uvw[i], triangle);
        }
    }
    part.materials.assign(static_cast<std::size_t>(vc), inherited.material);
    part.placements.assign(static_cast<std::size_t>(vc), inherited.placement);
    // Tags further right lay their material over the ones before them, as the host renders.
    for (Texture const& t : own) {
        if (t.restriction.empty()) {
            part.materials.assign(static_cast<std::size_t>(vc), t.material);
            part.placements.assign(static_cast<std::size_t>(vc), t.placement);
            continue;
        }
        SelectionTag* selection = selectionNamed(op, t.restriction);
        if (!selection)
            continue;
        for (Int32 i : selection->GetBaseSelect()->indices()) {
            if (i < vc) {
                part.materials[static_cast<std::size_t>(i)] = t.material;
                part.placements[static_cast<std::size_t>(i)] = t.placement;
            }
        }
    }
    out.meshes.push_back(std::move(part));
}

void addLine(BaseObject* op, LineObject const* line, Matrix64 const& mg, Geometry& out) {
    LinePart part;
    part.name = host::utf8(op->GetName());
    Int32 const pc = line->GetPointCount();
    Vector64 const* points = line->GetPointR();
    auto segment = [&](Int32 first, Int32 count, bool closed) {
        std::vector<Vector64> s;
        for (Int32 i = first; i < first + count && i < pc; ++i)
            s.push_back(mg * points[i]);
        if (closed && s.size() > 2)
            s.push_back(s.front());
        if (s.size() > 1)
            part.segments.push_back(std::move(s));
    };
    if (line->GetSegmentCount() == 0) {
        segment(0, pc, false);
    } else {
        Int32 first = 0;
        for (Int32 i = 0; i < line->GetSegmentCount(); ++i) {
            Segment const& sg = line->GetSegmentR()[i];
            segment(first, sg.cnt, sg.closed);
            first += sg.cnt;
        }
    }
    if (!part.segments.empty())
        out.lines.push_back(std::move(part));
}

/// Whether op is hidden in the viewport: its own editor mode, or its parent's when it has none.
bool hidden(BaseObject* op, bool parentHidden) {
    Int32 const mode = op->GetEditorMode();
    return mode == MODE_OFF || (mode != MODE_ON && parentHidden);
}

/// Draws op and what lies below it. `above` is the world matrix op's parent chain stands in (the
/// generator's, inside a cache, where objects sit in no document); `inherited` the texture that
/// dresses op from above; `parentHidden` whether the viewport hides op's parent.
void draw(BaseObject* op, Matrix64 const& above, Texture const& inherited, bool parentHidden, HierarchyHelp* hh,
          Geometry& out) {
    Matrix64 const mg = above * op->GetMl();
    bool const off = hidden(op, parentHidden);
    std::vector<Texture> own;
    Texture passed = inherited;
    for (Int32 i = 0; BaseTag* t = op->GetTag(Ttexture, i); ++i) {
        own.push_back(textureOf(t));
        // An unrestricted texture tag also dresses what hangs below, unless it has its own.
        if (own.back().restriction.empty())
            passed = own.back();
    }
    if (BaseObject* cache = op->GetCache()) {
        // A generator is drawn as what it made; its cache sits below it.
        for (BaseObject* c = cache; c; c = c->GetNext())
            draw(c, mg, passed, off, hh, out);
    } else if (off) {
        // Not drawn; a child that shows itself still is.
    } else if (op->GetType() == Opolygon) {
        // What the modifiers and deformations above made of it, when they bent it.
        BaseObject* bent = host::deformedForm(op);
        addMesh(static_cast<PolygonObject*>(bent ? bent : op), mg, inherited, own, out);
    } else if (op->GetType() == Oline) {
        addLine(op, static_cast<LineObject*>(op), mg, out);
    } else if (op->GetInfo() & OBJECT_ISSPLINE) {
        // The line form stays the spline's (it is freed with it); the evaluation's, bent by what
        // lies above, when it made one.
        auto* line = static_cast<LineObject*>(host::deformedForm(op));
        if (!line)
            line = op->GetVirtualLineObject(op, hh, Matrix64(), false, false, nullptr, nullptr);
        if (line)
            addLine(op, line, mg, out);
    }
    // A generator that consumes its children shows them only through its cache.
    bool const consumes = (op->GetInfo() & OBJECT_GENERATOR) && (op->GetInfo() & OBJECT_INPUT);
    if (!consumes)
        for (BaseObject* child = op->GetDown(); child; child = child->GetNext())
            draw(child, mg, passed, off, hh, out);
}

} // namespace

Int32 Geometry::polygonCount() const {
    Int32 n = 0;
    for (MeshPart const& m : meshes)
        n += static_cast<Int32>(m.polygons.size());
    return n;
}

Int32 Geometry::pointCount() const {
    Int32 n = 0;
    for (MeshPart const& m : meshes)
        n += static_cast<Int32>(m.points.size());
    return n;
}

Geometry collectGeometry(BaseDocument* doc) {
    Geometry out;
    BaseThread thread;
    HierarchyHelp hh(doc, 1.0, &thread);
    for (BaseObject* op = doc->GetFirstObject(); op; op = op->GetNext())
        draw(op, Matrix64(), Texture(), false, &hh, out);
    return out;
}

} // namespace cli
