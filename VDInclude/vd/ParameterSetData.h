#pragma once
/// The in-memory parameter set that every scene node owns and that the loaders fill. Besides its
/// stored values it answers the evaluation state of the node: the world and parent matrices, the
/// per-copy state values handed down along links, and the nodes of the cross-section child, the
/// path child and the prune object. Reserved ids are answered before stored values, so a value
/// stored under a reserved id of the same kind is never answered.
///
/// | kind   | reserved ids answered from the state                          |
/// |--------|---------------------------------------------------------------|
/// | float  | 6000, 6003, 6004: `state6000`, `state6003`, `state6004`         |
/// | int    | 6001, 6002: `state6001`, `state6002`                            |
/// | matrix | 1004: `world`; 1005: `parentToObject` (no matrix is ever stored) |
/// | object | 1006: `primitive`; 1007: `path`; 1120: `prune` (found even when null) |

#include <map>
#include <string>

#include "mt/Matrix.h"
#include "mt/Vector.h"
#include "vd/CurveParam.h"
#include "vd/ParameterSet.h"

namespace vd {

class ParameterSetData : public ParameterSet {
public:
    std::map<long, std::string> strings;
    std::map<long, double> floats;
    std::map<long, int> ints;
    std::map<long, mt::Vector> vectors;
    /// Copies owned by the set.
    std::map<long, CurveParam> curves;
    std::map<long, bool> bools;
    /// Not owned.
    std::map<long, BaseNode const*> objects;

    /// The node's accumulated hierarchy matrix (id 1004).
    mt::BaseMatrix<double> world;
    /// The node's own matrix relative to its parent (id 1005).
    mt::BaseMatrix<double> parentToObject;
    double state6000 = 1.0; ///< growth
    double state6003 = 1.0; ///< thickness
    double state6004 = 1.0; ///< density
    int state6001 = 0;      ///< copy index
    int state6002 = 1;      ///< copy count
    /// The cross-section child's node (id 1006); not owned.
    BaseNode const* primitive = nullptr;
    /// The nearest prune node above (id 1120); not owned.
    BaseNode const* prune = nullptr;
    /// The path child's node (id 1007); a scene never sets it. Not owned.
    BaseNode const* path = nullptr;

    ParameterSetData() = default;
    ParameterSetData(ParameterSetData const&) = default;
    ParameterSetData& operator=(ParameterSetData const&) = default;

    /// Store under id, replacing any earlier value; always true.
    bool setString(long id, std::string const& value) override;
    bool setFloat(long id, double value) override;
    bool setInt(long id, int value) override;
    bool setVector(long id, mt::Vector const& value) override;
    /// Stores nothing and answers true: this set holds no matrix parameters.
    bool setMatrix(long id, mt::BaseMatrix<double> const& value) override;
    bool setCurve(long id, CurveParam const& value) override;
    bool setBool(long id, bool value) override;
    bool setObject(long id, BaseNode const* value) override;

    /// Missing ids answer "", 0.0, 0, (0, 0, 0), the identity, null, false or null.
    std::string getString(long id, bool* found = nullptr) const override;
    double getFloat(long id, bool* found = nullptr) const override;
    int getInt(long id, bool* found = nullptr) const override;
    mt::Vector getVector(long id, bool* found = nullptr) const override;
    mt::BaseMatrix<double> getMatrix(long id, bool* found = nullptr) const override;
    CurveParam const* getCurve(long id, bool* found = nullptr) const override;
    bool getBool(long id, bool* found = nullptr) const override;
    BaseNode const* getObject(long id, bool* found = nullptr) const override;

    /// Empties the stored values; the matrices, state values and nodes stay.
    virtual void clear();

    /// Sets the state of one placement. The material index is accepted and answered by no getter.
    void setState(mt::BaseMatrix<double> const& parentToObject_, mt::BaseMatrix<double> const& world_,
                  int material, double s6000, double s6003, double s6004, int i6001, int i6002);
    void setPrimitive(BaseNode const* node) { primitive = node; }
    void setPrune(BaseNode const* node) { prune = node; }
};

} // namespace vd
