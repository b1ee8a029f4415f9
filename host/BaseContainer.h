#pragma once
/// The host's parameter container: values by integer id, kept in the order the ids were first
/// written. Each getter takes the value to answer for a missing id; a value of another kind than
/// the getter's also answers that default, except that integers and bools read as each other.

#include <utility>
#include <vector>

#include "GeData.h"
#include "HostHeap.h"

class BaseDocument;

class BaseContainer {
public:
    BaseContainer() = default;
    /// An empty container carrying its own id.
    explicit BaseContainer(Int32 id) : id_(id) {}

    Int32 GetId() const { return id_; }
    void SetId(Int32 id) { id_ = id; }

    /// Writes the value: in place when the id exists, else appended.
    void SetData(Int32 id, GeData const& v) { SetData(id, GeData(v)); }
    void SetData(Int32 id, GeData&& v);
    /// The value under id, or null.
    GeData const* GetDataPointer(Int32 id) const;
    /// The value under id, or an empty value.
    GeData GetData(Int32 id) const;
    /// Removes the id; false when it was not there.
    Bool RemoveData(Int32 id);
    void FlushAll() { entries_.clear(); }

    /// The number of ids, and the id at a position in write order (-1 past the end).
    Int32 GetCount() const { return static_cast<Int32>(entries_.size()); }
    Int32 GetIndexId(Int32 index) const;

    void SetInt32(Int32 id, Int32 v) { SetData(id, GeData(v)); }
    void SetBool(Int32 id, Bool v) { SetData(id, GeData(v)); }
    void SetFloat(Int32 id, Float v) { SetData(id, GeData(v)); }
    void SetVector(Int32 id, Vector64 const& v) { SetData(id, GeData(v)); }
    void SetMatrix(Int32 id, Matrix64 const& v) { SetData(id, GeData(v)); }
    void SetString(Int32 id, String const& v) { SetData(id, GeData(v)); }
    void SetFilename(Int32 id, Filename const& v) { SetData(id, GeData(v)); }
    /// A copy of the container.
    void SetContainer(Int32 id, BaseContainer const& v) { SetData(id, GeData(v)); }
    /// A link to a node; the container does not own it.
    void SetLink(Int32 id, BaseList2D* v) { SetData(id, GeData(v)); }

    Int32 GetInt32(Int32 id, Int32 preset = 0) const;
    Bool GetBool(Int32 id, Bool preset = false) const;
    Float GetFloat(Int32 id, Float preset = 0.0) const;
    Vector64 GetVector(Int32 id, Vector64 const& preset = Vector64()) const;
    Matrix64 GetMatrix(Int32 id, Matrix64 const& preset = Matrix64()) const;
    String GetString(Int32 id, String const& preset = String()) const;
    Filename GetFilename(Int32 id, Filename const& preset = Filename()) const;
    /// A copy of the container under id; an empty container for a missing id or another kind.
    BaseContainer GetContainer(Int32 id) const;
    /// The linked node, or null. The document argument is the host's; the stand-in answers the
    /// node as linked.
    BaseList2D* GetLink(Int32 id, BaseDocument const* doc = nullptr) const;

    /// Same id and the same values under the same ids in the same order.
    bool operator==(BaseContainer const& o) const = default;

private:
    /// The stored value when it is of kind `type`, else null.
    GeData const* find(Int32 id, Int32 type) const;

    Int32 id_ = 0;
    std::vector<std::pair<Int32, GeData>, host::heap::Allocator<std::pair<Int32, GeData>>> entries_;
};
