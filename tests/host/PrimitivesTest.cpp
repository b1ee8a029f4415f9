// The host's parametric primitives, instances and free-form deformations, and a document's time
// range (host/README.md rules 150 to 153).

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include "BaseDocument.h"
#include "Evaluation.h"
#include "Modeling.h"
#include "PointObject.h"
#include "PrimitiveGeometry.h"
#include "Primitives.h"
#include "Session.h"
#include "VariableTag.h"

namespace {

// Right-handed cross product of a and b.
Vector64 cross(Vector64 const& a, Vector64 const& b) {
    return Vector64(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}

double dot(Vector64 const& a, Vector64 const& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

/// A polygon's corners, a triangle's three.
std::vector<Vector64> corners(PolygonObject const* p, CPolygon const& q) {
    Vector64 const* pts = p->GetPointR();
    // Only quads have a fourth corner; triangles stop at c.
    std::vector<Vector64> c{pts[q.a], pts[q.b], pts[q.c]};
    if (!q.IsTriangle())
        c.push_back(pts[q.d]);
    return c;
}

/// The normal (b - a) x (c - a) of a polygon, and where its corners' middle lies.
Vector64 normalOf(std::vector<Vector64> const& c) {
    return cross(c[1] - c[0], c[2] - c[0]);
}
Vector64 middleOf(std::vector<Vector64> const& c) {
    Vector64 m;
    for (Vector64 const& p : c)
        m = m + p * (1.0 / static_cast<double>(c.size()));
    return m;
}

/// The signed volume the polygons enclose about the origin, from a fan of triangles each: positive
/// when they wind outward.
double signedVolume(PolygonObject const* p) {
    // Each fan triangle (c0, ck, ck+1) forms a tetrahedron with the origin of signed volume c0 ·
    // (ck × ck+1) / 6. Over a closed surface the sum is the enclosed volume, whatever the origin.
    // For the default cube of 200 a side it is 8e6.
    double v = 0.0;
    for (Int32 i = 0; i < p->GetPolygonCount(); ++i) {
        std::vector<Vector64> const c = corners(p, p->GetPolygonR()[i]);
        for (std::size_t k = 1; k + 1 < c.size(); ++k)
            v += dot(c[0], cross(c[k], c[k + 1])) / 6.0;
    }
    return v;
}

struct Box {
    // The box starts inverted, so the first point sets both corners. With no points, lo stays
    // above hi.
    Vector64 lo{1e300, 1e300, 1e300}, hi{-1e300, -1e300, -1e300};
};

Box boundsOf(PolygonObject const* p) {
    Box b;
    for (Int32 i = 0; i < p->GetPointCount(); ++i) {
        Vector64 const q = p->GetPointR()[i];
        b.lo = Vector64(std::min(b.lo.x, q.x), std::min(b.lo.y, q.y), std::min(b.lo.z, q.z));
        b.hi = Vector64(std::max(b.hi.x, q.x), std::max(b.hi.y, q.y), std::max(b.hi.z, q.z));
    }
    return b;
}

Matrix64 move(Vector64 const& off) {
    Matrix64 m;
    m.off = off;
    return m;
}

void expectNear(Vector64 const& got, Vector64 const& want, double eps, std::string const& what = "") {
    EXPECT_NEAR(got.x, want.x, eps) << what;
    EXPECT_NEAR(got.y, want.y, eps) << what;
    EXPECT_NEAR(got.z, want.z, eps) << what;
}

/// A session with one document.
class Primitives : public ::testing::Test {
protected:
    // Each test gets a fresh document from its own session.
    void SetUp() override { doc = session.newDocument(); }
    // An allocation failure is reported, but the null pointer is still returned to the caller.
    BaseObject* add(Int32 type, BaseObject* parent = nullptr) {
        BaseObject* op = BaseObject::Alloc(type);
        EXPECT_NE(op, nullptr);
        if (parent)
            op->InsertUnderLast(parent);
        else
            doc->InsertObject(op, nullptr, nullptr);
        return op;
    }
    /// The current state of op, owned by the caller.
    BaseObject* state(BaseObject* op) {
        ModelingCommandData data;
        data.doc = doc;
        data.op = op;
        // Returns null when the command fails or yields nothing. Only the first result is used.
        if (!SendModelingCommand(MCOMMAND_CURRENTSTATETOOBJECT, data) || data.result.empty())
            return nullptr;
        return data.result[0];
    }
    host::Session session;
    BaseDocument* doc = nullptr;
};

} // namespace

TEST_F(Primitives, MakeTheirShapeFromTheirContainers) {
    // Counts and bounds worked out by hand from the container values; every closed solid one
    // piece of outward faces (each face's normal points away from the centre, and the enclosed
    // volume is positive), every flat one facing along its axis.
    using Set = std::function<void(BaseContainer*)>;
    struct Row {
        char const* why;
        Int32 type;
        Set set;
        Int32 points, polygons;
        Vector64 lo, hi;
        bool closed;
        Vector64 facing; // the flat shapes' front
        double volume;   // 0: not checked
    };
    // The radius of the last row, √0.5, so that the disc's bounds can be written exactly.
    double const s45 = std::sqrt(0.5);
    // Worked numbers: the box is 2 × 4 × 6 = 48; a negative length still spans ±2. The sphere has
    // 3 rings of 8 plus 2 poles, 26 points, and 8 × 4 = 32 faces. The frustum's volume is h/3 (A1
    // + A2 + √(A1 A2)) = 2 × 14 = 28. A 3-point ring at the default radius 100 lies at cos 0 = 1
    // and cos 120° = −0.5, hence x from −50 to 100.
    Row const rows[] = {
        {"a cube of the defaults: 200 a side", Ocube, [](BaseContainer*) {}, 8, 6, {-100, -100, -100},
         {100, 100, 100}, true, {}, 8e6},
        {"a box of three sizes and segments: 2 (2 3 + 3 1 + 1 2) quads, two more points", Ocube,
         [](BaseContainer* bc) {
             bc->SetVector(PRIM_CUBE_LEN, Vector64(2, -4, 6));
             bc->SetInt32(PRIM_CUBE_SUBX, 2);
             bc->SetInt32(PRIM_CUBE_SUBY, 3);
         },
         24, 22, {-1, -2, -3}, {1, 2, 3}, true, {}, 48.0},
        {"a sphere of 8 segments: 4 rows, 3 rings of 8 and two poles", Osphere,
         [](BaseContainer* bc) {
             bc->SetFloat(PRIM_SPHERE_RAD, 2.0);
             bc->SetInt32(PRIM_SPHERE_SUB, 8);
         },
         26, 32, {-2, -2, -2}, {2, 2, 2}, true, {}, 0},
        {"too few segments read as 3 around, 2 rows", Osphere, [](BaseContainer* bc) { bc->SetInt32(PRIM_SPHERE_SUB, 1); },
         5, 6, {-50, -100, -100 * std::sqrt(0.75)}, {100, 100, 100 * std::sqrt(0.75)}, true, {}, 0},
        {"a cone of the defaults: apex, 8 rings of 36, the centre below", Ocone, [](BaseContainer*) {}, 290, 324,
         {-100, -100, -100}, {100, 100, 100}, true, {}, 0},
        {"a square cylinder: caps, rim, middle ring, rim, caps; its volume 2 x 4", Ocylinder,
         [](BaseContainer* bc) {
             bc->SetFloat(PRIM_CYLINDER_RADIUS, 1.0);
             bc->SetFloat(PRIM_CYLINDER_HEIGHT, 4.0);
             bc->SetInt32(PRIM_CYLINDER_HSUB, 2);
             bc->SetInt32(PRIM_CYLINDER_SEG, 4);
         },
         14, 16, {-1, -2, -1}, {1, 2, 1}, true, {}, 8.0},
        {"a frustum along +x: both caps closed", Ocone,
         [](BaseContainer* bc) {
             bc->SetFloat(PRIM_CONE_TRAD, 1.0);
             bc->SetFloat(PRIM_CONE_BRAD, 2.0);
             bc->SetFloat(PRIM_CONE_HEIGHT, 6.0);
             bc->SetInt32(PRIM_CONE_HSUB, 1);
             bc->SetInt32(PRIM_CONE_SEG, 4);
             bc->SetInt32(PRIM_AXIS, 0);
         },
         10, 12, {-3, -2, -2}, {3, 2, 2}, true, {},
         // A square frustum of half-diagonals 1 and 2: areas 2 and 8, height 6.
         6.0 / 3.0 * (2.0 + 8.0 + 4.0)},
        {"a ring of a disc: 3 rings of 6 points, 2 of quads", Odisc,
         [](BaseContainer* bc) {
             bc->SetFloat(PRIM_DISC_IRAD, 1.0);
             bc->SetFloat(PRIM_DISC_ORAD, 3.0);
             bc->SetInt32(PRIM_DISC_DSUB, 2);
             bc->SetInt32(PRIM_DISC_SUB, 6);
         },
         18, 12, {-3, 0, -3 * std::sqrt(0.75)}, {3, 0, 3 * std::sqrt(0.75)}, false, {0, 1, 0}, 0},
        {"a full disc facing -z: a fan at the centre", Odisc,
         [](BaseContainer* bc) {
             bc->SetInt32(PRIM_DISC_SUB, 4);
             bc->SetInt32(PRIM_AXIS, 5);
         },
         5, 4, {-100, -100, 0}, {100, 100, 0}, false, {0, 0, -1}, 0},
        {"a single polygon of 3 segments (a float) facing +z", Osinglepoly,
         [](BaseContainer* bc) {
             bc->SetFloat(PRIM_POLY_WIDTH, 2.0);
             bc->SetFloat(PRIM_POLY_HEIGHT, 4.0);
             bc->SetFloat(PRIM_POLY_SUB, 3.0);
             bc->SetInt32(PRIM_AXIS, 4);
         },
         16, 9, {-1, -2, 0}, {1, 2, 0}, false, {0, 0, 1}, 0},
        {"the plane of the defaults: 400 a side, facing +y", Osinglepoly, [](BaseContainer*) {}, 4, 1,
         {-200, 0, -200}, {200, 0, 200}, false, {0, 1, 0}, 0},
        {"a count beyond reason is held at 1000", Odisc, [s45](BaseContainer* bc) {
             // Held at 1000 segments: the centre plus 1000 rim points, and 1000 fan triangles.
             // Since 1000 is a multiple of 4, the rim reaches the axes at exactly √0.5.
             bc->SetInt32(PRIM_DISC_SUB, 2000000000);
             bc->SetFloat(PRIM_DISC_ORAD, s45);
         },
         1001, 1000, {-s45, 0, -s45}, {s45, 0, s45}, false, {0, 1, 0}, 0},
    };
    for (Row const& r : rows) {
        SCOPED_TRACE(r.why);
        BaseObject* op = add(r.type);
        EXPECT_EQ(op->GetInfo(), OBJECT_GENERATOR);
        r.set(op->GetDataInstance());
        // Generators build their cache on evaluation; the data is set first so that the cache
        // reflects it.
        session.evaluate(doc);
        ASSERT_NE(op->GetCache(), nullptr);
        ASSERT_EQ(op->GetCache()->GetType(), Opolygon);
        auto const* p = static_cast<PolygonObject const*>(op->GetCache());
        EXPECT_EQ(p->GetPointCount(), r.points);
        EXPECT_EQ(p->GetPolygonCount(), r.polygons);
        Box const b = boundsOf(p);
        expectNear(b.lo, r.lo, 1e-9, "low corner");
        expectNear(b.hi, r.hi, 1e-9, "high corner");
        auto const* uvw = static_cast<UVWTag const*>(p->GetTag(Tuvw));
        ASSERT_NE(uvw, nullptr);
        int inward = 0, outside = 0, indices = 0;
        for (Int32 i = 0; i < p->GetPolygonCount(); ++i) {
            CPolygon const q = p->GetPolygonR()[i];
            for (Int32 k : {q.a, q.b, q.c, q.d})
                indices += k < 0 || k >= p->GetPointCount();
            std::vector<Vector64> const c = corners(p, q);
            Vector64 const n = normalOf(c);
            // A closed shape is centred on the origin, so an outward normal points the same way as
            // its face's middle. A flat shape's faces must all point along its front.
            double const side = r.closed ? dot(n, middleOf(c)) : dot(n, r.facing);
            // Written as !(side > 0) so that edge-on faces, and NaN, count as wrong too.
            inward += !(side > 0.0);
            UVWStruct const t = uvw->GetSlow(i);
            for (Vector64 const& w : {t.a, t.b, t.c, t.d})
                outside += w.x < 0 || w.x > 1 || w.y < 0 || w.y > 1 || w.z != 0;
        }
        EXPECT_EQ(indices, 0);
        EXPECT_EQ(inward, 0) << "faces that do not face out";
        EXPECT_EQ(outside, 0) << "texture coordinates outside [0, 1]";
        double const v = signedVolume(p);
        if (r.closed) {
            EXPECT_GT(v, 0.0);
        }
        if (r.volume > 0) {
            // The tolerance is relative, so the 8e6 cube and the 8.0 cylinder are held to the same
            // precision.
            EXPECT_NEAR(v, r.volume, 1e-9 * r.volume);
        }
        BaseObject::Free(op);
    }
}

TEST_F(Primitives, ACacheIsMadeAnewOnlyWhenTheDataChanged) {
    BaseObject* cube = add(Ocube);
    session.evaluate(doc);
    BaseObject* const first = cube->GetCache();
    ASSERT_NE(first, nullptr);
    // The cache dirty count counts rebuilds: it is 1 after the first build.
    EXPECT_EQ(cube->GetDirty(DIRTYFLAGS_CACHE), 1u);
    cube->SetMl(MatrixScale(Vector64(2, 2, 2)));
    cube->GetDataInstance()->SetVector(PRIM_CUBE_LEN, Vector64(1, 1, 1));
    session.evaluate(doc);
    EXPECT_EQ(cube->GetCache(), first) << "a move and a bare container write change nothing (rule 101)";
    EXPECT_EQ(cube->GetDirty(DIRTYFLAGS_CACHE), 1u);
    // Only marking the data dirty rebuilds the cache. The rebuilt cube then uses the length (1, 1,
    // 1) written earlier, so its corner is at 0.5. The scale stays in the matrix and not in the
    // points.
    cube->SetDirty(DIRTYFLAGS_DATA);
    session.evaluate(doc);
    EXPECT_EQ(cube->GetDirty(DIRTYFLAGS_CACHE), 2u);
    ASSERT_NE(cube->GetCache(), nullptr);
    EXPECT_EQ(boundsOf(static_cast<PolygonObject*>(cube->GetCache())).hi, Vector64(0.5, 0.5, 0.5));
}

TEST_F(Primitives, TheCurrentStateIsThePolygonsWithTheMatrixAndTags) {
    BaseObject* cube = add(Ocube);
    cube->SetName(String("Box"));
    Matrix64 m = MatrixRotY(0.5);
    m.off = Vector64(1, 2, 3);
    cube->SetMl(m);
    cube->SetPhong(true, true, 1.0);
    // Placed after the first tag, the Phong tag that SetPhong created, so the texture tag comes
    // after it.
    cube->InsertTag(BaseTag::Alloc(Ttexture), cube->GetFirstTag());
    BaseObject* r = state(cube);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->GetType(), Opolygon);
    EXPECT_EQ(host::utf8(r->GetName()), "Box");
    EXPECT_EQ(r->GetMl(), m);
    EXPECT_EQ(static_cast<PolygonObject*>(r)->GetPolygonCount(), 6);
    std::vector<Int32> tags;
    for (BaseTag* t = r->GetFirstTag(); t; t = t->GetNext())
        tags.push_back(t->GetType());
    // The state is a new polygon object carrying the cube's name, local matrix and tags, with its
    // own texture corners put first.
    EXPECT_EQ(tags, (std::vector<Int32>{Tuvw, Tphong, Ttexture})) << "its own texture corners, then the cube's tags";
    BaseObject::Free(r);
}

TEST_F(Primitives, AnInstanceStandsForWhatItLinks) {
    BaseObject* group = add(Onull);
    group->SetName(String("Group"));
    BaseObject* cube = add(Ocube, group);
    cube->SetMl(move(Vector64(5, 0, 0)));
    add(Osphere, group);
    BaseObject* holder = add(Onull);
    holder->SetMl(move(Vector64(0, 50, 0)));
    BaseObject* instance = add(Oinstance, holder);
    instance->GetDataInstance()->SetLink(INSTANCEOBJECT_LINK, group);
    instance->SetMl(move(Vector64(0, 0, 7)));
    EXPECT_EQ(instance->GetInfo(), OBJECT_GENERATOR);
    session.evaluate(doc);

    // The cache holds copies of the group's children in order: the cube first, with its own matrix
    // and 6 faces, then the sphere's polygons.
    BaseObject* cache = instance->GetCache();
    ASSERT_NE(cache, nullptr);
    EXPECT_EQ(cache->GetType(), Onull) << "the group's state: a null holding its children's";
    EXPECT_EQ(cache->GetMl(), Matrix64()) << "the instance's own matrix places it";
    ASSERT_NE(cache->GetDown(), nullptr);
    EXPECT_EQ(cache->GetDown()->GetMl(), cube->GetMl());
    EXPECT_EQ(static_cast<PolygonObject*>(cache->GetDown())->GetPolygonCount(), 6);
    ASSERT_NE(cache->GetDown()->GetNext(), nullptr);
    EXPECT_EQ(cache->GetDown()->GetNext()->GetType(), Opolygon);

    // Its current state: the group's, where the instance stands.
    BaseObject* r = state(instance);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->GetMl(), instance->GetMl());
    BaseObject::Free(r);

