#pragma once
/// One value of a host container or parameter: nothing, an integer (which also carries bools),
/// a float, a vector, a matrix, a string, a file name or a custom value (its kind is its data type id).

#include <memory>
#include <variant>

#include "HostMath.h"
#include "HostString.h"
#include "CustomValue.h"

/// The kinds of a GeData value, as the host numbers them.
enum : Int32 {
    DA_NIL = 0,
    DA_CONTAINER = 1,
    DA_LONG = 15,
    DA_REAL = 19,
    DA_VECTOR = 23,
    DA_MATRIX = 25,
    DA_STRING = 130,
    DA_FILENAME = 131,
    DA_ALIASLINK = 133,
};

class BaseList2D;
class BaseContainer;

namespace host {

/// A container held as a value: a deep copy, never changed in place.
class ContainerValue {
public:
    explicit ContainerValue(BaseContainer const& c);
    BaseContainer const& get() const { return *value_; }
    bool operator==(ContainerValue const& o) const;

private:
    std::shared_ptr<BaseContainer const> value_;
};

/// A matrix held as a value: a copy, never changed in place, held apart so that a value of the
/// kinds containers hold far more often (numbers, strings, links) stays small.
class MatrixValue {
public:
    explicit MatrixValue(Matrix64 const& m);
    Matrix64 const& get() const { return *value_; }
    bool operator==(MatrixValue const& o) const { return *value_ == *o.value_; }

private:
    std::shared_ptr<Matrix64 const> value_;
};

} // namespace host

class GeData {
public:
    GeData() = default;
    GeData(Int32 v) : value_(v) {}
    /// A bool is held as the integer 0 or 1.
    GeData(Bool v) : value_(Int32(v ? 1 : 0)) {}
    GeData(Float v) : value_(v) {}
    GeData(Vector64 const& v) : value_(v) {}
    GeData(Matrix64 const& v) : value_(host::MatrixValue(v)) {}
    GeData(String const& v) : value_(v) {}
    GeData(char const* v) : value_(String(v)) {}
    GeData(Filename const& v) : value_(v) {}
    /// A link to a node (null links nothing).
    GeData(BaseList2D* v) : value_(v) {}
    /// A copy of a custom value of a registered data type (empty when the type is unknown).
    GeData(Int32 type, CustomDataType const& v) : value_(host::CustomValue(type, v)) {}
    /// A copy of a container.
    explicit GeData(BaseContainer const& v);

    /// One of the DA_ kinds.
    Int32 GetType() const;
    bool operator==(GeData const& o) const = default;

    // Each getter answers the value when it is of the getter's kind and the kind's zero value
    // otherwise; an integer reads as a bool (non-zero is true) and a bool as an integer.
    Int32 GetInt32() const;
    Bool GetBool() const { return GetInt32() != 0; }
    Float GetFloat() const;
    Vector64 GetVector() const;
    Matrix64 GetMatrix() const;
    String GetString() const;
    Filename GetFilename() const;
    BaseList2D* GetLink() const;
    /// The custom value when this holds one of that data type, else null.
    CustomDataType* GetCustomDataType(Int32 type) const;
    /// The container when this holds one, else null.
    BaseContainer const* GetContainer() const;

private:
    std::variant<std::monostate, Int32, Float, Vector64, host::MatrixValue, String, Filename, BaseList2D*,
                 host::CustomValue, host::ContainerValue>
        value_;
};
