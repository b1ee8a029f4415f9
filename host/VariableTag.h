#pragma once
/// Host tags that carry data per point or per polygon (UVW coordinates, line parameters) and
/// polygon selections. These are the host's own tags: they are made by their own `Alloc`, not by
/// `BaseTag::Alloc`.

#include <set>
#include <vector>

#include "BaseObject.h"
#include "GeometryArray.h"

enum : Int32 {
    Tuvw = 5671,
    Tpolygonselection = 5673,
    Tline = 5680,
};

/// The four texture coordinates of a polygon's corners.
struct UVWStruct {
    Vector64 a, b, c, d;
    bool operator==(UVWStruct const&) const = default;
};

/// A tag with one entry per element of its object.
class VariableTag : public BaseTag {
public:
    /// A variable tag of a host type (Tuvw or Tline) with count zero entries; null for another type,
    /// a negative count or a failed allocation.
    static VariableTag* Alloc(Int32 type, Int32 count);
    Int32 GetDataCount() const;
    /// A new entry count, keeping what fits and zeroing what is new.
    void Resize(Int32 count);

protected:
    explicit VariableTag(Int32 type) : BaseTag(type, type == Tuvw ? TAG_VISIBLE | TAG_VARIABLE : TAG_VARIABLE) {}
    BaseTag* cloneOwn() const override;
};

class UVWTag : public VariableTag {
public:
    /// Entry i; zero for an index out of range.
    UVWStruct GetSlow(Int32 i) const;
    /// Writes entry i; nothing for an index out of range.
    void SetSlow(Int32 i, UVWStruct const& s);

private:
    friend class VariableTag;
    UVWTag() : VariableTag(Tuvw) {}
    host::GeometryArray<UVWStruct> data_;
};

class LineTag : public VariableTag {
public:
    Float* data() { return data_.data(); }

private:
    friend class VariableTag;
    LineTag() : VariableTag(Tline) {}
    host::GeometryArray<Float> data_;
};

/// A set of selected element indices.
class BaseSelect {
public:
    void Select(Int32 i) { if (i >= 0) set_.insert(i); }
    void Deselect(Int32 i) { set_.erase(i); }
    void DeselectAll() { set_.clear(); }
    Bool IsSelected(Int32 i) const { return set_.count(i) != 0; }
    Int32 GetCount() const { return static_cast<Int32>(set_.size()); }
    std::set<Int32> const& indices() const { return set_; }

private:
    std::set<Int32> set_;
};

class SelectionTag : public BaseTag {
public:
    /// A polygon-selection tag (Tpolygonselection) with nothing selected; null for another type or
    /// a failed allocation.
    static SelectionTag* Alloc(Int32 type);
    BaseSelect* GetBaseSelect() { return &select_; }

private:
    SelectionTag() : BaseTag(Tpolygonselection, TAG_VISIBLE) {}
    BaseTag* cloneOwn() const override;
    BaseSelect select_;
};
