// Every parameter a user can set, set to anything: a small plant of component objects is built in
// a fresh document of the host stand-in with the plug-in started (a branch, phyllotaxis, hydra or
// variation at the top, with splines, a curvature spline path carrying a tropism and a deviation,
// polygon children with data tags, now and then a second generator below the first, and a hair
// object grown by a grass tag), every parameter of every component object and tag is given a
// value from the bytes (NaN, the infinities, negatives, zero, huge values, the largest and
// smallest ints, any curve, a link to any object of the plant, the object itself and its parents
// included), and the document is evaluated as the host does before drawing, then the hair is
// generated. Besides crashes, hangs and sanitizer reports it traps when a polygon object anywhere
// in the document (caches included) indexes a point it does not hold, and, when every value put
// in was finite (of any size, the ends of the doubles included; curves without formulas, their
// values held to what a curve holds), when a point of a polygon object, of a spline's line form or
// of a guide is not finite.
//
// The parameters are found, not listed: every value an object's or tag's container holds after
// its creation (the component's defaults, the host settings beside them) is overwritten with a
// value of its kind, and the links (1120 on every component object, 7002 on the deformers, the
// grass tag's surface) are set as well.
//
// Bounds, so that no input asks for minutes of legitimate work:
// - one value of an input may be huge (beyond 1000: 100,001, a million, a billion, 3e9, 1e300,
//   the largest double, the largest int), and only on the top generator, the objects beside it
//   (its paths and their deformers, the polygon children's data tags) and the grass tag; later
//   huge picks and every pick for the second generator's part give small values. Every count is
//   bounded by the program's own clamp, but one bounded count times another is still more than a
//   run can wait for (the second generator is evaluated once per copy of the first), and that
//   cost is the nesting's, not a single value's;
// - the second generator's part includes what the top branch hands its nodes' copies as their
//   density (the node density curve, 1310) when a second generator hangs there: a second branch
//   multiplies its node count by it, and a density of a million (a negative value through a
//   curve whose range runs downward, or "1/x" near 0) gives every copy of the first the most
//   nodes the clamp allows. That curve then gets tame values and no formula;
// - the curvature spline's line settings (1001 interpolation, 1003 intermediate points, 1004
//   angle) are the host's own spline settings, by which the host cuts every span of the line
//   into up to 1024 parts; they get values of the host's range (modes 0 to 3, at most 9 points,
//   an angle in (0, 1]), or a curvature spline of 100,000 steps would ask the host for a line
//   of a hundred million points;
// - a branch's circle cross-section has 8 points, not the host's 72 (see `crossSection`);
// - generators nest at most two deep;
// - placements along links stop (the evaluation thread asks for a break) after 50 tests: each
//   placed copy is a clone of its object, evaluated anew and merged; 200 copies of a branch
//   capped at both ends (two 72-point caps) took 7 s under the sanitizers, and twice that on a
//   busy machine. Fifty reach every path of the placing and the merging all the same.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "../tests/source/PluginHost.h"
#include "CurveDataType.h"
#include "FuzzBytes.h"
#include "HostChecks.h"
#include "PluginIds.h"
#include "SplineForm.h"
#include "SwardoTag/SwardoTag.h"
#include "c4d.h"
#include "vd/CurveParam.h"

namespace {

constexpr Int32 maxBreakTests = 50;
/// With VERDO_FUZZ_TRACE set, the plant and every value set are printed to stderr (to tell what
/// an input asks for when it is replayed).
bool const trace = std::getenv("VERDO_FUZZ_TRACE") != nullptr;
/// Tame counts and sizes stay within this.
constexpr int tame = 9;

/// The fuzz bytes, read as parameter values. Hands out at most one huge value.
class Values : public fuzzing::FuzzBytes {
public:
    using FuzzBytes::FuzzBytes;

