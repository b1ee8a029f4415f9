// The plant-file importer in object mode: the file rebuilt as editable host objects, and the
// converter's host side (names, instances, primitives, deformations, materials) driven directly.

#include <algorithm>
#include <climits>
#include <cmath>
#include <map>
#include <memory>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "C4dParameterSet.h"
#include "C4dVdrLoader.h"
#include "CurveDataType.h"
#include "VdrImportSupport.h"
#include "vd/Count.h"
#include "vd/CurveParam.h"
#include "vd/ParameterSetData.h"
#include "vd/Spline.h"
#include "vd/VdrMaterial.h"

namespace {

using namespace importtest;

constexpr double kPi = 3.14159265358979323846;

/// Every object at or below op, depth first.
void collect(BaseObject* op, std::vector<BaseObject*>& out) {
    // Pre-order walk: each object is pushed before its children, and its children before its next
    // sibling. A null op adds nothing, so an empty level simply ends the recursion.
    for (; op; op = op->GetNext()) {
        out.push_back(op);
        collect(op->GetDown(), out);
    }
}

// The whole hierarchy in pre-order. An empty document gives an empty vector, which the failure
// tests use to check that nothing was left behind.
std::vector<BaseObject*> allObjects(BaseDocument* doc) {
    std::vector<BaseObject*> out;
    collect(doc->GetFirstObject(), out);
    return out;
}

// Compares the shown name, not the loader's registry name; those differ once a number has been
// appended (see NamesAreMadeUniqueWithANumberAppended). With duplicate names the first in
// pre-order wins, and nullptr means no such object.
BaseObject* findNamed(BaseDocument* doc, std::string const& name) {
    for (BaseObject* op : allObjects(doc))
        if (host::utf8(op->GetName()) == name)
            return op;
    return nullptr;
}

// Direct children only, in the host's order. Tests use that order to check which child comes first
// under a branch or phyllotaxis.
std::vector<BaseObject*> childrenOf(BaseObject* op) {
    std::vector<BaseObject*> out;
    for (BaseObject* c = op->GetDown(); c; c = c->GetNext())
        out.push_back(c);
    return out;
}

/// A curve that is v everywhere.
vd::CurveParam flat(double v) {
    // Both value arguments are v, so curveValue reads v back at the point it samples. The
    // converter tests rely on that to see which curve landed under which id.
    return vd::CurveParam(0.0, 10.0, v, v, "id");
}

/// The value of the curve held under id, NaN when there is none.
double curveValue(BaseObject* op, Int32 id) {
    // GetDataPointer gives null when the id was never written, and the custom type is null when
    // the entry holds something else. Either way the result is NaN, and an EXPECT_DOUBLE_EQ
    // against it fails.
    GeData const* d = op->GetDataInstance()->GetDataPointer(id);
    auto* c = d ? static_cast<CurveDataType*>(d->GetCustomDataType(PluginId::CurveDataType)) : nullptr;
    return c ? c->curve.evaluate(0.5) : std::nan("");
}

/// Widens the box by the points of every polygon object at or below op, through m.
void boundsOf(BaseObject* op, Matrix64 const& m, Vector64& lo, Vector64& hi) {
    // Only polygon objects add points; any other object is still passed through so its children
    // count. The caller must seed lo high and hi low, as the fitting test does with ±1e38.
    if (op->GetType() == Opolygon) {
        auto* poly = static_cast<PolygonObject*>(op);
        for (Int32 i = 0; i < poly->GetPointCount(); ++i) {
            // m carries the parent's accumulated placement. Multiplying by this object's local
            // matrix maps its points into the space m was started in.
            Vector64 const p = m * op->GetMl() * poly->GetPointR()[i];
            lo = Vector64(std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z));
            hi = Vector64(std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z));
        }
    }
    // Children inherit this object's accumulated matrix, so nested objects are placed like the
    // host places them.
    for (BaseObject* c = op->GetDown(); c; c = c->GetNext())
        boundsOf(c, m * op->GetMl(), lo, hi);
}

// Each axis is checked on its own against the same tolerance, so a failure names the axis.
void expectNear(Vector64 const& got, Vector64 const& want, double eps) {
    EXPECT_NEAR(got.x, want.x, eps);
    EXPECT_NEAR(got.y, want.y, eps);
    EXPECT_NEAR(got.z, want.z, eps);
}

/// An object-mode importer session.
class VdrObjectImport : public VdrImport {
protected:
    // Setting 1004 selects the import mode. 3 is object mode and 2 mesh mode, as
    // AHyperpatchBendsTheSameInBothModes traces them; tests that switch modes change this shared
    // setting.
    void SetUp() override {
        VdrImport::SetUp();
        settings()->SetInt32(1004, 3);
    }

    /// A user's own deformation over a polygon object spanning (0, 0, 0) to (2, 1, 1).
    FfdObject* userDeformation() {
        // Bit 0 of i picks the x sign, bit 1 the y sign and bit 2 the z sign, giving the eight
        // corners of a unit cube about the origin. For example, i = 5 gives (0.5, -0.5, 0.5), and
        // i = 7 the (+,+,+) corner that the fit tests check.
        auto* ffd = static_cast<FfdObject*>(BaseObject::Alloc(Offd));
        ffd->SetName(String("Mine"));
        ffd->ResizeObject(8);
        for (Int32 i = 0; i < 8; ++i)
            ffd->GetPointW()[i] = Vector64(i & 1 ? 0.5 : -0.5, i & 2 ? 0.5 : -0.5, i & 4 ? 0.5 : -0.5);
        // The same value createFFD writes under 1001 for an eight-point lattice. Keeping it alike
        // makes this object look like one the converter made.
        ffd->GetDataInstance()->SetInt32(1001, 2);
        // A size of (1, 1, 1) that ScaleFfdsToBounds would overwrite.
        // TheUsersOwnDeformationKeepsItsSize checks that an import leaves it alone.
        ffd->GetDataInstance()->SetVector(1000, Vector64(1, 1, 1));
        // Two points and no polygons; point 0 stays at the origin. The bounds are then (0, 0, 0)
        // to (2, 1, 1): extent (2, 1, 1), centre (1, 0.5, 0.5), largest side 2.
        PolygonObject* body = PolygonObject::Alloc(2, 0);
        body->GetPointW()[1] = Vector64(2, 1, 1);
        body->InsertUnder(ffd);
        return ffd;
    }
};

// The whole plant through the host's file import

TEST_F(VdrObjectImport, RebuildsThePlantAsNamedObjectsWithAnInstanceForTheSharedPart) {
    // open() imports into the fixture's doc through the host's file import with the fixture
    // settings, so object mode applies.
    host::Session::Import const r = open(dataFile("object_plant.vdr"));
    // The loader id shows which plug-in took the file; the scene loader handles both modes.
    ASSERT_EQ(r.loader, PluginId::SceneLoader);
    ASSERT_EQ(r.error, FILEERROR_NONE);

    std::vector<BaseObject*> const top = topObjects(doc);
    ASSERT_EQ(top.size(), 1u) << "one root";
    EXPECT_EQ(host::utf8(top[0]->GetName()), "Cam");
    EXPECT_EQ(top[0]->GetType(), Onull);

    struct Row {
        char const* name;
        Int32 type;
        char const* parent;
        char const* why;
    };
    // Each row gives the expected shown name, host type and parent name, and why the converter
    // makes that choice.
    std::vector<Row> const rows = {
        {"A", Onull, "Cam", "a struct without a component is a null"},
        {"B", Onull, "Cam", "so is its sibling"},
        {"Bud", Onull, "A", "the shared struct hangs whole under its first parent"},
        {"Bud_Sphere", Osphere, "Bud", "with its primitive"},
        {"Bud_Instance", Oinstance, "B", "its second parent gets an instance"},
        {"Cage", Offd, "Cam", "a hyperpatch is a free-form deformation"},
        {"Vase", Opolygon, "Cage", "a revo whose profile turns back is a polygon object"},
        {"Stem", PluginId::BranchObject, "Cam", "a horn is a branch"},
        {"Stem_Tube", Ocircle, "Stem", "its tube of 8 points a circle spline"},
        {"Stem_Curvature", PluginId::CurvatureSpline, "Stem", "its path a curvature spline"},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.why);
        // Found by shown name, so each name in the table must be unique among the imported
        // objects.
        BaseObject* op = findNamed(doc, row.name);
        ASSERT_NE(op, nullptr) << row.name;
        EXPECT_EQ(op->GetType(), row.type) << row.name;
        ASSERT_NE(op->GetUp(), nullptr);
        EXPECT_EQ(host::utf8(op->GetUp()->GetName()), row.parent) << row.name;
    }

    BaseObject* bud = findNamed(doc, "Bud");
    BaseObject* instance = findNamed(doc, "Bud_Instance");
    // The instance links to the object hung under A and takes the same local matrix. It gets no
    // children, so the shared part exists only once.
    EXPECT_EQ(instance->GetDataInstance()->GetLink(INSTANCEOBJECT_LINK), bud);
    EXPECT_EQ(instance->GetMl(), bud->GetMl());
    EXPECT_TRUE(childrenOf(instance).empty()) << "the instance stands in; it copies nothing";

    std::vector<BaseObject*> const branch = childrenOf(findNamed(doc, "Stem"));
    ASSERT_GE(branch.size(), 2u);
    EXPECT_EQ(host::utf8(branch[0]->GetName()), "Stem_Tube") << "the cross-section comes first";
    EXPECT_EQ(host::utf8(branch[1]->GetName()), "Stem_Curvature") << "the path second";
    // Per ACircleIsACircleSplineForQuartersElseAnNSide, the value under 1003 is segments / 4 - 1:
    // 8 / 4 - 1 = 1.
    EXPECT_EQ(branch[0]->GetDataInstance()->GetInt32(1003), 1) << "8 segments: one point between quarters";

    auto* vase = static_cast<PolygonObject*>(findNamed(doc, "Vase"));
    EXPECT_GT(vase->GetPolygonCount(), 0);
    // The revo's smoothing comes as a phong tag on the polygon object.
    EXPECT_NE(vase->GetTag(Tphong), nullptr) << "the revo's mesh is smooth";
}

