/*
 * Implements GeData's out-of-line getters over its variant. Each getter answers the held value
 * when the variant holds that kind, and the kind's zero value otherwise. Matrices and containers
 * sit behind shared pointers to unchanging copies, so copying a GeData shares them rather than
 * copying them again.
 */
#include "GeData.h"

#include <iterator>

#include "BaseContainer.h"

namespace {

// Answers the held T or the fallback, with no conversion: GetFloat on a value holding the Int32 5
// answers 0.0.
template <typename T> T valueOr(auto const& v, T fallback) {
    T const* p = std::get_if<T>(&v);
    return p ? *p : fallback;
}

} // namespace

namespace host {

ContainerValue::ContainerValue(BaseContainer const& c) : value_(std::make_shared<BaseContainer const>(c)) {}

MatrixValue::MatrixValue(Matrix64 const& m) : value_(std::make_shared<Matrix64 const>(m)) {}

// Compares contents, not pointers, so two separately made copies of equal containers compare
// equal.
bool ContainerValue::operator==(ContainerValue const& o) const {
    return *value_ == *o.value_;
}

} // namespace host

GeData::GeData(BaseContainer const& v) : value_(host::ContainerValue(v)) {}

BaseContainer const* GeData::GetContainer() const {
    auto const* c = std::get_if<host::ContainerValue>(&value_);
    return c ? &c->get() : nullptr;
}

Int32 GeData::GetType() const {
    // By the variant's index; a custom value (index 8) answers its own type above.
    static constexpr Int32 kTypes[] = {DA_NIL,    DA_LONG,     DA_REAL,      DA_VECTOR, DA_MATRIX,
                                       DA_STRING, DA_FILENAME, DA_ALIASLINK, DA_NIL,    DA_CONTAINER};
    // Adding a variant alternative without a matching table entry fails to compile.
    static_assert(std::size(kTypes) == std::variant_size_v<decltype(value_)>);
    if (auto const* c = std::get_if<host::CustomValue>(&value_))
        return c->type();
    return kTypes[value_.index()];
}

Int32 GeData::GetInt32() const {
    return valueOr<Int32>(value_, 0);
}
Float GeData::GetFloat() const {
    return valueOr<Float>(value_, 0.0);
}
Vector64 GeData::GetVector() const {
    return valueOr<Vector64>(value_, Vector64());
}
Matrix64 GeData::GetMatrix() const {
    // A matrix is wrapped in MatrixValue, so valueOr<Matrix64> would never find it.
    auto const* m = std::get_if<host::MatrixValue>(&value_);
    return m ? m->get() : Matrix64();
}
String GeData::GetString() const {
    return valueOr<String>(value_, String());
}
CustomDataType* GeData::GetCustomDataType(Int32 type) const {
    auto const* c = std::get_if<host::CustomValue>(&value_);
    return c && c->type() == type ? c->get() : nullptr;
}
Filename GeData::GetFilename() const {
    return valueOr<Filename>(value_, Filename());
}
BaseList2D* GeData::GetLink() const {
    return valueOr<BaseList2D*>(value_, nullptr);
}
