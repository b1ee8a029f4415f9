#include "C4dVdrLoader.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <sstream>
#include <vector>

#include "Axes.h"
#include "C4dObject.h"
#include "C4dPolygonMesh.h"
#include "CurveDataType.h"
#include "PluginIds.h"
#include "StdString.h"
#include "VdrLoader.h"
#include "VerdoTag.h"
#include "vd/Budget.h"
#include "vd/Count.h"
#include "vd/CurveParam.h"
#include "vd/Mesh.h"
#include "vd/Spline.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

/// The host's filter bit that asks for materials.
constexpr Int32 kFilterMaterials = 2;

/// The display tag's switch that lets the object's visibility follow its existence.
constexpr Int32 kDisplayUseVisibility = 1012;

/// Where a document's object may hang: nowhere, when both are null.
bool hangsNowhere(BaseObject const* op) {
    return op->GetUp() == nullptr && op->GetDocument() == nullptr;
}

void setCurve(BaseContainer* bc, Int32 id, vd::CurveParam const& c) {
    bc->SetData(id, GeData(PluginId::CurveDataType, CurveDataType(c)));
}

void setVisibility(BaseObject* op, bool hide) {
    Int32 const mode = hide ? MODE_OFF : MODE_UNDEF;
    op->SetEditorMode(mode);
    op->SetRenderMode(mode);
}

/// The local matrix of a host solid of revolution standing for a classic one at the placement.
/// The host's rings start at +x and turn towards +z; the classic solid's start at its +y, which is
/// the host's +z, and turn the same way: a quarter turn about the axis first (+x onto +z, +z onto
/// -x) lays every point on the classic one's.
Matrix64 aroundFromClassicStart(mt::BaseMatrix<double> const& placement) {
    Matrix64 quarter;
    quarter.v1 = Vector64(0.0, 0.0, 1.0);
    quarter.v3 = Vector64(-1.0, 0.0, 0.0);
    return VerdoToC4d(placement) * quarter;
}

/// The largest extent below which a bound is taken as a single place, which no lattice is fitted
/// to.
constexpr double kLeastFittedExtent = 1e-8;

/// The lattice points a side of a free-form deformation of that many points; 0 for any other.
int latticeSide(std::size_t points) {
    for (int d = 2; d <= 5; ++d)
        if (points == static_cast<std::size_t>(d * d * d))
            return d;
    return 0;
}

/// The node over a spline's line form; it owns the line, which goes with it.
std::unique_ptr<vd::BaseNode> ownedLineNode(LineObject* line, Matrix64 const& m) {
    auto node = std::make_unique<C4dObject>(line, m);
    node->line.owned = 1;
    return node;
}

/// Whether a formula of the curves in the container reads the copy's index or count.
bool readsTheCopy(BaseContainer const* bc) {
    for (Int32 i = 0; i < bc->GetCount(); ++i) {
        GeData const* v = bc->GetDataPointer(bc->GetIndexId(i));
        auto const* curve =
            v && v->GetType() == PluginId::CurveDataType
                ? static_cast<CurveDataType const*>(v->GetCustomDataType(PluginId::CurveDataType))
                : nullptr;
        if (!curve || !curve->curve.hasExpression())
            continue;
        std::set<char> used;
        curve->curve.getExprUsedVariables(used);
        if (used.contains('i') || used.contains('n'))
            return true;
    }
    return false;
}

/// Whether what obj draws may differ from one place it hangs at to another: something in its
/// hierarchy reads what the place hands down (a branch inheriting the growth, thickness or
/// density; a variation switching on the copy index; a formula of the copy's index or count), or
/// bends in the world's axes, which the place turns (a tropism). An instance in it draws by the
/// place of what it links. `known` keeps the answers found so far.
bool drawsByItsPlace(BaseObject const* obj, std::map<BaseObject const*, bool>& known) {
    if (auto const it = known.find(obj); it != known.end())
        return it->second;
    known[obj] = false; // a link that leads back adds nothing
    bool depends = false;
    Int32 const type = obj->GetType();
    BaseContainer const* bc = obj->GetDataInstance();
    if (type == PluginId::BranchObject)
        depends = bc->GetBool(1106, false) || bc->GetBool(1114, false) || bc->GetBool(1302, false);
    else if (type == PluginId::VariationObject || type == PluginId::TropismObject)
        depends = true;
    else if (type == Oinstance)
        if (auto const* linked = dynamic_cast<BaseObject const*>(bc->GetLink(INSTANCEOBJECT_LINK, nullptr)))
            depends = drawsByItsPlace(linked, known);
    depends = depends || readsTheCopy(bc);
    for (BaseObject const* c = obj->GetDown(); c && !depends; c = c->GetNext())
        depends = drawsByItsPlace(c, known);
    known[obj] = depends;
    return depends;
}

