/*
 * Tests for the grass tag, run inside a plugin host: each test builds a `Grass` fixture, links a
 * polygon surface to the tag, writes settings into the tag's container, runs the host's hair
 * generation and inspects the guides left on the hair object. Generation answers three pointers,
 * and the tests expect only the second to carry guides, the same guides the hair object then
 * holds. The checks cover the defaults, a fixed seed, an exact re-derivation of every point from
 * the host's `Random` and `SNoise`, and the accumulated droop. They also cover roots kept inside
 * their polygons, surfaces with bad or shrunk arrays, counts and sizes held to the `vd` bounds,
 * the warning on a hair object, and the answer to the hair library's message.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>
#include <iterator>
#include <random>
#include <set>
#include <utility>
#include <vector>

#include "PluginHost.h"
#include "PluginIds.h"
#include "SwardoTag/SwardoTag.h"
#include "vd/Count.h"

using plugintest::PluginHost;

namespace {

/// A started host with a document, a grass tag on a null object, and a hair object.
struct Grass {
    // Started in the constructor before any document exists, since `newDocument` and
    // `generateHair` both go through it.
    PluginHost host;
    BaseDocument* doc = nullptr;
    BaseObject* carrier = nullptr;
    BaseTag* tag = nullptr;
    HairObject* hair = nullptr;
    PolygonObject* surface = nullptr;

    // The tag sits on a plain null object, not on the hair object; the hair object is only the
    // target that generation hands its guides to.
    Grass() {
        EXPECT_TRUE(host.start());
        doc = host.newDocument();
        carrier = BaseObject::Alloc(Onull);
        doc->InsertObject(carrier, nullptr, nullptr);
        tag = BaseTag::Alloc(PluginId::GrassTag);
        carrier->InsertTag(tag);
        hair = HairObject::Alloc();
        doc->InsertObject(hair, nullptr, nullptr);
    }

    /// Links a new polygon object with these points and polygons.
    void grow(std::vector<Vector> const& points, std::vector<CPolygon> const& polygons) {
        // The sizes come from the vectors, so the copies below fill exactly the allocated arrays.
        // A second call would leave the earlier surface in the document and relink the tag to the
        // new one.
        surface = PolygonObject::Alloc(static_cast<Int32>(points.size()), static_cast<Int32>(polygons.size()));
        std::copy(points.begin(), points.end(), surface->GetPointW());
        std::copy(polygons.begin(), polygons.end(), surface->GetPolygonW());
        doc->InsertObject(surface, nullptr, nullptr);
        // Until this link is set, generation has no surface and answers nothing, as the no-link
        // test shows.
        bc()->SetLink(SwardoId::Surface, surface);
    }

    // The tag's own container; tests write settings here between `grow` and `generate`, and each
    // generation reads the values current at that call.
    BaseContainer* bc() { return tag->GetDataInstance(); }

    std::vector<HairGuides*> generate() { return host.generateHair(doc, tag, hair); }

    // Flattens the guides as stored: guide i owns the points from i*(segments+1) up to
    // (i+1)*(segments+1). An empty vector means the hair object holds no guides at all.
    std::vector<Vector> points() const {
        HairGuides const* g = hair->GetGuides();
        if (!g)
            return {};
        return {g->GetPoints(), g->GetPoints() + g->GetCount() * (g->GetSegmentCount() + 1)};
    }
};

/// A unit square in the x-z plane: one quadrangle.
std::vector<Vector> const kSquare = {{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}};

// Compares each axis on its own against an absolute tolerance, so large coordinates get no
// relative slack.
bool sameVector(Vector const& a, Vector const& b, Float tol) {
    return std::abs(a.x - b.x) <= tol && std::abs(a.y - b.y) <= tol && std::abs(a.z - b.z) <= tol;
}

} // namespace

TEST(GrassTag, InitWritesTheDefaultsButNoLink) {
    Grass g;
    ASSERT_NE(g.tag, nullptr);
    EXPECT_EQ(g.tag->GetInfo(), 9);
    BaseContainer const* bc = g.bc();
    EXPECT_EQ(bc->GetDataPointer(SwardoId::Surface), nullptr);
    // The default -1 in each read is outside every expected value, so a missing entry fails
    // instead of passing.
    EXPECT_EQ(bc->GetInt32(1001, -1), 2000);
    EXPECT_EQ(bc->GetInt32(1002, -1), 6);
    EXPECT_EQ(bc->GetFloat(1003, -1), 10.0);
    EXPECT_EQ(bc->GetFloat(1004, -1), 5.0);
    EXPECT_EQ(bc->GetFloat(1005, -1), 0.1);
    EXPECT_EQ(bc->GetInt32(1006, -1), 20);
}

TEST(GrassTag, DefaultsGrow2020GuidesOf7PointsIn101Tufts) {
    Grass g;
    g.grow(kSquare, {{0, 1, 2, 3}});
    std::vector<HairGuides*> const answers = g.generate();
    // The three answers are checked by position: only index 1 may carry guides.
    ASSERT_EQ(answers.size(), 3u);
    EXPECT_EQ(answers[0], nullptr) << "set-up answers nothing";
    ASSERT_NE(answers[1], nullptr);
    EXPECT_EQ(answers[1], g.hair->GetGuides()) << "the guides were handed to the hair object";
    EXPECT_EQ(answers[2], nullptr);
    HairGuides const* guides = g.hair->GetGuides();
    // The tests' counts fit tufts = guides / per-root + 1 in integer division: 2000 / 20 = 100,
    // plus one gives 101 tufts of 20, which is 2020 guides.
    EXPECT_EQ(guides->GetCount(), 2020) << "2000 raised to the next whole tuft above";
    EXPECT_EQ(guides->GetSegmentCount(), 6);
    EXPECT_EQ(guides->GetCount() / 20, 101);
    // Guide 0 keeps the root of the last tuft placed.
    EXPECT_EQ(guides->GetRoot(0).m_Type, HAIR_ROOT_TYPE_POLY);
    EXPECT_EQ(guides->GetRoot(1).m_Type, HAIR_ROOT_TYPE_NONE);
    // Every guide starts within the tuft's spread (5 per axis) of the square.
    for (Int32 i = 0; i < guides->GetCount(); ++i) {
        // Six segments make seven points per guide, so guide i starts at index i*7.
        Vector const p = guides->GetPoints()[i * 7];
        // The square spans 0..1 in x and z and lies at y = 0, so adding 5 on each side gives x and
        // z in [-5, 6] and y in [-5, 5].
        EXPECT_TRUE(p.x >= -5 && p.x <= 6 && p.y >= -5 && p.y <= 5 && p.z >= -5 && p.z <= 6) << i;
    }
}

TEST(GrassTag, SameSettingsGiveTheSameGrassEveryTime) {
    Grass g;
    g.grow(kSquare, {{0, 1, 2, 3}});
    g.generate();
    std::vector<Vector> const first = g.points();
    g.generate();
    // Regenerating with unchanged settings must reproduce every point, not only the counts.
    EXPECT_EQ(g.points(), first) << "the seed is fixed";
    g.bc()->SetFloat(SwardoId::Noise, 0.3);
    g.generate();
    // Changing only the noise must move at least one point, so the first comparison is not passing
    // merely because nothing was generated.
    EXPECT_NE(g.points(), first) << "and the settings do matter";
}

TEST(GrassTag, PointsFollowTheirFormulas) {
    Grass g;
    // Two polygons, a tilted quadrangle and a triangle, on a moved surface.
    std::vector<Vector> const pts = {{0, 0, 0}, {4, 1, 0}, {4, 2, 3}, {0, 0, 3}, {-2, 5, 1}};
    std::vector<CPolygon> const polys = {{0, 1, 2, 3}, {0, 3, 4}};
    g.grow(pts, polys);
    // Only a translation by (10, -3, 2) with unit axes, so roots move but directions and droop do
    // not.
    Matrix const mg(Vector(10, -3, 2), Vector(1, 0, 0), Vector(0, 1, 0), Vector(0, 0, 1));
    g.surface->SetMl(mg);
    BaseContainer* bc = g.bc();
    bc->SetInt32(SwardoId::GuideCount, 7);
    bc->SetInt32(SwardoId::GuidesPerRoot, 3);
    bc->SetInt32(SwardoId::Segments, 4);
    bc->SetFloat(SwardoId::Length, 2.0);
    bc->SetFloat(SwardoId::LengthVariation, 0.5);
    bc->SetFloat(SwardoId::Noise, 0.7);
    g.generate();
    std::vector<Vector> const got = g.points();
    // Seven guides at three per root make 7 / 3 + 1 = 3 tufts, 9 guides; four segments give 5
    // points each.
    ASSERT_EQ(got.size(), 9u * 5u) << "7 raised to 9 guides of 5 points";

    // The same walk worked out here from the host's random and noise functions.
    Random r;
    // The draws below must come in the plugin's order (polygon, s, t, any triangle resamples, then
    // per guide length and three offsets); any change in that order shifts every later value.
    r.Init(84564);
    std::vector<Vector> want;
    for (int tuft = 0; tuft < 3; ++tuft) {
        // The `min` clamp keeps a draw of exactly 1 on the last of the two polygons.
        int const poly = std::min(int(r.Get01() * 2), 1);
        Float s = r.Get01(), t = r.Get01();
        Vector p, normal;
        if (poly == 1) {
            // Rejection sampling: (s, t) pairs outside the triangle's half of the unit square are
            // drawn again, so roots stay inside the triangle.
            while (s + t > 1) {
                s = r.Get01();
                t = r.Get01();
            }
            p = pts[0] + (pts[3] - pts[0]) * s + (pts[4] - pts[0]) * t;
            normal = Cross(pts[3] - pts[0], pts[4] - pts[0]);
        } else {
            // Bilinear placement across the quadrangle's four corners.
            p = pts[0] * ((1 - s) * (1 - t)) + pts[1] * (s * (1 - t)) + pts[2] * (s * t) + pts[3] * ((1 - s) * t);
            // The quadrangle's normal is the cross of its two diagonals, which also suits a
            // quadrangle that is not flat.
            normal = Cross(pts[2] - pts[0], pts[3] - pts[1]);
        }
        p = mg * p;
        Vector dir = normal.GetNormalized();
        // `dir` is not reset between a tuft's guides, so each guide's noise adds to the previous
        // ones; this summing is what the size test drives past the largest double.
        for (int k = 0; k < 3; ++k) {
            dir.x += 0.7 * SNoise(Vector(poly, s, t));
            dir.y += 0.7 * SNoise(Vector(k, poly, t));
            dir.z += 0.7 * SNoise(Vector(poly, s, k));
            Float const len = 2.0 + 0.5 * r.Get11();
            dir = dir.GetNormalized() * len;
            // Each axis of the offset is in [-1, 1] times 5, the tuft's spread used by the bounds
            // checks elsewhere.
            Float const ox = r.Get11(), oy = r.Get11(), oz = r.Get11();
            Vector const offset = Vector(ox, oy, oz) * 5.0;
            Float droop = 0;
            for (int j = 0; j < 5; ++j) {
                Float const u = j * 0.25;
                want.push_back(p + offset + dir * u + Vector(0, droop, 0));
                // Droop is added after the point is pushed, so point j carries only the terms for
                // i < j and the root has none.
                droop -= u * u * 0.25 * 20.0;
            }
        }
    }
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i)
        EXPECT_TRUE(sameVector(got[i], want[i], 1e-9)) << "point " << i;
}

TEST(GrassTag, DroopAccumulatesAlongTheGuide) {
    Grass g;
    g.grow(kSquare, {{0, 1, 2, 3}});
    BaseContainer* bc = g.bc();
    // No length: every point is the guide's start plus its droop alone.
    bc->SetFloat(SwardoId::Length, 0.0);
    bc->SetFloat(SwardoId::LengthVariation, 0.0);
    bc->SetInt32(SwardoId::Segments, 5);
    g.generate();
    std::vector<Vector> const pts = g.points();
    ASSERT_EQ(pts.size(), 2020u * 6u);
    Float const step = 0.2;
    // Samples every 97th guide, 21 guides from 0 to 1940.
    for (std::size_t guide = 0; guide < 2020; guide += 97) {
        Vector const start = pts[guide * 6];
        for (int j = 0; j < 6; ++j) {
            // Droop before point j: 20 step^3 times the sum of i^2 for i < j.
            Float const sumSquares = (j - 1) * j * (2 * j - 1) / 6.0;
            Vector const d = pts[guide * 6 + j] - start;
            EXPECT_NEAR(d.x, 0, 1e-12);
            EXPECT_NEAR(d.z, 0, 1e-12);
            EXPECT_NEAR(d.y, -20 * step * step * step * sumSquares, 1e-12) << guide << " " << j;
        }
    }
}

TEST(GrassTag, NoLinkLeavesTheHairObjectsOwnGuides) {
    Grass g;
    HairGuides* own = HairGuides::Alloc(3, 2);
    // Gives the hair object guides of its own, so the test can see whether generation replaces
    // them.
    g.hair->SetGuides(own, false);
    std::vector<HairGuides*> const answers = g.generate();
    ASSERT_EQ(answers.size(), 3u);
    for (HairGuides* a : answers)
        EXPECT_EQ(a, nullptr);
    // Without a linked surface, generation must leave the hair object's guides as they were.
    EXPECT_EQ(g.hair->GetGuides(), own);
}

TEST(GrassTag, TrianglesDrawTheirRootsInside) {
    Grass g;
    // A large triangle: a root outside it would start guides far beyond the tuft's spread.
    g.grow({{0, 0, 0}, {1000, 0, 0}, {0, 0, 1000}}, {{0, 1, 2}});
    g.bc()->SetInt32(SwardoId::GuidesPerRoot, 1);
    g.bc()->SetInt32(SwardoId::GuideCount, 499);
    g.generate();
    std::vector<Vector> const pts = g.points();
    // 499 guides at one per root make 499 + 1 = 500 tufts of seven points.
    ASSERT_EQ(pts.size(), 500u * 7u);
    Float const spread = 5.0 + 1e-9;
    for (std::size_t i = 0; i < 500; ++i) {
        Vector const p = pts[i * 7];
        EXPECT_GE(p.x, -spread);
        EXPECT_GE(p.z, -spread);
        EXPECT_LE(p.x + p.z, 1000 + 2 * spread) << "guide " << i;
    }
}

TEST(GrassTag, EveryPolygonReceivesGrass) {
    for (int count : {2, 5}) {
        SCOPED_TRACE(count);
        Grass g;
        // Unit squares 100 apart along x, so a guide's start tells its polygon.
        std::vector<Vector> pts;
        std::vector<CPolygon> polys;
        for (int i = 0; i < count; ++i) {
            for (Vector const& v : kSquare)
                pts.push_back(v + Vector(100.0 * i, 0, 0));
            polys.push_back({4 * i, 4 * i + 1, 4 * i + 2, 4 * i + 3});
        }
        g.grow(pts, polys);
        g.generate();
        std::vector<Vector> const got = g.points();
        std::set<int> reached;
        for (std::size_t i = 0; i < got.size(); i += 7)
            reached.insert(static_cast<int>(std::lround(got[i].x / 100.0)));
        // Catches a polygon choice that can never reach the highest index.
        EXPECT_EQ(reached.size(), static_cast<std::size_t>(count)) << "the last polygon too";
    }
}

TEST(GrassTag, DegenerateCountsMakeNoUndefinedArithmetic) {
    struct Row {
        Int32 perRoot;
        Int32 segments;
        bool grows;
        Int32 points;
        char const* why;
    };
    std::vector<Row> const rows = {
        {0, 6, false, 0, "no guides per root: no tufts, nothing to divide by"},
        {-3, 6, false, 0, "a negative tuft size likewise"},
        {20, 0, true, 2, "no segments: still a start and a tip"},
        {20, -4, true, 2, "negative segments likewise"},
        {20, 1, true, 2, "one segment: two points"},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.why);
        Grass g;
        g.grow(kSquare, {{0, 1, 2, 3}});
        g.bc()->SetInt32(SwardoId::GuidesPerRoot, row.perRoot);
        g.bc()->SetInt32(SwardoId::Segments, row.segments);
        std::vector<HairGuides*> const answers = g.generate();
        ASSERT_EQ(answers.size(), 3u);
        // A non-positive tuft size makes no guides, so index 1 is null and the hair object is left
        // with none.
        EXPECT_EQ(answers[1] != nullptr, row.grows);
        if (!row.grows) {
            EXPECT_EQ(g.hair->GetGuides(), nullptr);
            continue;
        }
        HairGuides const* guides = g.hair->GetGuides();
        // Zero or negative segments are raised to one, a start and a tip.
        EXPECT_EQ(guides->GetSegmentCount() + 1, row.points);
        for (Vector const& p : g.points())
            EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
    }
}

TEST(GrassTag, SizesAtTheLargestDoublesGrowFiniteGuides) {
    // Each alone stays finite; together the length and its variation, or the noise summed over
    // a tuft, passed the largest double. Held to the size bound, every guide point is finite and
    // a guide is at most 2e15 long.
    double const max = std::numeric_limits<double>::max();
    struct Row {
        double length, variation, noise;
        char const* why;
    };
    Row const rows[] = {
        {max, max, 0.1, "length and variation the largest double"},
        {-max, -max, 0.1, "both the most negative double"},
        {10.0, 5.0, max, "the largest noise"},
        {max, max, max, "all three"},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.why);
        Grass g;
        g.grow(kSquare, {{0, 1, 2, 3}});
        g.bc()->SetFloat(SwardoId::Length, row.length);
        g.bc()->SetFloat(SwardoId::LengthVariation, row.variation);
        g.bc()->SetFloat(SwardoId::Noise, row.noise);
        std::vector<HairGuides*> const answers = g.generate();
        ASSERT_EQ(answers.size(), 3u);
        ASSERT_NE(answers[1], nullptr);
        int bad = 0, far = 0;
        for (Vector const& p : g.points()) {
            bad += !(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
            // Uses the sum of absolute coordinates against four times the shared size limit, so
            // one test catches a point far out on any axis.
            far += !(std::abs(p.x) + std::abs(p.y) + std::abs(p.z) <= 4.0 * vd::sizeLimit);
        }
        EXPECT_EQ(bad, 0) << "points not finite";
        EXPECT_EQ(far, 0) << "points beyond the longest guide";
    }
}

namespace {

/// The box around the corners of the polygons that can carry a root (all corners inside the
/// points), widened by the tuft's spread; empty (min above max) when no polygon can.
std::pair<Vector, Vector> rootBox(PolygonObject const* op) {
    Float const big = 1e30;
    Vector lo(big, big, big), hi(-big, -big, -big);
    Int32 const pc = op->GetPointCount();
    for (Int32 i = 0; i < op->GetPolygonCount(); ++i) {
        CPolygon const& q = op->GetPolygonR()[i];
        // A triangle repeats c in d, so reading all four corners is enough for both kinds of
        // polygon.
        Int32 const corners[] = {q.a, q.b, q.c, q.d};
        if (std::any_of(std::begin(corners), std::end(corners), [&](Int32 c) { return c < 0 || c >= pc; }))
            continue;
        for (Int32 c : corners) {
            Vector const& v = op->GetPointR()[c];
            lo = Vector(std::min(lo.x, v.x), std::min(lo.y, v.y), std::min(lo.z, v.z));
            hi = Vector(std::max(hi.x, v.x), std::max(hi.y, v.y), std::max(hi.z, v.z));
        }
    }
    // The extra 1e-9 allows for rounding in offsets that reach the full spread of 5.
    Vector const spread(5.0 + 1e-9, 5.0 + 1e-9, 5.0 + 1e-9);
    return {lo - spread, hi + spread};
}

/// What a generation on any surface must keep to: null without points or polygons; otherwise
/// every guide is either untouched (all at the origin, its tuft's polygon being no root) or starts
/// beside a polygon that can carry a root. Answers the number of guides placed.
int checkGuides(Grass& g, std::vector<HairGuides*> const& answers) {
    EXPECT_EQ(answers.size(), 3u);
    // The emptiness rule: with no points or no polygons, index 1 must be null; any other surface
    // must produce guides.
    bool const empty = g.surface->GetPointCount() == 0 || g.surface->GetPolygonCount() == 0;
    EXPECT_EQ(answers[1] == nullptr, empty);
    if (empty || !answers[1])
        return 0;
    HairGuides const* guides = g.hair->GetGuides();
    Int32 const n = guides->GetSegmentCount() + 1;
    auto const [lo, hi] = rootBox(g.surface);
    int placed = 0;
    for (Int32 i = 0; i < guides->GetCount(); ++i) {
        // The offset is taken in `size_t`, so a large count times points per guide cannot overflow
        // `Int32`.
        Vector const* guide = guides->GetPoints() + static_cast<std::size_t>(i) * n;
        // Untouched guides stay at the origin; they are skipped, because on surfaces placed away
        // from it (like `kFarSquare`) the origin lies outside the root box.
        if (std::all_of(guide, guide + n, [](Vector const& v) { return v == Vector(); }))
            continue;
        ++placed;
        Vector const p = guide[0];
        EXPECT_TRUE(p.x >= lo.x && p.x <= hi.x && p.y >= lo.y && p.y <= hi.y && p.z >= lo.z && p.z <= hi.z)
            << "guide " << i << " starts at " << p.x << " " << p.y << " " << p.z;
        for (Int32 j = 0; j < n; ++j)
            EXPECT_TRUE(std::isfinite(guide[j].x) && std::isfinite(guide[j].y) && std::isfinite(guide[j].z));
    }
    return placed;
}

/// The unit square moved 100 along x, so that an untouched guide at the origin is off it.
std::vector<Vector> const kFarSquare = {{100, 0, 0}, {101, 0, 0}, {101, 0, 1}, {100, 0, 1}};

} // namespace

TEST(GrassTag, SurfacesWithoutRootsReadNothingOutsideTheirArrays) {
    struct Row {
        std::vector<Vector> points;
        std::vector<CPolygon> polygons;
        // Resizing after the fill shrinks the arrays the plugin reads while the polygons still
        // name the old corners.
        Int32 keepPoints, keepPolygons; // the arrays resized to these afterwards; -1: as made
        bool grows;
        bool placesAny;
        char const* why;
    };
    std::vector<Row> const rows = {
        {{}, {}, -1, -1, false, false, "no points and no polygons"},
        {kFarSquare, {}, -1, -1, false, false, "points but no polygons"},
        {kFarSquare, {{0, 1, 2, 3}}, -1, 0, false, false, "polygons emptied: storage stays"},
        {kFarSquare, {{0, 1, 2, 3}}, 0, -1, false, false, "points emptied under a polygon that names them"},
        {{}, {{0, 1, 2, 3}}, -1, -1, false, false, "a polygon but no points"},
        {kFarSquare, {{0, 1, 2, 7}}, -1, -1, true, false, "the only polygon is past the points"},
        {kFarSquare, {{-1, 0, 1, 2}}, -1, -1, true, false, "a negative corner is no root either"},
        {kFarSquare, {{0, 1, 2, 3}}, 3, -1, true, false, "points shrunk below the polygon's last corner"},
        {kFarSquare, {{0, 1, 2, 3}, {0, 1, 9}}, -1, -1, true, true, "a good polygon, one past the points"},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.why);
        Grass g;
        g.grow(row.points, row.polygons);
        if (row.keepPoints >= 0 || row.keepPolygons >= 0) {
            ASSERT_TRUE(g.surface->ResizeObject(
                row.keepPoints >= 0 ? row.keepPoints : g.surface->GetPointCount(),
                row.keepPolygons >= 0 ? row.keepPolygons : g.surface->GetPolygonCount()));
        }
        // 40 guides at two per root make 21 tufts, 42 guides, enough to land on a good polygon
        // when one exists.
        g.bc()->SetInt32(SwardoId::GuideCount, 40);
        g.bc()->SetInt32(SwardoId::GuidesPerRoot, 2);
        std::vector<HairGuides*> const answers = g.generate();
        // Rows with grows true and placesAny false: guides are made but no tuft finds a polygon
        // that can carry a root.
        EXPECT_EQ(answers.size() == 3 && answers[1] != nullptr, row.grows);
        EXPECT_EQ(checkGuides(g, answers) > 0, row.placesAny);
    }
}

TEST(GrassTag, AnyPolygonObjectKeepsTheGrassInsideItsArrays) {
    // Random small surfaces the host can hold: any counts, empty included, corners anywhere from
    // below 0 to past the points, arrays shrunk after they were filled. Under the sanitizer a read
    // outside the arrays stops the run; here a guide may start only beside a polygon that can carry
    // a root.
    std::mt19937 rng(4711);
    // A new distribution per call, inclusive at both ends, all drawn from the one seeded engine so
    // every run sees the same 300 surfaces.
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    int placedSurfaces = 0;
    for (int round = 0; round < 300; ++round) {
        SCOPED_TRACE(round);
        std::vector<Vector> points(static_cast<std::size_t>(pick(0, 6)));
        for (Vector& v : points)
            v = Vector(100 + pick(0, 10), pick(0, 10), pick(0, 10));
        std::vector<CPolygon> polygons(static_cast<std::size_t>(pick(0, 4)));
        int const pc = static_cast<int>(points.size());
        // Mostly corners among the points, so that many surfaces carry grass; now and then anywhere.
        auto corner = [&] { return pick(0, 7) == 0 || pc == 0 ? pick(-2, pc + 1) : pick(0, pc - 1); };
        for (CPolygon& q : polygons) {
            q = CPolygon(corner(), corner(), corner(), corner());
            if (pick(0, 1))
                q.d = q.c; // a triangle
        }
        Grass g;
        g.grow(points, polygons);
        if (pick(0, 3) == 0) {
            // One surface in four has its arrays cut to counts no larger than those filled, so
            // polygons may name points that are gone.
            ASSERT_TRUE(g.surface->ResizeObject(pick(0, pc), pick(0, static_cast<int>(polygons.size()))));
        }
        // Nine guides at two per root give 5 tufts, 10 guides of three points each.
        g.bc()->SetInt32(SwardoId::GuideCount, 9);
        g.bc()->SetInt32(SwardoId::GuidesPerRoot, 2);
        g.bc()->SetInt32(SwardoId::Segments, 2);
        if (checkGuides(g, g.generate()) > 0)
            ++placedSurfaces;
    }
    // Guards against a generator that places nothing at all, which would pass every containment
    // check trivially.
    EXPECT_GT(placedSurfaces, 30) << "enough surfaces carried grass for the check to mean something";
}

TEST(GrassTag, HugeCountsAreHeldToTheBound) {
    // Each count is held to the shared bound before it is raised to whole tufts or summed.
    Int32 const limit = vd::countLimit;
    struct Row {
        Int32 guides, perRoot, segments;
        Int32 wantGuides, wantSegments;
        char const* why;
    } const rows[] = {
        {INT_MAX, 1, 1, limit + 1, 1, "the largest int of guides: the bound's, raised by one tuft"},
        {2000, INT_MAX, 1, limit, 1, "tufts of the largest int: one tuft of the bound"},
        {1, 1, INT_MAX, 2, limit, "guides of the largest int of segments"},
    };
    for (Row const& r : rows) {
        SCOPED_TRACE(r.why);
        Grass g;
        g.grow(kSquare, {{0, 1, 2, 3}});
        g.bc()->SetInt32(SwardoId::GuideCount, r.guides);
        g.bc()->SetInt32(SwardoId::GuidesPerRoot, r.perRoot);
        g.bc()->SetInt32(SwardoId::Segments, r.segments);
        g.generate();
        HairGuides const* guides = g.hair->GetGuides();
        ASSERT_NE(guides, nullptr);
        EXPECT_EQ(guides->GetCount(), r.wantGuides);
        EXPECT_EQ(guides->GetSegmentCount(), r.wantSegments);
    }
}

TEST(GrassTag, WarnsOnEveryExecutionOnAHairObject) {
    Grass g;
    // On its null object the tag executes without the warning as the last console line.
    EXPECT_EQ(g.host.executeTags(g.doc, g.carrier), std::vector<Int32>{EXECUTIONRESULT_OK});
    EXPECT_TRUE(g.host.console().empty() || g.host.console().back() != "Do not use Swardo with Hair Object!!!");
    // Clears the console so that the comparison below sees only the runs on the hair object.
    g.host.clearOutput();
    // Moves the tag onto the hair object itself; from then on each execution must still succeed
    // but print the warning once.
    g.hair->InsertTag(g.tag);
    EXPECT_EQ(g.host.executeTags(g.doc, g.hair), std::vector<Int32>{EXECUTIONRESULT_OK});
    EXPECT_EQ(g.host.executeTags(g.doc, g.hair), std::vector<Int32>{EXECUTIONRESULT_OK});
    EXPECT_EQ(g.host.console(), (std::vector<std::string>{"Do not use Swardo with Hair Object!!!",
                                                          "Do not use Swardo with Hair Object!!!"}));
}

TEST(GrassTag, AnswersTheHairLibrarysRequest) {
    Grass g;
    HairPluginMessageData msg;
    // The tag must answer this message by filling `data` with an object whose generate callback is
    // `SwardoTagData::_GenerateFn`.
    EXPECT_TRUE(g.tag->Message(MSG_HAIR_GET_OBJECT_TYPE, &msg));
    ASSERT_NE(msg.data, nullptr);
    EXPECT_EQ(static_cast<HairPluginObjectData*>(msg.data)->calc_generate, &SwardoTagData::_GenerateFn);
    // Without a data pointer there is nothing to fill, yet the message must still be answered
    // true.
    EXPECT_TRUE(g.tag->Message(MSG_HAIR_GET_OBJECT_TYPE, nullptr)) << "without data: the host's default";
}
