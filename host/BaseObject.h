#pragma once
/// Host objects and tags. An object has a local matrix relative to its parent, ordered children
/// and ordered tags; a tag belongs to one object.

#include <map>
#include <utility>
#include <vector>

#include "GeListNode.h"
#include "HostMath.h"

class AliasTrans;
class BaseTag;
class BaseObject;
class HierarchyHelp;
class LineObject;

namespace host {
/// Gives the generator a cache (freeing the one it had); the generator owns it. A test's stand-in
/// for a generator that has run.
void setCache(BaseObject* generator, BaseObject* cache);
} // namespace host

/// The host's own object types that the stand-in makes.
enum : Int32 {
    Onull = 5140,
    /// The hair library's hair object.
    Ohair = 1017305,
    Osweep = 5118,
    /// Primitives (rules 121, 150): a sphere, and spline primitives (info `OBJECT_ISSPLINE`).
    Osphere = 5160,
    Onside = 5179,
    Ocircle = 5181,
    Oarc = 5182,
};

/// Info flags of object types (the registration's info, `GetInfo`).
enum : Int32 {
    OBJECT_MODIFIER = 1,
    OBJECT_GENERATOR = 4,
    /// A generator that consumes its children: the host evaluates them only through it.
    OBJECT_INPUT = 8,
    OBJECT_ISSPLINE = 0x80,
};

/// Info flags of tag types.
enum : Int32 {
    TAG_VISIBLE = 1,
    TAG_VARIABLE = 2,
    TAG_HIERARCHICAL = 4,
};

/// The dirty counts an object keeps; flags combine.
enum DIRTYFLAGS : Int32 {
    DIRTYFLAGS_0 = 0,
    DIRTYFLAGS_MATRIX = 1 << 1,
    DIRTYFLAGS_DATA = 1 << 2,
    DIRTYFLAGS_CACHE = 1 << 4,
};
inline DIRTYFLAGS operator|(DIRTYFLAGS a, DIRTYFLAGS b) {
    return static_cast<DIRTYFLAGS>(static_cast<Int32>(a) | static_cast<Int32>(b));
}

/// What `GetClone` leaves out; 0 copies tags, children and cache.
enum : Int32 {
    COPYFLAGS_0 = 0,
    COPYFLAGS_NO_HIERARCHY = 1 << 2,
};

enum : Int32 {
    HIERARCHYCLONEFLAGS_0 = 0,
    /// The clone as polygons: generators come with their caches.
    HIERARCHYCLONEFLAGS_ASPOLY = 1 << 2,
};

/// Editor and render visibility of an object.
enum : Int32 {
    MODE_ON = 0,
    MODE_OFF = 1,
    MODE_UNDEF = 2,
};

/// For `CopyTagsTo`: a criterion that does not matter.
enum : Int32 { NOTOK = -1 };

class BaseObject : public BaseList2D {
public:
    /// A new object of a host type or of a registered object plug-in (whose allocator and Init
    /// run); null for an unknown type, a failed allocation or a failed Init.
    static BaseObject* Alloc(Int32 type);
    /// Frees the object with its tags and children, taking it out of its list first; sets op null.
    static void Free(BaseObject*& op);

    BaseObject* GetNext() const { return static_cast<BaseObject*>(GeListNode::GetNext()); }
    BaseObject* GetPred() const { return static_cast<BaseObject*>(GeListNode::GetPred()); }
    BaseObject* GetUp() const { return static_cast<BaseObject*>(GeListNode::GetUp()); }
    BaseObject* GetDown() const { return static_cast<BaseObject*>(GeListNode::GetDown()); }
    BaseObject* GetDownLast() const { return static_cast<BaseObject*>(GeListNode::GetDownLast()); }

    BaseTag* GetFirstTag() const;
    /// The nr-th tag of the type (counting from 0), or null.
    BaseTag* GetTag(Int32 type, Int32 nr = 0) const;
    /// Attaches the tag after pred, or as the first tag when pred is null; a pred that is not a
    /// tag of this object refuses the insertion. The object then owns the tag.
    void InsertTag(BaseTag* tag, BaseTag* pred = nullptr);

