#include "SwardoTag.h"

#include <algorithm>
#include <limits>
#include <new>

#include "Guard.h"
#include "PluginIds.h"
#include "Registration.h"
#include "vd/Count.h"

namespace {

constexpr Int32 kName = 10026;
/// Visible (1) and expression (8).
constexpr Int32 kInfo = 9;
constexpr UInt32 kSeed = 84564;
/// The spread of a guide's start around its tuft's root, per axis.
constexpr Float kTuftSpread = 5.0;
/// How strongly a guide droops towards its tip.
constexpr Float kDroop = 20.0;

/// Whether a root can stand on the polygon: all its corners are points of the surface.
bool cornersInside(CPolygon const& q, Int32 pointCount) {
    for (Int32 i : {q.a, q.b, q.c, q.d})
        if (i < 0 || i >= pointCount)
            return false;
    return true;
}

} // namespace

Bool SwardoTagData::Init(GeListNode* node) {
    BaseContainer* bc = static_cast<BaseList2D*>(node)->GetDataInstance();
    bc->SetInt32(SwardoId::GuideCount, 2000);
    bc->SetInt32(SwardoId::Segments, 6);
    bc->SetFloat(SwardoId::Length, 10.0);
    bc->SetFloat(SwardoId::LengthVariation, 5.0);
    bc->SetFloat(SwardoId::Noise, 0.1);
    bc->SetInt32(SwardoId::GuidesPerRoot, 20);
    return true;
}

Bool SwardoTagData::Message(GeListNode* node, Int32 type, void* data) {
    if (type == MSG_HAIR_GET_OBJECT_TYPE && data) {
        record_.calc_generate = _GenerateFn;
        static_cast<HairPluginMessageData*>(data)->data = &record_;
        return true;
    }
    return TagData::Message(node, type, data);
}

Int32 SwardoTagData::Execute(BaseTag*, BaseDocument*, BaseObject* op, BaseThread*, Int32, Int32) {
    return guarded("grass tag", Int32(EXECUTIONRESULT_OK), [&]() -> Int32 {
        if (op && op->GetType() == Ohair)
            GePrint("Do not use Swardo with Hair Object!!!");
        return EXECUTIONRESULT_OK;
    });
}

bool SwardoTagData::readSettings(BaseTag* tag) {
    BaseContainer const* bc = tag->GetDataInstance();
    surface = static_cast<BaseObject*>(bc->GetLink(SwardoId::Surface, tag->GetDocument()));
    if (!surface)
        return false;
    guideCount = vd::boundCount(bc->GetInt32(SwardoId::GuideCount, 0));
    guidesPerRoot = vd::boundCount(bc->GetInt32(SwardoId::GuidesPerRoot, 0));
    segments = vd::boundCount(bc->GetInt32(SwardoId::Segments, 0));
    // Sizes are bounded like the engine's, so a guide's length and its noise stay finite.
    length = vd::boundSize(bc->GetFloat(SwardoId::Length, 0.0));
    lengthVariation = vd::boundSize(bc->GetFloat(SwardoId::LengthVariation, 0.0));
    noise = vd::boundSize(bc->GetFloat(SwardoId::Noise, 0.0));
    // Tufts have no size below one guide; make none rather than divide by zero.
    if (guidesPerRoot < 1) {
        surface = nullptr;
        return false;
    }
    // Raised to whole tufts, one tuft more when already whole: 2000 with 20 becomes 2020. A count
    // past the host's integers makes no grass.
    Int64 const raised = Int64{guideCount} + guidesPerRoot - (guideCount % guidesPerRoot);
    if (raised > std::numeric_limits<Int32>::max()) {
        surface = nullptr;
        return false;
    }
    guideCount = static_cast<Int32>(raised);
    // A guide needs two points, start and tip, for its step along the length.
    segments = std::max(segments, 1.0);
    return true;
}

