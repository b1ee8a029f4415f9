#pragma once
/// Descriptions: the parameters a node or custom value shows in the attribute manager. The
/// stand-in's `Description` records every parameter added to it, in order.

#include <vector>

#include "BaseContainer.h"

/// One level of a description id: the sub-id, its element type and its creator.
struct DescLevel {
    Int32 id = 0;
    Int32 dtype = 0;
    Int32 creator = 0;
    DescLevel() = default;
    DescLevel(Int32 i, Int32 t = 0, Int32 c = 0) : id(i), dtype(t), creator(c) {}
    bool operator==(DescLevel const&) const = default;
};

class DescID {
public:
    DescID() = default;
    DescID(DescLevel const& level) : levels_{level} {}
    DescID(Int32 id) : levels_{DescLevel(id)} {}
    Int32 GetDepth() const { return static_cast<Int32>(levels_.size()); }
    /// The level at a depth; a zero level past the end.
    DescLevel operator[](Int32 depth) const {
        return depth >= 0 && depth < GetDepth() ? levels_[static_cast<std::size_t>(depth)] : DescLevel();
    }
    void PushId(DescLevel const& level) { levels_.push_back(level); }
    bool operator==(DescID const&) const = default;

private:
    std::vector<DescLevel> levels_;
};

/// The root under which custom data types add their parameters.
enum : Int32 { ID_CUSTOMDATA_TAG_ROOT = 1000491 };

/// Description field ids and element types as the host numbers them.
enum : Int32 {
    DESC_NAME = 1,
    DESC_SHORT_NAME = 2,
    DESC_MIN = 5,
    DESC_MAX = 6,
    DESC_MINEX = 7,
    DESC_MAXEX = 8,
    DESC_STEP = 9,
    DESC_ANIMATE = 10,
    DESC_UNIT = 12,
    DESC_CYCLE = 14,
};


/// Element types of description parameters.
enum : Int32 {
    DTYPE_LONG = 15,
    DTYPE_REAL = 19,
};

/// Flags of `GetDDescription`: the description is loaded.
enum : Int32 { DESCFLAGS_DESC_LOADED = 2 };

/// The default container of a description element of this type: empty, with the type's id as its id.
BaseContainer GetCustomDataTypeDefault(Int32 type);

class Description {
public:
    /// Loads the description resource registered under that id; false when no accepted
    /// registration holds it. The loaded id is kept for tests.
    Bool LoadDescription(Int32 id);
    /// The id last loaded, 0 when none.
    Int32 loaded() const { return loaded_; }
    struct Parameter {
        DescID id;
        BaseContainer settings;
        DescID group;
    };
    /// Records the parameter; answers true.
    Bool SetParameter(DescID const& id, BaseContainer const& settings, DescID const& group);
    std::vector<Parameter> const& parameters() const { return parameters_; }

private:
    std::vector<Parameter> parameters_;
    Int32 loaded_ = 0;
};