    double anyFloat() {
        if (!wild)
            return tameFloat();
        unsigned const kind = byte() % 16;
        double v = 0.0;
        if (kind < 7 || kind == 9) {
            v = kind < 7 ? awkward(kind) : end();
            // 1e300 and the largest double are huge; their negatives, like every negative count,
            // ask for nothing.
            if (std::isfinite(v) && v > 1e6 && !huge())
                v = small();
        } else if (kind == 7) {
            static constexpr std::array<double, 4> kHuge = {100001.0, 1e6, 1e9, 3e9};
            v = huge() ? kHuge[pick(kHuge.size())] : small();
        } else if (kind == 8) {
            v = -static_cast<double>(byte()) * 1000.0;
        } else {
            v = small();
        }
        if (!std::isfinite(v))
            tameValues = false;
        return v;
    }

    Int32 anyInt() {
        if (!wild)
            return static_cast<Int32>(pick(tame + 1)) - 2;
        switch (byte() % 8) {
        case 0:
            return huge() ? std::numeric_limits<Int32>::max() : static_cast<Int32>(pick(tame + 1));
        case 1:
            return std::numeric_limits<Int32>::min();
        case 2:
            return -1;
        case 3:
            return 0;
        default:
            return static_cast<Int32>(pick(tame + 1));
        }
    }

    /// A curve of values a curve holds: every road by which a user's curve arrives (a stored
    /// record, the editor, a sub-parameter) keeps its finite values within
    /// `vd::CurveParam::valueLimit`. NaN and the infinities stay (they clear `tameValues`): held
    /// to the limit, an infinite density handed down would become the largest density.
    vd::CurveParam curve() {
        auto const value = [this] {
            double const v = anyFloat();
            return std::isfinite(v) ? vd::CurveParam::clampValue(v) : v;
        };
        return fuzzing::fuzzCurve(*this, value, formulas, tameValues);
    }

    /// A float of the second generator's part: no huge value, though NaN and the infinities
    /// still come.
    double tameFloat() {
        switch (byte() % 8) {
        case 0:
            tameValues = false;
            return std::numeric_limits<double>::quiet_NaN();
        case 1:
            tameValues = false;
            return std::numeric_limits<double>::infinity();
        case 2:
            return 0.0;
        default:
            return small();
        }
    }

    /// Whether every value so far was finite and every curve formula "id".
    bool tameValues = true;
    /// Whether the values of the node being set may be anything; else `tameFloat` and small ints.
    bool wild = true;
    /// Whether a curve may take a formula.
    bool formulas = true;

private:
    /// One of the ends of the doubles and the neighbours of 1, where a count or a size that is
    /// divided by, or multiplied with another, leaves the finite numbers.
    double end() {
        // The largest double and its negative, the smallest normal, the negative subnormal (the
        // positive one is awkward), 1e-300, the doubles just below and just above 1, and 1e-8.
        static constexpr std::array<double, 8> kEnds = {std::numeric_limits<double>::max(),
                                                        -std::numeric_limits<double>::max(),
                                                        std::numeric_limits<double>::min(),
                                                        -std::numeric_limits<double>::denorm_min(),
                                                        1e-300,
                                                        0x1.fffffffffffffp-1,
                                                        0x1.0000000000001p+0,
                                                        1e-8};
        return kEnds[pick(kEnds.size())];
    }
    /// A small value with a fraction, within the tame bound.
    double small() { return static_cast<double>(static_cast<std::int8_t>(byte())) / 128.0 * tame; }
    /// True once per input.
    bool huge() {
        if (hugeGiven_)
            return false;
        hugeGiven_ = true;
        return true;
    }

    bool hugeGiven_ = false;
};

/// The host with the plug-in started, for the whole run.
struct Harness {
    Harness() {
        if (!host.start())
            std::abort();
    }
    plugintest::PluginHost host;
};

/// The objects of one plant: every one may be the target of a link.
struct Plant {
    BaseDocument* doc = nullptr;
    std::vector<BaseObject*> objects;
    /// An object or tag whose parameters are set, the link ids it carries, whether its values
    /// may be anything, and the ids that take tame values all the same (curves without formulas).
    struct Scrambled {
        BaseList2D* node;
        std::vector<Int32> links;
        bool wild;
        std::vector<Int32> handedDown = {};
    };
    std::vector<Scrambled> scrambled;
    /// Whether the part being built may take anything (false below the top generator).
    bool wild = true;
    HairObject* hair = nullptr;
    BaseTag* grass = nullptr;

