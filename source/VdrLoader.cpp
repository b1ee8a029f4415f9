/*
 * Implements the host's importer of plant files: setting defaults, the settings description, which
 * settings are enabled, file identification and the load itself. `Load` wraps `load` in `guarded`,
 * passing FILEERROR_READ as the answer for a failed call. `load` picks mesh or object mode from
 * the mode setting. Mesh mode reads the file's scene graph, evaluates it into one polygon mesh
 * under a geometry budget, renames the mesh's selections, builds materials and texture tags, and
 * inserts all of it into the document only at the end. Object mode gives the file, with the same
 * kind of budget, to `C4dVdrLoader`, which inserts its own objects.
 */
#include "VdrLoader.h"

#include <cmath>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "C4dParameterSet.h"
#include "C4dVdrLoader.h"
#include "C4dPolygonMesh.h"
#include "GeometryBudget.h"
#include "Guard.h"
#include "Main.h"
#include "PluginIds.h"
#include "StdString.h"
#include "vd/Message.h"
#include "vd/PolygonStream.h"
#include "vd/SceneGraph.h"
#include "vd/VdrSceneLoader.h"

namespace {

namespace S = VdrImportSetting;

/// Resource strings of the description.
constexpr Int32 kModeName = 10108;
constexpr Int32 kClassicObjectsName = 10109;
constexpr Int32 kClassicMeshName = 10110;
constexpr Int32 kObjectsName = 10111;
constexpr Int32 kMeshName = 10112;
constexpr Int32 kUnitScaleName = 10113;


// Modes 0 and 1, the two that only the classic plug-in serves.
bool isClassicMode(Int32 mode) {
    return mode == static_cast<Int32>(VdrImportMode::ClassicObjects) ||
           mode == static_cast<Int32>(VdrImportMode::ClassicMesh);
}

/// The host's read error, told on the console with the file's name.
Int32 readError(Filename const& name) {
    GePrint(String("Verdo Import Error: Could not read ") + name.GetString());
    return FILEERROR_READ;
}

// The engine's loaders take a `std::string` path, so the host's name is converted with 8-bit
// encoding.
std::string stdPath(Filename const& name) {
    return StdString(name.GetString(), STRINGENCODING_8BIT);
}

/// A plant that crossed the geometry budget: the budget's error on the console and in `error`.
Int32 budgetError(vd::GeometryBudget const& budget, Filename const& name, String* error) {
    // Only the file part of the name goes into the report, not its folder. `error` may be null,
    // and then only the console gets the text.
    std::string const text = reportBudget(budget, stdPath(name.GetFile()));
    if (error)
        *error = String(text.c_str());
    return FILEERROR_READ;
}

// Deleter for the mesh object while it is not yet in the document, so a return or throw before
// insertion frees it through the host's own `Free`.
struct FreeObject {
    void operator()(PolygonObject* op) const {
        BaseObject* o = op;
        BaseObject::Free(o);
    }
};

// Deleter for the materials made but not yet handed to the document.
struct FreeMaterial {
    void operator()(BaseMaterial* m) const { BaseMaterial::Free(m); }
};

/// The object's polygon-selection tag of that name, or null.
SelectionTag* findSelection(BaseObject* op, String const& name) {
    // Tags are fetched by index until `GetTag` gives null, so the loop always ends. Among tags
    // with the same name, the first one wins.
    for (Int32 i = 0;; ++i) {
        BaseTag* t = op->GetTag(Tpolygonselection, i);
        if (!t)
            return nullptr;
        if (t->GetName() == name)
            return static_cast<SelectionTag*>(t);
    }
}

} // namespace

// With nothrow `new`, a failed allocation gives the host null instead of throwing out of the
// plug-in.
NodeData* VdrLoader::Alloc() {
    return new (std::nothrow) VdrLoader;
}