    // Neither a second evaluation nor taking the state may rebuild the instance's cache. Changing
    // the linked cube and marking it dirty rebuilds the cache exactly once. The new corner at 1
    // comes from the length 2.
    UInt32 const made = instance->GetDirty(DIRTYFLAGS_CACHE);
    session.evaluate(doc);
    EXPECT_EQ(instance->GetDirty(DIRTYFLAGS_CACHE), made) << "unchanged, also by taking its state";
    EXPECT_EQ(instance->GetCache(), cache);
    cube->GetDataInstance()->SetVector(PRIM_CUBE_LEN, Vector64(2, 2, 2));
    cube->SetDirty(DIRTYFLAGS_DATA);
    session.evaluate(doc);
    EXPECT_EQ(instance->GetDirty(DIRTYFLAGS_CACHE), made + 1) << "what it links changed";
    ASSERT_NE(instance->GetCache(), nullptr);
    EXPECT_EQ(boundsOf(static_cast<PolygonObject*>(instance->GetCache()->GetDown())).hi, Vector64(1, 1, 1));
}

TEST_F(Primitives, AnInstanceThatLeadsBackToItselfStandsForNothing) {
    struct Row {
        char const* why;
        std::function<BaseObject*()> make; // answers the instance to look at
    };
    Row const rows[] = {
        {"an instance of nothing", [&] { return add(Oinstance); }},
        {"an instance of itself",
         [&] {
             BaseObject* i = add(Oinstance);
             i->GetDataInstance()->SetLink(INSTANCEOBJECT_LINK, i);
             return i;
         }},
        {"an instance of its own parent",
         [&] {
             BaseObject* parent = add(Onull);
             add(Ocube, parent);
             BaseObject* i = add(Oinstance, parent);
             i->GetDataInstance()->SetLink(INSTANCEOBJECT_LINK, parent);
             return i;
         }},
        {"two instances, each of the other's parent",
         [&] {
             BaseObject* a = add(Onull);
             BaseObject* b = add(Onull);
             BaseObject* ia = add(Oinstance, a);
             BaseObject* ib = add(Oinstance, b);
             ia->GetDataInstance()->SetLink(INSTANCEOBJECT_LINK, b);
             ib->GetDataInstance()->SetLink(INSTANCEOBJECT_LINK, a);
             add(Ocube, a);
             return ia;
         }},
    };
    for (Row const& r : rows) {
        SCOPED_TRACE(r.why);
        BaseObject* i = r.make();
        // Three evaluations, so that a cache also fails to appear on later passes.
        for (int k = 0; k < 3; ++k) {
            session.evaluate(doc);
            EXPECT_EQ(i->GetCache(), nullptr) << "evaluation " << k;
        }
        // Frees every top-level object, so the next row starts from an empty document. Free clears
        // op, and the loop reads the first object again.
        while (BaseObject* op = doc->GetFirstObject())
            BaseObject::Free(op);
    }
}

