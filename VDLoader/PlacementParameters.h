#pragma once
/// The parameter set a component sees in one placement of its node: the node's stored values,
/// read where they are, under a layer of the placement's own. The layer holds the placement's
/// state (world and parent matrices, state values, cross-section and prune nodes) and whatever is
/// written during the placement; it answers first, the stored values after it. So the set
/// answers exactly what a copy of the stored set with that state would answer, without copying
/// the stored values for every placement, and a write never reaches the node's own values.

#include <string>

#include "vd/ParameterSetData.h"

namespace vd {

class PlacementParameters : public ParameterSet {
public:
    /// Reads `stored`, which must outlive this set and stay unchanged while it is read.
    explicit PlacementParameters(ParameterSetData const& stored) : stored_(stored) {}

    /// The placement's layer: its state is set here (`setState`, `setPrimitive`, `setPrune`).
    ParameterSetData layer;

    /// Written to the layer.
    bool setString(long id, std::string const& value) override;
    bool setFloat(long id, double value) override;
    bool setInt(long id, int value) override;
    bool setVector(long id, mt::Vector const& value) override;
    bool setMatrix(long id, mt::BaseMatrix<double> const& value) override;
    bool setCurve(long id, CurveParam const& value) override;
    bool setBool(long id, bool value) override;
    bool setObject(long id, BaseNode const* value) override;

    /// The layer's answer when it has one (a reserved id or a value written to it), else the
    /// stored set's.
    std::string getString(long id, bool* found = nullptr) const override;
    double getFloat(long id, bool* found = nullptr) const override;
    int getInt(long id, bool* found = nullptr) const override;
    mt::Vector getVector(long id, bool* found = nullptr) const override;
    mt::BaseMatrix<double> getMatrix(long id, bool* found = nullptr) const override;
    CurveParam const* getCurve(long id, bool* found = nullptr) const override;
    bool getBool(long id, bool* found = nullptr) const override;
    BaseNode const* getObject(long id, bool* found = nullptr) const override;

private:
    ParameterSetData const& stored_;
};

} // namespace vd