/// The objects of a hierarchy.
long long objectsIn(BaseObject const* obj) {
    long long n = 0;
    std::vector<BaseObject const*> pending{obj};
    while (!pending.empty()) {
        BaseObject const* o = pending.back();
        pending.pop_back();
        ++n;
        for (BaseObject const* c = o->GetDown(); c; c = c->GetNext())
            pending.push_back(c);
    }
    return n;
}

} // namespace

std::string validateName(std::string const& name, std::map<std::string, BaseObject*> const& objects,
                         unsigned long first) {
    if (!name.empty() && !objects.contains(name))
        return name;
    for (unsigned long i = first < 1 ? 1 : first;; ++i) {
        std::string candidate = name + std::to_string(i);
        if (!objects.contains(candidate))
            return candidate;
    }
}

std::string registerObject(std::string const& name, BaseObject* object, std::map<std::string, BaseObject*>& objects,
                           std::map<std::string, unsigned long>* next) {
    // While names only come, the first free suffix of a name never goes down: the one found last
    // is taken now, so the next search starts after it.
    unsigned long* from = next ? &(*next)[name] : nullptr;
    std::string valid = validateName(name, objects, from ? *from : 1);
    if (from && valid != name)
        *from = std::stoul(valid.substr(name.size())) + 1;
    objects[valid] = object;
    return valid;
}

C4dVdrLoader::C4dVdrLoader(Filename const& file, BaseDocument* document_, Int32 filterFlags_,
                           BaseContainer* settings_)
    : document(document_), settings(settings_), fileName(file), filterFlags(filterFlags_) {}

C4dVdrLoader::~C4dVdrLoader() {
    // Collect first: freeing a loose object frees everything below it, registered or not.
    std::vector<BaseObject*> loose;
    for (auto const& entry : objects)
        if (hangsNowhere(entry.second))
            loose.push_back(entry.second);
    for (BaseObject* op : instances_)
        if (hangsNowhere(op))
            loose.push_back(op);
    for (BaseObject* op : loose)
        BaseObject::Free(op);
}

BaseObject* C4dVdrLoader::registered(std::string const& name) const {
    auto const it = objects.find(name);
    return it != objects.end() ? it->second : nullptr;
}

bool C4dVdrLoader::load(vd::ParameterSet const& params, std::string const& path) {
    try {
        // A conversion that crossed the budget left its component out; the plant is not whole.
        bool const loaded =
            VdrToVd4Loader::load(params, path) && !(budget() && budget()->exceeded()) && tagStartState();
        if (loaded) {
            hideEnvelopes();
            if (copyWhereThePlaceCounts()) {
                // Only what this import inserted: the user's own deformations keep their size.
                // Inside the load, so that an allocation failing here takes the document back as
                // well.
                for (BaseObject* op : topObjects())
                    ScaleFfdsToBounds(op);
                return true;
            }
        }
    } catch (...) {
        // A load that throws is a failed load: the document is taken back before the caller hears.
        rollBack();
        throw;
    }
    rollBack();
    return false;
}

void C4dVdrLoader::hideEnvelopes() {
    // The children are known only once the walk has hung them all. The classic pruning places
    // only its last child; the others are solids it tests the plant against.
    for (std::string const& name : prunings_) {
        BaseObject* pruning = registered(name);
        if (!pruning)
            continue;
        for (BaseObject* c = pruning->GetDown(); c && c->GetNext(); c = c->GetNext())
            setVisibility(c, true);
    }
}

bool C4dVdrLoader::copyWhereThePlaceCounts() {
    // Top down, so that a copy's own instances are met (and copied where they must be) in their
    // turn; a copy stands where its instance stood. Every instance below the import's top objects
    // is one the import made.
    std::map<BaseObject const*, bool> known;
    std::vector<BaseObject*> pending = topObjects();
    // The instances replaced leave the loader's list at the end, in one pass over it, and only
    // then are freed (however the copying ends).
    struct Replaced {
        std::vector<BaseObject*>& instances;
        std::set<BaseObject*> gone;
        ~Replaced() {
            std::erase_if(instances, [this](BaseObject* i) { return gone.contains(i); });
            for (BaseObject* op : gone)
                BaseObject::Free(op);
        }
    } replaced{instances_, {}};
    while (!pending.empty()) {
        BaseObject* op = pending.back();
        pending.pop_back();
        auto const* linked = op->GetType() == Oinstance
                                 ? dynamic_cast<BaseObject const*>(
                                       op->GetDataInstance()->GetLink(INSTANCEOBJECT_LINK, document))
                                 : nullptr;
        if (linked && drawsByItsPlace(linked, known)) {
            // The copies are objects of the import: the budget holds their number, as mesh mode's
            // walk counts every place it evaluates, and so does the import's bound of objects.
            long long const made = objectsIn(linked);
            if (budget() && !budget()->take(0, 0, made)) {
                budget()->noteCrossing(StdString(linked->GetName(), STRINGENCODING_8BIT));
                return false;
            }
            walkRecord().copied(static_cast<std::size_t>(made));
            if (walkRecord().failed())
                return false;
            BaseObject* copy = copyOf(linked);
            if (!copy)
                return false;
            copy->SetMl(op->GetMl());
            copy->SetEditorMode(op->GetEditorMode());
            copy->SetRenderMode(op->GetRenderMode());
            copy->InsertAfter(op);
            replaced.gone.insert(op);
            op->Remove();
            op = copy;
        }
        for (BaseObject* c = op->GetDown(); c; c = c->GetNext())
            pending.push_back(c);
    }
    return true;
}

