#pragma once
/// Host objects and tags. An object has a local matrix relative to its parent, ordered children
/// and ordered tags; a tag belongs to one object.

#include "GeListNode.h"
#include "HostMath.h"

class BaseTag;
class BaseObject;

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
};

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

    /// The local matrix, relative to the parent.
    Matrix64 GetMl() const { return ml_; }
    void SetMl(Matrix64 const& m) { ml_ = m; }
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
    /// The generator whose cache this object is the top of, or null; objects below a cache's top
    /// reach the generator through their parents.
    BaseObject* GetCacheParent() const;
    /// A copy of the object with its container, name, matrix, geometry and cache; tags, children
    /// and plug-in objects are not copied (null for a plug-in object).
    BaseObject* GetClone() const;

protected:
    friend class BaseTag;
    friend void host::setCache(BaseObject* generator, BaseObject* cache);
    BaseObject(Int32 type, Int32 info);
    void freeOwned() override;
    /// Copies this object's own data into a fresh object of its kind.
    virtual BaseObject* cloneOwn() const;

private:
    List tags_;
    Matrix64 ml_;
    BaseObject* cache_ = nullptr;
    BaseObject* cacheParent_ = nullptr;
};

class BaseTag : public BaseList2D {
public:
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
};