TEST_F(VdrObjectImport, TheDeformationIsFittedAroundWhatItDeforms) {
    ASSERT_EQ(open(dataFile("object_plant.vdr")).error, FILEERROR_NONE);
    auto* cage = static_cast<FfdObject*>(findNamed(doc, "Cage"));
    ASSERT_NE(cage, nullptr);
    BaseObject* vase = cage->GetDown();
    ASSERT_NE(vase, nullptr);

    // The file places the cage nowhere, so its space was its parent's before the fit; the vase
    // keeps its place through the fit, so the bounds are its points in the cage's parent's
    // space, found independently of the loader.
    Vector64 lo(1e38, 1e38, 1e38), hi(-1e38, -1e38, -1e38);
    // Starting from the cage's own local matrix puts the vase's points in the cage's parent's
    // space, where the cage's position is also expressed.
    boundsOf(vase, cage->GetMl(), lo, hi);
    ASSERT_LT(lo.x, hi.x);
    Vector64 const extent = hi - lo;
    // The box is a cube as large as the biggest extent, widened by 1e-4 on each side (2e-4 in
    // all), so no point lies exactly on the lattice's boundary.
    double const size = std::max({extent.x, extent.y, extent.z}) + 0.0002;

    Vector64 const got = cage->GetDataInstance()->GetVector(1000);
    expectNear(got, Vector64(size, size, size), 1e-9);
    // The cage is moved to the centre of the bounds, so its lattice can stay centred on its own
    // origin.
    expectNear(cage->GetMl().off, lo + (hi - lo) * 0.5, 1e-9);
    ASSERT_EQ(cage->GetPointCount(), 8);
    // Every lattice point sits at ±size / 2 on each axis. Only the magnitude is checked, so the
    // order of the corners is not.
    for (Int32 i = 0; i < 8; ++i) {
        // A unit lattice around the origin, scaled by the size.
        Vector64 const p = cage->GetPointR()[i];
        EXPECT_NEAR(std::abs(p.x), 0.5 * size, 1e-9) << i;
        EXPECT_NEAR(std::abs(p.y), 0.5 * size, 1e-9) << i;
        EXPECT_NEAR(std::abs(p.z), 0.5 * size, 1e-9) << i;
    }
}

namespace {

/// Every polygon point of op's current state and of everything after it, where it stands in the
/// space the state was taken in.
void statePoints(BaseObject* op, Matrix64 const& above, std::vector<Vector64>& out) {
    // Unlike boundsOf, this also walks op's later siblings, since the state handed in may be a
    // chain of objects. Each object's accumulated matrix goes down to its children.
    for (; op; op = op->GetNext()) {
        Matrix64 const m = above * op->GetMl();
        if (op->GetType() == Opolygon) {
            auto* poly = static_cast<PolygonObject*>(op);
            for (Int32 i = 0; i < poly->GetPointCount(); ++i)
                out.push_back(m * poly->GetPointR()[i]);
        }
        statePoints(op->GetDown(), m, out);
    }
}

/// What the document shows, as points in the world: every top object's current state.
std::vector<Vector64> shownPoints(BaseDocument* doc) {
    // Each top object's state is walked from the identity, so every collected point is in world
    // coordinates.
    std::vector<Vector64> out;
    forEachTopState(doc, [&](BaseObject* r) { statePoints(r, Matrix64(), out); });
    return out;
}

/// The farthest any point of a lies from the nearest point of b.
double farthestFrom(std::vector<Vector64> const& a, std::vector<Vector64> const& b) {
    // A one-sided distance: each point of a is scored by its nearest point in b, and the worst
    // score is kept. It is O(|a| * |b|). An empty a gives 0, and an empty b gives 1e300 for every
    // point, so callers assert both sets are non-empty.
    double worst = 0.0;
    for (Vector64 const& p : a) {
        double nearest = 1e300;
        for (Vector64 const& q : b)
            nearest = std::min(nearest, (p - q).GetLength());
        worst = std::max(worst, nearest);
    }
    return worst;
}

/// A plant of a box (3 segments an edge, 100 units at the importer's unit scale) under a
/// hyperpatch of 3 x 3 x 3 lattice points, placed away from the origin; the lattice is the
/// identity (x, y, z) / 2 with the given points moved (index, new point).
std::string hyperpatchPlant(std::vector<std::pair<int, mt::Point>> const& moved, bool patch = true) {
    // Points are written x fastest, then y, then z, so index = x + 3y + 9z. For example, 22 = 1 +
    // 3 + 18 is the middle of the top layer (x 1, y 1, z 2), and 0 is the corner at the origin.
    std::ostringstream lattice;
    for (int z = 0; z < 3; ++z)
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 3; ++x) {
                mt::Point p(x / 2.0, y / 2.0, z / 2.0);
                // If an index appears more than once in moved, the later entry wins because each
                // match overwrites p.
                for (auto const& [i, q] : moved)
                    if (i == x + 3 * y + 9 * z)
                        p = q;
                lattice << p.x << "," << p.y << "," << p.z << "\n";
            }
    // Builds the plant text: the camera struct Cam holding Patch, and Patch holding the box struct
    // Cube. With patch false the HyperPatch block is left out, so the same box stands with no
    // deformation above it.
    return std::string("Version 0.93\nModel {\nStruct {\nName \"Cam\"\nCamera {\n}\nChildren {\n\"Patch\"\n}\n}\n") +
           "Struct {\nName \"Patch\"\nTransform {\nTranslation {0.5,-50,50} {-1,-50,50} {2,-50,50}\n}\n" +
           (patch ? "HyperPatch {\nPatch_Points {\nSize 27\n" + lattice.str() + "}\n}\n" : std::string()) +
           "Children {\n\"Cube\"\n}\n}\nStruct {\nName \"Cube\"\nPrimitive {\nType \"Box\"\nResolution 3\n}\n}\n}\n";
}

} // namespace

TEST_F(VdrObjectImport, AHyperpatchBendsTheSameInBothModes) {
    // A lattice that bends: the middle of the top layer pulled up and out, a corner drawn in.
    std::string const bent =
        write("bent.vdr", hyperpatchPlant({{22, mt::Point(0.8, 0.6, 1.6)}, {0, mt::Point(0.2, 0.1, 0.3)}}));
    // The first import uses the fixture's object mode, into the fixture's doc.
    ASSERT_EQ(open(bent).error, FILEERROR_NONE);
    std::vector<Vector64> const objects = shownPoints(doc);

    BaseDocument* meshDoc = host.newDocument();
    // Switching the shared setting to mesh mode before the second import makes the same file come
    // in the other way, into a fresh document.
    settings()->SetInt32(1004, 2);
    ASSERT_EQ(host.importFile(meshDoc, Filename(bent.c_str()), kFilter).error, FILEERROR_NONE);
    std::vector<Vector64> const mesh = shownPoints(meshDoc);
    ASSERT_FALSE(objects.empty());
    ASSERT_FALSE(mesh.empty());

    // The same surface points (the mesh mode keeps each face's own, the object mode shares
    // them between faces): each of one set lies on one of the other. The fit widens the box by
    // 1e-4 on each side (a 100-unit box here), which moves a point through the lattice by a few
    // 1e-4 at most; so does nothing else, while the bend itself moves points by tens of units.
    double const tolerance = 2e-3;
    // Both directions are checked: a point missing from either set, not only extra points, would
    // break the match.
    EXPECT_LT(farthestFrom(objects, mesh), tolerance);
    EXPECT_LT(farthestFrom(mesh, objects), tolerance);

    // The identity lattice changes nothing: the same box without a hyperpatch stands there.
    BaseDocument* identityDoc = host.newDocument();
    BaseDocument* plainDoc = host.newDocument();
    // Back to object mode, so the identity and plain documents are both built as objects.
    settings()->SetInt32(1004, 3);
    ASSERT_EQ(host.importFile(identityDoc, Filename(write("identity.vdr", hyperpatchPlant({})).c_str()), kFilter).error,
              FILEERROR_NONE);
    ASSERT_EQ(host.importFile(plainDoc, Filename(write("plain.vdr", hyperpatchPlant({}, false)).c_str()), kFilter).error,
              FILEERROR_NONE);
    std::vector<Vector64> const identity = shownPoints(identityDoc);
    std::vector<Vector64> const plain = shownPoints(plainDoc);
    // Same count and same order, so points can be compared index by index; the identity lattice
    // must leave each point within 1e-9.
    ASSERT_EQ(identity.size(), plain.size());
    for (std::size_t i = 0; i < plain.size(); ++i)
        EXPECT_LT((identity[i] - plain[i]).GetLength(), 1e-9) << i;
    // Guards against a lattice that has no effect at all, which would pass the two checks above.
    EXPECT_GT(farthestFrom(objects, plain), 10.0) << "while the bent lattice moves points a long way";
}

TEST_F(VdrObjectImport, TheUsersOwnDeformationKeepsItsSize) {
    FfdObject* mine = userDeformation();
    // The user's deformation is in the document before the import, so any fitting pass over the
    // document would reach it.
    doc->InsertObject(mine, nullptr, nullptr);
    // A snapshot of the eight lattice points, to compare after the import.
    std::vector<Vector64> const before(mine->GetPointR(), mine->GetPointR() + 8);

    ASSERT_EQ(open(dataFile("object_plant.vdr")).error, FILEERROR_NONE);
    // Size, local matrix and lattice are all unchanged: the fit touches only deformations the
    // import made.
    EXPECT_EQ(mine->GetDataInstance()->GetVector(1000), Vector64(1, 1, 1));
    EXPECT_EQ(mine->GetMl(), Matrix64());
    EXPECT_EQ(std::vector<Vector64>(mine->GetPointR(), mine->GetPointR() + 8), before);
    EXPECT_NE(findNamed(doc, "Cage")->GetDataInstance()->GetVector(1000), Vector64(1, 1, 1))
        << "while the imported one is fitted";
}