BaseObject* C4dVdrLoader::copyOf(BaseObject const* op) const {
    AliasTrans* trans = AliasTrans::Alloc();
    if (!trans || !trans->Init(document)) {
        AliasTrans::Free(trans);
        return nullptr;
    }
    BaseObject* copy = op->GetClone(COPYFLAGS_0, trans);
    // Links inside the copy (an instance of an object in it, say) lead to the copy's own objects.
    if (copy)
        trans->Translate(true);
    AliasTrans::Free(trans);
    return copy;
}

bool C4dVdrLoader::tagStartState() {
    // Without a tag above it, a host object reads the copy index 1 (the rule for objects a user
    // makes), where the file's own evaluation starts at 0: a switch at the top of the plant would
    // show what mesh mode hides. The tag goes first, where the state readers look.
    for (BaseObject* op : topObjects()) {
        BaseTag* tag = AllocStartStateTag();
        if (!tag)
            return false;
        op->InsertTag(tag);
    }
    return true;
}

std::vector<BaseObject*> C4dVdrLoader::topObjects() const {
    // A later insertion may have moved one under another object.
    std::vector<BaseObject*> out;
    for (BaseObject* op : topObjects_)
        if (op->GetUp() == nullptr && op->GetDocument() == document)
            out.push_back(op);
    return out;
}

void C4dVdrLoader::rollBack() {
    // Taken out of the document, the objects hang nowhere and go with the loader.
    for (BaseObject* op : topObjects())
        op->Remove();
    topObjects_.clear();
    for (BaseMaterial* mat : materials_)
        BaseMaterial::Free(mat);
    materials_.clear();
}

// File-wide values

bool C4dVdrLoader::setNFrames(int frames) {
    if (!document)
        return false;
    Int32 const fps = document->GetFps();
    document->SetMinTime(BaseTime(0.0));
    document->SetMaxTime(BaseTime(static_cast<Float>(frames), static_cast<Float>(fps)));
    return true;
}

bool C4dVdrLoader::setBackgroundColor(mt::Color const& color) {
    if (!document)
        return false;
    std::ostringstream text;
    text << "Background : " << color;
    GePrint(String(text.str().c_str()));
    return true;
}

// Hierarchy

bool C4dVdrLoader::addMaterial(std::string const& object, vd::VdrMaterial const& material,
                               mt::Vector const& textureScale, mt::Vector const& textureOffset, int) {
    if (!(filterFlags & kFilterMaterials))
        return true;
    BaseObject* op = registered(object);
    if (!document || !settings || !op)
        return false;
    BaseMaterial* mat = VdrToC4d(fileName, settings, material);
    if (!mat)
        return false;
    TextureTag* tag = makeTextureTag(mat, textureOffset, textureScale, "");
    if (!tag) {
        BaseMaterial::Free(mat);
        return false;
    }
    op->InsertTag(tag);
    document->InsertMaterial(mat);
    materials_.push_back(mat);
    return true;
}

bool C4dVdrLoader::insertUnder(std::string const& child, std::string const& parent) {
    BaseObject* op = registered(child);
    if (!op)
        return false;
    BaseObject* target = nullptr;
    if (!parent.empty()) {
        target = registered(parent);
        if (!target)
            return false;
    } else if (!document) {
        return false;
    }

    BaseObject* hang = op;
    bool const instance = inserted.contains(child);
    if (instance) {
        hang = BaseObject::Alloc(Oinstance);
        if (!hang)
            return false;
        hang->GetDataInstance()->SetLink(INSTANCEOBJECT_LINK, op);
        hang->SetName(op->GetName() + String("_Instance"));
        hang->SetMl(op->GetMl());
        hang->SetEditorMode(op->GetEditorMode());
        hang->SetRenderMode(op->GetRenderMode());
        instances_.push_back(hang);
    }

    if (target) {
        hang->InsertUnderLast(target);
        if (hang->GetUp() != target) {
            // The host refused it (an object under its own descendant).
            if (instance) {
                instances_.pop_back();
                BaseObject::Free(hang);
            }
            return false;
        }
    } else {
        document->InsertObject(hang, nullptr, nullptr);
        topObjects_.push_back(hang);
    }
    inserted.insert(child);
    return true;
}

