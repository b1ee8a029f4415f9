// Which way imported and generated surfaces face in the host: every closed or tubular surface
// faces outward by the host's own rule, the normal (b - a) x (c - a) of a polygon's points as the
// host holds them (host/README.md rule 47), in both import modes and under mirroring placements.

#include <algorithm>
#include <cmath>
#include <map>
#include <numeric>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "Hair.h"
#include "Random.h"
#include "SwardoTag/SwardoTag.h"
#include "VdrImportSupport.h"

namespace {

using namespace importtest;

// Reading surfaces the way the host holds them

/// One polygon object in its own axes: the host takes a polygon's normal there and carries it by
/// the object's matrix, so a mirroring placement does not turn it.
struct Surface {
    std::string name;
    std::vector<Vector64> points;
    std::vector<CPolygon> polygons;
};

/// Every polygon object of the hierarchy from op on, generator caches included.
void collect(BaseObject* op, std::vector<Surface>& out) {
    for (; op; op = op->GetNext()) {
        if (op->GetType() == Opolygon) {
            auto const* p = static_cast<PolygonObject const*>(op);
            out.push_back({host::utf8(op->GetName()),
                           {p->GetPointR(), p->GetPointR() + p->GetPointCount()},
                           {p->GetPolygonR(), p->GetPolygonR() + p->GetPolygonCount()}});
        }
        collect(op->GetCache(), out);
        collect(op->GetDown(), out);
    }
}

class Sets {
public:
    explicit Sets(std::size_t n) : parent_(n) { std::iota(parent_.begin(), parent_.end(), std::size_t(0)); }
    std::size_t find(std::size_t a) {
        while (parent_[a] != a)
            a = parent_[a] = parent_[parent_[a]];
        return a;
    }
    void join(std::size_t a, std::size_t b) { parent_[find(a)] = find(b); }

private:
    std::vector<std::size_t> parent_;
};

/// Twice the polygon's area vector: the host's normal, (b - a) x (c - a) for a triangle and
/// (c - a) x (d - b) for a quadrangle.
Vector64 hostNormal(Surface const& s, CPolygon const& q) {
    return Cross(s.points[q.c] - s.points[q.a], s.points[q.d] - s.points[q.b]);
}

/// What one surface's pieces tell. A piece is a set of polygons joined by shared points, points
/// at the same place (within 1e-9 of the surface's size) counting as one: a box's faces, a
/// tube's pointed tip and a branch's caps join what they close.
struct Sides {
    int closed = 0, tubes = 0, sheets = 0;
    /// Per polygon: whether it runs between two rings of a tube, the direction away from the
    /// tube's axis there (each corner's offset from its own ring's centre), and whether its own
    /// side was judged by that direction.
    std::vector<bool> tube;
    std::vector<Vector64> away;
    std::vector<bool> judged;
    /// What faces inward, one line each.
    std::vector<std::string> inward;
};

/// Every piece must have its polygons agree with their neighbours: each edge walked once, and
/// inside the piece once each way. A closed piece faces outward when its signed volume about its
/// centre is positive. An open piece whose quadrangles run between closed rings (the stream's
/// quads run (a, b) along one ring and (c, d) along the next) is a tube: closed by fans over its
/// open ends, its volume must be positive too, and each quad where the tube runs on smoothly must
/// point away from the axis, towards its corners' offsets from their own rings' centres. Other
/// open pieces (leaves, planes) are sheets and are not judged.
Sides sidesOf(Surface const& s) {
    Sides out;
    std::size_t const n = s.points.size();
    out.tube.assign(s.polygons.size(), false);
    out.away.assign(s.polygons.size(), Vector64());
    out.judged.assign(s.polygons.size(), false);
    auto const at = [&](Int32 i) -> Vector64 const& { return s.points[static_cast<std::size_t>(i)]; };

    double size = 0.0;
    for (Vector64 const& p : s.points)
        size = std::max({size, std::fabs(p.x), std::fabs(p.y), std::fabs(p.z)});
    double const eps = 1e-9 * (1.0 + size);
    std::vector<std::size_t> byX(n);
    std::iota(byX.begin(), byX.end(), std::size_t(0));
    std::sort(byX.begin(), byX.end(),
              [&](std::size_t a, std::size_t b) { return s.points[a].x < s.points[b].x; });
    Sets same(n);
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t j = i + 1; j < n && s.points[byX[j]].x - s.points[byX[i]].x <= eps; ++j) {
            Vector64 const d = s.points[byX[j]] - s.points[byX[i]];
            if (std::fabs(d.y) <= eps && std::fabs(d.z) <= eps)
                same.join(byX[i], byX[j]);
        }
    auto const welded = [&](Int32 i) { return same.find(static_cast<std::size_t>(i)); };