TEST_F(VdrObjectImport, MaterialsComeAsTextureTagsWithBothOffsetsWhenAskedFor) {
    struct Row {
        Int32 filter;
        bool materials;
        char const* why;
    };
    // The filter decides whether materials come in at all. Without SCENEFILTER_MATERIALS there
    // must be neither tags nor materials.
    std::vector<Row> const rows = {
        {SCENEFILTER_OBJECTS | SCENEFILTER_MATERIALS, true, "materials asked for"},
        {SCENEFILTER_OBJECTS, false, "objects only"},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.why);
        // Each row imports into its own fresh document, so the row without materials cannot see
        // the other row's materials.
        BaseDocument* d = host.newDocument();
        ASSERT_EQ(host.importFile(d, Filename(dataFile("object_plant.vdr").c_str()), row.filter).error,
                  FILEERROR_NONE);
        std::vector<TextureTag*> tags;
        for (BaseObject* op : allObjects(d))
            for (BaseTag* t : tagsOf(op, Ttexture))
                tags.push_back(static_cast<TextureTag*>(t));
        std::vector<Material*> const mats = materials(d);
        if (!row.materials) {
            EXPECT_TRUE(tags.empty());
            EXPECT_TRUE(mats.empty());
            continue;
        }
        ASSERT_FALSE(tags.empty());
        // Each tag has its own material, so the number of materials in the document equals the
        // number of tags.
        EXPECT_EQ(tags.size(), mats.size()) << "one material for each tag";
        bool bark = false;
        for (TextureTag* t : tags) {
            BaseContainer const* bc = t->GetDataInstance();
            auto* mat = static_cast<BaseList2D*>(bc->GetLink(TEXTURETAG_MATERIAL));
            ASSERT_NE(mat, nullptr);
            EXPECT_NE(std::find(mats.begin(), mats.end(), mat), mats.end()) << "the tag's material is in the document";
            // The empty restriction means the tag covers the whole object.
            EXPECT_EQ(bc->GetString(TEXTURETAG_RESTRICTION), String()) << "no selection restriction";
            EXPECT_EQ(bc->GetInt32(TEXTURETAG_PROJECTION), TEXTURETAG_PROJECTION_UVW);
            std::string const on = host::utf8(t->GetObject()->GetName());
            // Offsets are shift times scale: 0.5 * 2 = 1.0 and 0.25 * 3 = 0.75. The lengths are
            // the scales, with the second negated to flip the texture.
            if (on == "Bud") {
                // A primitive that is not swept lays the texture over its own coordinates as mesh
                // mode does (u / 2 - 0.5, v / 3 - 0.25, flipped): length (2, -3), offset the
                // shifts times the scales.
                EXPECT_DOUBLE_EQ(bc->GetFloat(TEXTURETAG_OFFSETX), 1.0);
                EXPECT_DOUBLE_EQ(bc->GetFloat(TEXTURETAG_OFFSETY), 0.75);
                EXPECT_EQ(bc->GetFloat(TEXTURETAG_LENGTHX), 2.0);
                EXPECT_EQ(bc->GetFloat(TEXTURETAG_LENGTHY), -3.0);
            }
            // Only the stem's numbers are checked further; other tags were checked only for their
            // link, restriction and projection.
            if (on != "Stem")
                continue;
            bark = true;
            // The file's shifts (0.5, 0.25) and scales (2, 3); the horn's 10 segments divide the
            // texture's t axis among them, flipped: length -3 / 10, offset 0.25 * 3 / 10; the S
            // shift times the S scale.
            EXPECT_EQ(bc->GetFloat(TEXTURETAG_OFFSETX), 1.0);
            // The t shift times the t scale spread over 10 segments: 0.25 * 3 / 10 = 0.075. The
            // length is -3 / 10 = -0.3, the flip giving the sign.
            EXPECT_DOUBLE_EQ(bc->GetFloat(TEXTURETAG_OFFSETY), 0.075);
            EXPECT_EQ(bc->GetFloat(TEXTURETAG_LENGTHX), 2.0);
            EXPECT_DOUBLE_EQ(bc->GetFloat(TEXTURETAG_LENGTHY), -0.3);
        }
        EXPECT_TRUE(bark) << "the stem has its material";
    }
}

namespace {

/// The points of the polygon objects in op's cache, as the document's evaluation left it.
Int32 cachePointCount(BaseObject* op) {
    // The cache chain of op, including the cache's siblings and children. No cache gives 0 points,
    // which is how a branch that did not sweep would show.
    std::vector<BaseObject*> all;
    collect(op->GetCache(), all);
    Int32 points = 0;
    for (BaseObject* o : all)
        if (o->GetType() == Opolygon)
            points += static_cast<PolygonObject*>(o)->GetPointCount();
    return points;
}

} // namespace

TEST_F(VdrObjectImport, TheImportedPlantEvaluatesIntoFiniteGeometry) {
    ASSERT_EQ(open(dataFile("object_plant.vdr")).error, FILEERROR_NONE);
    // Evaluation builds the caches; without it there would be nothing beneath the generators to
    // inspect.
    host.evaluate(doc);
    std::vector<BaseObject*> seen;
    // A std::function lets the lambda call itself. The cache is walked before the children, and
    // both of them for every sibling.
    std::function<void(BaseObject*)> walk = [&](BaseObject* op) {
        for (; op; op = op->GetNext()) {
            seen.push_back(op);
            walk(op->GetCache());
            walk(op->GetDown());
        }
    };
    walk(doc->GetFirstObject());
    Int32 points = 0;
    for (BaseObject* op : seen) {
        if (op->GetType() != Opolygon)
            continue;
        auto* poly = static_cast<PolygonObject*>(op);
        for (Int32 i = 0; i < poly->GetPointCount(); ++i)
            ASSERT_TRUE(finite(poly->GetPointR()[i])) << host::utf8(op->GetName()) << " " << i;
        points += poly->GetPointCount();
    }
    EXPECT_GT(points, 0);
    BaseObject* twig = findNamed(doc, "Twig");
    ASSERT_NE(twig, nullptr);
    // The data file holds a branch named Twig over a profile spline. Its cache must exist and hold
    // points, showing the sweep ran.
    ASSERT_NE(twig->GetCache(), nullptr) << "a branch over a profile spline sweeps it";
    EXPECT_GT(cachePointCount(twig), 0);
}

TEST_F(VdrObjectImport, ASharedPartIsCopiedWhereWhatItDrawsDependsOnItsPlaceAndInstancedElsewhere) {
    // A and B both hold each shared struct. An instance draws what its object made where the
    // object stands, with what that place handed it; a part that reads what its place hands down
    // (a tree inherits its growth, thickness and density; a switch reads the copy index, and so
    // does a formula of `iter`; a tropism pulls in the world's axes, which the place turns) comes
    // in again as a copy at its second place. A part that draws alike everywhere stays an instance.
    auto const tube = std::string("Primitive {\nType \"Tube\"\nPoints 6\n}\n");
    auto const box = std::string("Primitive {\nType \"Box\"\n}\n");
    auto const leafArea = std::string("Primitive {\nType \"Area\"\n}\n");
    struct Row {
        char const* name;
        std::string structs;
        bool copied;
        char const* why;
    };
    // Each row gives the shared struct (and any struct it holds), and whether B's place must get a
    // copy (true) or an instance of A's object (false).
    std::vector<Row> const rows = {
        {"T", structText("T", "Tree {\nBranch_Num {2,1,100}\n}\n" + tube), true, "a tree inherits from its place"},
        {"W", structText("W", "", {"U"}) + structText("U", "Tree {\n}\n" + tube), true,
         "a plain struct holding a tree"},
        {"V", structText("V", "", {"Sw"}) + structText("Sw", box + "Switch {\n0xfffe\n}\n"), true,
         "a plain struct holding a struct with switch words, a variation that reads the copy index"},
        {"Hy", structText("Hy", "Hydra {\nNumber {3,1,500}\nSpin 0,1,\"iter\",-3,3\n}\n" + box), true,
         "a hydra whose spin is a formula of the copy's index"},
        {"Lt", structText("Lt", "Leaf {\nSegments 6\n" + profile("Phototropism", {{0, 0.8, 0}, {1, 0.8, 0}}) + "}\n" +
                                    leafArea),
         true, "a leaf bent by its tropism in the world's axes"},
        {"L", structText("L", "Leaf {\nSegments 6\n}\n" + leafArea), false, "a leaf draws alike everywhere"},
        {"H", structText("H", "Horn {\nSegments {6,1,100}\n}\n" + tube), false, "so does a horn"},
        {"Bx", structText("Bx", box), false, "and a box"},
        {"Hb", structText("Hb", "Hydra {\nNumber {3,1,500}\n}\n" + box), false, "and a hydra of boxes"},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.why);
        // Pointing the fixture's doc at a fresh document makes open() import there, so each row
        // starts empty.
        BaseDocument* d = host.newDocument();
        doc = d;
        std::string const path =
            write("shared.vdr", plant({"A", "B"}, structText("A", "", {row.name}) + structText("B", "", {row.name}) +
                                                      row.structs));
        ASSERT_EQ(open(path).error, FILEERROR_NONE);
        BaseObject* a = findNamed(d, "A");
        BaseObject* b = findNamed(d, "B");
        ASSERT_TRUE(a && b);
        std::vector<BaseObject*> const first = childrenOf(a);
        std::vector<BaseObject*> const second = childrenOf(b);
        ASSERT_EQ(first.size(), 1u);
        ASSERT_EQ(second.size(), 1u);
        EXPECT_EQ(host::utf8(first[0]->GetName()), row.name);
        // A copy has the same name, type and local matrix as the first. Its whole subtree is
        // rebuilt from new objects, matched name by name and type by type in pre-order.
        if (row.copied) {
            EXPECT_EQ(host::utf8(second[0]->GetName()), row.name);
            EXPECT_EQ(second[0]->GetType(), first[0]->GetType());
            EXPECT_EQ(second[0]->GetMl(), first[0]->GetMl());
            std::vector<BaseObject*> mine, theirs;
            collect(first[0]->GetDown(), mine);
            collect(second[0]->GetDown(), theirs);
            ASSERT_EQ(theirs.size(), mine.size()) << "the whole hierarchy again";
            for (std::size_t i = 0; i < mine.size(); ++i) {
                EXPECT_NE(theirs[i], mine[i]);
                EXPECT_EQ(theirs[i]->GetName(), mine[i]->GetName());
                EXPECT_EQ(theirs[i]->GetType(), mine[i]->GetType());
            }
        } else {
            // Otherwise B's single child is an instance linked to the object under A.
            EXPECT_EQ(second[0]->GetType(), Oinstance);
            EXPECT_EQ(second[0]->GetDataInstance()->GetLink(INSTANCEOBJECT_LINK), first[0]);
        }
    }
}

TEST_F(VdrObjectImport, APartSharedInsideACopiedPartIsCopiedInItsTurn) {
    // T is shared by W and by A; W by A and B. B's copy of W holds a copy of T, not an instance of
    // the T that W's first place holds: every place of T reads its own place.
    std::string const tube = "Primitive {\nType \"Tube\"\nPoints 6\n}\n";
    std::string const path =
        write("nested.vdr", plant({"A", "B"}, structText("A", "", {"T", "W"}) + structText("B", "", {"W"}) +
                                                  structText("W", "", {"T"}) +
                                                  structText("T", "Tree {\n}\n" + tube)));
    ASSERT_EQ(open(path).error, FILEERROR_NONE);
    std::size_t trees = 0;
    for (BaseObject* op : allObjects(doc)) {
        // No instance anywhere: T is copied inside B's copy of W, and W itself is copied.
        EXPECT_NE(op->GetType(), Oinstance) << host::utf8(op->GetName());
        trees += op->GetType() == PluginId::BranchObject ? 1 : 0;
    }
    // One branch object for each place of T.
    EXPECT_EQ(trees, 3u) << "under A, under W under A, under W under B";
}