// Defaults: mesh mode, unit scale 100, alpha mode on, and the other flags off.
Bool VdrLoader::Init(GeListNode* node) {
    BaseContainer* bc = static_cast<BaseList2D*>(node)->GetDataInstance();
    bc->SetInt32(S::Mode, static_cast<Int32>(VdrImportMode::Mesh));
    bc->SetFloat(S::UnitScale, 100.0);
    bc->SetBool(S::TextureInterpolation, false);
    bc->SetBool(S::Unused1001, false);
    bc->SetBool(S::ColourMix, false);
    bc->SetBool(S::AlphaMode, true);
    bc->SetInt32(S::Unused2002, 1);
    bc->SetBool(S::Unused2005, true);
    bc->SetBool(S::Spheres, false);
    bc->SetBool(S::Convert2007, false);
    bc->SetBool(S::Convert2008, false);
    bc->SetBool(S::Convert2009, false);
    bc->SetInt32(S::Unused2010, 0);
    return true;
}

Bool VdrLoader::GetDDescription(GeListNode*, Description* description, Int32& flags) {
    if (!description || !description->LoadDescription(PluginId::SceneLoaderDescription))
        return false;

    BaseContainer mode = GetCustomDataTypeDefault(DTYPE_LONG);
    mode.SetString(DESC_NAME, GeLoadString(kModeName));
    mode.SetString(DESC_SHORT_NAME, GeLoadString(kModeName));
    BaseContainer cycle;
    // The cycle is keyed by `VdrImportMode` values, so the setting holds the enum value itself.
    // Without the classic plug-in, modes 0 and 1 are not offered.
    if (classicVerdoPluginLoaded) {
        cycle.SetString(static_cast<Int32>(VdrImportMode::ClassicObjects), GeLoadString(kClassicObjectsName));
        cycle.SetString(static_cast<Int32>(VdrImportMode::ClassicMesh), GeLoadString(kClassicMeshName));
    }
    cycle.SetString(static_cast<Int32>(VdrImportMode::Mesh), GeLoadString(kMeshName));
    cycle.SetString(static_cast<Int32>(VdrImportMode::Objects), GeLoadString(kObjectsName));
    mode.SetContainer(DESC_CYCLE, cycle);
    description->SetParameter(DescLevel(S::Mode, DTYPE_LONG, 0), mode, DescLevel(S::Group));

    // Minimum 0 is exclusive, so the unit scale must be positive, at most `MaxUnitScale`, stepping
    // by 1.
    BaseContainer unit = GetCustomDataTypeDefault(DTYPE_REAL);
    unit.SetString(DESC_NAME, GeLoadString(kUnitScaleName));
    unit.SetString(DESC_SHORT_NAME, GeLoadString(kUnitScaleName));
    unit.SetFloat(DESC_MIN, 0.0);
    unit.SetBool(DESC_MINEX, true);
    unit.SetFloat(DESC_MAX, S::MaxUnitScale);
    unit.SetFloat(DESC_STEP, 1.0);
    unit.SetInt32(DESC_UNIT, FORMAT_REAL);
    description->SetParameter(DescLevel(S::UnitScale, DTYPE_REAL, 0), unit, DescLevel(S::Group));

    flags |= DESCFLAGS_DESC_LOADED;
    return true;
}

// Example: in mode 0 or 1 the unit scale is disabled. Ids 2002 to 2010 are enabled only in mode 3
// (Objects).
Bool VdrLoader::GetDEnabling(GeListNode* node, DescID const& id, GeData const&, Int32, BaseContainer const*) {
    Int32 const mode = static_cast<BaseList2D*>(node)->GetDataInstance()->GetInt32(S::Mode);
    bool const objects = mode == static_cast<Int32>(VdrImportMode::Objects);
    switch (id[0].id) {
    case S::UnitScale:
        return objects || mode == static_cast<Int32>(VdrImportMode::Mesh);
    case S::Unused2002:
    case S::Unused2005:
    case S::Spheres:
    case S::Convert2007:
    case S::Convert2008:
    case S::Convert2009:
    case S::Unused2010:
        return objects;
    default:
        return true;
    }
}

