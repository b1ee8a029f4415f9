/*
 * Implements the node data of the plug-in's branch, phyllotaxis, hydra and variation generators
 * and of its tropism and deviation modifiers, and registers them together with the curvature
 * spline. Most classes grey out attribute fields according to other values in their container
 * through GetDEnabling, and they hand every other id to VerdoObjectData. The branch, phyllotaxis
 * and hydra generators build default children when prepared from the menu. The branch object keeps
 * its preset selector and node curves in step inside SetDParameter. The two modifiers mark their
 * data dirty in CheckDirty when a linked target, the parent or the grandparent changes.
 */
#include "ComponentObjects.h"

#include <algorithm>
#include <new>
#include <numbers>

#include "CurvatureSplineData.h"
#include "CurveDataType.h"
#include "Main.h"
#include "BaseDocument.h"
#include "PluginIds.h"
#include "Registration.h"

namespace {

constexpr double kPi = std::numbers::pi;

/// Info flags of a generator that takes input objects, and of a modifier.
constexpr Int32 kGeneratorInfo = OBJECT_GENERATOR | OBJECT_INPUT;
constexpr Int32 kModifierInfo = OBJECT_MODIFIER;

/// The id the attribute manager asks about.
Int32 idOf(DescID const& id) {
    // Only the first level of the DescID is read, so a sub-component of a compound parameter is
    // treated like its top-level parameter.
    return id[0].id;
}

BaseContainer const* dataOf(GeListNode* node) {
    return static_cast<BaseList2D*>(node)->GetDataInstance();
}

/// Registers an object under its menu prefix and resource string; a missing string leaves the
/// object out and counts as done.
bool registerObject(Int32 id, char const* prefix, Int32 nameString, Int32 info, DataAllocator* alloc,
                    char const* description, char const* icon) {
    // An empty name returns true, so a missing string neither registers the object nor fails the
    // whole registration. The icon base "branch" becomes "branch.tif" and "branch_small.tif".
    String const name = GeLoadString(nameString);
    if (!name.Content())
        return true;
    std::string const base(icon);
    return RegisterObjectPlugin(id, String(prefix) + name, info, alloc, String(description),
                                String((base + ".tif").c_str()), String((base + "_small.tif").c_str()), 0);
}

// Node preset rows: the flap and screw curves' constant value, whorl and pairs.
struct PresetRow {
    double flap;
    double screw;
    bool pairs;
};
// Selector value p reads row p - 1. For example, preset 3 sets flap π and screw π without pairs,
// and preset 2 sets flap π/2 with the golden-angle screw.
constexpr PresetRow kPresets[BranchPreset::Count] = {
    {kPi, BranchPreset::GoldenAngle, false}, {kPi / 2, BranchPreset::GoldenAngle, false},
    {kPi, kPi, false},                       {kPi / 2, kPi, false},
    {kPi, kPi, true},                        {kPi / 2, kPi, true},
};

// These are the node parameters the presets write. Editing any of them switches the selector to
// Custom.
constexpr Int32 kNodeFlap = 1305;
constexpr Int32 kNodeWhorl = 1308;
constexpr Int32 kNodeScrew = 1309;
constexpr Int32 kNodePairs = 1311;

// Angles are stored in radians, so degrees(80.0) gives about 1.396.
constexpr double degrees(double d) {
    return d * kPi / 180.0;
}

/// A Phong tag with the angle limit on at 80 degrees; null when it cannot be made.
BaseTag* phongTag() {
    BaseTag* tag = BaseTag::Alloc(Tphong);
    if (tag) {
        BaseContainer* bc = tag->GetDataInstance();
        bc->SetBool(1001, true);
        bc->SetFloat(1002, degrees(80.0));
    }
    return tag;
}

// Writes a constant curve with the value y at both ends over [min, max]. For example, preset 2's
// flap stays π/2 across −π to 2π.
void setCurve(BaseContainer* bc, Int32 id, double min, double max, double y) {
    bc->SetData(id, GeData(PluginId::CurveDataType, CurveDataType(vd::CurveParam(min, max, y, y, "id"))));
}

} // namespace

// Branch

NodeData* BranchObject::Alloc() {
    return new (std::nothrow) BranchObject;
}

Bool BranchObject::Init(GeListNode* node) {
    if (!VerdoObjectData::Init(node))
        return false;
    BaseContainer* bc = static_cast<BaseList2D*>(node)->GetDataInstance();
    // The selector is written straight into the container, so SetDParameter's preset handling does
    // not run here and the node curves keep their defaults.
    bc->SetInt32(BranchPreset::Selector, 1);
    bc->SetInt32(1005, 5);
    return true;
}