TEST_F(VdrObjectImport, CopiesOfSharedPartsCountAgainstTheBudgetAndTheBoundOfObjects) {
    // Each struct S<i> is held by two, so the tree at the bottom has 2^levels places: mesh mode
    // evaluates each, objects mode copies it to each. 2^18 trees of four objects each cross the
    // default budget's 200,000 objects; a bound of 100 objects stops a chain of 2^5 places.
    auto chain = [&](int levels) {
        std::string structs;
        for (int i = 0; i < levels; ++i) {
            std::string const next = i + 1 < levels ? "S" + std::to_string(i + 1) : "T";
            structs += structText("S" + std::to_string(i), "", {"A" + std::to_string(i), "B" + std::to_string(i)}) +
                       structText("A" + std::to_string(i), "", {next}) + structText("B" + std::to_string(i), "", {next});
        }
        return write("chain.vdr", plant({"S0"}, structs + structText("T", "Tree {\n}\nPrimitive {\nType "
                                                                          "\"Tube\"\nPoints 6\n}\n")));
    };
    struct Row {
        int levels;
        Int32 objectBound;
        char const* message;
    };
    // Level 18 with bound 0 hits the default geometry budget and must say so on the console. Level
    // 5 with bound 100 fails on the object bound, and no message is checked for it (empty string).
    Row const rows[] = {
        {18, 0, "makes more than the geometry budget"},
        {5, 100, ""},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.levels);
        settings()->SetInt32(static_cast<Int32>(vd::ImportSetting::ObjectBound), row.objectBound);
        // Clearing the output first makes consoleHas see only this import's messages.
        host.clearOutput();
        EXPECT_EQ(open(chain(row.levels)).error, FILEERROR_READ);
        // A failed import leaves the document empty, even though objects were made before the
        // limit was hit.
        EXPECT_EQ(doc->GetFirstObject(), nullptr) << "a failed import leaves the document as it was";
        if (*row.message) {
            EXPECT_TRUE(host.consoleHas(row.message));
        }
    }
    // A bound of 0 is used both for the level-18 row and here, where 5 levels succeed, so 0 does
    // not stop the 32 places.
    settings()->SetInt32(static_cast<Int32>(vd::ImportSetting::ObjectBound), 0);
    EXPECT_EQ(open(chain(5)).error, FILEERROR_NONE) << "32 places of the tree are well within the budget";
    std::size_t trees = 0;
    for (BaseObject* op : allObjects(doc))
        trees += op->GetType() == PluginId::BranchObject ? 1 : 0;
    // 32 branch objects, one for each place of T, all copies and no instances.
    EXPECT_EQ(trees, 32u);
}

TEST_F(VdrObjectImport, ThePlantStartsFromTheStateItsOwnEvaluationStartsFrom) {
    // Two roots, the camera's plant and an unconnected box: each top object carries, first among
    // its tags, a data tag of growth, thickness and density 1, copy index 0 and count 1, and what
    // lies below reads that state.
    std::string const path = write("roots.vdr", plant({"A"}, structText("A", "Primitive {\nType \"Box\"\n}\n") +
                                                              structText("Loose", "Primitive {\nType \"Box\"\n}\n")));
    ASSERT_EQ(open(path).error, FILEERROR_NONE);
    // Two top objects: the camera's plant and the unconnected box, Loose.
    std::vector<BaseObject*> const top = topObjects(doc);
    ASSERT_EQ(top.size(), 2u);
    for (BaseObject* op : top) {
        SCOPED_TRACE(host::utf8(op->GetName()));
        // The data tag must be the first tag on the object, not just one of its tags.
        BaseTag* first = op->GetFirstTag();
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(first->GetType(), PluginId::DataTag);
        EXPECT_EQ(tagsOf(op, PluginId::DataTag).size(), 1u);
        ASSERT_NE(op->GetDown(), nullptr);
        C4dParameterSet below;
        // The parameter set is read at the first child, so it shows the state the top object hands
        // down.
        below.InitObject(op->GetDown(), doc);
        EXPECT_EQ(below.getInt(6001), 0) << "the copy index";
        EXPECT_EQ(below.getInt(6002), 1) << "the copy count";
        // 6000, 6003 and 6004 all read 1.0, matching the starting values in the comment above.
        for (long id : {6000L, 6003L, 6004L})
            EXPECT_EQ(below.getFloat(id), 1.0) << id;
    }
    // Only top-level objects carry a data tag; every object with a parent has none.
    for (BaseObject* op : allObjects(doc))
        EXPECT_EQ(tagsOf(op, PluginId::DataTag).size(), op->GetUp() ? 0u : 1u) << host::utf8(op->GetName());
}

TEST_F(VdrObjectImport, AVariationFromTheMenuBesideAnImportedPlantKeepsTheHostsOwnState) {
    // Without a data tag above it, a variation reads the copy index 1: in switch mode at index 1
    // it places its second child. The imported plant's tag sits on the plant alone.
    ASSERT_EQ(open(write("a.vdr", plant({"A"}, structText("A", "Primitive {\nType \"Box\"\n}\n")))).error,
              FILEERROR_NONE);
    // The host places a menu-made object at the top of the active document, so it sits beside the
    // plant with no data tag above it.
    BaseObject* variation = host.createFromMenu(PluginId::VariationObject);
    ASSERT_NE(variation, nullptr);
    ASSERT_EQ(variation->GetUp(), nullptr);
    ASSERT_EQ(variation->GetDocument(), doc);
    variation->GetDataInstance()->SetInt32(1000, 3);
    variation->GetDataInstance()->SetInt32(1002, 1);
    // Children with 3 and 5 points: the cache's point count shows which child the variation
    // placed.
    PolygonObject* first = PolygonObject::Alloc(3, 1);
    PolygonObject* second = PolygonObject::Alloc(5, 1);
    ASSERT_TRUE(first && second);
    first->InsertUnderLast(variation);
    second->InsertUnderLast(variation);
    EXPECT_TRUE(tagsOf(variation, PluginId::DataTag).empty());
    C4dParameterSet own;
    own.InitObject(variation, doc);
    // Without a tag above it, the variation reads copy index 1 and count 1.
    EXPECT_EQ(own.getInt(6001), 1);
    EXPECT_EQ(own.getInt(6002), 1);
    host.evaluate(doc);
    EXPECT_EQ(cachePointCount(variation), 5) << "the second child's five points";

    // The same variation put under the imported plant reads the plant's index 0: its first child.
    BaseObject* plantTop = topObjects(doc).back();
    ASSERT_EQ(tagsOf(plantTop, PluginId::DataTag).size(), 1u);
    // The variation is taken out before it is hung under the plant, and marked dirty so the next
    // evaluation rebuilds its cache under the new state.
    variation->Remove();
    variation->InsertUnderLast(plantTop);
    variation->SetDirty(DIRTYFLAGS_DATA);
    host.evaluate(doc);
    EXPECT_EQ(cachePointCount(variation), 3) << "the first child's three points";
}

TEST_F(VdrObjectImport, AFormulaOfTheCopyIndexAtTheTopReadsZeroInBothModes) {
    // A hydra of three boxes at the top of the plant scales its copies by x + i, i the copy index
    // (the classic "iter"): where the plant starts, i is 0 and the formula changes nothing, so both
    // modes show the plant whose scale is the identity.
    auto const file = [&](std::string const& name, std::string const& formula) {
        return write(name, plant({"Star"}, structText("Star", "Hydra {\nNumber {3,1,500}\nScale 1,1,\"" + formula +
                                                                  "\",0,5\n}\n",
                                                      {"Arm"}) +
                                               structText("Arm", "Primitive {\nType \"Box\"\nResolution 1\n}\n")));
    };
    std::string const plain = file("plain.vdr", "id");
    std::string const indexed = file("indexed.vdr", "x+iter()");
    // Both modes run through the same pair of files, with the shared mode setting switched before
    // each pair of imports.
    for (Int32 mode : {2, 3}) {
        SCOPED_TRACE(mode == 2 ? "mesh mode" : "object mode");
        settings()->SetInt32(1004, mode);
        BaseDocument* a = host.newDocument();
        ASSERT_EQ(host.importFile(a, Filename(plain.c_str()), kFilter).error, FILEERROR_NONE);
        BaseDocument* b = host.newDocument();
        ASSERT_EQ(host.importFile(b, Filename(indexed.c_str()), kFilter).error, FILEERROR_NONE);
        std::vector<Vector64> const want = shownPoints(a);
        std::vector<Vector64> const got = shownPoints(b);
        ASSERT_FALSE(want.empty());
        EXPECT_EQ(got.size(), want.size());
        // Both one-sided distances stay under 1e-9: at copy index 0 the indexed formula matches
        // the plain one point for point.
        EXPECT_LT(farthestFrom(got, want), 1e-9);
        EXPECT_LT(farthestFrom(want, got), 1e-9);
    }
}

TEST_F(VdrObjectImport, AHugeDiskResolutionMakesTheBoundedDisk) {
    // Three billion segments would wrap the disk's rings (n + 1) / 2 and sectors n + 5.
    std::string const path = write("disk.vdr", "Version 0.93\nModel {\nStruct {\nName \"Cam\"\nCamera {\n}\n"
                                               "Children {\n\"P\"\n}\n}\nStruct {\nName \"P\"\nPrimitive {\n"
                                               "Type \"Circle\"\nResolution 3e9\n}\n}\n}\n");
    // The import succeeds rather than failing on the huge resolution.
    ASSERT_EQ(open(path).error, FILEERROR_NONE);
    BaseObject* disk = findNamed(doc, "P_Circle");
    ASSERT_NE(disk, nullptr);
    ASSERT_EQ(disk->GetType(), Odisc);
    // As in PrimitivesCarryTheirParameters, rings are (n + 1) / 2 and sectors n + 5 with n bounded
    // by resolutionLimit. For n = 6 that gives 3 and 11.
    EXPECT_EQ(disk->GetDataInstance()->GetInt32(1162), (vd::resolutionLimit + 1) / 2);
    EXPECT_EQ(disk->GetDataInstance()->GetInt32(1163), vd::resolutionLimit + 5);
}