Bool VdrLoader::Identify(BaseSceneLoader* node, Filename const& name, UChar* probe, Int32 size) {
    BaseContainer* settings = node ? node->GetDataInstance() : nullptr;
    if (!settings)
        return false;
    // This runs before the suffix test, so while a classic mode is set, every probe sends the
    // settings to the classic plug-in. Answering false keeps this loader from claiming the file.
    if (classicVerdoPluginLoaded && isClassicMode(settings->GetInt32(S::Mode))) {
        GePluginMessage(PluginMessageId::ClassicImport, settings);
        return false;
    }
    if (!name.CheckSuffix("vdr"))
        return false;
    // The header test is the engine loader's, asked of an object-mode loader that has no document.
    C4dVdrLoader loader(name, nullptr, 0, settings);
    // A negative probe size is treated as no probe bytes.
    return loader.identify(probe, size > 0 ? static_cast<unsigned int>(size) : 0u);
}

Int32 VdrLoader::Load(BaseSceneLoader* node, Filename const& name, BaseDocument* doc, Int32 filterFlags,
                      String* error, BaseThread*) {
    return guarded("import", Int32(FILEERROR_READ), [&] { return load(node, name, doc, filterFlags, error); });
}

Int32 VdrLoader::load(BaseSceneLoader* node, Filename const& name, BaseDocument* doc, Int32 filterFlags,
                      String* error) {
    BaseContainer* settings = node ? node->GetDataInstance() : nullptr;
    if (!settings || !doc)
        return FILEERROR_READ;
    // The reset is written back into the settings, so it persists. Example: settings left at mode
    // 1 with no classic plug-in import as mesh (2).
    if (!classicVerdoPluginLoaded && isClassicMode(settings->GetInt32(S::Mode)))
        settings->SetInt32(S::Mode, static_cast<Int32>(VdrImportMode::Mesh));

    // A classic mode while the classic plug-in is loaded matches no case here and also reaches the
    // default.
    switch (static_cast<VdrImportMode>(settings->GetInt32(S::Mode))) {
    case VdrImportMode::Mesh:
        return LoadMesh(settings, name, doc, error);
    case VdrImportMode::Objects:
        return LoadObjects(settings, name, doc, filterFlags, error);
    default:
        // Reporting success would leave the user looking for a plant that never came in.
        GePrint("Verdo Import Error: Unknown Import Mode");
        return FILEERROR_READ;
    }
}

