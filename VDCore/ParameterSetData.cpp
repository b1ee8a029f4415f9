/*
 * Stores parameter values in one map per value type, keyed by id, and answers lookups with a found
 * flag. Some ids are reserved: the getters answer them from evaluation state set by `setState`,
 * not from the maps, so a value stored under a reserved id through a setter is never read back.
 * Matrices are answered only for reserved ids. `clear` empties the maps but keeps that state.
 */
#include "vd/ParameterSetData.h"

namespace vd {

namespace {

/// The stored value under id, or `missing`; sets *found when given.
template <typename T> T lookup(std::map<long, T> const& values, long id, T const& missing, bool* found) {
    // One lookup serves every plain getter. An absent id yields `missing` and sets found to false.
    auto it = values.find(id);
    bool has = it != values.end();
    if (found)
        *found = has;
    return has ? it->second : missing;
}

/// A reserved answer: always found.
template <typename T> T reserved(T const& value, bool* found) {
    if (found)
        *found = true;
    return value;
}

} // namespace

// Setters

bool ParameterSetData::setString(long id, std::string const& value) {
    // Each setter replaces any earlier value stored under the same id.
    strings[id] = value;
    return true;
}

bool ParameterSetData::setFloat(long id, double value) {
    floats[id] = value;
    return true;
}

bool ParameterSetData::setInt(long id, int value) {
    ints[id] = value;
    return true;
}

bool ParameterSetData::setVector(long id, mt::Vector const& value) {
    vectors[id] = value;
    return true;
}

bool ParameterSetData::setMatrix(long, mt::BaseMatrix<double> const&) {
    return true;
}

bool ParameterSetData::setCurve(long id, CurveParam const& value) {
    curves.insert_or_assign(id, value);
    return true;
}

bool ParameterSetData::setBool(long id, bool value) {
    bools[id] = value;
    return true;
}

bool ParameterSetData::setObject(long id, BaseNode const* value) {
    objects[id] = value;
    return true;
}

// Getters: reserved ids first

std::string ParameterSetData::getString(long id, bool* found) const {
    return lookup(strings, id, std::string(), found);
}

double ParameterSetData::getFloat(long id, bool* found) const {
    // The reserved ids are tested before the map, so they always report found.
    switch (id) {
    case ReservedId::Growth:
        return reserved(state6000, found);
    case ReservedId::Thickness:
        return reserved(state6003, found);
    case ReservedId::Density:
        return reserved(state6004, found);
    default:
        return lookup(floats, id, 0.0, found);
    }
}

int ParameterSetData::getInt(long id, bool* found) const {
    switch (id) {
    case ReservedId::CopyIndex:
        return reserved(state6001, found);
    case ReservedId::CopyCount:
        return reserved(state6002, found);
    default:
        return lookup(ints, id, 0, found);
    }
}

mt::Vector ParameterSetData::getVector(long id, bool* found) const {
    return lookup(vectors, id, mt::Vector(), found);
}

mt::BaseMatrix<double> ParameterSetData::getMatrix(long id, bool* found) const {
    switch (id) {
    case ReservedId::World:
        return reserved(world, found);
    case ReservedId::ParentToObject:
        return reserved(parentToObject, found);
    default:
        // Any id that is not reserved is reported as not found and answered with a default matrix.
        if (found)
            *found = false;
        return mt::BaseMatrix<double>();
    }
}

CurveParam const* ParameterSetData::getCurve(long id, bool* found) const {
    auto it = curves.find(id);
    bool has = it != curves.end();
    if (found)
        *found = has;
    // The pointer points into the map. Setting the same id again changes the value it shows, and
    // `clear` leaves it dangling.
    return has ? &it->second : nullptr;
}

bool ParameterSetData::getBool(long id, bool* found) const {
    return lookup(bools, id, false, found);
}

BaseNode const* ParameterSetData::getObject(long id, bool* found) const {
    switch (id) {
    case ReservedId::Primitive:
        return reserved(primitive, found);
    case ReservedId::Path:
        return reserved(path, found);
    case ReservedId::Linked:
        return reserved(prune, found);
    default:
        return lookup(objects, id, static_cast<BaseNode const*>(nullptr), found);
    }
}

// State

void ParameterSetData::clear() {
    // Only the stored parameters go. The matrices, the reserved numbers and the objects from
    // `setState` stay as they were.
    strings.clear();
    floats.clear();
    ints.clear();
    vectors.clear();
    curves.clear();
    bools.clear();
    objects.clear();
}

// The unnamed int argument is ignored. The other values become the answers for the reserved getter
// ids.
void ParameterSetData::setState(mt::BaseMatrix<double> const& parentToObject_,
                                mt::BaseMatrix<double> const& world_, int, double s6000, double s6003,
                                double s6004, int i6001, int i6002) {
    parentToObject = parentToObject_;
    world = world_;
    state6000 = s6000;
    state6003 = s6003;
    state6004 = s6004;
    state6001 = i6001;
    state6002 = i6002;
}

} // namespace vd