TEST_F(VdrObjectImport, WithoutTheClassicPlugInEveryModeImportsAsOneOfOurs) {
    struct Row {
        Int32 mode;
        Int32 becomes;
        Int32 topType;
        char const* why;
    };
    // Modes 0 and 1 are rewritten to mesh mode (2); modes 2 and 3 keep their value. The top object
    // is a polygon object in mesh mode and a null in object mode.
    std::vector<Row> const rows = {
        {0, 2, Opolygon, "the classic objects mode falls back to mesh mode"},
        {1, 2, Opolygon, "so does the classic mesh mode"},
        {2, 2, Opolygon, "mesh mode stays"},
        {3, 3, Onull, "object mode stays"},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.why);
        BaseDocument* d = host.newDocument();
        settings()->SetInt32(1004, row.mode);
        host::Session::Import const r = host.importFile(d, Filename(dataFile("scene_box.vdr").c_str()), kFilter);
        EXPECT_EQ(r.loader, PluginId::SceneLoader);
        EXPECT_EQ(r.error, FILEERROR_NONE);
        // The setting itself is rewritten, so the fallback is visible after the import.
        EXPECT_EQ(settings()->GetInt32(1004), row.becomes);
        ASSERT_EQ(topObjects(d).size(), 1u);
        EXPECT_EQ(topObjects(d)[0]->GetType(), row.topType);
        EXPECT_TRUE(host.pluginMessages().empty()) << "nothing goes to a classic plug-in that is not there";
    }
}

// Failures

// Every failing file in both modes: VdrImport.AFailedImportAnswersAReadErrorAndLeavesTheDocumentAsItWas.

TEST_F(VdrObjectImport, TheBadRootFileFailsOnlyAfterItsFirstRootWentIn) {
    // What the failure test above relies on: the first root is hung and has its material when
    // the second fails.
    C4dVdrLoader loader(Filename(dataFile("object_bad_root.vdr").c_str()), doc, kFilter, settings());
    C4dParameterSet params;
    params.InitContainer(settings(), doc);
    ASSERT_TRUE(loader.walkRecord().failed() == false);
    EXPECT_FALSE(loader.load(params, dataFile("object_bad_root.vdr")));

    // inserted records A_Good, so the failure came after that root was hung. The document and its
    // materials are still empty, so the load removed what it had already put in.
    EXPECT_TRUE(loader.inserted.contains("A_Good")) << "the first root went in before the failure";
    EXPECT_TRUE(topObjects(doc).empty());
    EXPECT_TRUE(materials(doc).empty());
}

TEST_F(VdrObjectImport, AnAllocationFailingAnywhereLeavesTheDocumentWholeOrAsItWas) {
    int failures = 0;
    bool whole = false;
    // Each round lets n allocations succeed before the host fails the next one. The loop stops at
    // the first round that brings in the whole plant, or after 400.
    for (Int32 n = 0; n < 400 && !whole; ++n) {
        BaseDocument* d = host.newDocument();
        host.failAllocationAfter(n);
        host::Session::Import const r = host.importFile(d, Filename(dataFile("object_plant.vdr").c_str()), kFilter);
        if (r.error != FILEERROR_NONE) {
            ++failures;
            // Every failing round leaves no objects and no materials.
            EXPECT_TRUE(allObjects(d).empty()) << n;
            EXPECT_TRUE(materials(d).empty()) << n;
        } else {
            // Every successful round brings in the plant with its one data tag at the top.
            for (BaseObject* op : topObjects(d))
                EXPECT_EQ(tagsOf(op, PluginId::DataTag).size(), 1u) << n << ": a plant in, with its starting state";
        }
        // The whole plant counts 14 objects, including Bud_Instance, and has materials. Reaching
        // it ends the loop.
        whole = allObjects(d).size() == 14u && findNamed(d, "Bud_Instance") && !materials(d).empty();
    }
    EXPECT_TRUE(whole) << "with the fault late enough the plant comes in whole";
    EXPECT_GT(failures, 0) << "an early fault fails the import";
}

// The converter driven directly

using Converter = VdrObjectImport;

TEST_F(Converter, NamesAreMadeUniqueWithANumberAppended) {
    C4dVdrLoader loader(Filename("/plants/p.vdr"), doc, kFilter, settings());
    vd::ComponentParams const leaf("Leaf");
    // createNull answers with the name under which the object was registered; a repeated name gets
    // the first free number.
    EXPECT_EQ(loader.createNull(leaf), "Leaf");
    EXPECT_EQ(loader.createNull(leaf), "Leaf1");
    EXPECT_EQ(loader.createNull(leaf), "Leaf2");
    // The registry key carries the number, while the object's shown name stays as given.
    EXPECT_EQ(host::utf8(loader.registered("Leaf2")->GetName()), "Leaf") << "the object keeps its given name";
    // The empty name answers "nothing made": a nameless object is registered under a number.
    EXPECT_EQ(loader.createNull(vd::ComponentParams("")), "1");
    EXPECT_EQ(loader.createNull(vd::ComponentParams("")), "2");
    EXPECT_EQ(host::utf8(loader.registered("1")->GetName()), "") << "and keeps its empty name";
    // Three Leaf objects and two nameless ones.
    EXPECT_EQ(loader.objects.size(), 5u);

    std::map<std::string, BaseObject*> const taken = {{"A", nullptr}, {"A1", nullptr}, {"A3", nullptr}};
    // A and A1 are taken and A2 is free, so A3 being taken does not matter.
    EXPECT_EQ(validateName("A", taken), "A2") << "the first free number";
    EXPECT_EQ(validateName("B", taken), "B");
    EXPECT_EQ(validateName("", taken), "1");
}

TEST_F(Converter, ThousandsOfObjectsOfOneNameTakeTheirNumbersInOrder) {
    // The search for a free number goes on from where it ended for the name: the same names as
    // searching from 1 each time, which a file of many variations of one name would make slow.
    std::map<std::string, BaseObject*> objects;
    // next keeps, for each base name, where the last search for a free number ended.
    std::map<std::string, unsigned long> next;
    EXPECT_EQ(registerObject("L", nullptr, objects, &next), "L");
    // A name passed in is first tried as it stands, so L3 is registered as L3 even though it looks
    // numbered.
    EXPECT_EQ(registerObject("L3", nullptr, objects, &next), "L3") << "another name that looks numbered";
    EXPECT_EQ(registerObject("L", nullptr, objects, &next), "L1");
    EXPECT_EQ(registerObject("L", nullptr, objects, &next), "L2");
    // The search from 3 finds L3 taken and moves on to L4.
    EXPECT_EQ(registerObject("L", nullptr, objects, &next), "L4") << "L3 is taken";
    // From 5 on each number is free, so the names come in order up to L19999 without searching
    // from 1 each time.
    for (unsigned long i = 5; i < 20000; ++i)
        ASSERT_EQ(registerObject("L", nullptr, objects, &next), "L" + std::to_string(i));
    // A name that leaves the registry frees its number; the caller then forgets where the searches
    // ended, and the next one starts from 1 again.
    objects.erase("L7");
    next.clear();
    // With next cleared, the search starts from 1 and finds the freed L7 first. The next search
    // goes on from 8 and finds every number up to 19999 taken, so it gives L20000.
    EXPECT_EQ(registerObject("L", nullptr, objects, &next), "L7");
    EXPECT_EQ(registerObject("L", nullptr, objects, &next), "L20000");
}

TEST_F(Converter, ASecondInsertionHangsAnInstanceOfTheObject) {
    C4dVdrLoader loader(Filename("/plants/p.vdr"), doc, kFilter, settings());
    vd::ComponentParams leaf("Leaf");
    // Hidden, and moved by (1, 2, 3) in the file's axes, so the instance can be checked for both.
    leaf.hide = true;
    leaf.matrix = mt::translate<double>(mt::Vector(1.0, 2.0, 3.0));
    std::string const name = loader.createNull(leaf);
    std::string const p1 = loader.createNull(vd::ComponentParams("P1"));
    std::string const p2 = loader.createNull(vd::ComponentParams("P2"));
    // An empty parent name hangs the object at the top of the document.
    ASSERT_TRUE(loader.insertUnder(p1, ""));
    ASSERT_TRUE(loader.insertUnder(p2, ""));
    ASSERT_TRUE(loader.insertUnder(name, p1));
    // The second insertion of the same object cannot move it, so an instance is hung under P2
    // instead.
    ASSERT_TRUE(loader.insertUnder(name, p2));

    BaseObject* object = loader.registered(name);
    EXPECT_EQ(object->GetUp(), loader.registered(p1));
    BaseObject* instance = loader.registered(p2)->GetDown();
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(instance->GetType(), Oinstance);
    EXPECT_EQ(host::utf8(instance->GetName()), "Leaf_Instance");
    EXPECT_EQ(instance->GetDataInstance()->GetLink(INSTANCEOBJECT_LINK), object);
    EXPECT_EQ(instance->GetMl(), object->GetMl());
    // The file's (1, 2, 3) becomes (1, 3, 2): y and z are exchanged into host axes.
    EXPECT_EQ(instance->GetMl().off, Vector64(1, 3, 2)) << "host axes";
    // The instance takes the hidden state of its object, off in both editor and render.
    EXPECT_EQ(instance->GetEditorMode(), MODE_OFF);
    EXPECT_EQ(instance->GetRenderMode(), MODE_OFF);

    // The instance is made before the parent is looked up. When the parent is unknown it is freed,
    // and the call answers false.
    EXPECT_FALSE(loader.insertUnder(name, "Nobody")) << "an unknown parent; the instance made for it is freed";
    EXPECT_FALSE(loader.insertUnder("Nobody", p1));
    std::string const x = loader.createNull(vd::ComponentParams("X"));
    std::string const y = loader.createNull(vd::ComponentParams("Y"));
    ASSERT_TRUE(loader.insertUnder(y, x));
    // y is under x, so hanging x under y would make a loop. The call fails and x stays at the top.
    EXPECT_FALSE(loader.insertUnder(x, y)) << "the host refuses a parent under its own child";
    EXPECT_EQ(loader.registered(x)->GetUp(), nullptr);
    // P2 still has only the one instance, so nothing from the failed calls was left hanging there.
    EXPECT_EQ(childrenOf(loader.registered(p2)).size(), 1u);

    // A loader without a document. Component objects cannot be made, but the tropism is still
    // registered; hanging it at the top fails because there is no document.
    C4dVdrLoader homeless(Filename("/plants/p.vdr"), nullptr, kFilter, settings());
    EXPECT_EQ(homeless.createNull(leaf), "") << "component objects need a document";
    EXPECT_EQ(homeless.createTropism("T", 0, 1, flat(1.0)), "T");
    EXPECT_FALSE(homeless.insertUnder("T", "")) << "nowhere to hang at the top";
}

