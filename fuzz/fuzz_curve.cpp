// The curve data type and its editor, handed anything: a stored record of level 1, 2 or 3 (or
// another) whose counts, ids, numbers, interpolations and formula come from the bytes (raw
// doubles, NaN and the infinities, the largest doubles, the largest value a curve holds and its
// neighbours, a grid of x that makes vertices collide), now and then cut short or with a value of
// the wrong type; then sub-parameter writes and an editor session of typed values, clicks,
// ctrl-clicks, drags (far outside the area too) and menu entries. Besides crashes, hangs and
// sanitizer reports it traps when:
// - a curve read or edited holds a value that is no value (not finite, or beyond the largest a
//   curve holds), an interpolation outside 0 to 3, mirrored handles at an end, or a range whose
//   width is not finite, or when its own value (without its formula) is not finite at some u;
// - a level 3 record read differs from its vertices set one by one (each through `setCv`);
// - a branch made from the menu with the curve as its thickness has a point that is not finite.
//
// Bounds: a record claims at most 300 vertices (the reader takes 100,000, and its cost per vertex
// is the benchmark's business), an editor session has at most 24 steps, and the branch is built
// for every fourth input.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "../tests/source/PluginHost.h"
#include "BaseDocument.h"
#include "c4d.h"
#include "CurveDataType.h"
#include "CurveGui.h"
#include "FuzzBytes.h"
#include "GuiHost.h"
#include "HostChecks.h"
#include "PluginIds.h"

namespace {

using V = HyperFile::Value;
using CVert = vd::CurveParam::CVert;

constexpr int maxVertices = 300;
constexpr int maxSteps = 24;

class Bytes : public fuzzing::FuzzBytes {
public:
    using FuzzBytes::FuzzBytes;

    double raw() {
        std::uint64_t bits = 0;
        for (int i = 0; i < 8; ++i)
            bits = bits << 8 | byte();
        double v = 0.0;
        std::memcpy(&v, &bits, sizeof v);
        return v;
    }

    /// A number of any kind a record or a user could give.
    double number() {
        double const limit = vd::CurveParam::valueLimit;
        switch (byte() % 12) {
        case 0:
            return raw();
        case 1:
            return awkward(byte());
        case 2: {
            double const big[] = {std::numeric_limits<double>::max(),
                                  -std::numeric_limits<double>::max(),
                                  1e308,
                                  -1e308,
                                  limit,
                                  -limit,
                                  std::nextafter(limit, 2 * limit),
                                  -std::nextafter(limit, 2 * limit)};
            return big[pick(8)];
        }
        case 3:
            return pick(41) / 40.0 + (flag() ? 1e-9 : 0.0);
        default:
            return static_cast<std::int8_t>(byte()) / 32.0;
        }
    }

    /// An x: mostly on a grid of 1/40, so that vertices collide and fall into handle spans.
    double x() { return byte() % 4 == 0 ? number() : pick(41) / 40.0 + (pick(8) == 0 ? 5e-9 : 0.0); }

    Int32 int32() {
        switch (byte() % 6) {
        case 0:
            return static_cast<Int32>(static_cast<std::uint32_t>(byte()) << 24 | byte() << 16 | byte() << 8 |
                                      byte());
        case 1:
            return std::numeric_limits<Int32>::min();
        default:
            return static_cast<Int32>(pick(14)) - 2;
        }
    }