    /// Phong shading: on puts a Phong tag on the object (or reuses its first one) with the angle
    /// limit and angle (radians) written to it; off removes the object's Phong tags.
    void SetPhong(Bool on, Bool angleLimit, Float angle);

    /// The local matrix, relative to the parent.
    Matrix64 GetMl() const { return ml_; }
    /// The spline the object stands for (rule 123): a spline object itself; for a spline
    /// primitive or a plug-in spline, a spline made anew at each call that the object keeps until
    /// the next call or its end; null for others.
    SplineObject* GetRealSpline();
    void SetMl(Matrix64 const& m) {
        ml_ = m;
        ++dirtyMatrix_;
    }
    /// The global matrix: the parents' local matrices applied after this one's.
    Matrix64 GetMg() const;
    /// Sets the local matrix so that the global one becomes m.
    void SetMg(Matrix64 const& m);
    /// The local matrix's offset, axis lengths, and rotation as heading, pitch and bank (radians,
    /// Ml's axes = MatrixRotY(h) * MatrixRotX(p) * MatrixRotZ(b) scaled).
    Vector64 GetRelPos() const;
    Vector64 GetRelScale() const;
    Vector64 GetRelRot() const;

    /// The generator's cache (the objects it made), owned by the generator; null when none.
    BaseObject* GetCache() const { return cache_; }
    /// The generator whose cache holds this object (at its top or below it), or null.
    BaseObject* GetCacheParent() const;
    /// A copy of the object (rule 103): its container, name, matrix, modes, dirty counts,
    /// geometry, tags, cache and, unless `COPYFLAGS_NO_HIERARCHY`, children; null when anything
    /// of it cannot be made.
    BaseObject* GetClone(Int32 flags = COPYFLAGS_0, AliasTrans* trans = nullptr) const;
    /// Clones of this object's tags that match the criteria (each true: the tag type must have
    /// the info flag, false: must not, NOTOK: either), appended after dest's tags. False when a
    /// clone cannot be made.
    Bool CopyTagsTo(BaseObject* dest, Int32 visible, Int32 variable, Int32 hierarchical, AliasTrans* trans) const;

    // Visibility (MODE_ON, MODE_OFF, MODE_UNDEF: inherit).
    Int32 GetEditorMode() const { return editorMode_; }
    void SetEditorMode(Int32 mode) { editorMode_ = mode; }
    Int32 GetRenderMode() const { return renderMode_; }
    void SetRenderMode(Int32 mode) { renderMode_ = mode; }

    // Change tracking (rules in host/README.md).

    /// Raises the dirty counts of the flags given by one each.
    void SetDirty(DIRTYFLAGS flags);
    /// The sum of the dirty counts of the flags given.
    UInt32 GetDirty(DIRTYFLAGS flags) const;
    /// Whether the data or matrix counts asked for changed since the host last ran the object's
    /// generator.
    Bool IsDirty(DIRTYFLAGS flags) const;
    /// True when the cache must be built: never built, or built at another level of detail.
    Bool CheckCache(HierarchyHelp* hh) const;
    /// Starts the dependence list being built.
    void NewDependenceList();
    /// Adds op with its current dirty counts to the list being built.
    void AddDependence(HierarchyHelp* hh, BaseObject* op);
    /// True when the list being built equals the one kept by the last touch.
    Bool CompareDependenceList() const;
    /// Keeps the list being built for the next comparison.
    void TouchDependenceList();
    /// A clone of op's whole hierarchy; dirty is set (never cleared) when something in that
    /// hierarchy, or an object linked from it, changed since this object last asked for op. A
    /// generator that takes in its children gets op as it stands (the copies it places are
    /// evaluated where they land); for any other, the host first evaluates op (rule 106). The
    /// caller owns the clone.
    BaseObject* GetHierarchyClone(HierarchyHelp* hh, BaseObject* op, Int32 flags, Bool* dirty, AliasTrans* trans);
    /// The line form of the spline object op, kept by the host (the caller must not free it);
    /// mres receives mloc. dirty is set (never cleared) when the line was made anew. Null when
    /// op is no spline object.
    LineObject* GetVirtualLineObject(BaseObject* op, HierarchyHelp* hh, Matrix64 const& mloc, Bool keepSpline,
                                     Bool recurse, Matrix64* mres, Bool* dirty);
    /// A number no other object of the session has; kept by nothing but the object.
    UInt32 serial() const { return serial_; }

protected:
    friend class BaseTag;
    friend void host::setCache(BaseObject* generator, BaseObject* cache);
    BaseObject(Int32 type, Int32 info);
    void takeOwned(std::vector<GeListNode*>& out) override;
    bool ownsNodes() const override { return GeListNode::ownsNodes() || tags_.first; }
    /// Copies this object's own data into a fresh object of its kind.
    virtual BaseObject* cloneOwn() const;
    /// A copy of the object alone: its own data, name, container, matrix, modes and dirty counts,
    /// without tags, children or cache; null when it cannot be made.
    BaseObject* cloneAlone() const;
    friend struct HostEvaluation;

private:
    using DependenceList = std::vector<std::pair<UInt32, UInt32>>;

