/*
 * Registers custom data types, custom GUIs and libraries with the host state, and implements the
 * custom values that GeData holds. Each registration call appends a record to the state's
 * registration list, accepted or not, so tests can see refused calls too. Data type classes and
 * GUI factories are owned through shared pointers from the moment they are passed in, and accepted
 * ones are filed in id-keyed stores. A CustomValue holds its class through its Held block, so the
 * class lives as long as any value made by it, and all allocating, copying, comparing and freeing
 * of values goes through that class.
 */
#include "CustomData.h"

#include "CustomValue.h"
#include "HostState.h"

// Base class defaults

Bool CustomDataTypeClass::_GetDescription(CustomDataType const*, Description&, Int32&, BaseContainer const&) {
    // The defaults leave the flags untouched, so they never add DESCFLAGS_PARAM_HANDLED.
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
    // Only an accepted earlier registration whose kind is neither description nor library blocks
    // the id; a refused call, a description or a library with the same id does not. For example,
    // an accepted data type with id 5 makes a later GUI with id 5 be refused.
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
    // failingIds lets a test make any id fail, and the record is pushed whether or not the call is
    // accepted.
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
    // Ownership is taken before any check, so a refused instance is deleted when `owned` leaves
    // scope; a null instance answers false and leaves no record at all.
    std::shared_ptr<T> owned(instance);
    if (!owned)
        return false;
    // The id is asked from the instance itself rather than passed in by the caller.
    Int32 const id = owned->GetId();
    if (!enter(kind, id, name, info, diskLevel))
        return false;
    store[id] = owned;
    return true;
}

// The store keeps ownership; the caller only borrows the raw pointer.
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
    // Only marks the table; no entries of the host are written into it.
    lib.filled = true;
}

Bool InstallLibrary(Int32 id, C4DLibrary const* lib, Int32 version, Int32 size) {
    host::State& st = host::state();
    host::Registration r;
    r.kind = host::RegistrationKind::Library;
    r.id = id;
    r.info = version;
    r.diskLevel = size;
    // Libraries are checked only against other installed libraries, not against the other
    // registrations, so a library may share an id with a command. A null table is refused but
    // still recorded, with version and size kept in the record's info and diskLevel fields.
    r.accepted = lib && !st.failingIds.contains(id) && !st.libraries.contains(id);
    st.registrations.push_back(r);
    if (r.accepted)
        st.libraries[id] = {version, size};
    return r.accepted;
}

// Values held by GeData

namespace host {

CustomValue::Held::~Held() {
    // Frees through the class the value came from; FreeData also sets the pointer to null.
    if (data)
        dataClass->FreeData(data);
}

std::shared_ptr<CustomValue::Held> CustomValue::copyOf(std::shared_ptr<CustomDataTypeClass> const& dataClass,
                                                       CustomDataType const& from) {
    CustomDataType* data = dataClass->AllocData();
    if (!data)
        return nullptr;
    // Held is made before CopyData so that a failed copy still frees the fresh value, through the
    // destructor, when `held` is dropped on the null return.
    auto held = std::make_shared<Held>(dataClass, data);
    if (!dataClass->CopyData(&from, data))
        return nullptr;
    return held;
}

// An unregistered type leaves held_ empty, so get answers null and equality compares only the type
// and emptiness.
CustomValue::CustomValue(Int32 type, CustomDataType const& value) : type_(type) {
    auto it = state().dataTypes.find(type);
    if (it != state().dataTypes.end())
        held_ = copyOf(it->second, value);
}

CustomDataType* CustomValue::get() const {
    if (!held_)
        return nullptr;
    // Copy on access: a Held shared with another CustomValue is duplicated before a writable
    // pointer is handed out. For example, after a container is copied both copies share one Held
    // (use_count 2), and the first get on either gives it its own value. Even a read through get
    // makes the copy, and if the copy fails the shared value is handed out.
    if (held_.use_count() > 1)
        if (std::shared_ptr<Held> own = copyOf(held_->dataClass, *held_->data))
            held_ = std::move(own);
    return held_->data;
}

bool CustomValue::operator==(CustomValue const& o) const {
    if (type_ != o.type_)
        return false;
    // Two empty values are equal; one empty and one filled are not.
    if (!held_ || !o.held_)
        return !held_ && !o.held_;
    // Sharing the same Held counts as equal without calling Compare; otherwise the left value's
    // class decides.
    return held_ == o.held_ || held_->dataClass->Compare(held_->data, o.held_->data) == 0;
}

} // namespace host