Bool BranchObject::GetDEnabling(GeListNode* node, DescID const& id, GeData const& t_data, Int32 flags,
                                BaseContainer const* itemdesc) {
    BaseContainer const* bc = dataOf(node);
    switch (idOf(id)) {
    case 1303:
        return bc->GetBool(1323);
    case 1310:
        return bc->GetBool(1330);
    case kNodeWhorl:
        // The whorl field stays greyed out while the pairs value reads as 1. Fields 1303 and 1310
        // follow the switches 1323 and 1330.
        return bc->GetInt32(kNodePairs) != 1;
    default:
        return VerdoObjectData::GetDEnabling(node, id, t_data, flags, itemdesc);
    }
}

Bool BranchObject::SetDParameter(GeListNode* node, DescID const& id, GeData const& t_data, Int32& flags) {
    BaseContainer* bc = static_cast<BaseList2D*>(node)->GetDataInstance();
    Int32 const which = idOf(id);
    // Editing a node parameter by hand moves the selector to Custom, so the selector no longer
    // names a preset the values have left.
    if (which == kNodeFlap || which == kNodeWhorl || which == kNodeScrew || which == kNodePairs) {
        bc->SetInt32(BranchPreset::Selector, BranchPreset::Custom);
    } else if (which == BranchPreset::Selector) {
        Int32 const preset = t_data.GetInt32();
        // A selector value outside 1..Count, such as Custom, leaves the curves, whorl and pairs
        // untouched.
        if (preset >= 1 && preset <= BranchPreset::Count) {
            PresetRow const& row = kPresets[preset - 1];
            setCurve(bc, kNodeFlap, -kPi, 2 * kPi, row.flap);
            setCurve(bc, kNodeScrew, 0, 2 * kPi, row.screw);
            bc->SetInt32(kNodeWhorl, 1);
            bc->SetBool(kNodePairs, row.pairs);
            if (preset == 4) {
                bc->SetInt32(BranchPreset::Selector, 4);
                flags |= DESCFLAGS_SET_PARAM_SET;
            }
        }
    }
    return VerdoObjectData::SetDParameter(node, id, t_data, flags);
}

Bool BranchObject::Message(GeListNode* node, Int32 type, void* data) {
    if (type == MSG_MENUPREPARE) {
        auto* op = static_cast<BaseObject*>(node);
        BaseObject* circle = BaseObject::Alloc(Ocircle);
        SplineObject* path = SplineObject::Alloc(3, SPLINETYPE_CUBIC);
        BaseTag* phong = phongTag();
        // If any of the three allocations fails, all three are freed and nothing is inserted under
        // the object.
        if (!circle || !path || !phong) {
            BaseObject::Free(circle);
            BaseObject* p = path;
            BaseObject::Free(p);
            BaseTag::Free(phong);
            return false;
        }
        BaseContainer* c = circle->GetDataInstance();
        c->SetInt32(2300, 0);
        c->SetFloat(2012, 20.0);
        c->SetInt32(1001, 3);
        c->SetFloat(1004, degrees(20.0));
        // The circle goes in first and the path after it, so the circle is the first child and the
        // path the second.
        circle->InsertUnder(op);

        Vector64* points = path->GetPointW();
        points[0] = Vector64(0, 0, 0);
        points[1] = Vector64(0, 200, 0);
        points[2] = Vector64(0, 400, 0);
        path->GetDataInstance()->SetInt32(1001, 2);
        path->GetDataInstance()->SetInt32(1003, 9);
        // The three points run straight up the Y axis at 0, 200 and 400. MSG_UPDATE follows the
        // direct point writes so the spline takes them in.
        path->Message(MSG_UPDATE);
        path->InsertAfter(circle);

        phong->GetDataInstance()->SetBool(1003, true);
        op->InsertTag(phong);
    }
    return VerdoObjectData::Message(node, type, data);
}

// Phyllotaxis

NodeData* PhyllotaxisObject::Alloc() {
    return new (std::nothrow) PhyllotaxisObject;
}