// Free-form deformations

namespace {

/// A deformation of n^3 lattice points laid out as the identity over a box of the given size:
/// lattice point (x, y, z) at ((x, y, z) / (n - 1) - 0.5) * size.
FfdObject* identityLattice(Int32 nx, Int32 ny, Int32 nz, Vector64 const& size) {
    // The points are only written after ResizeObject has made room for nx · ny · nz of them.
    auto* ffd = static_cast<FfdObject*>(BaseObject::Alloc(Offd));
    ffd->ResizeObject(nx * ny * nz);
    BaseContainer* bc = ffd->GetDataInstance();
    bc->SetVector(FFDOBJECT_SIZE, size);
    bc->SetInt32(FFDOBJECT_SUBX, nx);
    bc->SetInt32(FFDOBJECT_SUBY, ny);
    bc->SetInt32(FFDOBJECT_SUBZ, nz);
    for (Int32 z = 0; z < nz; ++z)
        for (Int32 y = 0; y < ny; ++y)
            for (Int32 x = 0; x < nx; ++x)
                ffd->GetPointW()[x + y * nx + z * nx * ny] =
                    Vector64((static_cast<double>(x) / (nx - 1) - 0.5) * size.x,
                             (static_cast<double>(y) / (ny - 1) - 0.5) * size.y,
                             (static_cast<double>(z) / (nz - 1) - 0.5) * size.z);
    return ffd;
}

/// A polygon object of the points (one triangle over the first three), so that it is drawn.
PolygonObject* pointsObject(std::vector<Vector64> const& pts) {
    // The triangle uses the first three points, so there must be at least three.
    PolygonObject* p = PolygonObject::Alloc(static_cast<Int32>(pts.size()), 1);
    std::copy(pts.begin(), pts.end(), p->GetPointW());
    p->GetPolygonW()[0] = CPolygon(0, 1, 2);
    return p;
}

/// A few points spread through a box of half size h, and one beyond it.
std::vector<Vector64> probes(Vector64 const& h) {
    // The last probe lies at twice the half size along x, outside the box. The rest lie inside or
    // on the box's faces and corners.
    return {{0, 0, 0},          {h.x, h.y, h.z},     {-h.x, -h.y, -h.z},          {0.3 * h.x, -0.7 * h.y, 0.1 * h.z},
            {-h.x, 0.5 * h.y, h.z}, {0.9 * h.x, 0.2 * h.y, -0.4 * h.z}, {2 * h.x, 0, 0}};
}

} // namespace

