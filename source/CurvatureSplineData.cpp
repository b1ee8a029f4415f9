/*
 * Wraps the curvature spline component as a host spline generator. Init writes the
 * intermediate-point defaults after the shared ones. GetContour loads op's parameters into the
 * component, runs it and returns a host spline through the origin of each walked frame.
 * GetDEnabling enables the point count or the angle according to the mode.
 */
#include "CurvatureSplineData.h"

#include <new>

#include "Axes.h"
#include "C4dParameterSet.h"
#include "Guard.h"

namespace {
constexpr Int32 kPointMode = 1001;
constexpr Int32 kPointCount = 1003;
constexpr Int32 kPointAngle = 1004;
constexpr Int32 kCubic = 1210;
} // namespace

NodeData* CurvatureSplineData::Alloc() {
    return new (std::nothrow) CurvatureSplineData;
}

Bool CurvatureSplineData::Init(GeListNode* node) {
    if (!VerdoObjectData::Init(node))
        return false;
    BaseContainer* bc = static_cast<BaseList2D*>(node)->GetDataInstance();
    bc->SetInt32(kPointMode, 3);
    bc->SetInt32(kPointCount, 8);
    bc->SetFloat(kPointAngle, 0.0872664626);
    return true;
}

SplineObject* CurvatureSplineData::GetContour(BaseObject* op, BaseDocument* doc, Float lod, BaseThread*) {
    // The body runs through guarded, labelled "curvature spline", with null as its fallback value.
    return guarded("curvature spline", static_cast<SplineObject*>(nullptr), [&]() -> SplineObject* {
        BaseContainer const* bc = op ? op->GetDataInstance() : nullptr;
        if (!bc)
            return nullptr;
        C4dParameterSet params;
        params.InitObject(op, doc);
        // create is called with the freshly loaded parameters and lod before frames() is read, so
        // the points follow the current settings.
        create(params, lod);
        vd::CurvatureFrames const& walked = frames();
        Int32 const n = static_cast<Int32>(walked.size());
        SplineObject* spline = SplineObject::Alloc(n, bc->GetBool(kCubic) ? SPLINETYPE_CUBIC : SPLINETYPE_LINEAR);
        if (!spline)
            return nullptr;
        Vector64* points = spline->GetPointW();
        // Each point is a frame's matrix applied to the origin, that is the frame's position,
        // converted to host coordinates by VerdoToC4d.
        for (Int32 i = 0; i < n; ++i)
            points[i] = VerdoToC4d(walked[static_cast<std::size_t>(i)].first * mt::Point(0, 0, 0));
        BaseContainer* out = spline->GetDataInstance();
        // The produced spline carries op's intermediate-point settings, read with 0 as the
        // fallback; MSG_UPDATE is sent after all points and settings are written.
        out->SetInt32(kPointMode, bc->GetInt32(kPointMode, 0));
        out->SetInt32(kPointCount, bc->GetInt32(kPointCount, 0));
        out->SetFloat(kPointAngle, bc->GetFloat(kPointAngle, 0.0));
        spline->Message(MSG_UPDATE);
        return spline;
    });
}

Bool CurvatureSplineData::GetDEnabling(GeListNode* node, DescID const& id, GeData const& t_data, Int32 flags,
                                       BaseContainer const* itemdesc) {
    // Example: mode 3 enables the angle 1004 and disables the count 1003, modes 1 and 2 do the
    // reverse, and any other mode disables both.
    Int32 const mode = static_cast<BaseList2D*>(node)->GetDataInstance()->GetInt32(kPointMode);
    switch (id[0].id) {
    case kPointCount:
        return mode == 1 || mode == 2;
    case kPointAngle:
        return mode == 3;
    default:
        return VerdoObjectData::GetDEnabling(node, id, t_data, flags, itemdesc);
    }
}
