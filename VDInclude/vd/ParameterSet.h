#pragma once
/// Typed parameter access by plain integer id: the only way components read and write their
/// parameters. One id space serves all components, and an id means something only together with
/// its kind: a float and an int may share a number.
///
/// Every getter takes an optional `found`: when given, it is set to true when the set answered
/// the id and false otherwise, and the getter then answers the kind's empty value (see each
/// implementation). Setters return true when the value was taken.
///
/// Besides stored values a set answers a few reserved ids from its surroundings (`ReservedId`).

#include <string>

#include "mt/Matrix.h"
#include "mt/Vector.h"

namespace vd {

class CurveParam;
class BaseNode;
class Spline;
class IMesh;

/// Ids that every parameter set reserves, each for its own kind only.
namespace ReservedId {
constexpr long Name = 1000;              ///< string: the object's name
constexpr long Position = 1001;          ///< vector, relative to the parent
constexpr long Rotation = 1002;          ///< vector, relative to the parent
constexpr long Scale = 1003;             ///< vector, relative to the parent
constexpr long World = 1004;             ///< matrix: the object's world matrix
constexpr long ParentToObject = 1005;    ///< matrix: the object's matrix relative to its parent
constexpr long Primitive = 1006;         ///< object: the child of link type 1 (cross-section)
constexpr long Path = 1007;              ///< object: the child of link type 2 (path)
constexpr long Inherited = 1010;         ///< float from the nearest branch or sweep ancestor
constexpr long Linked = 1120;            ///< object: the linked object; in a scene the prune node
constexpr long Growth = 6000;            ///< float state value
constexpr long CopyIndex = 6001;         ///< int state value
constexpr long CopyCount = 6002;         ///< int state value
constexpr long Thickness = 6003;         ///< float state value
constexpr long Density = 6004;           ///< float state value
constexpr long DeformerLink = 7002;      ///< object linked to a deformer
constexpr long GrandparentFloat = 8301;  ///< float 1301 of the grandparent branch
constexpr long GrandparentCurveA = 8306; ///< curve 1306 of the grandparent branch
constexpr long GrandparentCurveB = 8309; ///< curve 1309 of the grandparent branch
} // namespace ReservedId

class ParameterSet {
public:
    virtual ~ParameterSet() = default;

    virtual bool setString(long id, std::string const& value) = 0;
    virtual bool setFloat(long id, double value) = 0;
    virtual bool setInt(long id, int value) = 0;
    virtual bool setVector(long id, mt::Vector const& value) = 0;
    virtual bool setMatrix(long id, mt::BaseMatrix<double> const& value) = 0;
    /// The set keeps its own copy.
    virtual bool setCurve(long id, CurveParam const& value) = 0;
    virtual bool setBool(long id, bool value) = 0;
    /// The node is not owned; it must outlive its use through this set.
    virtual bool setObject(long id, BaseNode const* value) = 0;

    virtual std::string getString(long id, bool* found = nullptr) const = 0;
    virtual double getFloat(long id, bool* found = nullptr) const = 0;
    virtual int getInt(long id, bool* found = nullptr) const = 0;
    virtual mt::Vector getVector(long id, bool* found = nullptr) const = 0;
    virtual mt::BaseMatrix<double> getMatrix(long id, bool* found = nullptr) const = 0;
    /// The stored curve, valid while the set is unchanged; null when there is none.
    virtual CurveParam const* getCurve(long id, bool* found = nullptr) const = 0;
    virtual bool getBool(long id, bool* found = nullptr) const = 0;
    /// Not owned.
    virtual BaseNode const* getObject(long id, bool* found = nullptr) const = 0;
    /// The spline of the object under id; found only when there is such a spline.
    virtual Spline const* getSpline(long id, bool* found = nullptr) const;
    /// The mesh of the object under id; found only when there is such a mesh.
    virtual IMesh const* getMesh(long id, bool* found = nullptr) const;
};

} // namespace vd
