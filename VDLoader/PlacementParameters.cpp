/*
 * Implements the layered set by sending every write to the layer and every read through layered,
 * which tries the layer and then the stored set. The layer therefore shadows stored values with
 * the same id, while stored_ itself is only ever read.
 */
#include "PlacementParameters.h"

namespace vd {

namespace {

/// The layer's answer when it has one, else the stored set's; `get` is a getter of
/// `ParameterSetData`.
template <typename Getter>
auto layered(ParameterSetData const& layer, ParameterSetData const& stored, Getter get, long id, bool* found) {
    // The layer gets a flag of its own, so the caller's found is written only by the set that
    // actually answers the read.
    bool inLayer = false;
    auto value = (layer.*get)(id, &inLayer);
    // On a layer hit the stored set is never consulted: a value written during the placement hides
    // the node's stored value with the same id.
    if (inLayer) {
        if (found)
            *found = true;
        return value;
    }
    // On a layer miss the caller's pointer, which may be null, is passed on unchanged. So found
    // reports whatever the stored set's getter reports, e.g. an id present only there comes back
    // with found set by that getter.
    return (stored.*get)(id, found);
}

} // namespace

// Writes: to the layer

bool PlacementParameters::setString(long id, std::string const& value) {
    // Only the layer is written; stored_ is held by const reference, so the node's own values
    // never change here.
    return layer.setString(id, value);
}
bool PlacementParameters::setFloat(long id, double value) {
    return layer.setFloat(id, value);
}
bool PlacementParameters::setInt(long id, int value) {
    return layer.setInt(id, value);
}
bool PlacementParameters::setVector(long id, mt::Vector const& value) {
    return layer.setVector(id, value);
}
bool PlacementParameters::setMatrix(long id, mt::BaseMatrix<double> const& value) {
    return layer.setMatrix(id, value);
}
bool PlacementParameters::setCurve(long id, CurveParam const& value) {
    return layer.setCurve(id, value);
}
bool PlacementParameters::setBool(long id, bool value) {
    return layer.setBool(id, value);
}
bool PlacementParameters::setObject(long id, BaseNode const* value) {
    return layer.setObject(id, value);
}

// Reads: the layer first

std::string PlacementParameters::getString(long id, bool* found) const {
    // A member-function pointer picks the matching getter, so one template serves every type, its
    // auto return following that getter's.
    return layered(layer, stored_, &ParameterSetData::getString, id, found);
}
double PlacementParameters::getFloat(long id, bool* found) const {
    return layered(layer, stored_, &ParameterSetData::getFloat, id, found);
}
int PlacementParameters::getInt(long id, bool* found) const {
    return layered(layer, stored_, &ParameterSetData::getInt, id, found);
}
mt::Vector PlacementParameters::getVector(long id, bool* found) const {
    return layered(layer, stored_, &ParameterSetData::getVector, id, found);
}
mt::BaseMatrix<double> PlacementParameters::getMatrix(long id, bool* found) const {
    return layered(layer, stored_, &ParameterSetData::getMatrix, id, found);
}
CurveParam const* PlacementParameters::getCurve(long id, bool* found) const {
    return layered(layer, stored_, &ParameterSetData::getCurve, id, found);
}
bool PlacementParameters::getBool(long id, bool* found) const {
    return layered(layer, stored_, &ParameterSetData::getBool, id, found);
}
BaseNode const* PlacementParameters::getObject(long id, bool* found) const {
    return layered(layer, stored_, &ParameterSetData::getObject, id, found);
}

} // namespace vd