Bool PhyllotaxisObject::GetDEnabling(GeListNode* node, DescID const& id, GeData const& t_data, Int32 flags,
                                     BaseContainer const* itemdesc) {
    BaseContainer const* bc = dataOf(node);
    switch (idOf(id)) {
    case 1303:
        return bc->GetBool(1323);
    case 1508:
        return !bc->GetBool(1507);
    case 1406:
    case 1407:
        return bc->GetInt32(1401) != 0;
    default:
        return VerdoObjectData::GetDEnabling(node, id, t_data, flags, itemdesc);
    }
}

Bool PhyllotaxisObject::Message(GeListNode* node, Int32 type, void*) {
    if (type == MSG_MENUPREPARE) {
        // The new arc's angles span −90 to 90 degrees, converted to radians. It goes in as the
        // last child, after any existing children.
        BaseObject* arc = BaseObject::Alloc(Oarc);
        if (!arc)
            return false;
        BaseContainer* bc = arc->GetDataInstance();
        bc->SetFloat(2001, 100.0);
        bc->SetFloat(2005, degrees(-90.0));
        bc->SetFloat(2006, degrees(90.0));
        arc->InsertUnderLast(node);
    }
    return true;
}

// Hydra

NodeData* HydraObject::Alloc() {
    return new (std::nothrow) HydraObject;
}

Bool HydraObject::GetDEnabling(GeListNode* node, DescID const& id, GeData const& t_data, Int32 flags,
                               BaseContainer const* itemdesc) {
    if (idOf(id) == 1303)
        return dataOf(node)->GetBool(1323);
    return VerdoObjectData::GetDEnabling(node, id, t_data, flags, itemdesc);
}

Bool HydraObject::Message(GeListNode* node, Int32 type, void* data) {
    if (type == MSG_MENUPREPARE) {
        if (BaseDocument* doc = GetActiveDocument()) {
            if (BaseObject* active = doc->GetActiveObject()) {
                // The active object is detached before it is reinserted, so it moves from its
                // place in the scene to the last child of the new hydra. Without an active object
                // a sphere is created instead. If the Phong tag cannot be made, the sphere is
                // still inserted without it. Without an active document nothing is added.
                active->Remove();
                active->InsertUnderLast(node);
            } else if (BaseObject* sphere = BaseObject::Alloc(Osphere)) {
                if (BaseTag* phong = phongTag())
                    sphere->InsertTag(phong);
                sphere->InsertUnderLast(node);
            }
        }
    }
    return VerdoObjectData::Message(node, type, data);
}

Int32 HydraObject::GetHandleCount(BaseObject*) {
    return 1;
}

void HydraObject::GetHandle(BaseObject* op, Int32 i, HandleInfo& info) {
    // The only handle sits on the Y axis at the height stored in 1501. Any other index gives the
    // origin.
    info.position = i == 0 ? Vector64(0, op->GetDataInstance()->GetFloat(1501), 0) : Vector64(0, 0, 0);
}

void HydraObject::SetHandle(BaseObject* op, Int32 i, Vector64 p, HandleInfo const&) {
    if (i == 0)
        op->GetDataInstance()->SetFloat(1501, std::max(0.0, p.y));
}

// Variation

NodeData* VariationObject::Alloc() {
    return new (std::nothrow) VariationObject;
}

Bool VariationObject::Init(GeListNode* node) {
    if (!VerdoObjectData::Init(node))
        return false;
    static_cast<BaseList2D*>(node)->GetDataInstance()->SetBool(1115, true);
    return true;
}

Bool VariationObject::GetDEnabling(GeListNode* node, DescID const& id, GeData const& t_data, Int32 flags,
                                   BaseContainer const* itemdesc) {
    BaseContainer const* bc = dataOf(node);
    switch (idOf(id)) {
    case 1002:
        // Field 1002 is enabled only in mode 3 of 1000, and field 1001 only in mode 2.
        return bc->GetInt32(1000) == 3;
    case 1001:
        return bc->GetInt32(1000) == 2;
    default:
        return VerdoObjectData::GetDEnabling(node, id, t_data, flags, itemdesc);
    }
}

// Tropism

NodeData* TropismObject::Alloc() {
    return new (std::nothrow) TropismObject;
}

Bool TropismObject::GetDEnabling(GeListNode* node, DescID const& id, GeData const& t_data, Int32 flags,
                                 BaseContainer const* itemdesc) {
    if (idOf(id) == 7000)
        return dataOf(node)->GetInt32(1101) != 1;
    return VerdoObjectData::GetDEnabling(node, id, t_data, flags, itemdesc);
}