TEST_F(Primitives, AnIdentityLatticeBendsNothing) {
    // A probe must come back where it was, within 1e-12, whatever the lattice sizes. This also
    // holds for the probe outside the box.
    for (auto [nx, ny, nz] : {std::array<Int32, 3>{2, 2, 2}, {3, 3, 3}, {2, 3, 5}}) {
        SCOPED_TRACE(std::to_string(nx) + " " + std::to_string(ny) + " " + std::to_string(nz));
        Vector64 const size(4, 6, 10);
        FfdObject* ffd = identityLattice(nx, ny, nz, size);
        doc->InsertObject(ffd, nullptr, nullptr);
        std::vector<Vector64> const pts = probes(size * 0.5);
        PolygonObject* body = pointsObject(pts);
        body->InsertUnder(ffd);
        session.evaluate(doc);
        auto const* bent = static_cast<PolygonObject const*>(host::deformedForm(body));
        ASSERT_NE(bent, nullptr);
        for (std::size_t i = 0; i < pts.size(); ++i)
            expectNear(bent->GetPointR()[i], pts[i], 1e-12, std::to_string(i));
        // Free takes a BaseObject pointer variable, which it clears, so the lattice's pointer is
        // first copied into one.
        BaseObject* f = ffd;
        BaseObject::Free(f);
    }
}