TEST_F(Converter, AComponentCarriesItsVisibilityExistenceAndSmoothing) {
    C4dVdrLoader loader(Filename("/plants/p.vdr"), doc, kFilter, settings());
    struct Row {
        bool hide;
        double start, end;
        bool smooth;
        Int32 mode;
        bool display;
        char const* why;
    };
    // Hiding sets the editor and render modes to off. A start after 0 or an end before 1 adds a
    // display tag, and smoothing adds a phong tag.
    std::vector<Row> const rows = {
        {false, 0.0, 1.0, false, MODE_UNDEF, false, "the defaults"},
        {true, 0.0, 1.0, false, MODE_OFF, false, "hidden"},
        {false, 0.2, 1.0, false, MODE_UNDEF, true, "a late start"},
        {false, 0.0, 0.9, true, MODE_UNDEF, true, "an early end, smooth"},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.why);
        vd::ComponentParams p("N");
        p.hide = row.hide;
        p.existenceStart = row.start;
        p.existenceEnd = row.end;
        p.smooth = row.smooth;
        BaseObject* op = loader.registered(loader.createNull(p));
        ASSERT_NE(op, nullptr);
        EXPECT_EQ(op->GetEditorMode(), row.mode);
        EXPECT_EQ(op->GetRenderMode(), row.mode);
        BaseTag* display = op->GetTag(Tdisplay);
        EXPECT_EQ(display != nullptr, row.display);
        if (display) {
            // A display tag, when present, always has 1012 set.
            EXPECT_TRUE(display->GetDataInstance()->GetBool(1012));
        }
        BaseTag* phong = op->GetTag(Tphong);
        ASSERT_EQ(phong != nullptr, row.smooth);
        if (phong) {
            EXPECT_FALSE(phong->GetDataInstance()->GetBool(PHONGTAG_PHONG_ANGLELIMIT));
            // 89 degrees in radians, with no angle limit.
            EXPECT_NEAR(phong->GetDataInstance()->GetFloat(PHONGTAG_PHONG_ANGLE), 89.0 * kPi / 180.0, 1e-12);
        }
    }
}

TEST_F(Converter, ComponentObjectsCarryTheirParameters) {
    C4dVdrLoader loader(Filename("/plants/p.vdr"), doc, kFilter, settings());
    // A linear open path of two points, which the branch below uses as its path.
    std::string const path = loader.createSpline("Path", false, mt::BaseMatrix<double>(), vd::ImportSplineType::Linear,
                                                 false, 0, {mt::Point(0, 0, 0), mt::Point(0, 0, 1)});
    vd::ComponentParams const p("Br");
    // An unknown path name makes the branch fail with an empty answer, and nothing is left
    // registered under its name.
    EXPECT_EQ(loader.createBranch(p, "", "Nowhere", 1, false, false, false, flat(1), 3, true, false, flat(2), false,
                                  flat(3), flat(4), flat(5), flat(6), flat(7), false, flat(8), 5),
              "")
        << "a branch needs its path";
    EXPECT_FALSE(loader.objects.contains("Br"));

    std::string const br = loader.createBranch(p, "", path, 1.5, true, false, true, flat(1), 3, true, false, flat(2),
                                               true, flat(3), flat(4), flat(5), flat(6), flat(7), true, flat(8), 5);
    BaseObject* branch = loader.registered(br);
    ASSERT_NE(branch, nullptr);
    EXPECT_EQ(branch->GetType(), PluginId::BranchObject);
    std::vector<BaseObject*> const kids = childrenOf(branch);
    ASSERT_EQ(kids.size(), 2u);
    // The empty cross-section name is filled by a null named after the branch. The path comes
    // second, as in the imported plant.
    EXPECT_EQ(host::utf8(kids[0]->GetName()), "Br_Undefined") << "a null stands in for the missing cross-section";
    EXPECT_EQ(kids[0]->GetType(), Onull);
    EXPECT_EQ(kids[1], loader.registered(path));
    BaseContainer const* bc = branch->GetDataInstance();
    EXPECT_EQ(bc->GetFloat(1103), 1.5);
    EXPECT_TRUE(bc->GetBool(1106));
    EXPECT_TRUE(bc->GetBool(1134));
    EXPECT_EQ(bc->GetInt32(1308), 2) << "whorls";
    EXPECT_EQ(bc->GetInt32(1349), 5);
    EXPECT_EQ(bc->GetInt32(1005), 4);
    struct Curve {
        Int32 id;
        double v;
    };
    // The eight curves flat(1) through flat(8) are told apart by value, so each id must hold the
    // curve of its own argument.
    for (Curve c : {Curve{1104, 1}, {1304, 2}, {1303, 3}, {1305, 4}, {1306, 5}, {1307, 6}, {1309, 7}, {1310, 8}})
        EXPECT_DOUBLE_EQ(curveValue(branch, c.id), c.v) << c.id;

    std::string const cs = loader.createCurvature("Cs", 12, true, 1.25, 3, flat(1), flat(2), flat(3), flat(4), flat(5),
                                                  flat(6));
    BaseObject* curvature = loader.registered(cs);
    ASSERT_NE(curvature, nullptr);
    // Turns about x, y, z, then moves along x, y, z, under these ids.
    for (Curve c : {Curve{1203, 1}, {1205, 2}, {1204, 3}, {1206, 4}, {1208, 5}, {1207, 6}})
        EXPECT_DOUBLE_EQ(curveValue(curvature, c.id), c.v) << c.id;
    EXPECT_EQ(curvature->GetDataInstance()->GetFloat(1102), 12.0);
    EXPECT_EQ(curvature->GetDataInstance()->GetFloat(1201), 1.25);

    BaseObject* tropism = loader.registered(loader.createTropism("Tr", 2, 1, flat(0.5)));
    ASSERT_NE(tropism, nullptr);
    EXPECT_EQ(tropism->GetDataInstance()->GetInt32(1101), 2);
    EXPECT_EQ(tropism->GetDataInstance()->GetInt32(7000), 1);
    // Asking with a default of true shows that false was written explicitly, not just left absent.
    EXPECT_FALSE(tropism->GetDataInstance()->GetBool(7003, true));
    EXPECT_DOUBLE_EQ(curveValue(tropism, 7001), 0.5);

    // Without a path name the phyllotaxis fails with an empty answer.
    EXPECT_EQ(loader.createPhyllotaxis(vd::ComponentParams("Ph"), "", 5, flat(1), flat(1), 0, false, false, flat(0),
                                       false),
              "");
    std::string const arc = loader.createArc("Arc", 1, 2, 0, 0.5);
    // With the arc as path, the arc is hung as its first child.
    BaseObject* phyllo = loader.registered(loader.createPhyllotaxis(vd::ComponentParams("Ph"), arc, 5, flat(1),
                                                                    flat(2), 0.25, true, true, flat(3), true));
    ASSERT_NE(phyllo, nullptr);
    EXPECT_EQ(phyllo->GetDown(), loader.registered(arc)) << "the path comes first";
    EXPECT_EQ(phyllo->GetDataInstance()->GetFloat(1500), 5.0);
    EXPECT_DOUBLE_EQ(curveValue(phyllo, 1503), 2.0);

    BaseObject* variation = loader.registered(loader.createVariation("V", 1, 7, 2));
    ASSERT_NE(variation, nullptr);
    EXPECT_EQ(variation->GetDataInstance()->GetInt32(1001), 7);
    EXPECT_EQ(variation->GetDataInstance()->GetInt32(1002), 2);

    BaseObject* hydra = loader.registered(
        loader.createHydra(vd::ComponentParams("H"), 6, 2.5, true, flat(1), flat(2), 1, flat(3), flat(4)));
    ASSERT_NE(hydra, nullptr);
    EXPECT_EQ(hydra->GetDataInstance()->GetInt32(1605), 1);
    EXPECT_DOUBLE_EQ(curveValue(hydra, 1602), 3.0);
}

