/*
 * Allocates, sizes and copies the host's UVW, line and selection tags. The code assumes that a
 * variable tag whose type is not Tuvw is a LineTag. That holds because the constructors are
 * private and `Alloc` makes only these two kinds.
 */
#include "VariableTag.h"

#include "HostState.h"

VariableTag* VariableTag::Alloc(Int32 type, Int32 count) {
    if (count < 0 || host::allocationFails())
        return nullptr;
    VariableTag* t = nullptr;
    if (type == Tuvw)
        t = new UVWTag();
    else if (type == Tline)
        t = new LineTag();
    // The new tag is handed to `filled` with a step that resizes it to `count` entries; any other
    // type gives null.
    return t ? filled(t, [count](VariableTag& made) { made.Resize(count); }) : nullptr;
}

Int32 VariableTag::GetDataCount() const {
    if (GetType() == Tuvw)
        return static_cast<Int32>(static_cast<UVWTag const*>(this)->data_.size());
    return static_cast<Int32>(static_cast<LineTag const*>(this)->data_.size());
}

void VariableTag::Resize(Int32 count) {
    // A negative count is clamped to zero entries.
    auto n = static_cast<size_t>(count < 0 ? 0 : count);
    if (GetType() == Tuvw)
        static_cast<UVWTag*>(this)->data_.resize(n);
    else
        static_cast<LineTag*>(this)->data_.resize(n);
}

UVWStruct UVWTag::GetSlow(Int32 i) const {
    // An out-of-range index gives a zero-initialised struct rather than failing.
    return i >= 0 && i < static_cast<Int32>(data_.size()) ? data_[static_cast<size_t>(i)] : UVWStruct();
}

void UVWTag::SetSlow(Int32 i, UVWStruct const& s) {
    if (i >= 0 && i < static_cast<Int32>(data_.size()))
        data_[static_cast<size_t>(i)] = s;
}

SelectionTag* SelectionTag::Alloc(Int32 type) {
    if (type != Tpolygonselection || host::allocationFails())
        return nullptr;
    return new SelectionTag();
}

BaseTag* VariableTag::cloneOwn() const {
    if (GetType() == Tuvw)
        return filled(new UVWTag(), [this](UVWTag& c) { c.data_ = static_cast<UVWTag const*>(this)->data_; });
    return filled(new LineTag(), [this](LineTag& c) { c.data_ = static_cast<LineTag const*>(this)->data_; });
}

BaseTag* SelectionTag::cloneOwn() const {
    return filled(new SelectionTag(), [this](SelectionTag& c) { c.select_ = select_; });
}
