#pragma once
/// The hair library, as far as a hair-generator plug-in uses it: the hair object that holds
/// guides, the guides with their roots, and the record by which a plug-in hands the library its
/// generate function. How the library drives a generator is in host/README.md.

#include <memory>
#include <vector>

#include "BaseObject.h"

class BaseDocument;
class BaseThread;
class VolumeData;
class HairObject;

/// The message by which the library asks a plug-in for its hair record.
constexpr Int32 MSG_HAIR_GET_OBJECT_TYPE = 1018952;

/// A root's kinds.
enum : Int32 {
    HAIR_ROOT_TYPE_NONE = 0,
    /// On polygon m_ID of the linked object, at (m_S, m_T) (host/README.md).
    HAIR_ROOT_TYPE_POLY = 2,
};

struct HairRootData {
    Int32 m_Type = HAIR_ROOT_TYPE_NONE;
    Int32 m_ID = 0;
    Float m_S = 0.0;
    Float m_T = 0.0;
};

/// Hair guides: count guides of segments + 1 points each, stored guide after guide.
class HairGuides {
public:
    /// New guides, all points at the origin and no roots; null for a negative count, a segment
    /// count below 1, more than 2^26 points (the host out of memory), or an allocation fault.
    static HairGuides* Alloc(Int32 count, Int32 segments);
    static void Free(HairGuides*& guides);

    Int32 GetCount() const { return count_; }
    Int32 GetSegmentCount() const { return segments_; }
    /// count * (segments + 1) points; null when there are none.
    Vector* GetPoints() { return points_.empty() ? nullptr : points_.data(); }
    Vector const* GetPoints() const { return points_.empty() ? nullptr : points_.data(); }

    /// Links the guides to the object their polygon roots lie on.
    void LinkTo(BaseDocument* doc, BaseObject* op);
    BaseObject* GetLink() const { return link_; }
    /// Sets guide index's root; an index out of range is ignored. `local` is accepted for the
    /// host's signature; positions are answered as GetRootData says.
    void SetRoot(Int32 index, HairRootData const& root, Bool local);
    HairRootData GetRoot(Int32 index) const;
    /// The root's position and unit normal; global when local is false, else in the linked
    /// object's space. False, leaving p and n as they are, when the root is not on a polygon of
    /// the linked polygon object. t, the tangent, is not supported and may be null.
    Bool GetRootData(Int32 index, Vector* p, Vector* n, Vector* t, Bool local) const;

private:
    HairGuides(Int32 count, Int32 segments);

    Int32 count_;
    Int32 segments_;
    std::vector<Vector> points_;
    std::vector<HairRootData> roots_;
    BaseObject* link_ = nullptr;
};

/// A hair plug-in's generate function, called by the library with pass 0 (set-up), 1
/// (generation) and 2; `op` is the plug-in's node and `data` what the record carries.
using HrGenerateFn = HairGuides* (*)(BaseDocument* doc, BaseList2D* op, HairObject* hair, BaseThread* thread,
                                      VolumeData* volume, Int32 pass, void* data);

/// The record a hair plug-in fills in.
struct HairPluginObjectData {
    HrGenerateFn calc_generate = nullptr;
};

/// The data of message MSG_HAIR_GET_OBJECT_TYPE: the plug-in stores its record's address in data.
struct HairPluginMessageData {
    BaseContainer* bc = nullptr;
    void* data = nullptr;
};

class HairObject : public BaseObject {
public:
    static HairObject* Alloc();
    /// The guides the object holds, or null.
    HairGuides* GetGuides() const { return guides_.get(); }
    /// Hands guides to the object, which frees the ones it held. With clone the object keeps a
    /// copy and the caller keeps guides.
    void SetGuides(HairGuides* guides, Bool clone);

private:
    HairObject();
    std::unique_ptr<HairGuides, void (*)(HairGuides*)> guides_;
};
