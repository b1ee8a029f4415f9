/*
 * Implements the container as a linear scan over a vector of id/value pairs, so each read, write
 * and removal costs time in proportion to the number of ids, and the order of first writes
 * survives later replacements and removals. Typed getters go through find, which answers a value
 * only when it has the asked kind, and readOr, which falls back to the caller's default.
 */
#include "BaseContainer.h"

#include <algorithm>
#include <utility>

void BaseContainer::SetData(Int32 id, GeData&& v) {
    auto it = std::find_if(entries_.begin(), entries_.end(), [id](auto const& e) { return e.first == id; });
    if (it != entries_.end()) {
        // Replacing in place keeps the id at its position, so GetIndexId follows the first write
        // of an id, not its latest.
        it->second = std::move(v);
        return;
    }
    // Room for a tag's or a small object's handful of values at the first write, rather than a
    // new array at the first, second, fourth and eighth.
    if (entries_.empty() && entries_.capacity() == 0)
        entries_.reserve(8);
    entries_.emplace_back(id, std::move(v));
}

GeData const* BaseContainer::GetDataPointer(Int32 id) const {
    auto it = std::find_if(entries_.begin(), entries_.end(), [id](auto const& e) { return e.first == id; });
    return it != entries_.end() ? &it->second : nullptr;
}

GeData BaseContainer::GetData(Int32 id) const {
    GeData const* d = GetDataPointer(id);
    return d ? *d : GeData();
}

Bool BaseContainer::RemoveData(Int32 id) {
    auto it = std::find_if(entries_.begin(), entries_.end(), [id](auto const& e) { return e.first == id; });
    if (it == entries_.end())
        return false;
    // Erasing shifts the later entries down and keeps their order: removing the second of ids 5,
    // 9, 2 leaves 5, 2, and GetIndexId(1) then answers 2.
    entries_.erase(it);
    return true;
}

Int32 BaseContainer::GetIndexId(Int32 index) const {
    if (index < 0 || index >= GetCount())
        return -1;
    return entries_[static_cast<std::size_t>(index)].first;
}

GeData const* BaseContainer::find(Int32 id, Int32 type) const {
    GeData const* d = GetDataPointer(id);
    return d && d->GetType() == type ? d : nullptr;
}

namespace {

// Calls the given GeData reader when find matched the kind, else answers the preset, so one helper
// serves every typed getter.
template <typename T> T readOr(GeData const* d, T (GeData::*read)() const, T const& preset) {
    return d ? (d->*read)() : preset;
}

} // namespace

Int32 BaseContainer::GetInt32(Int32 id, Int32 preset) const {
    return readOr(find(id, DA_LONG), &GeData::GetInt32, preset);
}
// Looks for a DA_LONG entry rather than a kind of its own, so an integer entry is read through
// GeData::GetBool.
Bool BaseContainer::GetBool(Int32 id, Bool preset) const {
    return readOr(find(id, DA_LONG), &GeData::GetBool, preset);
}
Float BaseContainer::GetFloat(Int32 id, Float preset) const {
    return readOr(find(id, DA_REAL), &GeData::GetFloat, preset);
}
Vector64 BaseContainer::GetVector(Int32 id, Vector64 const& preset) const {
    return readOr(find(id, DA_VECTOR), &GeData::GetVector, preset);
}
Matrix64 BaseContainer::GetMatrix(Int32 id, Matrix64 const& preset) const {
    return readOr(find(id, DA_MATRIX), &GeData::GetMatrix, preset);
}
String BaseContainer::GetString(Int32 id, String const& preset) const {
    return readOr(find(id, DA_STRING), &GeData::GetString, preset);
}
Filename BaseContainer::GetFilename(Int32 id, Filename const& preset) const {
    return readOr(find(id, DA_FILENAME), &GeData::GetFilename, preset);
}
BaseList2D* BaseContainer::GetLink(Int32 id, BaseDocument const*) const {
    GeData const* d = find(id, DA_ALIASLINK);
    return d ? d->GetLink() : nullptr;
}
BaseContainer BaseContainer::GetContainer(Int32 id) const {
    GeData const* d = find(id, DA_CONTAINER);
    // The stored container is copied out, so changes to the result do not reach this container.
    return d ? *d->GetContainer() : BaseContainer();
}