    std::size_t index(BaseList2D const* op) const {
        for (std::size_t i = 0; i < objects.size(); ++i)
            if (objects[i] == op)
                return i;
        return objects.size();
    }

    BaseObject* keep(BaseObject* op, BaseObject* parent) {
        if (!op)
            std::abort();
        if (parent)
            op->InsertUnderLast(parent);
        else
            doc->InsertObject(op, nullptr, nullptr);
        if (trace)
            std::fprintf(stderr, "object %zu: type %d under %d\n", objects.size(), static_cast<int>(op->GetType()),
                         parent ? static_cast<int>(index(parent)) : -1);
        objects.push_back(op);
        return op;
    }
};

/// One quad in the host's xy plane, with a data tag now and then.
BaseObject* quad(Values& in, Plant& plant, BaseObject* parent) {
    PolygonObject* q = PolygonObject::Alloc(4, 1);
    Vector64* p = q->GetPointW();
    p[0] = Vector64(0, 0, 0);
    p[1] = Vector64(10, 0, 0);
    p[2] = Vector64(10, 10, 0);
    p[3] = Vector64(0, 10, 0);
    q->GetPolygonW()[0] = CPolygon(0, 1, 2, 3);
    plant.keep(q, parent);
    if (in.flag()) {
        BaseTag* tag = BaseTag::Alloc(PluginId::DataTag);
        if (!tag)
            std::abort();
        // The tag's description holds the five state values; its creation writes two of them.
        BaseContainer* bc = tag->GetDataInstance();
        for (Int32 id : {6000, 6003, 6004})
            bc->SetFloat(id, 1.0);
        for (Int32 id : {6001, 6002})
            bc->SetInt32(id, 1);
        q->InsertTag(tag);
        plant.scrambled.push_back({tag, {}, plant.wild});
    }
    return q;
}

/// An open linear spline of three points up the host's y axis.
BaseObject* straight(Plant& plant, BaseObject* parent) {
    SplineObject* s = SplineObject::Alloc(3, SPLINETYPE_LINEAR);
    s->GetPointW()[0] = Vector64(0, 0, 0);
    s->GetPointW()[1] = Vector64(5, 100, 0);
    s->GetPointW()[2] = Vector64(0, 200, 0);
    return plant.keep(s, parent);
}

/// A circle of 8 points, the cross-section of a branch. The host's default of 72 swept along a
/// curvature spline of 100,000 steps (one huge value) asks for a tube of 7.2 million points.
void crossSection(Plant& plant, BaseObject* branch) {
    BaseObject* circle = plant.keep(BaseObject::Alloc(Ocircle), branch);
    BaseContainer* bc = circle->GetDataInstance();
    bc->SetInt32(SPLINEOBJECT_INTERPOLATION, SPLINEOBJECT_INTERPOLATION_UNIFORM);
    bc->SetInt32(SPLINEOBJECT_SUB, 1);
}

BaseObject* component(Plant& plant, Int32 type, BaseObject* parent, std::vector<Int32> links) {
    BaseObject* op = plant.keep(BaseObject::Alloc(type), parent);
    links.push_back(1120);
    plant.scrambled.push_back({op, links, plant.wild});
    return op;
}

/// A path: a spline, an arc, or a curvature spline with a tropism and a deviation under it.
void path(Values& in, Plant& plant, BaseObject* parent) {
    switch (in.pick(3)) {
    case 0:
        straight(plant, parent);
        break;
    case 1:
        plant.keep(BaseObject::Alloc(Oarc), parent);
        break;
    default: {
        BaseObject* curvature = component(plant, PluginId::CurvatureSpline, parent, {});
        if (in.flag())
            component(plant, PluginId::TropismObject, curvature, {7002});
        if (in.flag())
            component(plant, PluginId::DeviationObject, curvature, {7002});
        break;
    }
    }
}

void generator(Values& in, Plant& plant, BaseObject* parent, int depth);

/// What a generator places: a quad, or below the top a second generator, whose part takes tame
/// values only. True for a second generator.
bool placed(Values& in, Plant& plant, BaseObject* parent, int depth) {
    if (depth < 2 && in.pick(3) == 0) {
        plant.wild = false;
        generator(in, plant, parent, depth + 1);
        plant.wild = true;
        return true;
    }
    quad(in, plant, parent);
    return false;
}

void generator(Values& in, Plant& plant, BaseObject* parent, int depth) {
    switch (in.pick(4)) {
    case 0: {
        std::size_t const self = plant.scrambled.size();
        BaseObject* branch = component(plant, PluginId::BranchObject, parent, {});
        if (in.flag())
            crossSection(plant, branch);
        else
            straight(plant, branch);
        path(in, plant, branch);
        // The node density (1310) is handed to the nodes' copies as their density, by which a
        // second branch multiplies its node count: it belongs to the second generator's part.
        if (placed(in, plant, branch, depth))
            plant.scrambled[self].handedDown.push_back(1310);
        quad(in, plant, branch);
        break;
    }
    case 1: {
        BaseObject* phyllotaxis = component(plant, PluginId::PhyllotaxisObject, parent, {});
        path(in, plant, phyllotaxis);
        placed(in, plant, phyllotaxis, depth);
        break;
    }
    case 2:
        placed(in, plant, component(plant, PluginId::HydraObject, parent, {}), depth);
        break;
    default: {
        BaseObject* variation = component(plant, PluginId::VariationObject, parent, {});
        placed(in, plant, variation, depth);
        quad(in, plant, variation);
        break;
    }
    }
}

/// Overwrites the values of the node's container, each now and then, with values of their kinds,
/// and sets its links to objects of the plant (or none).
void scramble(Values& in, Plant const& plant, Plant::Scrambled const& s) {
    BaseList2D* node = s.node;
    bool const curvature = node->GetType() == PluginId::CurvatureSpline;
    BaseContainer* bc = node->GetDataInstance();
    for (Int32 i = 0; i < bc->GetCount(); ++i) {
        Int32 const id = bc->GetIndexId(i);
        GeData const* value = bc->GetDataPointer(id);
        if (!value || !in.flag())
            continue;
        bool const handedDown = std::find(s.handedDown.begin(), s.handedDown.end(), id) != s.handedDown.end();
        in.wild = s.wild && !handedDown;
        in.formulas = !handedDown;
        if (curvature && (id == 1001 || id == 1003 || id == 1004)) {
            // The host's own spline settings, in the host's range.
            if (id == 1004)
                bc->SetFloat(id, (1 + in.pick(100)) / 100.0);
            else
                bc->SetInt32(id, static_cast<Int32>(in.pick(id == 1001 ? 4 : tame + 1)));
            continue;
        }
        if (value->GetCustomDataType(PluginId::CurveDataType)) {
            bc->SetData(id, GeData(PluginId::CurveDataType, CurveDataType(in.curve())));
            continue;
        }
        switch (value->GetType()) {
        case DA_LONG:
            bc->SetInt32(id, in.anyInt());
            break;
        case DA_REAL:
            bc->SetFloat(id, in.anyFloat());
            break;
        case DA_VECTOR: {
            double const x = in.anyFloat(), y = in.anyFloat(), z = in.anyFloat();
            bc->SetVector(id, Vector64(x, y, z));
            break;
        }
        default:
            break;
        }
    }
    for (Int32 id : s.links) {
        unsigned const k = in.pick(static_cast<unsigned>(plant.objects.size()) + 1);
        bc->SetLink(id, k < plant.objects.size() ? plant.objects[k] : nullptr);
    }
}

/// Prints the node's values (with VERDO_FUZZ_TRACE).
void dump(Plant const& plant, BaseList2D* node) {
    BaseContainer* bc = node->GetDataInstance();
    std::fprintf(stderr, "node type %d (object %zu):\n", static_cast<int>(node->GetType()), plant.index(node));
    for (Int32 i = 0; i < bc->GetCount(); ++i) {
        Int32 const id = bc->GetIndexId(i);
        GeData const* value = bc->GetDataPointer(id);
        if (!value)
            continue;
        if (auto const* c = static_cast<CurveDataType const*>(value->GetCustomDataType(PluginId::CurveDataType))) {
            std::fprintf(stderr, "  %d curve [%g, %g] cvs", static_cast<int>(id), c->curve.getMin(), c->curve.getMax());
            for (unsigned k = 0; k < c->curve.getCvCount(); ++k)
                if (auto const* v = c->curve.getCv(k))
                    std::fprintf(stderr, " (%g %g)", v->getX(), v->getY());
            std::fprintf(stderr, " formula '%s'\n", c->curve.getExpressionText().c_str());
            continue;
        }
        switch (value->GetType()) {
        case DA_LONG:
            std::fprintf(stderr, "  %d int %d\n", static_cast<int>(id), static_cast<int>(value->GetInt32()));
            break;
        case DA_REAL:
            std::fprintf(stderr, "  %d float %.17g\n", static_cast<int>(id), value->GetFloat());
            break;
        case DA_VECTOR: {
            Vector64 const v = value->GetVector();
            std::fprintf(stderr, "  %d vector %g %g %g\n", static_cast<int>(id), v.x, v.y, v.z);
            break;
        }
        default:
            if (BaseList2D const* link = value->GetLink())
                std::fprintf(stderr, "  %d link object %zu\n", static_cast<int>(id), plant.index(link));
            break;
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size) {
    static Harness h;
    Values in(data, size);
    Plant plant;
    plant.doc = BaseDocument::Alloc();
    if (!plant.doc)
        return 0;
    h.host.setActiveDocument(plant.doc);

    generator(in, plant, nullptr, 1);
    if (in.flag()) {
        plant.hair = HairObject::Alloc();
        plant.keep(plant.hair, nullptr);
        BaseObject* surface = quad(in, plant, nullptr);
        plant.grass = BaseTag::Alloc(PluginId::GrassTag);
        if (!plant.grass)
            std::abort();
        plant.hair->InsertTag(plant.grass);
        plant.grass->GetDataInstance()->SetLink(SwardoId::Surface, surface);
        plant.scrambled.push_back({plant.grass, {SwardoId::Surface}, true});
    }
    for (Plant::Scrambled const& s : plant.scrambled)
        scramble(in, plant, s);
    if (trace)
        for (Plant::Scrambled const& s : plant.scrambled)
            dump(plant, s.node);

    h.host.breakAfterTests(maxBreakTests);
    h.host.evaluate(plant.doc, in.byte() / 255.0);
    fuzzing::checkPolygons(plant.doc->GetFirstObject(), in.tameValues);
    if (plant.grass) {
        h.host.generateHair(plant.doc, plant.grass, plant.hair);
        HairGuides const* guides = plant.hair->GetGuides();
        if (guides && in.tameValues && guides->GetPoints()) {
            std::size_t const n = static_cast<std::size_t>(guides->GetCount()) *
                                  (static_cast<std::size_t>(guides->GetSegmentCount()) + 1);
            for (std::size_t i = 0; i < n; ++i)
                if (!fuzzing::finite(guides->GetPoints()[i]))
                    std::abort();
        }
    }

    h.host.setActiveDocument(nullptr);
    BaseDocument::Free(plant.doc);
    h.host.clearOutput();
    return 0;
}