TEST_F(Primitives, ALatticeBendsThroughItsBezierVolume) {
    // Closed forms of the Bernstein weights: moving one lattice point by m moves a point at box
    // coordinates q by m times that lattice point's weight.
    struct Row {
        char const* why;
        Int32 n;
        std::array<Int32, 3> moved;
        std::function<double(double, double, double)> weight;
    };
    Row const rows[] = {
        {"2 a side: the far corner weighs qx qy qz", 2, {1, 1, 1}, [](double x, double y, double z) { return x * y * z; }},
        {"3 a side: the middle point weighs 8 x(1-x) y(1-y) z(1-z)", 3, {1, 1, 1},
         [](double x, double y, double z) { return 8 * x * (1 - x) * y * (1 - y) * z * (1 - z); }},
        {"4 a side: corner (0, 3, 2) weighs (1-x)^3 y^3 3z^2(1-z)", 4, {0, 3, 2},
         [](double x, double y, double z) { return std::pow(1 - x, 3) * std::pow(y, 3) * 3 * z * z * (1 - z); }},
    };
    Vector64 const size(2, 4, 8);
    Vector64 const m(0.25, -0.5, 1.5);
    for (Row const& r : rows) {
        SCOPED_TRACE(r.why);
        FfdObject* ffd = identityLattice(r.n, r.n, r.n, size);
        // The index is x + y·n + z·n·n. For (0, 3, 2) with n = 4 that is 0 + 12 + 32 = 44.
        ffd->GetPointW()[r.moved[0] + r.moved[1] * r.n + r.moved[2] * r.n * r.n] += m;
        // The deformation stands turned and moved: points are bent in its own space.
        Matrix64 place = MatrixRotZ(0.7) * MatrixRotX(0.2);
        place.off = Vector64(10, -3, 4);
        ffd->SetMl(place);
        doc->InsertObject(ffd, nullptr, nullptr);
        BaseObject* middle = BaseObject::Alloc(Onull);
        middle->SetMl(move(Vector64(0.1, 0.2, 0.3)));
        middle->InsertUnder(ffd);
        std::vector<Vector64> inBox = probes(size * 0.5);
        // The probe outside the box is dropped, since the weights only hold inside it.
        inBox.pop_back();
        // The object's own points, such that they stand at the probes in the deformation's space.
        std::vector<Vector64> own;
        // Shifted back by the middle null's offset. Because that null only moves, a point's shift
        // is the same in the body's space as in the lattice's.
        for (Vector64 const& p : inBox)
            own.push_back(p - Vector64(0.1, 0.2, 0.3));
        PolygonObject* body = pointsObject(own);
        body->InsertUnder(middle);
        session.evaluate(doc);
        auto const* bent = static_cast<PolygonObject const*>(host::deformedForm(body));
        ASSERT_NE(bent, nullptr);
        for (std::size_t i = 0; i < inBox.size(); ++i) {
            // Box coordinates run from 0 to 1. The centre probe has q = (0.5, 0.5, 0.5), where
            // both the 2-a-side corner weight and the 3-a-side middle weight are 0.125, so it
            // moves by m / 8.
            Vector64 const q(inBox[i].x / size.x + 0.5, inBox[i].y / size.y + 0.5, inBox[i].z / size.z + 0.5);
            // The lattice's own turn and move never enter the expected value, because points are
            // bent in its own space.
            Vector64 const want = own[i] + m * r.weight(q.x, q.y, q.z);
            expectNear(bent->GetPointR()[i], want, 1e-12, std::to_string(i));
        }
        EXPECT_EQ(body->GetPointR()[1], own[1]) << "the object itself is never changed";
        BaseObject* f = ffd;
        BaseObject::Free(f);
    }
}