// Objects

BaseObject* C4dVdrLoader::CreateComponent(Int32 type, vd::ComponentParams const& p, std::string& outName) {
    if (!document)
        return nullptr;
    BaseObject* op = BaseObject::Alloc(type);
    if (!op)
        return nullptr;
    setVisibility(op, p.hide);
    op->SetName(String(p.name.c_str()));
    op->SetMl(VerdoToC4d(p.matrix));
    if (p.existenceStart != 0.0 || p.existenceEnd != 1.0) {
        if (BaseTag* display = BaseTag::Alloc(Tdisplay)) {
            display->GetDataInstance()->SetBool(kDisplayUseVisibility, true);
            op->InsertTag(display);
        }
    }
    if (p.smooth)
        op->SetPhong(true, false, VdrImportSetting::PhongAngle);
    outName = registerObject(p.name, op, objects, &nextSuffix_);
    return op;
}

BaseObject* C4dVdrLoader::createPlain(Int32 type, std::string const& name, Matrix64 const& ml, std::string& outName) {
    BaseObject* op = BaseObject::Alloc(type);
    if (!op)
        return nullptr;
    op->SetName(String(name.c_str()));
    op->SetMl(ml);
    outName = registerObject(name, op, objects, &nextSuffix_);
    return op;
}

std::string C4dVdrLoader::createNull(vd::ComponentParams const& params) {
    std::string name;
    CreateComponent(Onull, params, name);
    return name;
}

std::string C4dVdrLoader::createClassicPruning(vd::ComponentParams const& params, int method) {
    std::string name = VdrToVd4Loader::createClassicPruning(params, method);
    if (!name.empty())
        prunings_.push_back(name);
    return name;
}

std::string C4dVdrLoader::createVariation(std::string const& name, int mode, int seed, int index) {
    std::string out;
    if (BaseObject* op = CreateComponent(PluginId::VariationObject, vd::ComponentParams(name), out)) {
        BaseContainer* bc = op->GetDataInstance();
        bc->SetInt32(1000, mode);
        bc->SetInt32(1001, seed);
        bc->SetInt32(1002, index);
    }
    return out;
}

std::string C4dVdrLoader::createBranch(vd::ComponentParams const& params, std::string const& crossSection,
                                       std::string const& path, double growth, bool inheritGrowth,
                                       bool inheritThickness, bool nodeThickness, vd::CurveParam const& thickness,
                                       double nodeCount, bool nodeWhorl, bool inheritDensity,
                                       vd::CurveParam const& nodeAngle, bool useNodeGrowth,
                                       vd::CurveParam const& nodeGrowth, vd::CurveParam const& nodeFlap,
                                       vd::CurveParam const& nodeDistribution, vd::CurveParam const& nodeScale,
                                       vd::CurveParam const& nodeScrew, bool useNodeDensity,
                                       vd::CurveParam const& nodeDensity, int nodePreset) {
    std::string name;
    BaseObject* pathObject = registered(path);
    if (!pathObject)
        return name;
    BaseObject* op = CreateComponent(PluginId::BranchObject, params, name);
    if (!op)
        return name;

    BaseObject* section = crossSection.empty() ? nullptr : registered(crossSection);
    if (!section) {
        section = BaseObject::Alloc(Onull);
        if (section)
            section->SetName(String((params.name + "_Undefined").c_str()));
    }
    if (section)
        section->InsertUnderLast(op);
    pathObject->InsertUnderLast(op);

    BaseContainer* bc = op->GetDataInstance();
    bc->SetFloat(1103, growth);
    bc->SetBool(1106, inheritGrowth);
    bc->SetBool(1114, inheritThickness);
    bc->SetBool(1134, nodeThickness);
    setCurve(bc, 1104, thickness);
    bc->SetFloat(1301, nodeCount);
    bc->SetBool(1302, inheritDensity);
    setCurve(bc, 1304, nodeAngle);
    bc->SetBool(1323, useNodeGrowth);
    setCurve(bc, 1303, nodeGrowth);
    setCurve(bc, 1305, nodeFlap);
    setCurve(bc, 1306, nodeDistribution);
    setCurve(bc, 1307, nodeScale);
    setCurve(bc, 1309, nodeScrew);
    bc->SetInt32(1308, nodeWhorl ? 2 : 1);
    bc->SetBool(1330, useNodeDensity);
    setCurve(bc, 1310, nodeDensity);
    bc->SetInt32(1349, nodePreset);
    bc->SetInt32(1005, 4);
    return name;
}

