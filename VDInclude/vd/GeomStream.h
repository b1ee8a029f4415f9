#pragma once
/// The geometry stream: components never build meshes, they write keywords, tokens and values
/// into an `OGeomStream`, the way a renderer interface is fed. A keyword opens a sentence (a
/// primitive, a transform, a material, a name); a token names the value block that follows
/// between '[' and ']'. Each keyword ends the sentence before it, so a concrete stream completes
/// the pending primitive when the next keyword arrives.
///
/// Sentences a writer produces (values in brackets are written between '[' and ']'):
/// - Patch: KwPatch; int nu; int uorder; [u knots]; umin; umax; int nv; int vorder; [v knots];
///   vmin; vmax; TkPoints [nu * nv points, u fastest]; optionally TkTexCoords [an (s, t) pair per
///   point]. Normals may accompany the points.
/// - Single polygon: KwPolygon; int 1; [int n]; TkPoints [n points]; optionally TkTexCoords [2n].
/// - Polygon list: KwPolygonList; int m; [4m ints, a triangle repeating its last index];
///   TkPoints [points]; TkTexCoords [8m doubles, a pair per corner in index-list order].
/// - Transform: KwTransform then matrices. Material: KwMaterial then an int.
/// - Name: KwAttribute; TkName; [a string] or [an index answered by `declareString`].
/// - Side: KwReverseOrientation, usually right after KwGroupBegin, so that it ends with the group.

#include <span>
#include <string>
#include <vector>

#include "mt/Matrix.h"
#include "mt/Point.h"
#include "mt/Vector.h"

namespace vd {

class GeometryBudget;

/// Keywords; any int is a valid keyword value, values without a name only become the current
/// keyword.
enum GEKeyWord : int {
    KwGroupBegin = 0,          ///< pushes the top attributes and the top transform
    KwGroupEnd = 1,            ///< pops both
    KwNodeBegin = 2,           ///< as KwGroupBegin; used by the scene evaluation
    KwNodeEnd = 3,             ///< as KwGroupEnd
    KwTransformBegin = 4,      ///< pushes the top transform
    KwTransformEnd = 5,        ///< pops the transform
    KwTransform = 6,           ///< following matrices are concatenated onto the top transform
    KwMaterial = 7,            ///< the following int is the top attributes' material
    KwAttribute = 8,           ///< a TkName block naming the top attributes follows
    KwPolygon = 9,             ///< a single polygon
    KwPolygonList = 10,        ///< a list of quads and triangles over shared points
    KwReverseOrientation = 11, ///< the top attributes' side turns over: what follows faces the other way
    KwPatch = 16,              ///< a grid of control points
};

/// Tokens naming a value block.
enum GEToken : int {
    TkNone = 0,
    TkPoints = 1,    ///< control points or vertices
    TkTexCoords = 2, ///< (s, t) pairs of doubles
    TkName = 4,      ///< the name of the top attributes, after KwAttribute only
};

/// The interface every component writes into. It holds no data.
class OGeomStream {
public:
    virtual ~OGeomStream() = default;
    /// Records s and answers its index: 0 for the first string, then 1, 2, ... A string declared
    /// twice gets a second index; callers keep their own map from names to indices.
    virtual unsigned int declareString(std::string const& s) = 0;

    virtual OGeomStream& operator<<(mt::Normal const& n) = 0;
    virtual OGeomStream& operator<<(mt::Hpoint const& p) = 0;
    virtual OGeomStream& operator<<(mt::Point const& p) = 0;
    virtual OGeomStream& operator<<(mt::BaseMatrix<double> const& m) = 0;
    virtual OGeomStream& operator<<(std::string const& s) = 0;
    virtual OGeomStream& operator<<(int i) = 0;
    virtual OGeomStream& operator<<(double d) = 0;
    virtual OGeomStream& operator<<(GEKeyWord k) = 0;
    virtual OGeomStream& operator<<(GEToken t) = 0;
    /// '[' opens and ']' closes a value block; other characters are ignored.
    virtual OGeomStream& operator<<(char c) = 0;

    /// A run of points, exactly as if each were written in turn with `operator<<`: one call for a
    /// whole row or block, where a stream can take it in one step. The default writes each.
    virtual OGeomStream& writePoints(std::span<mt::Point const> points);
    /// A run of doubles, exactly as if each were written in turn. The default writes each.
    virtual OGeomStream& writeFloats(std::span<double const> values);
    /// A run of ints, exactly as if each were written in turn. The default writes each.
    virtual OGeomStream& writeInts(std::span<int const> values);