    Sets joined(n);
    for (CPolygon const& q : s.polygons)
        for (Int32 c : {q.b, q.c, q.d})
            joined.join(welded(q.a), welded(c));
    std::map<std::size_t, std::vector<std::size_t>> pieces;
    for (std::size_t i = 0; i < s.polygons.size(); ++i)
        pieces[joined.find(welded(s.polygons[i].a))].push_back(i);

    // Rings: points joined along the edges (a, b) and (c, d) of quadrangles, as placed.
    Sets ring(n);
    for (CPolygon const& q : s.polygons)
        if (!q.IsTriangle()) {
            ring.join(static_cast<std::size_t>(q.a), static_cast<std::size_t>(q.b));
            ring.join(static_cast<std::size_t>(q.c), static_cast<std::size_t>(q.d));
        }
    std::map<std::size_t, std::pair<std::size_t, Vector64>> ringPoints; // count, sum
    for (std::size_t i = 0; i < n; ++i) {
        auto& r = ringPoints[ring.find(i)];
        ++r.first;
        r.second += s.points[i];
    }
    std::map<std::size_t, std::set<std::pair<Int32, Int32>>> ringEdges;
    for (CPolygon const& q : s.polygons)
        if (!q.IsTriangle())
            for (auto [u, v] : {std::pair(q.a, q.b), std::pair(q.c, q.d)})
                ringEdges[ring.find(static_cast<std::size_t>(u))].insert(std::minmax(u, v));
    // A closed ring is a cycle: as many edges as points.
    auto const closedRing = [&](std::size_t r) {
        return ringPoints[r].first >= 3 && ringEdges[r].size() == ringPoints[r].first;
    };
    auto const centre = [&](std::size_t r) { return ringPoints[r].second / double(ringPoints[r].first); };
    auto const ringOf = [&](Int32 i) { return ring.find(static_cast<std::size_t>(i)); };