std::string C4dVdrLoader::createPhyllotaxis(vd::ComponentParams const& params, std::string const& path,
                                            double number, vd::CurveParam const& divergenceAngle,
                                            vd::CurveParam const& elementScale, double scaleSpacing,
                                            bool fractionalCount, bool makeMesh, vd::CurveParam const& tiltAngle,
                                            bool followSpline) {
    std::string name;
    if (path.empty())
        return name;
    BaseObject* op = CreateComponent(PluginId::PhyllotaxisObject, params, name);
    if (!op)
        return name;
    if (BaseObject* pathObject = registered(path))
        pathObject->InsertUnder(op);
    BaseContainer* bc = op->GetDataInstance();
    bc->SetFloat(1500, number);
    setCurve(bc, 1506, divergenceAngle);
    setCurve(bc, 1503, elementScale);
    bc->SetFloat(1505, scaleSpacing);
    bc->SetBool(1105, fractionalCount);
    bc->SetBool(1504, makeMesh);
    setCurve(bc, 1508, tiltAngle);
    bc->SetBool(1507, followSpline);
    return name;
}

std::string C4dVdrLoader::createHydra(vd::ComponentParams const& params, double number, double radius,
                                      bool fractionalCount, vd::CurveParam const& ringAngle,
                                      vd::CurveParam const& bendAngle, int hydraMode, vd::CurveParam const& spinAngle,
                                      vd::CurveParam const& elementScale) {
    std::string name;
    BaseObject* op = CreateComponent(PluginId::HydraObject, params, name);
    if (!op)
        return name;
    BaseContainer* bc = op->GetDataInstance();
    bc->SetFloat(1500, number);
    bc->SetFloat(1501, radius);
    bc->SetBool(1105, fractionalCount);
    setCurve(bc, 1603, ringAngle);
    setCurve(bc, 1601, bendAngle);
    bc->SetInt32(1605, hydraMode);
    setCurve(bc, 1602, spinAngle);
    setCurve(bc, 1503, elementScale);
    return name;
}

std::string C4dVdrLoader::createTropism(std::string const& name, int tropismMode, int tropismAxis,
                                        vd::CurveParam const& tropismStrength) {
    std::string out;
    BaseObject* op = createPlain(PluginId::TropismObject, name, Matrix64(), out);
    if (!op)
        return out;
    BaseContainer* bc = op->GetDataInstance();
    bc->SetInt32(1101, tropismMode);
    bc->SetInt32(7000, tropismAxis);
    setCurve(bc, 7001, tropismStrength);
    bc->SetBool(7003, false);
    return out;
}

std::string C4dVdrLoader::createCurvature(std::string const& name, double steps, bool fractionalCount,
                                          double zStretch, double length, vd::CurveParam const& rotX,
                                          vd::CurveParam const& rotY, vd::CurveParam const& rotZ,
                                          vd::CurveParam const& tranX, vd::CurveParam const& tranY,
                                          vd::CurveParam const& tranZ) {
    std::string out;
    BaseObject* op = createPlain(PluginId::CurvatureSpline, name, Matrix64(), out);
    if (!op)
        return out;
    BaseContainer* bc = op->GetDataInstance();
    bc->SetFloat(1102, steps);
    bc->SetBool(1105, fractionalCount);
    bc->SetFloat(1201, zStretch);
    bc->SetFloat(1202, length);
    setCurve(bc, 1203, rotX);
    setCurve(bc, 1205, rotY);
    setCurve(bc, 1204, rotZ);
    setCurve(bc, 1206, tranX);
    setCurve(bc, 1208, tranY);
    setCurve(bc, 1207, tranZ);
    return out;
}

std::string C4dVdrLoader::createFFD(vd::ComponentParams const& params, Points const& points) {
    std::string name;
    int const d = latticeSide(points.size());
    if (d == 0)
        return name;
    BaseObject* op = CreateComponent(Offd, params, name);
    if (!op)
        return name;
    auto* ffd = static_cast<FfdObject*>(op);
    BaseContainer* bc = ffd->GetDataInstance();
    bc->SetInt32(1001, d);
    bc->SetInt32(1002, d);
    bc->SetInt32(1003, d);
    bc->SetVector(1000, Vector64(1.0, 1.0, 1.0));
    if (!ffd->ResizeObject(d * d * d)) {
        // Registered already: it hangs nowhere and goes with the loader.
        objects.erase(name);
        nextSuffix_.clear();
        BaseObject::Free(op);
        return std::string();
    }
    ffd->Message(MSG_UPDATE);
    Vector64* lattice = ffd->GetPointW();
    // The file's lattice runs x, then z, then y; the host's x, then y, then z, with y and z
    // exchanged and the unit cube centred on the origin.
    for (int z = 0; z < d; ++z)
        for (int y = 0; y < d; ++y)
            for (int x = 0; x < d; ++x) {
                mt::Point const& p = points[static_cast<std::size_t>(x + z * d + y * d * d)];
                lattice[x + y * d + z * d * d] = Vector64(p.x - 0.5, p.z - 0.5, p.y - 0.5);
            }
    ffd->Message(MSG_POINTS_CHANGED);
    ffd->Message(MSG_UPDATE);
    return name;
}