/// The matrix dirty counts of op and all its ancestors, summed; 0 for none.
int matrixDirtyRecursive(BaseObject const* op) {
    int sum = 0;
    for (; op; op = op->GetUp())
        sum += static_cast<int>(op->GetDirty(DIRTYFLAGS_MATRIX));
    return sum;
}

/// Whether every object beside op under the same parent is a modifier.
bool onlyModifiersBeside(BaseObject const* op) {
    for (BaseObject const* s = op->GetPred(); s; s = s->GetPred())
        if (!(s->GetInfo() & OBJECT_MODIFIER))
            return false;
    for (BaseObject const* s = op->GetNext(); s; s = s->GetNext())
        if (!(s->GetInfo() & OBJECT_MODIFIER))
            return false;
    return true;
}

// The offset is ignored, so moving the parent without rotating or scaling it counts as no change.
bool sameAxes(Matrix64 const& a, Matrix64 const& b) {
    return a.v1 == b.v1 && a.v2 == b.v2 && a.v3 == b.v3;
}

void TropismObject::CheckDirty(BaseObject* op, BaseDocument* doc) {
    // A link that is not a BaseObject casts to null, and its dirty sum is then 0.
    auto const* target = dynamic_cast<BaseObject*>(op->GetDataInstance()->GetLink(7002, doc));
    int const d = matrixDirtyRecursive(target);
    if (d != targetDirty) {
        op->SetDirty(DIRTYFLAGS_DATA);
        targetDirty = d;
    }
    BaseObject const* parent = op->GetUp();
    // While a non-modifier sibling exists, the parent check is skipped and parentMatrix keeps its
    // last value. When the siblings become all modifiers again, the current matrix is compared
    // against that older one.
    if (!onlyModifiersBeside(op))
        return;
    Matrix64 const m = parent ? parent->GetMg() : Matrix64();
    // With 1101 nonzero, any change to the parent's global matrix, offset included, marks the data
    // dirty. With 1101 at 0, only a change of the axes does. Without a parent the identity matrix
    // is used.
    bool const changed = op->GetDataInstance()->GetInt32(1101) != 0 ? !(m == parentMatrix) : !sameAxes(m, parentMatrix);
    if (changed)
        op->SetDirty(DIRTYFLAGS_DATA);
    parentMatrix = m;
}

// Deviation

NodeData* DeviationObject::Alloc() {
    return new (std::nothrow) DeviationObject;
}

void DeviationObject::CheckDirty(BaseObject* op, BaseDocument*) {
    BaseObject const* parent = op->GetUp();
    BaseObject const* grandparent = parent ? parent->GetUp() : nullptr;
    // Without a parent or a grandparent, nothing is marked.
    if (grandparent && grandparent->IsDirty(DIRTYFLAGS_DATA))
        op->SetDirty(DIRTYFLAGS_DATA);
}

// Registration

bool RegisterBranchObject() {
    // Each registration pairs a plugin id, a menu sort prefix, a name string, info flags, an
    // allocator, a description resource and an icon base. The tropism and deviation objects
    // register as modifiers, and the curvature spline registers as a spline with its allocator
    // from CurvatureSplineData.
    return registerObject(PluginId::BranchObject, "#$09", 10000, kGeneratorInfo, BranchObject::Alloc, "Obranch",
                          "branch");
}

bool RegisterPhyllotaxisObject() {
    return registerObject(PluginId::PhyllotaxisObject, "#$10", 10001, kGeneratorInfo, PhyllotaxisObject::Alloc,
                          "Ophyllotaxis", "phyllotaxis");
}

bool RegisterVariationObject() {
    return registerObject(PluginId::VariationObject, "#$12", 10007, kGeneratorInfo, VariationObject::Alloc,
                          "Ovariation", "variation");
}

bool RegisterHydraObject() {
    return registerObject(PluginId::HydraObject, "#$11", 10003, kGeneratorInfo, HydraObject::Alloc, "Ohydra",
                          "hydra");
}

bool RegisterCurvatureSpline() {
    return registerObject(PluginId::CurvatureSpline, "#$13", 10002, OBJECT_ISSPLINE, CurvatureSplineData::Alloc,
                          "Ocurvature", "curvature");
}

bool RegisterTropismObject() {
    return registerObject(PluginId::TropismObject, "#$15", 10005, kModifierInfo, TropismObject::Alloc, "Otropism",
                          "tropism");
}

bool RegisterDeviationObject() {
    return registerObject(PluginId::DeviationObject, "#$16", 10006, kModifierInfo, DeviationObject::Alloc,
                          "Odeviation", "deviation");
}