    for (auto const& [root, polys] : pieces) {
        std::string const where = s.name + ", piece at polygon " + std::to_string(polys.front());
        std::map<std::pair<std::size_t, std::size_t>, int> edges;
        std::set<std::size_t> ids;
        for (std::size_t i : polys) {
            CPolygon const& q = s.polygons[i];
            Int32 const c[4] = {q.a, q.b, q.c, q.d};
            int const corners = q.IsTriangle() ? 3 : 4;
            for (int k = 0; k < corners; ++k) {
                ids.insert(welded(c[k]));
                std::size_t const u = welded(c[k]), v = welded(c[(k + 1) % corners]);
                if (u != v)
                    ++edges[{u, v}];
            }
        }
        Vector64 mid;
        for (std::size_t id : ids)
            mid += s.points[id] / double(ids.size());
        auto const tetra = [&](Vector64 const& a, Vector64 const& b, Vector64 const& c) {
            return Dot(a - mid, Cross(b - mid, c - mid)) / 6.0;
        };

        bool consistent = true;
        std::vector<std::pair<std::size_t, std::size_t>> open;
        for (auto const& [e, count] : edges) {
            consistent = consistent && count == 1;
            if (!edges.count({e.second, e.first}))
                open.push_back(e);
        }
        if (!consistent)
            out.inward.push_back(where + ": neighbours face opposite ways");

        double volume = 0.0;
        for (std::size_t i : polys) {
            CPolygon const& q = s.polygons[i];
            volume += tetra(at(q.a), at(q.b), at(q.c)) + tetra(at(q.a), at(q.c), at(q.d));
        }
        if (open.empty()) {
            ++out.closed;
            if (!(volume > 0.0))
                out.inward.push_back(where + ": closed, volume " + std::to_string(volume));
            continue;
        }

        // Tube quads, by the pair of rings they join.
        std::map<std::pair<std::size_t, std::size_t>, std::vector<std::size_t>> rows;
        for (std::size_t i : polys) {
            CPolygon const& q = s.polygons[i];
            std::size_t const r0 = ringOf(q.a), r1 = ringOf(q.d);
            if (!q.IsTriangle() && r0 != r1 && closedRing(r0) && closedRing(r1))
                rows[{r0, r1}].push_back(i);
        }
        if (rows.empty()) {
            ++out.sheets;
            continue;
        }
        ++out.tubes;

        // Each open end closed by a fan from its centre, walking its edges the other way.
        Sets loops(n);
        for (auto const& [u, v] : open)
            loops.join(u, v);
        std::map<std::size_t, std::pair<std::size_t, Vector64>> ends;
        for (auto const& [u, v] : open) {
            auto& e = ends[loops.find(u)];
            ++e.first;
            e.second += s.points[u];
        }
        for (auto const& [u, v] : open) {
            auto const& e = ends[loops.find(u)];
            volume += tetra(s.points[v], s.points[u], e.second / double(e.first));
        }
        if (!(volume > 0.0))
            out.inward.push_back(where + ": a tube, volume " + std::to_string(volume));

        for (auto const& [pair, quads] : rows) {
            // The two rings as the row walks them: (a, b) along the first, (c, d) back along the
            // second. Where the tube runs on smoothly, they face the same way, each along the step
            // from one to the other, and a quad's corners turn by less than a right angle from one
            // ring to the next. Where it folds back, twists or ends in a point, a quad's own side
            // says nothing about the axis, and the piece as a whole decides.
            Vector64 const c0 = centre(pair.first), c1 = centre(pair.second), step = c0 - c1;
            Vector64 walk0, walk1;
            for (std::size_t i : quads) {
                CPolygon const& q = s.polygons[i];
                walk0 += Cross(at(q.a), at(q.b));
                walk1 += Cross(at(q.c), at(q.d));
            }
            double const along0 = Dot(walk0, step), along1 = Dot(walk1, step);
            double const tiny = 1e-9 * (1.0 + size * size) * step.GetLength();
            bool const smooth = std::fabs(along0) > tiny && std::fabs(along1) > tiny &&
                                (along0 > 0.0) != (along1 > 0.0) && Dot(walk0, walk1) < 0.0;
            for (std::size_t i : quads) {
                CPolygon const& q = s.polygons[i];
                bool const untwisted =
                    Dot(at(q.a) - c0, at(q.d) - c1) > 0.0 && Dot(at(q.b) - c0, at(q.c) - c1) > 0.0;
                // Away from the axis: each corner's offset from the centre of its own ring.
                out.tube[i] = true;
                out.away[i] = at(q.a) + at(q.b) - c0 * 2.0 + at(q.c) + at(q.d) - c1 * 2.0;
                out.judged[i] = smooth && untwisted;
                if (out.judged[i] && !(Dot(hostNormal(s, q), out.away[i]) > 0.0))
                    out.inward.push_back(where + ": polygon " + std::to_string(i) + " faces its axis");
            }
        }
    }
    return out;
}

// Plant files

/// A struct whose component block holds the lines (and a Branches block naming `branch`, when
/// given), over a tube primitive of that many points.
std::string tubeStruct(std::string const& name, std::string const& component, std::string const& lines,
                       std::string const& branch, int points) {
    std::string const branches = branch.empty() ? "" : "Branches {\n\"" + branch + "\"\n}\n";
    return "Struct {\nName \"" + name + "\"\n" + component + " {\n" + lines + branches +
           "}\nPrimitive {\nType \"Tube\"\nPoints " + std::to_string(points) + "\n}\n}\n";
}

std::string const kTrunk =
    tubeStruct("Trunk", "Tree", "Segments {8,1,100}\nBranch_Num {4,1,100}\nLength {2,0,20}\n", "", 8);

/// A stem with horns for branches, as in a plant with twigs that curl.
std::string const kStemWithHorns =
    tubeStruct("Stem", "Tree", "Segments {10,1,100}\nBranch_Num {6,1,100}\nLength {4,0,20}\n", "Twig", 8) +
    tubeStruct("Twig", "Horn", "Steps 10,10,\"id\",1,200\nScale 1,0.3,\"id\",0,5\nRotX 0,0.5,\"id\",-1,1\n",
               "", 6);

std::string const kThickLeaf = tubeStruct("Blade", "Leaf", "Segments 6\n", "", 8);

/// A trunk whose branches come in pairs on every node.
std::string const kPairs =
    tubeStruct("Stem", "Tree", "Segments {10,1,100}\nBranch_Num {4,1,100}\nLength {4,0,20}\nPairs 4\n",
               "Twig", 8) +
    tubeStruct("Twig", "Tree", "Segments {5,1,100}\nBranch_Num {2,1,100}\n", "", 6);