std::string C4dVdrLoader::createMesh(std::string const& name, bool hide, Matrix const& matrix,
                                     vd::IMesh const& mesh, bool smooth) {
    C4dPolygonMesh copy;
    if (!copy.merge(mesh, Matrix(), -1))
        return std::string();
    copy.finish();
    PolygonObject* op = copy.ReleasePolygons();
    if (!op)
        op = PolygonObject::Alloc(0, 0);
    if (!op)
        return std::string();
    op->SetName(String(name.c_str()));
    op->SetMl(VerdoToC4d(matrix));
    if (smooth)
        op->SetPhong(true, true, VdrImportSetting::PhongAngle);
    setVisibility(op, hide);
    return registerObject(name, op, objects, &nextSuffix_);
}

std::string C4dVdrLoader::createSpline(std::string const& name, bool profile, Matrix const& matrix,
                                       vd::ImportSplineType type, unsigned int subdivision,
                                       vd::Spline const& spline) {
    bool const cubic = type == vd::ImportSplineType::Interpolated;
    SplineObject* op = SplineObject::Alloc(0, cubic ? SPLINETYPE_CUBIC : SPLINETYPE_LINEAR);
    if (!op)
        return std::string();
    auto const points = static_cast<Int32>(spline.getLinearPointCount());
    auto const segments = static_cast<Int32>(spline.getSegmentCount());
    if (!op->ResizeObject(points, segments)) {
        BaseObject* o = op;
        BaseObject::Free(o);
        return std::string();
    }
    op->SetName(String(name.c_str()));
    BaseContainer* bc = op->GetDataInstance();
    if (cubic) {
        bc->SetInt32(1001, 1);
        bc->SetInt32(1003, static_cast<Int32>(subdivision));
    }
    bc->SetBool(1002, segments > 0 && spline.isSegmentClosed(0));
    if (!profile)
        op->SetMl(VerdoToC4d(matrix));
    Vector64* out = op->GetPointW();
    for (Int32 i = 0; i < points; ++i) {
        double t = 0.0;
        mt::Point p;
        spline.getLinearPoint(static_cast<unsigned int>(i), t, p);
        // A profile stays in engine axes, placed by its matrix.
        if (profile) {
            mt::Point const q = matrix * p;
            out[i] = Vector64(q.x, q.y, q.z);
        } else {
            out[i] = VerdoToC4d(p);
        }
    }
    Segment* seg = op->GetSegmentW();
    for (Int32 s = 0; s < segments; ++s) {
        seg[s].cnt = static_cast<Int32>(spline.getSegmentPointCount(static_cast<unsigned int>(s)));
        seg[s].closed = spline.isSegmentClosed(static_cast<unsigned int>(s));
    }
    op->Message(MSG_UPDATE);
    return registerObject(name, op, objects, &nextSuffix_);
}

// Primitives

std::string C4dVdrLoader::createBox(std::string const& name, Matrix const& matrix, double size, int segments) {
    std::string out;
    BaseObject* op = createPlain(Ocube, name, VerdoToC4d(matrix), out);
    if (!op)
        return out;
    op->SetPhong(true, true, VdrImportSetting::PhongAngle);
    BaseContainer* bc = op->GetDataInstance();
    bc->SetVector(1100, Vector64(size, size, size));
    if (segments > 0) {
        bc->SetInt32(1102, segments);
        bc->SetInt32(1103, segments);
        bc->SetInt32(1104, segments);
    }
    return out;
}

std::string C4dVdrLoader::createCone(std::string const& name, Matrix const& matrix, double height, double radius,
                                     int segmentsAround, int segmentsAlong, int capSegments) {
    std::string out;
    BaseObject* op = createPlain(Ocone, name, aroundFromClassicStart(matrix), out);
    if (!op)
        return out;
    op->SetPhong(true, true, VdrImportSetting::PhongAngle);
    BaseContainer* bc = op->GetDataInstance();
    bc->SetFloat(1131, radius);
    bc->SetFloat(1132, height);
    bc->SetInt32(1133, std::max(1, segmentsAlong));
    bc->SetInt32(1134, std::max(1, capSegments));
    bc->SetInt32(1135, std::max(3, segmentsAround));
    return out;
}