// Mesh mode builds everything outside the document first: parameters from the settings and
// document, then the scene graph and the file's materials.
Int32 VdrLoader::LoadMesh(BaseContainer* settings, Filename const& name, BaseDocument* doc, String* error) {
    C4dParameterSet params;
    params.InitContainer(settings, doc);

    vd::SceneGraph scene;
    C4dPolygonMesh mesh;
    std::map<int, vd::VdrMaterial> materials;
    {
        vd::VdrSceneLoader loader(scene);
        if (!loader.sceneLoad(params, stdPath(name)))
            return readError(name);
        materials = loader.getMaterials();
    }
    scene.debugout(0);
    vd::GeometryBudget budget = newBudget();
    {
        // The whole scene graph streams into one mesh. The budget is checked only once the stream
        // has been flushed and destroyed.
        vd::EHierarchyHelp help(vd::progress);
        vd::OPolygonStream stream(mesh, true);
        stream.setBudget(&budget);
        scene.evaluate(help, stream);
        stream.flush();
    }
    // An over-budget plant returns before `finish`, so the document gets nothing.
    if (budget.exceeded())
        return budgetError(budget, name, error);
    mesh.finish();
    // Nothing goes into the document before everything is made: a failure on the way (an
    // allocation that throws) leaves it as it was.
    std::unique_ptr<PolygonObject, FreeObject> op(mesh.ReleasePolygons());
    if (!op)
        return FILEERROR_NONE;

    // Without a UVW tag, selections are still renamed, but no coordinates are rescaled.
    auto* uvw = static_cast<UVWTag*>(op->GetTag(Tuvw));
    std::vector<std::unique_ptr<BaseMaterial, FreeMaterial>> made;
    // Example: the mesh names the selection of material id 3 "3". If that material is named
    // "bark", the tag becomes "bark" and the texture tag is restricted to "bark". Without a name,
    // both keep "3". The map is iterated in ascending id order.
    for (auto const& [id, m] : materials) {
        // A material of a struct without a name has no name to restrict its tag to, and an
        // unrestricted tag would lay it over the whole plant: its selection keeps the name the mesh
        // gave it.
        std::string const selectionName = m.name.empty() ? std::to_string(id) : m.name;
        if (SelectionTag* selection = findSelection(op.get(), String::IntToString(id))) {
            selection->SetName(String(selectionName.c_str()));
            if (uvw)
                rescaleUvw(uvw, *selection->GetBaseSelect(), m.textureScale, m.textureOffset);
        }
        // A material that cannot be made gets no texture tag. Its selection is still renamed.
        if (BaseMaterial* mat = VdrToC4d(name, settings, m)) {
            made.emplace_back(mat);
            // The texture's scale and offset are already baked into the UVWs, so the tag has zero
            // offset and unit lengths, except a y length of -1.
            if (TextureTag* tag =
                    makeTextureTag(mat, mt::Vector(0, 0, 0), mt::Vector(1, -1, 1), selectionName))
                op->InsertTag(tag);
        }
    }

    op->SetName(name.GetFile().GetString());
    // Phong on, with the angle limit off.
    op->SetPhong(true, false, S::PhongAngle);
    // The document takes ownership through `release`: the materials first, then the object.
    // Nothing is inserted until all of it exists.
    for (auto& mat : made)
        doc->InsertMaterial(mat.release());
    doc->InsertObject(op.release(), nullptr, nullptr);
    return FILEERROR_NONE;
}

// Object mode: the conversion's own evaluation shares one budget.
Int32 VdrLoader::LoadObjects(BaseContainer* settings, Filename const& name, BaseDocument* doc, Int32 filterFlags,
                             String* error) {
    C4dParameterSet params;
    params.InitContainer(settings, doc);
    // What the conversion evaluates itself (a revo's finished mesh) is bounded as mesh mode's
    // whole plant is; the host's later rebuilds have budgets of their own.
    vd::GeometryBudget budget = newBudget();
    // A failed load has taken back what it inserted; the loader frees what it made.
    C4dVdrLoader loader(name, doc, filterFlags, settings);
    loader.setBudget(&budget);
    if (!loader.load(params, stdPath(name)))
        return budget.exceeded() ? budgetError(budget, name, error) : readError(name);
    return FILEERROR_NONE;
}

// Examples: 2 gives 2, -0.5 gives -0.5, 0 gives 1, 1e-7 gives 1, NaN or infinity gives 1.
double textureDivisor(double scale) {
    return std::isfinite(scale) && std::fabs(scale) >= VdrImportSetting::MinTextureScale ? scale : 1.0;
}

// Each axis uses its own divisor and offset. Example: scale x 2, offset x 0.25, u 0.5 gives 0.5 /
// 2 - 0.25 = 0.
void rescaleUvw(UVWTag* uvw, BaseSelect const& selection, mt::Vector const& scale, mt::Vector const& offset) {
    Vector64 const d(textureDivisor(scale.x), textureDivisor(scale.y), textureDivisor(scale.z));
    auto const place = [&](Vector64 const& c) {
        return Vector64(c.x / d.x - offset.x, c.y / d.y - offset.y, c.z / d.z - offset.z);
    };
    // All four corners of each selected polygon are rewritten, including `d`, which a triangle
    // also stores.
    for (Int32 i : selection.indices()) {
        UVWStruct s = uvw->GetSlow(i);
        s.a = place(s.a);
        s.b = place(s.b);
        s.c = place(s.c);
        s.d = place(s.d);
        uvw->SetSlow(i, s);
    }
}