    /// The geometry budget this stream counts what it makes against; null for none (the
    /// default). Once it is crossed the stream takes no more geometry, and a writer of many
    /// pieces may stop early.
    virtual GeometryBudget* budget() const { return nullptr; }
    /// Counts `n` steps of work about to be done (copies, stations, rings; negative counts as
    /// nothing) against `budget()`; false when that crosses it, and the caller then stops. True
    /// without a budget.
    bool takeSteps(long long n);
};

/// Writes one direction of the header of an order-2 (linear) patch of n + 1 points, all as ints:
/// the point count n + 1, the order 2, the clamped knots [0, 0, 1, ..., n, n] and the range 0, n.
/// It allocates nothing and takes time in n: callers bound n (a solid's segments by
/// `resolutionLimit`, vd/Count.h).
void writeLinearAxis(OGeomStream& out, int n);

/// The grammar of the stream as a state machine, with the transform and attribute stacks. It
/// stores no geometry: concrete streams supply `operator<<(mt::Point const&)` and override the
/// named operations to buffer what they need. Every operator forwards to its named twin, so a
/// derived stream overrides the named operation only.
class OBaseGeomStream : public OGeomStream {
public:
    /// The attributes in force for the geometry that follows.
    struct Attributes {
        std::string name;
        int material = -1; ///< -1: none
        /// The primitives face the other way: their corners are taken in reverse order (a mirroring
        /// transform turns them once more). Toggled by KwReverseOrientation.
        bool reversed = false;
    };

    OBaseGeomStream();

    unsigned int declareString(std::string const& s) override;

    OGeomStream& operator<<(mt::Normal const& n) override;
    OGeomStream& operator<<(mt::Hpoint const& p) override;
    using OGeomStream::operator<<;
    OGeomStream& operator<<(mt::BaseMatrix<double> const& m) override;
    OGeomStream& operator<<(std::string const& s) override;
    OGeomStream& operator<<(int i) override;
    OGeomStream& operator<<(double d) override;
    OGeomStream& operator<<(GEKeyWord k) override;
    OGeomStream& operator<<(GEToken t) override;
    OGeomStream& operator<<(char c) override;
    OGeomStream& writeFloats(std::span<double const> values) override;
    OGeomStream& writeInts(std::span<int const> values) override;

    virtual void AddNormal(mt::Normal const& n);
    virtual void AddHpoint(mt::Hpoint const& p);
    /// Does nothing here.
    virtual void AddPoint(mt::Point const& p);
    virtual void AddMatrix(mt::BaseMatrix<double> const& m);
    virtual void AddString(std::string const& s);
    virtual void AddNumber(int i);
    virtual void AddFloat(double d);
    virtual void AddKeyWord(GEKeyWord k);
    virtual void AddToken(GEToken t);
    /// As writing '['.
    virtual void Begin();
    /// As writing ']'.
    virtual void End();
    /// As `AddPoint` for each point; a stream that overrides `AddPoint` overrides this too. Not
    /// called by this class: `writePoints` belongs to the concrete stream, as `operator<<` for a
    /// point does.
    virtual void AddPoints(std::span<mt::Point const> points);
    /// As `AddFloat` for each value; a stream that overrides `AddFloat` overrides this too.
    virtual void AddFloats(std::span<double const> values);
    /// As `AddNumber` for each value; a stream that overrides `AddNumber` or `AddFloat` overrides
    /// this too.
    virtual void AddNumbers(std::span<int const> values);

    GEKeyWord getCurrentKeyword() const { return keyword; }
    int getStreamState() const { return state; }
    GEToken getCurrentToken() const { return token; }
    mt::BaseMatrix<double> getCurrentTransformation() const { return transforms.back(); }
    Attributes getCurrentAttributes() const { return attributes.back(); }

protected:
    /// Grammar states.
    enum State : int {
        PatchNu = 0,
        PatchUOrder = 1,
        PatchUKnots = 2,
        PatchUMin = 3,
        PatchUMax = 4,
        PatchNv = 5,
        PatchVOrder = 6,
        PatchVKnots = 7,
        PatchVMin = 8,
        PatchVMax = 9,
        PolyCount = 10,
        PolyIndices = 11,
        MaterialValue = 12,
        AwaitToken = 14,
        TokenValues = 15,
        Matrices = 16,
    };

    bool isPolygonKeyword() const { return keyword == KwPolygon || keyword == KwPolygonList; }

    int state = PatchNu;
    GEKeyWord keyword = KwGroupBegin;
    GEToken token = TkNone;
    /// Never empty: the bottom entries are never popped.
    std::vector<mt::BaseMatrix<double>> transforms;
    std::vector<Attributes> attributes;
    std::vector<std::string> declared;
};

} // namespace vd
