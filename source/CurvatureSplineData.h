#pragma once
/// The curvature spline as a host spline object: when the host asks for its contour, the
/// component walks its frames and the answer is a host spline through their positions.
///
/// Host settings of the produced spline, written by `Init` after the component's defaults:
/// int 1001 intermediate-point mode (1 and 2 use a number of points, 3 an angle; default 3),
/// int 1003 number of intermediate points (8), float 1004 angle in radians (5 degrees), and
/// bool 1210 (not written; true makes the spline cubic, else it is linear).
#include "VerdoObjectData.h"
#include "vd/CurvatureSpline.h"

class CurvatureSplineData : public vd::CurvatureSpline, public VerdoObjectData {
public:
    static NodeData* Alloc();
    /// The shared defaults (false stops there), then the three spline settings.
    Bool Init(GeListNode* node) override;
    /// A spline through the positions of the component's frames, carrying op's
    /// intermediate-point settings; null when op has no container or the spline cannot be made.
    SplineObject* GetContour(BaseObject* op, BaseDocument* doc, Float lod, BaseThread* thread) override;
    /// The point count 1003 only in modes 1 and 2, the angle 1004 only in mode 3.
    Bool GetDEnabling(GeListNode* node, DescID const& id, GeData const& t_data, Int32 flags,
                      BaseContainer const* itemdesc) override;
};