    List tags_;
    Matrix64 ml_;
    BaseObject* cache_ = nullptr;
    BaseObject* cacheParent_ = nullptr;
    Int32 editorMode_ = MODE_UNDEF;
    Int32 renderMode_ = MODE_UNDEF;
    UInt32 serial_;
    UInt32 dirtyData_ = 0, dirtyMatrix_ = 0, dirtyCache_ = 0;
    // The data and matrix counts when the generator last ran, and the level of detail it ran at.
    UInt32 builtData_ = 0, builtMatrix_ = 0;
    bool built_ = false;
    Float builtLod_ = 0.0;
    DependenceList building_, kept_;
    // Per child asked for through GetHierarchyClone: the objects of its hierarchy with their
    // counts, as last seen.
    std::map<UInt32, DependenceList> seen_;
    // A spline's line form after its modifiers, made by GetVirtualLineObject, and the counts of
    // the spline and its modifiers it was made at.
    LineObject* line_ = nullptr;
    DependenceList lineMadeAt_;
    // The spline a primitive or plug-in spline last answered from GetRealSpline.
    SplineObject* realSpline_ = nullptr;
    // A polygon object's copy deformed by its modifiers and the free-form deformations above it
    // at the last evaluation.
    BaseObject* deformed_ = nullptr;
    // An instance: what its cache was made from (itself, and what it links with all below it),
    // and whether its cache is being made right now (an instance that leads back to itself).
    DependenceList madeFrom_;
    bool making_ = false;
};

class BaseTag : public BaseList2D {
public:
    /// A copy of the tag with its name, container and data; null when allocation fails.
    BaseTag* GetClone(Int32 flags = COPYFLAGS_0, AliasTrans* trans = nullptr) const;
    /// A new tag of a registered tag plug-in (allocator and Init run); null otherwise.
    static BaseTag* Alloc(Int32 type);
    /// Frees the tag, taking it off its object first; sets tag null.
    static void Free(BaseTag*& tag);

    BaseTag* GetNext() const { return static_cast<BaseTag*>(GeListNode::GetNext()); }
    BaseTag* GetPred() const { return static_cast<BaseTag*>(GeListNode::GetPred()); }
    /// The object the tag is on, or null.
    BaseObject* GetObject() const;

protected:
    friend class BaseObject;
    BaseTag(Int32 type, Int32 info);
    /// A fresh tag of this one's kind with its own data (not name or container).
    virtual BaseTag* cloneOwn() const;
};

/// The host's own plain tags, made by `BaseTag::Alloc`.
enum : Int32 {
    Tphong = 5612,
    Tdisplay = 5613,
    Ttexture = 5616,
};
/// Phong tag container ids: whether the angle limit is on (bool), the angle (float, radians).
enum : Int32 {
    PHONGTAG_PHONG_ANGLELIMIT = 1001,
    PHONGTAG_PHONG_ANGLE = 1002,
};

/// The texture tag's material link.
enum : Int32 { TEXTURETAG_MATERIAL = 1010 };

/// Keeps track of links between clones; the stand-in has nothing to translate.
class AliasTrans {
public:
    /// Null when the allocation is made to fail.
    static AliasTrans* Alloc();
    static void Free(AliasTrans*& trans);
    Bool Init(BaseDocument* doc);
    void Translate(Bool connect);
};