    String text() {
        static char const* const kFormulas[] = {"",       "id",       "x*2", "1/x",
                                                "log(x)", "x*10^300", "u",   "sin(u)*x"};
        if (flag())
            return String(kFormulas[pick(8)]);
        std::string s;
        for (unsigned i = pick(10); i > 0; --i)
            s.push_back(static_cast<char>(byte()));
        return String(s.c_str());
    }
};

struct Harness {
    Harness() {
        if (!host.start())
            std::abort();
        doc = host.newDocument();
    }
    plugintest::PluginHost host;
    BaseDocument* doc = nullptr;
};

void check(bool ok) {
    if (!ok)
        std::abort();
}

/// Aborts unless the curve holds only values, good interpolations and a finite range, and its
/// own value is finite everywhere.
void checkSound(vd::CurveParam const& c) {
    check(vd::CurveParam::isValue(c.getMin()) && vd::CurveParam::isValue(c.getMax()));
    check(std::isfinite(c.getMax() - c.getMin()));
    check(c.getLimit() >= vd::LimitNone && c.getLimit() <= vd::LimitBoth);
    for (unsigned k = 0; k < c.getCvCount(); ++k) {
        CVert const& cv = *c.getCv(k);
        check(vd::CurveParam::isValue(cv.getY()) && std::isfinite(cv.getInY()) &&
              std::isfinite(cv.getOutY()));
        check(std::isfinite(cv.getX()) && std::isfinite(cv.getInX()) && std::isfinite(cv.getOutX()));
        check(cv.getInterpolation() >= vd::InterpLinear && cv.getInterpolation() <= vd::InterpBezierFree);
        check(cv.getId() > 1 || cv.getInterpolation() != vd::InterpBezierMirrored);
    }
    for (int i = 0; i <= 256; ++i)
        check(std::isfinite(c.evaluateCurve(i / 256.0)));
}

/// A record of the level from the bytes, the level 3 vertices it holds in order, and whether it
/// holds them as they were made (not cut short, no value replaced, its count the true one).
std::vector<V> record(Bytes& in, Int32 level, std::vector<CVert>& vertices, bool& intact) {
    int const n = in.flag() ? static_cast<int>(in.pick(maxVertices + 1)) : static_cast<int>(in.pick(8));
    intact = in.pick(16) != 0;
    std::vector<V> rec = {V(intact ? Int32(n) : in.int32())};
    for (int i = 0; i < n; ++i) {
        if (level == 1) {
            rec.insert(rec.end(), {V(in.x()), V(in.number())});
            continue;
        }
        Int32 const id = in.pick(8) == 0 ? in.int32() : static_cast<Int32>(in.pick(12));
        double const x = id == 0 ? (in.flag() ? 0.0 : in.x()) : id == 1 ? (in.flag() ? 1.0 : in.x()) : in.x();
        if (level == 2) {
            rec.insert(rec.end(), {V(id), V(x), V(in.number())});
            continue;
        }
        double const reach = in.pick(4) == 0 ? in.number() : in.pick(5) / 40.0;
        double const v[6] = {x,
                             in.number(),
                             in.flag() ? x - reach : in.x(),
                             in.number(),
                             in.flag() ? x + reach : in.x(),
                             in.number()};
        Int32 const interpolation = in.pick(8) == 0 ? in.int32() : static_cast<Int32>(in.pick(4));
        rec.insert(rec.end(),
                   {V(id), V(v[0]), V(v[1]), V(v[2]), V(v[3]), V(v[4]), V(v[5]), V(interpolation)});
        if (id >= 0)
            vertices.emplace_back(static_cast<std::uint32_t>(id), v[0], v[1], v[2], v[3], v[4], v[5],
                                  interpolation);
    }
    rec.insert(rec.end(), {V(in.text()), V(in.number()), V(in.number())});
    if (level != 3)
        rec.push_back(V(in.int32()));
    rec.push_back(V(in.int32()));
    // Now and then a record cut short or with a value of the wrong type.
    if (in.pick(8) == 0 && !rec.empty()) {
        rec.resize(in.pick(static_cast<unsigned>(rec.size())));
        intact = false;
    }
    if (in.pick(8) == 0 && !rec.empty()) {
        rec[in.pick(static_cast<unsigned>(rec.size()))] = in.flag() ? V(Int32(1)) : V(0.5);
        intact = false;
    }
    return rec;
}

/// Sub-parameter writes: the range, the formula and the fields of the vertices with ids 0 to 5.
void subParameters(Bytes& in, CurveDataType& d) {
    CustomDataTypeClass& cls = *FindCustomDataTypeClass(PluginId::CurveDataType);
    for (unsigned i = in.pick(6); i > 0; --i) {
        Int32 flags = 0;
        switch (in.pick(4)) {
        case 0:
            cls.SetDParameter(&d, DescID(in.flag() ? CURVE_SUB_MIN : CURVE_SUB_MAX), GeData(in.number()),
                              flags);
            break;
        case 1:
            cls.SetDParameter(&d, DescID(CURVE_SUB_FORMULA), GeData(in.text()), flags);
            break;
        default: {
            Int32 const id =
                CURVE_SUB_VERTEX + static_cast<Int32>(in.pick(6)) * 10 + static_cast<Int32>(in.pick(7));
            GeData const value = id % 10 == 2 ? GeData(in.int32()) : GeData(in.number());
            cls.SetDParameter(&d, DescID(id), value, flags);
        }
        }
        checkSound(d.curve);
    }
}

/// An area coordinate: mostly inside the 106 x 58 area, now and then far outside (up to the ends
/// of the int range, less the area's place on the screen, which the stand-in adds).
Int32 coordinate(Bytes& in, Int32 size) {
    if (in.pick(8) == 0)
        return std::min(in.int32(), std::numeric_limits<Int32>::max() - 1000);
    return static_cast<Int32>(in.pick(static_cast<unsigned>(size + 20))) - 10;
}

void editorSession(Bytes& in, CurveDataType& d) {
    static Int32 const kFields[] = {CURVEGUI_X, CURVEGUI_Y, CURVEGUI_MIN, CURVEGUI_MAX};
    static Int32 const kEntries[] = {0,      900000, 900005, 900006, 900011, 900002, 900016, 900017, 900018,
                                     900019, 900022, 900023, 900024, 900025, 900026, 900028, 900031, 900035};
    BaseContainer settings;
    settings.SetInt32(CURVE_PROP_UNIT, static_cast<Int32>(in.pick(4)));
    host::GuiHost g(PluginId::CurveGui, settings, LAYOUTMODE_MAXIMIZED);
    check(g.made());
    check(g.setValue(GeData(PluginId::CurveDataType, d)));
    g.resize(CURVEGUI_AREA, 106, 58);
    vd::CurveParam const& c = static_cast<iCurveGui*>(g.gui())->curve().curve;
    for (unsigned step = in.pick(maxSteps + 1); step > 0; --step) {
        switch (in.pick(6)) {
        case 0:
            g.enterFloat(kFields[in.pick(4)], in.number());
            break;
        case 1:
            g.enterText(CURVEGUI_FORMULA, in.text());
            break;
        case 2:
            g.holdKey(0xF010, in.flag());
            g.press(CURVEGUI_AREA, BFM_INPUT_MOUSELEFT, coordinate(in, 106), coordinate(in, 58),
                    in.flag() ? QCTRL : 0);
            break;
        case 3:
            for (unsigned k = in.pick(4); k > 0; --k)
                g.dragTo(coordinate(in, 106), coordinate(in, 58));
            g.press(CURVEGUI_AREA, BFM_INPUT_MOUSELEFT, coordinate(in, 106), coordinate(in, 58));
            break;
        default:
            g.choose(kEntries[in.pick(sizeof kEntries / sizeof kEntries[0])]);
            g.press(CURVEGUI_AREA, BFM_INPUT_MOUSERIGHT, coordinate(in, 106), coordinate(in, 58));
            break;
        }
        checkSound(c);
    }
    d.curve = c;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size) {
    static Harness h;
    Bytes in(data, size);
    CustomDataTypeClass& cls = *FindCustomDataTypeClass(PluginId::CurveDataType);

    Int32 const level =
        in.pick(16) == 0 ? static_cast<Int32>(in.pick(6)) - 1 : static_cast<Int32>(in.pick(3)) + 1;
    std::vector<CVert> vertices;
    bool intact = true;
    std::vector<V> const rec = record(in, level, vertices, intact);
    HyperFile f(rec);
    CurveDataType d;
    bool const read = cls.ReadData(&d, &f, level);
    checkSound(d.curve);
    if (read && intact && level == 3) {
        vd::CurveParam oneByOne;
        for (CVert const& cv : vertices)
            oneByOne.setCv(cv, true);
        check(oneByOne.getCvCount() == d.curve.getCvCount());
        for (unsigned k = 0; k < oneByOne.getCvCount(); ++k)
            check(*oneByOne.getCv(k) == *d.curve.getCv(k) &&
                  oneByOne.getCv(k)->getId() == d.curve.getCv(k)->getId());
    }

    subParameters(in, d);
    editorSession(in, d);

    // A formula's results are its own (1/x at 0 is infinite); the branch is checked on the curve.
    std::string const formula = d.curve.getExpression();
    if (in.pick(4) == 3 && (formula.empty() || formula == "id(x)" || formula == "id")) {
        BaseObject* branch = h.host.createFromMenu(PluginId::BranchObject);
        check(branch != nullptr);
        branch->GetDataInstance()->SetData(1104, GeData(PluginId::CurveDataType, d));
        h.host.evaluate(h.doc);
        fuzzing::checkPolygons(branch->GetCache(), true);
        BaseObject::Free(branch);
    }
    return 0;
}
