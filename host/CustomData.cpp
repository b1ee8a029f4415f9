#include "CustomData.h"

#include "CustomValue.h"
#include "HostState.h"

// Base class defaults

Bool CustomDataTypeClass::_GetDescription(CustomDataType const*, Description&, Int32&, BaseContainer const&) {
    return true;
}
Bool CustomDataTypeClass::GetParameter(CustomDataType const*, DescID const&, GeData&, Int32&) {
    return true;
}
Bool CustomDataTypeClass::SetDParameter(CustomDataType*, DescID const&, GeData const&, Int32&) {
    return true;
}

// Registration

namespace {

/// Records the call; refused when the id is made to fail or an accepted plug-in holds it
/// (descriptions and libraries are counted apart).
bool enter(host::RegistrationKind kind, Int32 id, String const& name, Int32 info, Int32 diskLevel) {
    host::State& st = host::state();
    bool taken = false;
    for (host::Registration const& other : st.registrations)
        if (other.accepted && other.id == id && other.kind != host::RegistrationKind::Description &&
            other.kind != host::RegistrationKind::Library)
            taken = true;
    host::Registration r;
    r.kind = kind;
    r.id = id;
    r.name = host::utf8(name);
    r.info = info;
    r.diskLevel = diskLevel;
    r.accepted = !taken && !st.failingIds.contains(id);
    st.registrations.push_back(r);
    return r.accepted;
}

} // namespace

namespace {

/// Takes over the instance, records its registration and, when accepted, files it under its id.
template <typename T>
Bool registerOwned(T* instance, host::RegistrationKind kind, String const& name, Int32 info, Int32 diskLevel,
                   std::map<Int32, std::shared_ptr<T>>& store) {
    std::shared_ptr<T> owned(instance);
    if (!owned)
        return false;
    Int32 const id = owned->GetId();
    if (!enter(kind, id, name, info, diskLevel))
        return false;
    store[id] = owned;
    return true;
}

template <typename T> T* findOwned(std::map<Int32, std::shared_ptr<T>> const& store, Int32 id) {
    auto it = store.find(id);
    return it == store.end() ? nullptr : it->second.get();
}

} // namespace

Bool RegisterCustomDataTypePlugin(String const& name, Int32 info, CustomDataTypeClass* dataClass,
                                  Int32 diskLevel) {
    return registerOwned(dataClass, host::RegistrationKind::DataType, name, info, diskLevel,
                         host::state().dataTypes);
}

CustomDataTypeClass* FindCustomDataTypeClass(Int32 id) {
    return findOwned(host::state().dataTypes, id);
}

Bool RegisterCustomGuiPlugin(String const& name, Int32 info, CustomGuiData* gui) {
    return registerOwned(gui, host::RegistrationKind::Gui, name, info, 0, host::state().guis);
}

CustomGuiData* FindCustomGui(Int32 id) {
    return findOwned(host::state().guis, id);
}

void FillBaseCustomGui(BaseCustomGuiLib& lib) {
    lib.filled = true;
}

Bool InstallLibrary(Int32 id, C4DLibrary const* lib, Int32 version, Int32 size) {
    host::State& st = host::state();
    host::Registration r;
    r.kind = host::RegistrationKind::Library;
    r.id = id;
    r.info = version;
    r.diskLevel = size;
    r.accepted = lib && !st.failingIds.contains(id) && !st.libraries.contains(id);
    st.registrations.push_back(r);
    if (r.accepted)
        st.libraries[id] = {version, size};
    return r.accepted;
}

// Values held by GeData

namespace host {

CustomValue::CustomValue(Int32 type, CustomDataType const& value) : type_(type) {
    auto it = state().dataTypes.find(type);
    if (it == state().dataTypes.end())
        return;
    class_ = it->second;
    data_ = class_->AllocData();
    if (data_ && !class_->CopyData(&value, data_))
        release();
}

CustomValue::CustomValue(CustomValue const& o) {
    assign(o);
}

CustomValue& CustomValue::operator=(CustomValue const& o) {
    if (this != &o) {
        release();
        assign(o);
    }
    return *this;
}

CustomValue::~CustomValue() {
    release();
}

void CustomValue::assign(CustomValue const& o) {
    type_ = o.type_;
    class_ = o.class_;
    if (!class_ || !o.data_)
        return;
    data_ = class_->AllocData();
    if (data_ && !class_->CopyData(o.data_, data_))
        release();
}

void CustomValue::release() {
    if (class_ && data_)
        class_->FreeData(data_);
    data_ = nullptr;
}

bool CustomValue::operator==(CustomValue const& o) const {
    if (type_ != o.type_)
        return false;
    if (!data_ || !o.data_)
        return !data_ && !o.data_;
    return class_->Compare(data_, o.data_) == 0;
}

} // namespace host