HairGuides* SwardoTagData::generate(BaseDocument* doc, HairObject* hair) {
    if (!hair)
        return nullptr;
    Int32 const segmentCount = static_cast<Int32>(segments);
    if (HairGuides* made = HairGuides::Alloc(guideCount, segmentCount))
        hair->SetGuides(made, false);
    HairGuides* guides = hair->GetGuides();
    if (!guides || !surface || guides->GetCount() != guideCount || guides->GetSegmentCount() != segmentCount)
        return guides;

    Int32 const n = segmentCount + 1;
    auto* poly = surface->GetType() == Opolygon ? static_cast<PolygonObject*>(surface) : nullptr;
    Vector* points = guides->GetPoints();
    // Counts, not array pointers: an emptied array may still have storage behind it.
    Int32 const pointCount = poly ? poly->GetPointCount() : 0;
    Int32 const polygonCount = poly ? poly->GetPolygonCount() : 0;
    if (pointCount < 1 || polygonCount < 1 || !points)
        return nullptr;
    CPolygon const* polygons = poly->GetPolygonR();
    guides->LinkTo(doc, surface);

    random.Init(kSeed);
    Float const step = 1.0 / (n - 1);
    for (Int32 g = 0; g < guideCount; g += guidesPerRoot) {
        // Every polygon can be drawn, the last one included.
        Int32 const polyIndex = std::min(static_cast<Int32>(random.Get01() * polygonCount), polygonCount - 1);
        Float s = random.Get01();
        Float t = random.Get01();
        if (polygons[polyIndex].IsTriangle())
            while (s + t > 1.0) {
                s = random.Get01();
                t = random.Get01();
            }
        // A polygon with a corner outside the points is no root: its tuft is not grown, and its
        // guides keep the points they were allocated with.
        if (!cornersInside(polygons[polyIndex], pointCount))
            continue;
        HairRootData root;
        root.m_Type = HAIR_ROOT_TYPE_POLY;
        root.m_ID = polyIndex;
        root.m_S = s;
        root.m_T = t;
        guides->SetRoot(0, root, false);
        Vector p, dir;
        if (!guides->GetRootData(0, &p, &dir, nullptr, false))
            continue;

        Float const pi = polyIndex;
        for (Int32 k = 0; k < guidesPerRoot; ++k) {
            // The noise accumulates from guide to guide within a tuft.
            Float const kf = k;
            dir.x += noise * SNoise(Vector(pi, s, t));
            dir.y += noise * SNoise(Vector(kf, pi, t));
            dir.z += noise * SNoise(Vector(pi, s, kf));
            Float const len = length + lengthVariation * random.Get11();
            dir = dir.GetNormalized() * len;
            Float const ox = random.Get11(), oy = random.Get11(), oz = random.Get11();
            Vector const start = p + Vector(ox, oy, oz) * kTuftSpread;
            Vector droop;
            Vector* guide = points + static_cast<std::size_t>(g + k) * static_cast<std::size_t>(n);
            for (Int32 j = 0; j < n; ++j) {
                Float const u = j * step;
                guide[j] = start + dir * u + droop;
                droop.y -= u * u * step * kDroop;
            }
        }
    }
    return guides;
}

HairGuides* SwardoTagData::_GenerateFn(BaseDocument* doc, BaseList2D* op, HairObject* hair, BaseThread*,
                                       VolumeData*, Int32 pass, void*) {
    return guarded("grass tag", static_cast<HairGuides*>(nullptr), [&]() -> HairGuides* {
        auto* tag = static_cast<BaseTag*>(op);
        auto* self = tag ? tag->GetNodeData<SwardoTagData>() : nullptr;
        if (!self)
            return nullptr;
        switch (pass) {
        case 0:
            self->readSettings(tag);
            return nullptr;
        case 1:
            return self->surface ? self->generate(doc, hair) : nullptr;
        default:
            return nullptr;
        }
    });
}

NodeData* SwardoTagData::Alloc() {
    return new (std::nothrow) SwardoTagData;
}

bool RegisterSwardoTag() {
    String const name = GeLoadString(kName);
    if (!name.Content())
        return true;
    return RegisterTagPlugin(PluginId::GrassTag, name, kInfo, SwardoTagData::Alloc, "TSwardoTag",
                             AutoBitmap("SwardoTag.tif", 1.0), 0);
}
