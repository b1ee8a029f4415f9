#pragma once
/// A custom data value as a GeData holds it: the registered type's id and a value that the type's
/// class allocated. Copies are made, compared and freed through that class.

#include <memory>
#include <utility>

#include "HostTypes.h"

class CustomDataType;
class CustomDataTypeClass;

namespace host {

/// Copies of a value share it until one of them is asked for it (`get`), which first copies it
/// through the class: copying a container costs nothing per custom value, and no holder sees
/// another holder's change.
class CustomValue {
public:
    /// A copy of the value, made by the class registered for the type; empty when the type is not
    /// registered or the class makes nothing.
    CustomValue(Int32 type, CustomDataType const& value);

    Int32 type() const { return type_; }
    /// The value, which the caller may change, or null when empty. A value shared with other
    /// copies is first copied for this one (kept shared when that copy cannot be made).
    CustomDataType* get() const;
    /// Same type and the class's `Compare` answers 0 (two empty values are equal).
    bool operator==(CustomValue const& o) const;

private:
    /// One value made by the class, freed through it; holds the class alive as long as it lives.
    struct Held {
        Held(std::shared_ptr<CustomDataTypeClass> c, CustomDataType* d) : dataClass(std::move(c)), data(d) {}
        Held(Held const&) = delete;
        Held& operator=(Held const&) = delete;
        ~Held();
        std::shared_ptr<CustomDataTypeClass> dataClass;
        CustomDataType* data;
    };
    /// A new value copied from `from` through the class, or null.
    static std::shared_ptr<Held> copyOf(std::shared_ptr<CustomDataTypeClass> const& dataClass,
                                        CustomDataType const& from);

    Int32 type_ = 0;
    mutable std::shared_ptr<Held> held_;
};

} // namespace host