TEST_F(Converter, PrimitivesCarryTheirParameters) {
    C4dVdrLoader loader(Filename("/plants/p.vdr"), doc, kFilter, settings());
    // Setting 2006 is the sphere option checked below, turned on before the sphere is made.
    settings()->SetBool(2006, true);
    mt::BaseMatrix<double> const moved = mt::translate<double>(mt::Vector(1.0, 2.0, 3.0));
    // Looks up the registered object's container by registry name. An unknown name would
    // dereference null, so only names just made are passed.
    auto bc = [&](std::string const& name) { return loader.registered(name)->GetDataInstance(); };

    std::string const box = loader.createBox("Box", moved, 2.0, 3);
    EXPECT_EQ(loader.registered(box)->GetType(), Ocube);
    // An edge of 2 becomes a size vector of (2, 2, 2).
    EXPECT_EQ(bc(box)->GetVector(1100), Vector64(2, 2, 2));
    EXPECT_EQ(bc(box)->GetInt32(1104), 3);
    EXPECT_EQ(loader.registered(box)->GetMl().off, Vector64(1, 3, 2));
    // A segment count of 0 leaves 1102 unwritten.
    EXPECT_EQ(bc(loader.createBox("Box", moved, 2.0, 0))->GetDataPointer(1102), nullptr) << "no segments";

    std::string const cone = loader.createCone("Cone", moved, 4.0, 0.5, 2, 0, 0);
    EXPECT_EQ(bc(cone)->GetFloat(1131), 0.5) << "the radius";
    EXPECT_EQ(bc(cone)->GetFloat(1132), 4.0) << "the height";
    EXPECT_EQ(bc(cone)->GetInt32(1133), 1);
    EXPECT_EQ(bc(cone)->GetInt32(1134), 1);
    // A count of 2 around is raised to the minimum of three.
    EXPECT_EQ(bc(cone)->GetInt32(1135), 3) << "at least three around";

    std::string const cylinder = loader.createCylinder("Cyl", moved, 0.5, 4.0, 12);
    EXPECT_EQ(loader.registered(cylinder)->GetType(), Ocylinder);
    EXPECT_EQ(bc(cylinder)->GetFloat(1120), 0.5) << "the radius";
    EXPECT_EQ(bc(cylinder)->GetFloat(1121), 4.0) << "the height";
    EXPECT_EQ(bc(cylinder)->GetInt32(1122), 12);
    EXPECT_EQ(bc(cylinder)->GetInt32(1123), 12);
    // 0 segments around is raised to 3 as well.
    EXPECT_EQ(bc(loader.createCylinder("Cyl", moved, 0.5, 4.0, 0))->GetInt32(1123), 3) << "at least three around";

    std::string const sphere = loader.createSphere("Sph", moved, 0.75, 8);
    EXPECT_EQ(bc(sphere)->GetFloat(1110), 0.75);
    EXPECT_EQ(bc(sphere)->GetInt32(1111), 8);
    EXPECT_TRUE(bc(sphere)->GetBool(1113)) << "the sphere option of the settings";

    std::string const attractor = loader.createAttractorPrim("Att", moved, 0.3, 2.0, 1);
    // An attractor is kept only as a null standing at its place, with y and z exchanged like every
    // matrix.
    EXPECT_EQ(loader.registered(attractor)->GetType(), Onull) << "drawing nothing, as in mesh mode";
    EXPECT_EQ(loader.registered(attractor)->GetMl().off, Vector64(1, 3, 2)) << "where the attractor stands";

    std::string const disk = loader.createDisk("Disk", moved, 0.5, 6);
    EXPECT_EQ(bc(disk)->GetFloat(1161), 0.5);
    EXPECT_EQ(bc(disk)->GetInt32(1162), 3);
    // Rings (6 + 1) / 2 = 3 and sectors 6 + 5 = 11.
    EXPECT_EQ(bc(disk)->GetInt32(1163), 11);
    // Any int a caller hands over: the sums are made of the bounded count and never wrap.
    std::string const huge = loader.createDisk("Huge", moved, 0.5, INT_MAX);
    EXPECT_EQ(bc(huge)->GetInt32(1162), (vd::resolutionLimit + 1) / 2);
    EXPECT_EQ(bc(huge)->GetInt32(1163), vd::resolutionLimit + 5);

    std::string const arc = loader.createArc("Arc", 2.0, 1.5, 0.5, 0.25);
    EXPECT_EQ(bc(arc)->GetFloat(2001), 2.0);
    EXPECT_EQ(bc(arc)->GetFloat(2006), 1.5);
    EXPECT_EQ(bc(arc)->GetFloat(2005), 0.5);
    // The last argument moves the arc along host y; the arc is made without a matrix argument.
    EXPECT_EQ(loader.registered(arc)->GetMl().off, Vector64(0, 0.25, 0));

    struct Plane {
        int code;
        Int32 orientation;
    };
    // Each plane code maps to a host orientation. Codes outside 0 to 5, such as 9 and -1, get the
    // same orientation as 5.
    for (Plane p : {Plane{0, 0}, {1, 1}, {2, 4}, {3, 5}, {4, 2}, {5, 3}, {9, 3}, {-1, 3}}) {
        std::string const plane = loader.createPlane("Plane", moved, p.code, 1.5, 4);
        EXPECT_EQ(bc(plane)->GetInt32(1300), p.orientation) << p.code;
        EXPECT_EQ(bc(plane)->GetFloat(1270), 1.5);
        EXPECT_EQ(bc(plane)->GetFloat(1272), 4.0);
    }
}

TEST_F(Converter, ACircleIsACircleSplineForQuartersElseAnNSide) {
    struct Row {
        int segments;
        Int32 type;
        Int32 id;
        Int32 value;
        char const* why;
    };
    // Counts that are multiples of 4 make a circle spline with segments / 4 - 1 points between
    // quarters, and 0 counts as 4. Any other count makes an n-side of at least three sides.
    std::vector<Row> const rows = {
        {8, Ocircle, 1003, 1, "two quarters of 8: one point between"},
        {4, Ocircle, 1003, 0, "none between"},
        {16, Ocircle, 1003, 3, "three between"},
        {0, Ocircle, 1003, 0, "no segments count as 4"},
        {6, Onside, 2131, 6, "six sides"},
        {2, Onside, 2131, 3, "at least three sides"},
    };
    C4dVdrLoader loader(Filename("/plants/p.vdr"), doc, kFilter, settings());
    for (Row const& row : rows) {
        SCOPED_TRACE(row.why);
        BaseObject* op = loader.registered(loader.createCircle("C", mt::BaseMatrix<double>(), 0.5, row.segments));
        ASSERT_NE(op, nullptr);
        EXPECT_EQ(op->GetType(), row.type);
        EXPECT_EQ(op->GetDataInstance()->GetInt32(row.id), row.value);
    }
    // A loader without settings makes no circle and answers an empty name.
    C4dVdrLoader unset(Filename("/plants/p.vdr"), doc, kFilter, nullptr);
    EXPECT_EQ(unset.createCircle("C", mt::BaseMatrix<double>(), 0.5, 8), "") << "no circle without settings";
}

TEST_F(Converter, AFreeFormDeformationTakesTheLatticeWithYAndZExchanged) {
    C4dVdrLoader loader(Filename("/plants/p.vdr"), doc, kFilter, settings());
    std::vector<mt::Point> points;
    // Point i is (i, 10i, 100i), so each coordinate tells which input point and which axis it came
    // from.
    for (int i = 0; i < 8; ++i)
        points.emplace_back(i, 10.0 * i, 100.0 * i);
    auto* ffd = static_cast<FfdObject*>(loader.registered(loader.createFFD(vd::ComponentParams("F"), points)));
    ASSERT_NE(ffd, nullptr);
    EXPECT_EQ(ffd->GetDataInstance()->GetInt32(1001), 2);
    EXPECT_EQ(ffd->GetDataInstance()->GetInt32(1003), 2);
    ASSERT_EQ(ffd->GetPointCount(), 8);
    // Lattice point x + 2y + 4z comes from input point x + 2z + 4y, as (x, z, y) less a half.
    struct Row {
        int lattice;
        int input;
    };
    // Lattice 2 (y = 1) comes from input 4 (z = 1), and lattice 4 from input 2, showing the
    // exchange; 0, 1, 6 and 7 map to themselves.
    for (Row r : {Row{0, 0}, {1, 1}, {2, 4}, {4, 2}, {6, 6}, {7, 7}}) {
        double const i = r.input;
        // Input (i, 10i, 100i) becomes (i - 0.5, 100i - 0.5, 10i - 0.5): y and z exchanged, and
        // the half taken off every coordinate.
        EXPECT_EQ(ffd->GetPointR()[r.lattice], Vector64(i - 0.5, 100.0 * i - 0.5, 10.0 * i - 0.5)) << r.lattice;
    }
    // 27 points make a lattice of 3 on the axis stored under 1002.
    EXPECT_EQ(loader.registered(loader.createFFD(vd::ComponentParams("F3"), std::vector<mt::Point>(27)))
                  ->GetDataInstance()
                  ->GetInt32(1002),
              3);
    // 7 points are no lattice, so nothing is made.
    EXPECT_EQ(loader.createFFD(vd::ComponentParams("F7"), std::vector<mt::Point>(7)), "")
        << "no lattice of 7 points";
}

TEST_F(Converter, ADeformationIsScaledAroundItsChildrenOnly) {
    C4dVdrLoader loader(Filename("/plants/p.vdr"), doc, kFilter, settings());
    FfdObject* ffd = userDeformation();
    doc->InsertObject(ffd, nullptr, nullptr);
    ASSERT_TRUE(loader.ScaleFfdsToBounds(ffd));
    // The largest extent 2 plus the widening 2e-4.
    double const s = 2.0002;
    expectNear(ffd->GetDataInstance()->GetVector(1000), Vector64(s, s, s), 1e-12);
    // The centre of (0, 0, 0) to (2, 1, 1).
    expectNear(ffd->GetMl().off, Vector64(1, 0.5, 0.5), 1e-12);
    // The child stays where it stood.
    expectNear(ffd->GetDown()->GetMg().off, Vector64(0, 0, 0), 1e-12);
    expectNear(ffd->GetPointR()[7], Vector64(0.5 * s, 0.5 * s, 0.5 * s), 1e-12);
    expectNear(ffd->GetPointR()[0], Vector64(-0.5 * s, -0.5 * s, -0.5 * s), 1e-12);

    // Nothing to fit around: no child, or a child whose points all stand at one place; the
    // lattice stays.
    BaseObject* empty = BaseObject::Alloc(Offd);
    doc->InsertObject(empty, nullptr, nullptr);
    EXPECT_TRUE(loader.ScaleFfdsToBounds(empty));
    EXPECT_EQ(empty->GetDataInstance()->GetDataPointer(1000), nullptr);
    FfdObject* dot = userDeformation();
    // Both points at the origin give a zero extent, and the size stays (1, 1, 1).
    static_cast<PolygonObject*>(dot->GetDown())->GetPointW()[1] = Vector64(0, 0, 0);
    doc->InsertObject(dot, nullptr, nullptr);
    EXPECT_TRUE(loader.ScaleFfdsToBounds(dot));
    EXPECT_EQ(dot->GetDataInstance()->GetVector(1000), Vector64(1, 1, 1));

    // A flat child (a leaf spanning (0, 0, 0) to (2, 1, 0)) is fitted like a solid one: its flat
    // axis takes the widening's 2e-4, and the box is its largest extent, 2.0002, a side.
    FfdObject* flat = userDeformation();
    // z is 0 for both points, so the flat axis has only the widening.
    static_cast<PolygonObject*>(flat->GetDown())->GetPointW()[1] = Vector64(2, 1, 0);
    doc->InsertObject(flat, nullptr, nullptr);
    ASSERT_TRUE(loader.ScaleFfdsToBounds(flat));
    expectNear(flat->GetDataInstance()->GetVector(1000), Vector64(s, s, s), 1e-12);
    // The centre z is 0, the middle of the flat child.
    expectNear(flat->GetMl().off, Vector64(1, 0.5, 0), 1e-12);
    expectNear(flat->GetPointR()[7], Vector64(0.5 * s, 0.5 * s, 0.5 * s), 1e-12);

    C4dVdrLoader homeless(Filename("/plants/p.vdr"), nullptr, kFilter, settings());
    // Without a document there is nothing to fit in, and the call answers false.
    EXPECT_FALSE(homeless.ScaleFfdsToBounds(ffd));
}

