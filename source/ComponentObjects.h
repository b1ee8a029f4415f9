#pragma once
/// The component object plug-ins: each host object class inherits its component and
/// `VerdoObjectData`, which share one `vd::Simple`. This file holds what each class adds on the
/// host side: defaults beside the component's own, the attribute manager's enabling rules, the
/// branch's node presets, the children a new object gets from the menu, the hydra's handle and
/// the deformers' dirty checks.
#include "VerdoObjectData.h"
#include "vd/Branch.h"
#include "vd/Deviation.h"
#include "vd/Hydra.h"
#include "vd/Phyllotaxis.h"
#include "vd/Tropism.h"
#include "vd/Variation.h"

/// Node presets of the branch: the selector (int 1349) and what each row writes.
namespace BranchPreset {
constexpr Int32 Selector = 1349;
constexpr Int32 Custom = 0;
constexpr Int32 Count = 6;
/// The golden angle in radians.
constexpr double GoldenAngle = 3.883221519818898;
} // namespace BranchPreset

class BranchObject : public vd::Branch, public VerdoObjectData {
public:
    static NodeData* Alloc();
    /// Also writes the preset selector 1349 = 1 and int 1005 = 5.
    Bool Init(GeListNode* node) override;
    /// 1303 follows bool 1323, 1310 bool 1330; 1308 is enabled while bool 1311 is not set.
    Bool GetDEnabling(GeListNode* node, DescID const& id, GeData const& t_data, Int32 flags,
                      BaseContainer const* itemdesc) override;
    /// Setting a node parameter by hand makes the preset custom; choosing a preset writes its row.
    Bool SetDParameter(GeListNode* node, DescID const& id, GeData const& t_data, Int32& flags) override;
    /// From the menu a new branch gets a circle cross-section, a straight three-point path and a
    /// Phong tag; false when one of them cannot be made.
    Bool Message(GeListNode* node, Int32 type, void* data) override;
};

class PhyllotaxisObject : public vd::Phyllotaxis, public VerdoObjectData {
public:
    static NodeData* Alloc();
    /// From the menu a new phyllotaxis gets a half-circle arc as its last child (false when it
    /// cannot be made). Every other message is answered true here and goes no further.
    Bool Message(GeListNode* node, Int32 type, void* data) override;
    Bool GetDEnabling(GeListNode* node, DescID const& id, GeData const& t_data, Int32 flags,
                      BaseContainer const* itemdesc) override;
};

class HydraObject : public vd::Hydra, public VerdoObjectData {
public:
    static NodeData* Alloc();
    /// From the menu a new hydra adopts the active document's active object as its last child,
    /// or gets a new Phong-shaded sphere when nothing is selected.
    Bool Message(GeListNode* node, Int32 type, void* data) override;
    /// One handle, at (0, float 1501, 0); dragging it writes 1501 = max(0, y).
    Int32 GetHandleCount(BaseObject* op) override;
    void GetHandle(BaseObject* op, Int32 i, HandleInfo& info) override;
    void SetHandle(BaseObject* op, Int32 i, Vector64 p, HandleInfo const& info) override;
    Bool GetDEnabling(GeListNode* node, DescID const& id, GeData const& t_data, Int32 flags,
                      BaseContainer const* itemdesc) override;
};

class VariationObject : public vd::Variation, public VerdoObjectData {
public:
    static NodeData* Alloc();
    /// Also writes bool 1115 = true: one copy per link by default.
    Bool Init(GeListNode* node) override;
    /// The switch index 1002 only in mode 3, the seed 1001 only in mode 2.
    Bool GetDEnabling(GeListNode* node, DescID const& id, GeData const& t_data, Int32 flags,
                      BaseContainer const* itemdesc) override;
};

class TropismObject : public vd::Tropism, public VerdoObjectData {
public:
    static NodeData* Alloc();
    /// Rebuilds when the target or one of its ancestors moved, and, when only modifiers stand
    /// beside the tropism, when its parent turned (in mode 0) or moved at all (other modes).
    void CheckDirty(BaseObject* op, BaseDocument* doc) override;
    /// 7000 is enabled unless int 1101 is 1.
    Bool GetDEnabling(GeListNode* node, DescID const& id, GeData const& t_data, Int32 flags,
                      BaseContainer const* itemdesc) override;

    /// The last recursive matrix dirty count seen of the target; -1 at first.
    int targetDirty = -1;
    /// The parent's global matrix at the last check.
    Matrix64 parentMatrix;
};

class DeviationObject : public vd::Deviation, public VerdoObjectData {
public:
    static NodeData* Alloc();
    /// The deviation reads its grandparent branch's values: a change there rebuilds it.
    void CheckDirty(BaseObject* op, BaseDocument* doc) override;
};
