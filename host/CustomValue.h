#pragma once
/// A custom data value as a GeData holds it: the registered type's id and a value that the type's
/// class allocated. Copies are made, compared and freed through that class.

#include <memory>

#include "HostTypes.h"

class CustomDataType;
class CustomDataTypeClass;

namespace host {

class CustomValue {
public:
    /// A copy of the value, made by the class registered for the type; empty when the type is not
    /// registered or the class makes nothing.
    CustomValue(Int32 type, CustomDataType const& value);
    CustomValue(CustomValue const& o);
    CustomValue& operator=(CustomValue const& o);
    ~CustomValue();

    Int32 type() const { return type_; }
    /// The value, or null when empty.
    CustomDataType* get() const { return data_; }
    /// Same type and the class's `Compare` answers 0 (two empty values are equal).
    bool operator==(CustomValue const& o) const;

private:
    void assign(CustomValue const& o);
    void release();

    Int32 type_ = 0;
    // Keeps the class alive as long as a value made by it lives.
    std::shared_ptr<CustomDataTypeClass> class_;
    CustomDataType* data_ = nullptr;
};

} // namespace host