TEST_F(Converter, AFittedDeformationsChildrenKeepTheirPlaces) {
    // A deformation turned and moved, over a child of its own placement and a null holding
    // another: after the fit every point stands where it stood in the world, and the box, in
    // the deformation's own space, is centred on them.
    C4dVdrLoader loader(Filename("/plants/p.vdr"), doc, kFilter, settings());
    FfdObject* ffd = userDeformation();
    BaseObject* holder = BaseObject::Alloc(Onull);
    doc->InsertObject(holder, nullptr, nullptr);
    // The holder turns and moves the deformation's parent space, so the fit must work in the
    // deformation's own space, not the world's.
    Matrix64 holderMl = MatrixRotX(0.4);
    holderMl.off = Vector64(-7, 3, 11);
    holder->SetMl(holderMl);
    ffd->InsertUnder(holder);
    Matrix64 place = MatrixRotY(0.9) * MatrixScale(Vector64(2, 2, 2));
    place.off = Vector64(100, 20, -5);
    ffd->SetMl(place);
    auto* body = static_cast<PolygonObject*>(ffd->GetDown());
    Matrix64 bodyMl = MatrixRotZ(-0.3);
    bodyMl.off = Vector64(4, 5, 6);
    body->SetMl(bodyMl);
    // The group under the deformation stretches y by 3 over its leaf, so nested placements count
    // in the bounds.
    BaseObject* group = BaseObject::Alloc(Onull);
    group->InsertUnderLast(ffd);
    group->SetMl(MatrixScale(Vector64(1, 3, 1)));
    PolygonObject* leaf = PolygonObject::Alloc(2, 0);
    leaf->GetPointW()[0] = Vector64(-1, 0, 2);
    leaf->GetPointW()[1] = Vector64(3, 1, -2);
    leaf->InsertUnder(group);

    // World points from each object's global matrix, taken before and after the fit.
    auto world = [](PolygonObject* p) {
        std::vector<Vector64> out;
        for (Int32 i = 0; i < p->GetPointCount(); ++i)
            out.push_back(p->GetMg() * p->GetPointR()[i]);
        return out;
    };
    std::vector<Vector64> const bodyBefore = world(body), leafBefore = world(leaf);
    // The fit is called on the holder and still reaches the deformation below it.
    ASSERT_TRUE(loader.ScaleFfdsToBounds(holder));
    std::vector<Vector64> const bodyAfter = world(body), leafAfter = world(leaf);
    for (std::size_t i = 0; i < bodyBefore.size(); ++i)
        expectNear(bodyAfter[i], bodyBefore[i], 1e-9);
    for (std::size_t i = 0; i < leafBefore.size(); ++i)
        expectNear(leafAfter[i], leafBefore[i], 1e-9);

    Vector64 lo(1e38, 1e38, 1e38), hi(-1e38, -1e38, -1e38);
    // The inverse of the deformation's global matrix takes the world points into its own space,
    // where the box is measured.
    Matrix64 const toBox = !ffd->GetMg();
    for (std::vector<Vector64> const* points : {&bodyAfter, &leafAfter})
        for (Vector64 const& p : *points) {
            Vector64 const q = toBox * p;
            lo = Vector64(std::min(lo.x, q.x), std::min(lo.y, q.y), std::min(lo.z, q.z));
            hi = Vector64(std::max(hi.x, q.x), std::max(hi.y, q.y), std::max(hi.z, q.z));
        }
    // lo + hi is zero on every axis when the box is centred on the origin.
    expectNear(lo + hi, Vector64(0, 0, 0), 1e-9);
    double const half = 0.5 * ffd->GetDataInstance()->GetVector(1000).x;
    EXPECT_LE(std::max({hi.x, hi.y, hi.z}), half);
    // The biggest half extent falls short of the lattice's half side by exactly the 1e-4 widening.
    EXPECT_NEAR(std::max({hi.x, hi.y, hi.z}), half - 0.0001, 1e-9) << "the box holds them, widened by 1e-4";
}

TEST_F(Converter, FramesAndBackground) {
    C4dVdrLoader loader(Filename("/plants/p.vdr"), doc, kFilter, settings());
    // Clears earlier messages so the console check below sees only the background line.
    host.clearOutput();
    ASSERT_TRUE(loader.setNFrames(90));
    EXPECT_EQ(doc->GetMinTime().Get(), 0.0);
    EXPECT_EQ(doc->GetMaxTime().GetFrame(doc->GetFps()), 90);
    // 90 frames lasting 3 seconds means 30 frames a second.
    EXPECT_DOUBLE_EQ(doc->GetMaxTime().Get(), 3.0);
    ASSERT_TRUE(loader.setBackgroundColor(mt::Color(0.5f, 0.25f, 1.0f)));
    // The background colour is reported on the console as one line.
    EXPECT_EQ(host.console(), (std::vector<std::string>{"Background : (0.5, 0.25, 1)"}));

    C4dVdrLoader homeless(Filename("/plants/p.vdr"), nullptr, kFilter, settings());
    // Without a document, neither the frames nor the background can be set.
    EXPECT_FALSE(homeless.setNFrames(90));
    EXPECT_FALSE(homeless.setBackgroundColor(mt::Color(0.5f, 0.25f, 1.0f)));
}

TEST_F(Converter, AMaterialIsATextureTagWithBothOffsets) {
    C4dVdrLoader loader(Filename("/plants/p.vdr"), doc, kFilter, settings());
    std::string const name = loader.createNull(vd::ComponentParams("N"));
    vd::VdrMaterial m;
    m.name = "Bark";
    // An unknown object answers false.
    EXPECT_FALSE(loader.addMaterial("Nobody", m, mt::Vector(2, 3, 1), mt::Vector(0.5, 0.25, 0), 0));
    ASSERT_TRUE(loader.addMaterial(name, m, mt::Vector(2, 3, 1), mt::Vector(0.5, 0.25, 0), 0));
    auto* tag = static_cast<TextureTag*>(loader.registered(name)->GetTag(Ttexture));
    ASSERT_NE(tag, nullptr);
    // Offsets handed in directly are written unchanged.
    EXPECT_EQ(tag->GetDataInstance()->GetFloat(TEXTURETAG_OFFSETX), 0.5);
    EXPECT_EQ(tag->GetDataInstance()->GetFloat(TEXTURETAG_OFFSETY), 0.25);
    ASSERT_EQ(materials(doc).size(), 1u);
    EXPECT_EQ(host::utf8(materials(doc)[0]->GetName()), "Bark");

    C4dVdrLoader objectsOnly(Filename("/plants/p.vdr"), doc, SCENEFILTER_OBJECTS, settings());
    // With materials not asked for, the call answers true even for an unknown object, and makes
    // nothing.
    EXPECT_TRUE(objectsOnly.addMaterial("Nobody", m, mt::Vector(2, 3, 1), mt::Vector(0.5, 0.25, 0), 0))
        << "materials not asked for: nothing to do";
    C4dVdrLoader unset(Filename("/plants/p.vdr"), doc, kFilter, nullptr);
    std::string const other = unset.createNull(vd::ComponentParams("N"));
    // Without settings no material is made, so the count stays at the one Bark.
    EXPECT_FALSE(unset.addMaterial(other, m, mt::Vector(2, 3, 1), mt::Vector(0.5, 0.25, 0), 0));
    EXPECT_EQ(materials(doc).size(), 1u);
}

TEST_F(Converter, ASplinesLineFormGoesWithItsNode) {
    C4dVdrLoader loader(Filename("/plants/p.vdr"), doc, kFilter, settings());
    std::vector<mt::Point> const square = {mt::Point(1, 0, 0), mt::Point(0, 1, 0), mt::Point(-1, 0, 0),
                                           mt::Point(0, -1, 0)};
    // A closed linear profile moved along z by 2.
    std::string const profile = loader.createSpline("Profile", true, mt::translate<double>(mt::Vector(0, 0, 2)),
                                                    vd::ImportSplineType::Linear, true, 0, square);
    auto* spline = static_cast<SplineObject*>(loader.registered(profile));
    ASSERT_NE(spline, nullptr);
    EXPECT_EQ(spline->GetMl(), Matrix64()) << "a profile gets no matrix";
    // The translation (0, 0, 2) is applied to the points, so (1, 0, 0) becomes (1, 0, 2), with no
    // exchange of y and z.
    EXPECT_EQ(spline->GetPointR()[0], Vector64(1, 0, 2)) << "its points placed, in engine axes";
    EXPECT_TRUE(spline->GetDataInstance()->GetBool(1002)) << "closed";
    ASSERT_EQ(spline->GetSegmentCount(), 1);
    // One segment of all four points.
    EXPECT_EQ(spline->GetSegmentR()[0].cnt, 4);

    {
        // The node comes back in a unique_ptr, so the caller owns it and its line.
        std::unique_ptr<vd::BaseNode> const node = loader.getObject(profile);
        ASSERT_NE(node, nullptr);
        vd::Spline const* line = node->getObjSpline();
        ASSERT_NE(line, nullptr);
        EXPECT_EQ(line->getLinearPointCount(), 4u);
    } // the node goes, and its line with it (the leak checker watches)

    std::string const box = loader.createBox("Box", mt::BaseMatrix<double>(), 1.0, 1);
    // Only splines have a line form here, and an unknown name also answers null.
    EXPECT_EQ(loader.getObject(box), nullptr) << "a primitive has no line form here";
    EXPECT_EQ(loader.getObject("Nobody"), nullptr);
}

TEST_F(Converter, WhatHangsNowhereGoesWithTheLoader) {
    {
        C4dVdrLoader loader(Filename("/plants/p.vdr"), doc, kFilter, settings());
        std::string const a = loader.createNull(vd::ComponentParams("A"));
        std::string const b = loader.createNull(vd::ComponentParams("B"));
        loader.createBox("Box", mt::BaseMatrix<double>(), 1.0, 1);
        // b goes under a while a hangs nowhere yet.
        ASSERT_TRUE(loader.insertUnder(b, a));
        // Hanging a at the top brings b into the document with it.
        ASSERT_TRUE(loader.insertUnder(a, ""));
        // b is already placed, so this third insertion hangs an instance of b under a.
        ASSERT_TRUE(loader.insertUnder(b, a));
    } // the box hangs nowhere: freed here, while A with B and its instance stays
    // Pre-order gives A, B, B_Instance. The box was never hung, so the loader freed it when it
    // went out of scope.
    std::vector<BaseObject*> const all = allObjects(doc);
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(host::utf8(all[2]->GetName()), "B_Instance");
}

} // namespace