std::string C4dVdrLoader::createCylinder(std::string const& name, Matrix const& matrix, double radius, double height,
                                         int segments) {
    std::string out;
    BaseObject* op = createPlain(Ocylinder, name, aroundFromClassicStart(matrix), out);
    if (!op)
        return out;
    op->SetPhong(true, true, VdrImportSetting::PhongAngle);
    // The classic cylinder's own measures and segments (around and along), so that both import
    // modes show the same cylinder.
    BaseContainer* bc = op->GetDataInstance();
    bc->SetFloat(1120, radius);
    bc->SetFloat(1121, height);
    bc->SetInt32(1122, std::max(1, segments));
    bc->SetInt32(1123, std::max(3, segments));
    return out;
}

std::string C4dVdrLoader::createSphere(std::string const& name, Matrix const& matrix, double radius, int segments) {
    std::string out;
    BaseObject* op = createPlain(Osphere, name, VerdoToC4d(matrix), out);
    if (!op)
        return out;
    op->SetPhong(true, false, VdrImportSetting::PhongAngle);
    BaseContainer* bc = op->GetDataInstance();
    bc->SetInt32(1111, segments);
    bc->SetFloat(1110, radius);
    if (settings)
        bc->SetBool(1113, settings->GetBool(VdrImportSetting::Spheres));
    return out;
}

std::string C4dVdrLoader::createPlane(std::string const& name, Matrix const& matrix, int code, double size,
                                      int segments) {
    static constexpr Int32 orientation[] = {0, 1, 4, 5, 2, 3};
    std::string out;
    BaseObject* op = createPlain(Osinglepoly, name, VerdoToC4d(matrix), out);
    if (!op)
        return out;
    BaseContainer* bc = op->GetDataInstance();
    bc->SetInt32(1300, code >= 0 && code < 6 ? orientation[code] : 3);
    bc->SetFloat(1270, size);
    bc->SetFloat(1271, size);
    bc->SetFloat(1272, static_cast<Float>(segments));
    bc->SetFloat(1273, 0.0);
    return out;
}

std::string C4dVdrLoader::createDisk(std::string const& name, Matrix const& matrix, double radius, int segments) {
    std::string out;
    BaseObject* op = createPlain(Odisc, name, VerdoToC4d(matrix), out);
    if (!op)
        return out;
    BaseContainer* bc = op->GetDataInstance();
    // Bounded before the sums, which must not wrap.
    int const n = vd::boundCount(segments, vd::resolutionLimit);
    bc->SetFloat(1160, 0.0);
    bc->SetFloat(1161, radius);
    bc->SetInt32(1162, (n + 1) / 2);
    bc->SetInt32(1163, n + 5);
    return out;
}

std::string C4dVdrLoader::createCircle(std::string const& name, Matrix const& matrix, double radius, int segments) {
    std::string out;
    if (!settings)
        return out;
    // The setting is read as the host's bool, which is never 2: only the segment count chooses.
    Int32 const circleSetting = settings->GetBool(VdrImportSetting::Unused2005);
    bool const circle = segments % 4 == 0 || circleSetting == 2;
    // A sweep reads its cross-section through the section turn (a branch, and the revo's classic
    // mesh through getObject): the primitive's own placement acts within the plane it turns
    // into, as it does on the classic sweep's circle.
    Matrix64 const turn = sectionTurn();
    Matrix64 const inPlane = !turn * VerdoToC4d(matrix) * turn;
    Matrix64 const ml = inPlane * VerdoToC4d(mt::yrotate<double>(-kPi / 2.0));
    BaseObject* op = createPlain(circle ? Ocircle : Onside, name, ml, out);
    if (!op)
        return out;
    BaseContainer* bc = op->GetDataInstance();
    if (circle) {
        bc->SetBool(2010, false);
        bc->SetBool(2011, false);
        bc->SetFloat(2012, radius);
        bc->SetInt32(2300, 0);
        bc->SetInt32(1001, 2);
        bc->SetInt32(1003, static_cast<Int32>(std::lround(std::max(segments, 4) * 0.25 - 1.0)));
    } else {
        bc->SetBool(2132, false);
        bc->SetInt32(2131, std::max(segments, 3));
        bc->SetFloat(2130, radius);
        bc->SetInt32(2300, 0);
    }
    return out;
}

std::string C4dVdrLoader::createArc(std::string const& name, double radius, double endAngle, double startAngle,
                                    double offset) {
    std::string out;
    Matrix64 ml;
    ml.off = Vector64(0.0, offset, 0.0);
    BaseObject* op = createPlain(Oarc, name, ml, out);
    if (!op)
        return out;
    BaseContainer* bc = op->GetDataInstance();
    bc->SetInt32(2000, 0);
    bc->SetFloat(2001, radius);
    bc->SetFloat(2006, endAngle);
    bc->SetFloat(2005, startAngle);
    return out;
}

