#pragma once
/// The host side shared by every component object: it writes the object's defaults and turns
/// the component into the host's generator callback. Each object class inherits this and its
/// component, which share one `vd::Simple`, so the code here reaches the component through the
/// `vd::Simple` operations of its own object.
///
/// Container ids of every component object: bool 1115 (false: merge the children's copies into
/// the generated polygon object; true: one copy per link as a child; read true when absent) and
/// the link 1120 (an object whose changes also rebuild the generator; the component sees it as
/// node 1120, the branch as its prune object). A link to the object itself, to one of its parents,
/// to a generator whose cache holds it or to an object under way (`UnderWay`, C4dObject.h) counts
/// as no link.
#include <vector>

#include "c4d.h"
#include "vd/Simple.h"

class VerdoObjectData : public ObjectData, public virtual vd::Simple {
public:
    /// Writes 1115 = false and the component's defaults (at size 100); true whatever the
    /// component answers.
    Bool Init(GeListNode* node) override;
    /// The component's geometry as a polygon object with the children placed along its links;
    /// the host's cache when nothing changed; null when nothing is made. A rebuild that would
    /// cross the geometry budget (its polygons, points and copied objects) stops there and answers
    /// null with the budget's error on the console; one that throws answers null with
    /// "Verdo Error: ... out of memory" (or the exception's text).
    BaseObject* GetVirtualObjects(BaseObject* op, HierarchyHelp* hh) override;
    /// Bends the line form of op in place with the component's spline deform, in op's global
    /// placement; the object linked under 7002 is the component's target. Anything but a line
    /// object with points is left alone. Always true.
    Bool ModifyObject(BaseObject* mod, BaseDocument* doc, BaseObject* op, Matrix64 const& op_mg, Matrix64 const& mod_mg,
                      Float lod, Int32 flags, BaseThread* thread) override;
    /// No contour: null.
    SplineObject* GetContour(BaseObject* op, BaseDocument* doc, Float lod, BaseThread* thread) override;
    // The host's defaults; object classes override them.
    Bool GetDDescription(GeListNode* node, Description* description, Int32& flags) override;
    Bool GetDParameter(GeListNode* node, DescID const& id, GeData& t_data, Int32& flags) override;
    Bool SetDParameter(GeListNode* node, DescID const& id, GeData const& t_data, Int32& flags) override;
    Bool GetDEnabling(GeListNode* node, DescID const& id, GeData const& t_data, Int32 flags,
                      BaseContainer const* itemdesc) override;

    /// The last dirty count (data and matrix) seen of the object linked under 1120; -1 at first.
    int linkDirty = -1;
    /// The editor and render visibility of the object and of everything below it at the last
    /// rebuild: a merge leaves out what shows nothing, so a change of it rebuilds.
    std::vector<Int32> visibility;

private:
    BaseObject* rebuild(BaseObject* op, HierarchyHelp* hh);
};