TEST_F(Primitives, ADeformationBendsWhatIsDrawnBelowIt) {
    // A lattice that pushes everything up by 1 along y, over a box of 100.
    Vector64 const size(100, 100, 100);
    FfdObject* ffd = identityLattice(2, 2, 2, size);
    // All 8 points move up 1, so every point inside the box moves up 1. The 10-sided cube's low
    // corner goes from y = −5 to −4.
    for (Int32 i = 0; i < 8; ++i)
        ffd->GetPointW()[i] += Vector64(0, 1, 0);
    doc->InsertObject(ffd, nullptr, nullptr);
    BaseObject* cube = add(Ocube, ffd);
    cube->GetDataInstance()->SetVector(PRIM_CUBE_LEN, Vector64(10, 10, 10));
    // x = 60 lies beyond the box's half size of 50.
    PolygonObject* outside = pointsObject({{60, 0, 0}, {61, 0, 0}, {60, 1, 0}});
    outside->InsertUnderLast(ffd);
    session.evaluate(doc);

    auto const* bentCube = static_cast<PolygonObject const*>(host::deformedForm(cube->GetCache()));
    ASSERT_NE(bentCube, nullptr) << "a primitive's polygons are bent";
    expectNear(boundsOf(bentCube).lo, Vector64(-5, -4, -5), 1e-12);
    EXPECT_EQ(static_cast<PolygonObject const*>(host::deformedForm(outside))->GetPointR()[0], Vector64(60, 0, 0))
        << "a point outside the box stays";

    // The deformation's current state: a null holding the bent states of what it bends.
    BaseObject* r = state(ffd);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->GetType(), Onull);
    ASSERT_NE(r->GetDown(), nullptr);
    expectNear(boundsOf(static_cast<PolygonObject*>(r->GetDown())).lo, Vector64(-5, -4, -5), 1e-12);
    BaseObject::Free(r);
    // Asked for itself, the cube is not bent: nothing above it is part of what was asked for.
    BaseObject* alone = state(cube);
    ASSERT_NE(alone, nullptr);
    EXPECT_EQ(boundsOf(static_cast<PolygonObject*>(alone)).lo, Vector64(-5, -5, -5));
    BaseObject::Free(alone);

    // A spline below it is drawn bent; read by a generator as its child, it is not.
    SplineObject* spline = SplineObject::Alloc(2, SPLINETYPE_LINEAR);
    spline->GetPointW()[1] = Vector64(0, 0, 10);
    spline->InsertUnderLast(ffd);
    session.evaluate(doc);
    auto const* line = static_cast<LineObject const*>(host::deformedForm(spline));
    ASSERT_NE(line, nullptr);
    expectNear(line->GetPointR()[1], Vector64(0, 1, 10), 1e-12);
    HierarchyHelp hh(doc, 1.0, nullptr);
    // Read as a child by the lattice, the spline comes back unbent, with its point still at z 10
    // and y 0.
    LineObject* read = ffd->GetVirtualLineObject(spline, &hh, Matrix64(), false, false, nullptr, nullptr);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->GetPointR()[1], Vector64(0, 0, 10));
}