std::string C4dVdrLoader::createAttractorPrim(std::string const& name, Matrix const& matrix, double, double, int) {
    // No host object attracts: a null marks the place, drawing nothing, as the file's own
    // evaluation draws nothing there.
    std::string out;
    createPlain(Onull, name, VerdoToC4d(matrix), out);
    return out;
}

// Line forms

std::unique_ptr<vd::BaseNode> C4dVdrLoader::getObject(std::string const& name) const {
    BaseObject* op = registered(name);
    SplineObject* spline = op ? op->GetRealSpline() : nullptr;
    LineObject* line = spline ? spline->GetLineObject(document, 1.0, nullptr) : nullptr;
    if (!line)
        return nullptr;
    return ownedLineNode(line, sectionTurn() * op->GetMl());
}

// Fitting the deformations

bool C4dVdrLoader::ScaleFfdsToBounds(BaseObject* obj) {
    if (!document)
        return false;
    for (BaseObject* c = obj->GetDown(); c; c = c->GetNext())
        ScaleFfdsToBounds(c);
    if (obj->GetType() != Offd)
        return true;

    Vector64 min(1e38, 1e38, 1e38);
    Vector64 max(-1e38, -1e38, -1e38);
    for (BaseObject* c = obj->GetDown(); c; c = c->GetNext()) {
        ModelingCommandData data;
        data.doc = document;
        data.op = c;
        if (!SendModelingCommand(MCOMMAND_CURRENTSTATETOOBJECT, data))
            return false;
        // The state stands outside the document, its matrix the child's own: relative to the
        // deformation already.
        if (!data.result.empty())
            FindPolygonHierarchyBound(data.result.front(), nullptr, min, max);
        for (BaseObject* r : data.result)
            BaseObject::Free(r);
    }
    // Nothing to fit without a point, or where all points stand at one place (the classic
    // hyperpatch leaves those as they are). A flat bound (a leaf, a square) is fitted all the
    // same: its flat axis gets the small extent the widening gives every axis.
    if (!(min.x <= max.x && min.y <= max.y && min.z <= max.z))
        return true;
    if (std::max({max.x - min.x, max.y - min.y, max.z - min.z}) < kLeastFittedExtent)
        return true;

    Vector64 const widen(0.0001, 0.0001, 0.0001);
    min = min - widen;
    max = max + widen;
    Vector64 const extent = max - min;
    Float s = extent.x;
    if (extent.y > s)
        s = extent.y;
    if (extent.z > s)
        s = extent.z;
    auto* ffd = static_cast<FfdObject*>(obj);
    ffd->GetDataInstance()->SetVector(1000, Vector64(s, s, s));
    // Every lattice point scales (the lattice holds grid^3 points as made; the grid value itself
    // is not trusted for a count).
    Vector64* lattice = ffd->GetPointW();
    for (Int32 i = 0; i < ffd->GetPointCount(); ++i)
        lattice[i] = lattice[i] * s;
    ffd->Message(MSG_UPDATE);
    // The box is centred on what it bends, and what it bends stays where it stood in the world:
    // the deformation moves by the bound's centre in its own space, its children back by as much.
    Vector64 const centre = min + (max - min) * 0.5;
    Matrix64 ml = ffd->GetMl();
    ml.off = ml * centre;
    ffd->SetMl(ml);
    Matrix64 back;
    back.off = -centre;
    for (BaseObject* c = obj->GetDown(); c; c = c->GetNext())
        c->SetMl(back * c->GetMl());
    return true;
}

bool FindPolygonHierarchyBound(BaseObject* obj, BaseObject* reference, Vector64& min, Vector64& max) {
    if (!obj)
        return false;
    if (obj->GetType() == Opolygon) {
        auto* poly = static_cast<PolygonObject*>(obj);
        Matrix64 const toReference = reference ? !reference->GetMg() * obj->GetMg() : obj->GetMg();
        Vector64 const* points = poly->GetPointR();
        for (Int32 i = 0; i < poly->GetPointCount(); ++i) {
            Vector64 const p = toReference * points[i];
            min = Vector64(std::min(min.x, p.x), std::min(min.y, p.y), std::min(min.z, p.z));
            max = Vector64(std::max(max.x, p.x), std::max(max.y, p.y), std::max(max.z, p.z));
        }
    }
    for (BaseObject* c = obj->GetDown(); c; c = c->GetNext())
        FindPolygonHierarchyBound(c, reference, min, max);
    return true;
}