/// The same stem twice, the second copy placed by a mirroring scale.
std::string const kMirroredPair = R"(Struct {
Name "Left"
Transform {
Translation {-3,-50,50} {0,-50,50} {0,-50,50}
}
Children {
"Stem"
}
}
Struct {
Name "Right"
Transform {
Scale {-1,-1,20} {1,-1,20} {1,-1,20}
Translation {3,-50,50} {0,-50,50} {0,-50,50}
}
Children {
"Stem"
}
}
)";

/// A plain struct carrying one primitive.
std::string solid(std::string const& type) {
    return plant({"Solid"},
                 "Struct {\nName \"Solid\"\nPrimitive {\nType \"" + type + "\"\nResolution 4\n}\n}\n");
}

struct Producer {
    char const* why;
    std::string text;
    /// The fewest tubes and closed pieces the mesh import must show, and the fewest tubes the
    /// object import must show (its solids are the host's own primitives).
    int meshTubes, meshClosed, objectTubes;
};

std::vector<Producer> producers() {
    return {
        {"a classic tree without branches", plant({"Trunk"}, kTrunk), 1, 0, 1},
        {"a classic tree with tree branches", readFile(dataFile("scene_tree.vdr")), 5, 0, 5},
        {"a tree with branches, leaves and a ball of boxes", readFile(dataFile("tree_with_box_flower.vdr")), 7,
         40, 7},
        {"the sample plant: trunk, branches, twigs, leaves, a horn stalk and a revo dome",
         readFile(std::string(VERDO_SOURCE_DIR) + "/samples/plant.vdr"), 27, 0, 27},
        {"a bent horn", readFile(dataFile("scene_horn.vdr")), 1, 0, 1},
        {"a stem with horns for branches", plant({"Stem"}, kStemWithHorns), 7, 0, 7},
        {"a surface of revolution, open at both ends", readFile(dataFile("scene_revo.vdr")), 1, 0, 1},
        {"a leaf with a thickness", plant({"Blade"}, kThickLeaf), 1, 0, 1},
        {"a phi-ball of boxes", readFile(dataFile("scene_phiball.vdr")), 0, 12, 0},
        {"a hydra of boxes", readFile(dataFile("scene_hydra.vdr")), 0, 5, 0},
        {"a wreath of boxes", readFile(dataFile("scene_wreath.vdr")), 0, 7, 0},
        {"a box", solid("Box"), 0, 1, 0},
        {"a sphere", solid("Sphere"), 0, 1, 0},
        {"a cylinder, open at both ends", solid("Cylinder"), 1, 0, 0},
        {"a cone, open at its base", solid("Cone"), 1, 0, 0},
        {"a tree with its branches in pairs", plant({"Stem"}, kPairs), 5, 0, 5},
        {"a mirrored pair of stems with horns", plant({"Left", "Right"}, kMirroredPair + kStemWithHorns), 14,
         0, 7},
    };
}

class SurfaceSide : public VdrImport {
protected:
    /// Imports the text in the mode (2 mesh, 3 objects) into a new document, evaluated.
    std::vector<Surface> imported(std::string const& text, Int32 mode) {
        settings()->SetInt32(1004, mode);
        BaseDocument* into = host.newDocument();
        std::string const path = write("plant.vdr", text);
        EXPECT_EQ(host.importFile(into, Filename(path.c_str()), kFilter).error, FILEERROR_NONE);
        host.evaluate(into);
        std::vector<Surface> out;
        collect(into->GetFirstObject(), out);
        return out;
    }
};

} // namespace

TEST_F(SurfaceSide, EveryImportedSurfaceFacesOutward) {
    for (Producer const& p : producers()) {
        for (Int32 mode : {2, 3}) {
            SCOPED_TRACE(std::string(p.why) + (mode == 2 ? ", mesh mode" : ", object mode"));
            int tubes = 0, closed = 0;
            for (Surface const& s : imported(p.text, mode)) {
                Sides const sides = sidesOf(s);
                tubes += sides.tubes;
                closed += sides.closed;
                EXPECT_EQ(sides.inward, std::vector<std::string>());
            }
            EXPECT_GE(tubes, mode == 2 ? p.meshTubes : p.objectTubes);
            EXPECT_GE(closed, mode == 2 ? p.meshClosed : 0);
        }
    }
}