TEST_F(Primitives, ADeformationKeepsItsPointsAndCopiesThem) {
    auto* ffd = static_cast<FfdObject*>(BaseObject::Alloc(Offd));
    ASSERT_NE(ffd, nullptr);
    // A new lattice is a modifier with no points.
    EXPECT_EQ(ffd->GetInfo(), OBJECT_MODIFIER);
    EXPECT_EQ(ffd->GetPointCount(), 0);
    ASSERT_TRUE(ffd->ResizeObject(2));
    ffd->GetPointW()[1] = Vector64(1, 2, 3);
    ASSERT_TRUE(ffd->ResizeObject(3));
    EXPECT_EQ(ffd->GetPointR()[1], Vector64(1, 2, 3)) << "what fits is kept";
    EXPECT_EQ(ffd->GetPointR()[2], Vector64(0, 0, 0)) << "what is new is zero";
    // A negative count is refused.
    EXPECT_FALSE(ffd->ResizeObject(-1));
    // The next allocation is made to fail, so the resize to 8 is refused and the 3 points are
    // kept.
    session.failNextAllocation();
    EXPECT_FALSE(ffd->ResizeObject(8));
    EXPECT_EQ(ffd->GetPointCount(), 3) << "a refused resize changes nothing";
    Vector64 p(0, 0, 0);
    // The lattice size the message names needs 27 points, not 3, so DeformPoint answers false.
    EXPECT_FALSE(ffd->DeformPoint(p)) << "3 points are no lattice of 3 x 3 x 3";

    // The copy carries the same points.
    auto* copy = static_cast<FfdObject*>(ffd->GetClone());
    ASSERT_NE(copy, nullptr);
    ASSERT_EQ(copy->GetPointCount(), 3);
    EXPECT_EQ(copy->GetPointR()[1], Vector64(1, 2, 3));
    BaseObject* a = ffd;
    BaseObject* b = copy;
    BaseObject::Free(a);
    BaseObject::Free(b);
    // The lattice's own allocation fails like any other once failNextAllocation is set.
    session.failNextAllocation();
    EXPECT_EQ(BaseObject::Alloc(Offd), nullptr) << "an allocation like any other";
}

TEST(HostPrimitives, ADocumentsTimeRangeStartsEmpty) {
    host::Session session;
    BaseDocument* doc = session.newDocument();
    EXPECT_EQ(doc->GetMinTime().Get(), 0.0);
    EXPECT_EQ(doc->GetMaxTime().Get(), 0.0);
    // Read back at 30 frames per second, the new end is frame 90. The start stays at 0.
    doc->SetMaxTime(BaseTime(90.0, 30.0));
    EXPECT_EQ(doc->GetMaxTime().GetFrame(30.0), 90);
}