TEST_F(SurfaceSide, ABranchFromTheMenuFacesOutward) {
    BaseObject* branch = host.createFromMenu(PluginId::BranchObject);
    ASSERT_NE(branch, nullptr);
    host.evaluate(doc);
    std::vector<Surface> surfaces;
    collect(branch->GetCache(), surfaces);
    int tubes = 0;
    for (Surface const& s : surfaces) {
        Sides const sides = sidesOf(s);
        tubes += sides.tubes + sides.closed;
        EXPECT_EQ(sides.inward, std::vector<std::string>());
    }
    EXPECT_GE(tubes, 1);
}

TEST_F(SurfaceSide, GrassOnAnImportedTreeGrowsAwayFromTheBark) {
    // A trunk with twigs, both without the zigzag between their nodes and with open ends that do
    // not taper to a point, so that every stretch of bark runs straight on and its outside is
    // plain. One guide per tuft and no noise: each guide's first step runs along its root
    // polygon's normal. The tufts' polygons are drawn in the tag's order from its seed (a polygon
    // index, then s and t, then per guide its length and three offsets), so each guide is checked
    // against its own polygon.
    std::string const straight =
        "Top FALSE\nShape {\nSize 2\n0,0.8,0\n1,0.4,0\n}\nKruschtl {\nSize 2\n0,0,0\n1,0,0\n}\n";
    std::string const structs =
        tubeStruct("Trunk", "Tree", "Segments {8,1,100}\nBranch_Num {4,1,100}\nLength {2,0,20}\n" + straight,
                   "Twig", 8) +
        tubeStruct("Twig", "Tree", "Segments {5,1,100}\nBranch_Num {2,1,100}\n" + straight, "", 6);
    settings()->SetInt32(1004, 2);
    ASSERT_EQ(open(write("tree.vdr", plant({"Trunk"}, structs))).error, FILEERROR_NONE);
    host.evaluate(doc);
    BaseObject* tree = doc->GetFirstObject();
    ASSERT_NE(tree, nullptr);
    ASSERT_EQ(tree->GetType(), Opolygon);
    auto* bark = static_cast<PolygonObject*>(tree);
    std::vector<Surface> surfaces;
    collect(tree, surfaces);
    ASSERT_EQ(surfaces.size(), 1u);
    Sides const sides = sidesOf(surfaces[0]);
    ASSERT_EQ(sides.tubes, 5) << "a trunk and four twigs";
    EXPECT_EQ(sides.inward, std::vector<std::string>());

    BaseObject* carrier = BaseObject::Alloc(Onull);
    doc->InsertObject(carrier, nullptr, nullptr);
    BaseTag* tag = BaseTag::Alloc(PluginId::GrassTag);
    ASSERT_NE(tag, nullptr);
    carrier->InsertTag(tag);
    HairObject* hair = HairObject::Alloc();
    doc->InsertObject(hair, nullptr, nullptr);
    BaseContainer* bc = tag->GetDataInstance();
    bc->SetLink(SwardoId::Surface, bark);
    bc->SetInt32(SwardoId::GuideCount, 399);
    bc->SetInt32(SwardoId::GuidesPerRoot, 1);
    bc->SetFloat(SwardoId::Noise, 0.0);
    host.generateHair(doc, tag, hair);
    HairGuides const* guides = hair->GetGuides();
    ASSERT_NE(guides, nullptr);
    ASSERT_EQ(guides->GetCount(), 400);
    Int32 const perGuide = guides->GetSegmentCount() + 1;

    Matrix64 const mg = bark->GetMg();
    Int32 const polygons = bark->GetPolygonCount();
    Random r;
    r.Init(84564);
    for (Int32 g = 0; g < guides->GetCount(); ++g) {
        auto const poly =
            static_cast<std::size_t>(std::min(static_cast<Int32>(r.Get01() * polygons), polygons - 1));
        Float s = r.Get01(), t = r.Get01();
        while (bark->GetPolygonR()[poly].IsTriangle() && s + t > 1) {
            s = r.Get01();
            t = r.Get01();
        }
        for (int k = 0; k < 4; ++k)
            r.Get11();
        ASSERT_TRUE(sides.judged[poly]) << "guide " << g << " grows on bark that runs straight on";
        Vector64 const step = guides->GetPoints()[g * perGuide + 1] - guides->GetPoints()[g * perGuide];
        EXPECT_GT(Dot(step, mg.TransformVector(sides.away[poly])), 0.0)
            << "guide " << g << " on polygon " << poly << " grows into the bark";
    }
}
