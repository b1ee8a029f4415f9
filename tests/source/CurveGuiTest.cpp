/*
 * Exercises the curve editor GUI through a test host. Each fixture test opens an editor with
 * open(), which gives the plugin a curve, sizes its drawing area to 106 x 58 and clears the
 * message log. The test then drives the editor with mouse presses, queued drag steps, held keys
 * and preselected menu answers. Results are checked in three places: the draw calls recorded for
 * the area, the curve the editor now holds, and the messages passed to the parent. show turns draw
 * calls into strings so that failed comparisons print readably.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "CurveGui.h"
#include "GuiHost.h"
#include "PluginHost.h"
#include "PluginIds.h"

using host::Colour;
using host::DrawCall;
using plugintest::PluginHost;
using CVert = vd::CurveParam::CVert;

// The editor runs in an area of 106 x 58 pixels. With the stand-in's borders of type 1 (host
// rule 83: l 2, t 3, r 4, b 5) the inner area is W = 100 by H = 50, so a curve point (x, y) of a
// curve over [lo, hi] lies at px = x * 99 + 2 and py = (1 - (y - lo)/(hi - lo)) * 44 + 3, both
// truncated toward zero, and a pixel (mx, my) means x = (mx - 2)/100, y = lo + (1 - (my - 3)/50)
// * (hi - lo).

namespace {

// Passed to resize in open. ValueLabelKeepsInsideTheArea resizes again to 306 wide after open.
constexpr Int32 kWidth = 106;
constexpr Int32 kHeight = 58;

// The colours the drawing is expected to use. Black is for unselected vertices, handle lines and
// handle squares, orange for the selected vertex marker, and grey for the curve's fill columns.
Colour const kBlack = Colour::of(0, 0, 0);
Colour const kOrange = Colour::of(1, 0.4, 0);
Colour const kGrey = Colour::of(0.5, 0.5, 0.5);

// Builds an expected Line call. Only the kind, the two corners and the colour are set, which are
// exactly the fields drew compares.
DrawCall line(Int32 x1, Int32 y1, Int32 x2, Int32 y2, Colour c) {
    DrawCall d;
    d.kind = DrawCall::Line;
    d.x1 = x1;
    d.y1 = y1;
    d.x2 = x2;
    d.y2 = y2;
    d.colour = c;
    return d;
}

// Same fields as line, with the kind switched to Rectangle.
DrawCall rect(Int32 x1, Int32 y1, Int32 x2, Int32 y2, Colour c) {
    DrawCall d = line(x1, y1, x2, y2, c);
    d.kind = DrawCall::Rectangle;
    return d;
}

// kinds is indexed by the kind's value, so its order must match DrawCall::Kind's enumerators:
// OffScreen, Line, Rectangle, Text, Border.
std::string show(DrawCall const& d) {
    static char const* const kinds[] = {"offscreen", "line", "rect", "text", "border"};
    std::string s = std::string(kinds[d.kind]) + " " + std::to_string(d.x1) + "," + std::to_string(d.y1) + " " +
                    std::to_string(d.x2) + "," + std::to_string(d.y2) + " ";
    // A colour with an id of 0 or more prints by that id. Any other colour prints its three rgb
    // components, so host colours and plain rgb colours never print alike.
    s += d.colour.id >= 0 ? "col " + std::to_string(d.colour.id)
                          : "rgb " + std::to_string(d.colour.rgb.x) + "/" + std::to_string(d.colour.rgb.y) + "/" +
                                std::to_string(d.colour.rgb.z);
    // Text and background appear only for Text calls. Two text calls with different strings
    // therefore compare unequal, while other kinds ignore those fields.
    if (d.kind == DrawCall::Text)
        s += " \"" + d.text + "\" on " + std::to_string(d.background.id);
    return s;
}

// Keeps the calls' order, so comparing the result with a vector checks the order as well as the
// contents.
std::vector<std::string> shown(std::vector<DrawCall> const& calls) {
    std::vector<std::string> out;
    for (DrawCall const& d : calls)
        out.push_back(show(d));
    return out;
}

/// Whether the calls hold this one (kind, coordinates, colour).
bool drew(std::vector<DrawCall> const& calls, DrawCall const& want) {
    // Order does not matter here, and type, text and background are ignored. The first match
    // returns true, and an empty list gives false.
    for (DrawCall const& d : calls)
        if (d.kind == want.kind && d.x1 == want.x1 && d.y1 == want.y1 && d.x2 == want.x2 && d.y2 == want.y2 &&
            d.colour == want.colour)
            return true;
    return false;
}

// Keeps the order of the recorded calls, so an index into the result follows drawing order.
std::vector<DrawCall> ofKind(std::vector<DrawCall> const& calls, DrawCall::Kind kind) {
    std::vector<DrawCall> out;
    for (DrawCall const& d : calls)
        if (d.kind == kind)
            out.push_back(d);
    return out;
}

/// First (0, 0) and last (1, 0), both linear, range [0, 1], and an inner vertex of id 2.
vd::CurveParam withInner(CVert const& inner) {
    // A default-constructed curve gives the two end vertices (ids 0 and 1) and the range described
    // above.
    vd::CurveParam c;
    // EXPECT rather than ASSERT because gtest's fatal assertions can only be used in functions
    // returning void. A failure is still recorded, and the curve is returned as it stands.
    EXPECT_TRUE(c.setCv(inner, true));
    return c;
}

/// An inner linear vertex of id 2 at (0.5, 0.5): pixel (51, 25).
vd::CurveParam middle() {
    // Pixel trace: px = 0.5 * 99 + 2 = 51.5, truncated to 51. py = (1 - 0.5) * 44 + 3 = 25.
    return withInner(CVert(2, 0.5, 0.5, vd::InterpLinear));
}

/// An inner vertex of id 2 at (0.5, 0.5) with handles (0.4, 0.25) and (0.6, 0.75): pixels
/// (51, 25), in (41, 36), out (61, 14).
vd::CurveParam bezier(vd::Interpolation interpolation) {
    // Handle trace: the in handle gives 0.4 * 99 + 2 = 41.6 -> 41 and 0.75 * 44 + 3 = 36. The out
    // handle gives 0.6 * 99 + 2 = 61.4 -> 61 and 0.25 * 44 + 3 = 14.
    return withInner(CVert(2, 0.5, 0.5, 0.4, 0.25, 0.6, 0.75, interpolation));
}

// Fixture shared by the editor tests. host is started once per test, and each editor comes from
// open().
class CurveEditor : public ::testing::Test {
protected:
    // A fatal assertion here stops the test before any editor is opened against a host that failed
    // to start.
    void SetUp() override { ASSERT_TRUE(host.start()); }

    /// An editor showing the curve, sized 106 x 58, with its messages so far forgotten.
    std::unique_ptr<host::GuiHost> open(vd::CurveParam const& c, Int32 unit = 0,
                                        Int32 mode = LAYOUTMODE_MINIMIZED) {
        BaseContainer settings;
        // The unit decides how values are shown. Tests pass 1 for percent labels and presets, and
        // 2 for degree presets and degree fields.
        settings.SetInt32(CURVE_PROP_UNIT, unit);
        auto g = std::make_unique<host::GuiHost>(PluginId::CurveGui, settings, mode);
        // Non-fatal checks so that open still returns the host, even on failure.
        EXPECT_TRUE(g->made());
        EXPECT_TRUE(g->setValue(GeData(PluginId::CurveDataType, CurveDataType(c))));
        // Sizing the area to 106 x 58 makes the pixel mapping in the file comment hold. Tests read
        // the drawing recorded by now without redrawing again.
        g->resize(CURVEGUI_AREA, kWidth, kHeight);
        // Messages from setup are dropped, so tests that count parent messages see only those
        // caused by their own input.
        g->clearMessages();
        return g;
    }

    // The dialog the curve GUI plugin creates must be an iCurveGui. CurveGuiFactory checks this
    // with a dynamic_cast.
    static iCurveGui& editor(host::GuiHost& g) { return *static_cast<iCurveGui*>(g.gui()); }
    // Reads the curve held inside the editor, which is the value after any edits made through
    // input.
    static vd::CurveParam const& curveOf(host::GuiHost& g) { return editor(g).curve().curve; }
    static CurveGui& area(host::GuiHost& g) { return editor(g).area(); }
    // Returns a reference into the host's record for the area. Tests take it after the redraw they
    // want to inspect, or copy parts of it with ofKind.
    static std::vector<DrawCall> const& drawn(host::GuiHost& g) { return g.drawn(CURVEGUI_AREA); }

    /// A left click without drag at an area pixel.
    static void click(host::GuiHost& g, Int32 x, Int32 y) { g.press(CURVEGUI_AREA, BFM_INPUT_MOUSELEFT, x, y); }

    // Started in SetUp. Its dialogLog is shared across editors, so LayoutPerMode compares only the
    // entries added after a saved size.
    PluginHost host;
};

// Pixel mapping

TEST_F(CurveEditor, MapsCurvePointsToPixels) {
    // One pixel-mapping case: a curve range, a curve point, the expected pixel and the reason for
    // the expectation.
    struct Case {
        double min, max, x, y;
        int px, py;
        char const* why;
    };
    // Trace of the min = max cases: the range is taken as a unit span centred on 3, so 2.5 .. 3.5.
    // For y = 3.5, v = 1 and py = 0 * 44 + 3 = 3. For y = 3, v = 0.5 and py = 25.
    Case const cases[] = {
        {0, 1, 0, 0, 2, 47, "min lies b pixels above the inner bottom: 3 + 44"},
        {0, 1, 1, 1, 101, 3, "x 1 at l + W - 1, max at the top border"},
        {0, 1, 0.5, 0.5, 51, 25, "51.5 and 25 truncated"},
        {-2, 2, 0.25, 1, 26, 14, "26.75 truncated; v = 3/4"},
        {0, 1, -0.1, 2, -7, -41, "negative pixels truncate toward zero (-7.9, -41)"},
        {1, 0, 0, 0.25, 2, 14, "an upside-down range flips the scale: v = 3/4"},
        {3, 3, 0.5, 3, 51, 25, "min = max: a unit span around the value, the value in the middle"},
        {3, 3, 0.5, 3.5, 51, 3, "min = max: half a unit above reaches the top"},
        {0, 1, 0.5, 1e300, 51, -1000000000, "far outside: held inside the int range, no overflow"},
    };
    // A new editor for each case, because the range is part of the curve value the editor is
    // given.
    for (Case const& c : cases) {
        vd::CurveParam curve;
        curve.setMin(c.min);
        curve.setMax(c.max);
        auto g = open(curve);
        // -99 is a sentinel, so an output that GetLocalPos never writes fails the check instead of
        // passing by chance.
        int px = -99, py = -99;
        area(*g).GetLocalPos(c.x, c.y, px, py);
        EXPECT_EQ(px, c.px) << c.why;
        EXPECT_EQ(py, c.py) << c.why;
    }
}

// Drawing

TEST_F(CurveEditor, DrawsTheCurveZeroLineVerticesAndBorder) {
    // The straight curve from 0 to 1: the value of column px is u = (px - 2)/100.
    auto g = open(vd::CurveParam(0.0, 1.0, 0.0, 1.0, "id"));
    std::vector<DrawCall> const& calls = drawn(*g);
    ASSERT_GE(calls.size(), 3u);
    EXPECT_EQ(calls.front().kind, DrawCall::OffScreen);
    // The first call after the off-screen start fills the whole area, 0..105 by 0..57, before
    // anything else is drawn over it.
    EXPECT_EQ(show(calls[1]), show(rect(0, 0, 105, 57, Colour::host(1000))));
    EXPECT_EQ(calls.back().kind, DrawCall::Border);
    EXPECT_EQ(calls.back().type, 1);
    EXPECT_EQ(calls.back().x2, 105);
    EXPECT_EQ(calls.back().y2, 57);

    // One grey column from the bottom (58 - 5) up to the curve for px = 2 .. 101.
    std::vector<DrawCall> const lines = ofKind(calls, DrawCall::Line);
    // With an empty record the per-column checks below would index out of range, hence the fatal
    // assertion.
    ASSERT_EQ(lines.size(), 101u) << "100 columns and the zero line";
    for (int px = 2; px <= 101; ++px) {
        double const u = (px - 2) / 100.0;
        // Expected top of each column. Example: px 52 gives u = 0.5 and row (0.5) * 44 + 3 = 25.
        // px 101 gives u = 0.99 and row 0.44 + 3 = 3.44 -> 3.
        int const py = static_cast<int>((1 - u) * 44 + 3);
        // Lines are indexed px - 2, so the columns must come first, left to right, with the zero
        // line after them.
        EXPECT_EQ(show(lines[std::size_t(px - 2)]), show(line(px, 53, px, py, kGrey))) << px;
    }
    // The zero line spans the inner width, x 2 to 102, at the row of value 0, which is 47 for the
    // range [0, 1].
    EXPECT_EQ(show(lines.back()), show(line(2, 47, 102, 47, Colour::host(1007)))) << "zero line";

    // Unselected vertices: two black rectangles each, clipped to the inner area (2..102, 3..53).
    std::vector<DrawCall> const rects = ofKind(calls, DrawCall::Rectangle);
    std::vector<std::string> const want = {
        show(rect(0, 0, 105, 57, Colour::host(1000))),
        show(rect(2, 45, 3, 49, kBlack)),  // first (2, 47): x from 1 clipped to 2
        show(rect(2, 46, 4, 48, kBlack)),  // x from 0 clipped to 2
        show(rect(100, 3, 102, 5, kBlack)), // last (101, 3): y from 1 clipped to 3
        show(rect(99, 3, 102, 4, kBlack)),  // x to 103 clipped to 102, y from 2 to 3
    };
    EXPECT_EQ(shown(rects), want);
    // The identity formula leaves the curve unmarked. FormulaMarkAndAmbiguousState covers a real
    // formula.
    EXPECT_TRUE(ofKind(calls, DrawCall::Text).empty()) << "the formula id shows no mark";
}

TEST_F(CurveEditor, SelectedBezierVertexShowsItsHandles) {
    auto g = open(bezier(vd::InterpBezierFree));
    // A click within reach of the vertex selects it. Handles are only drawn for a selected vertex.
    click(*g, 51, 25);
    ASSERT_EQ(area(*g).selection(), std::set<unsigned>{2});
    // Explicit redraw, so that drawn holds a picture taken with the selection in place.
    g->area(CURVEGUI_AREA)->Redraw();
    std::vector<DrawCall> const& calls = drawn(*g);
    std::vector<std::string> got;
    // Drops the grey curve columns and keeps every other call, including the background, the
    // vertex markers and the border.
    for (DrawCall const& d : calls)
        if (d.kind != DrawCall::Line || d.colour == kBlack)
            got.push_back(show(d));
    // Lines to the handles, the orange marker, the handle squares: vertex (51, 25), in (41, 36),
    // out (61, 14).
    std::vector<std::string> const want = {
        show(line(51, 25, 41, 36, kBlack)),  show(line(51, 25, 61, 14, kBlack)),
        show(rect(50, 23, 52, 27, kOrange)), show(rect(49, 24, 53, 26, kOrange)),
        show(rect(40, 35, 42, 37, kBlack)),  show(rect(60, 13, 62, 15, kBlack)),
    };
    // Keeps the wanted calls in the order they were drawn. The comparison therefore checks both
    // presence and order while ignoring unrelated calls.
    std::vector<std::string> inner;
    for (std::string const& s : got)
        for (std::string const& w : want)
            if (s == w)
                inner.push_back(s);
    EXPECT_EQ(inner, want) << "in this order";

    // The ends never show an in handle (first) or out handle (last), whatever their
    // interpolation. A selected first vertex of interpolation 3 is picked itself, not by its in
    // handle lying on it: a drag moves the vertex.
    vd::CurveParam ends = bezier(vd::InterpLinear);
    // Gives the first vertex a Bezier interpolation so that it has handles. Only its out handle
    // may be drawn.
    ASSERT_TRUE(ends.setCvInterpolationById(0, vd::InterpBezierFree));
    CVert first = *ends.getCvById(0);
    first.moveOutTangentBy(0.1, 0.5); // out handle (0.1, 0.5): pixel (11, 25)
    ASSERT_TRUE(ends.setCv(first, false));
    auto e = open(ends);
    // (2, 47) is the first vertex's pixel. The vertex itself must win the pick over an in handle
    // at the same spot.
    click(*e, 2, 47);
    ASSERT_EQ(area(*e).selection(), std::set<unsigned>{0});
    // Drag 11 pixels up. The vertical move is 11/(H - 1) = 11/49 of the unit range.
    e->dragTo(2, 36);
    e->press(CURVEGUI_AREA, BFM_INPUT_MOUSELEFT, 2, 47);
    EXPECT_NEAR(curveOf(*e).getCvById(0)->getY(), 11.0 / 49, 1e-12);
    // The in handle follows the vertex up by the same amount, so it stays on the vertex.
    EXPECT_NEAR(curveOf(*e).getCvById(0)->getInY(), 11.0 / 49, 1e-12);
    e->area(CURVEGUI_AREA)->Redraw();
    // Vertex (0, 0.2245) at row 37.1, its out handle (0.1, 0.7245) at (11.9, 15.1).
    std::vector<DrawCall> handleLines;
    for (DrawCall const& d : ofKind(drawn(*e), DrawCall::Line))
        if (d.colour == kBlack)
            handleLines.push_back(d);
    // Exactly one handle line, from the vertex (row 37) to the out handle (column 11, row 15). No
    // in-handle line is drawn for the first vertex.
    EXPECT_EQ(shown(handleLines), std::vector<std::string>{show(line(2, 37, 11, 15, kBlack))});
    // The out handle square spans one pixel around (11, 15).
    EXPECT_TRUE(drew(drawn(*e), rect(10, 14, 12, 16, kBlack)));
}

TEST_F(CurveEditor, VertexJustOutsideIsDrawnClipped) {
    // y 1.01 lies at 2.56 -> row 2, above the inner area's first row 3; its marker overlaps it.
    auto g = open(withInner(CVert(2, 0.5, 1.01, vd::InterpLinear)));
    // Marker shapes, taken from the selected case above: a tall rectangle of x +-1, y +-2 and a
    // wide one of x +-2, y +-1. At row 2 the tall one's rows 0..4 clip to 3..4, and the wide one's
    // rows 1..3 clip to 3..3.
    EXPECT_TRUE(drew(drawn(*g), rect(50, 3, 52, 4, kBlack)));
    EXPECT_TRUE(drew(drawn(*g), rect(49, 3, 53, 3, kBlack)));
}

TEST_F(CurveEditor, FormulaMarkAndAmbiguousState) {
    struct Case {
        char const* formula;
        bool mark;
        char const* why;
    };
    // Both spellings of the identity count as no formula, so neither draws the mark.
    Case const cases[] = {
        {"x*2", true, "a formula"},
        {"id", false, "the identity, as typed"},
        {"id(x)", false, "the identity, as printed"},
    };
    for (Case const& c : cases) {
        vd::CurveParam curve = middle();
        ASSERT_TRUE(curve.setExpression(c.formula));
        auto g = open(curve);
        std::vector<DrawCall> const texts = ofKind(drawn(*g), DrawCall::Text);
        if (!c.mark) {
            EXPECT_TRUE(texts.empty()) << c.why;
            continue;
        }
        ASSERT_EQ(texts.size(), 1u) << c.why;
        EXPECT_EQ(texts[0].text, "f(x)");
        EXPECT_EQ(texts[0].x1, 3);
        EXPECT_EQ(texts[0].y1, 3);
        EXPECT_EQ(texts[0].colour, Colour::of(1, 0, 0));
        EXPECT_EQ(texts[0].background, Colour::host(999));
        // The curve drawn is the plain one: the column at u = 0.5 reaches the vertex (51.5 ->
        // row 25), not the formula's doubled value.
        EXPECT_TRUE(drew(drawn(*g), line(52, 53, 52, 25, kGrey))) << c.why;
        // Disabling the area changes only the mark's colour, which the fresh redraw below picks
        // up.
        g->setEnabled(CURVEGUI_AREA, false);
        g->area(CURVEGUI_AREA)->Redraw();
        EXPECT_EQ(ofKind(drawn(*g), DrawCall::Text).at(0).colour, Colour::host(1159)) << "disabled";
    }

    auto g = open(middle());
    // The second argument true puts the editor in a state where it draws only the background, in
    // host colour 1017, and the border: no curve, vertices or mark.
    ASSERT_TRUE(g->setValue(GeData(PluginId::CurveDataType, CurveDataType(middle())), true));
    std::vector<DrawCall> const& calls = drawn(*g);
    ASSERT_EQ(calls.size(), 3u) << "only the background and the border";
    EXPECT_EQ(show(calls[1]), show(rect(0, 0, 105, 57, Colour::host(1017))));
    EXPECT_EQ(calls[2].kind, DrawCall::Border);
}

// A disabled area draws the curve twice: once in host colour 1103 and once in 1102, one pixel
// right and down.
TEST_F(CurveEditor, DisabledAreaDrawsInTwoShades) {
    auto g = open(vd::CurveParam(0.0, 1.0, 0.0, 1.0, "id"));
    g->setEnabled(CURVEGUI_AREA, false);
    g->area(CURVEGUI_AREA)->Redraw();
    std::vector<DrawCall> const lines = ofKind(drawn(*g), DrawCall::Line);
    // Two passes of 100 segments, then the zero line in both shades.
    ASSERT_EQ(lines.size(), 202u);
    // Column 2 (u 0, row 47) starts at the column left of it (u -0.01: the curve holds 0 there).
    EXPECT_EQ(show(lines[0]), show(line(1, 47, 2, 47, Colour::host(1103))));
    // The 1102 pass starts at index 100 and is shifted by one in both x and y: (2, 48) to (3, 48).
    EXPECT_EQ(show(lines[100]), show(line(2, 48, 3, 48, Colour::host(1102))));
    // The zero line is drawn in both shades, shifted down by one but not across, so both run from
    // x 2 to 102.
    EXPECT_EQ(show(lines[200]), show(line(2, 47, 102, 47, Colour::host(1103))));
    EXPECT_EQ(show(lines[201]), show(line(2, 48, 102, 48, Colour::host(1102))));
    // A vertex is a small square in the shadow shade one pixel right and down, then in place.
    std::vector<DrawCall> const rects = ofKind(drawn(*g), DrawCall::Rectangle);
    // The last vertex (101, 3): shadow (101..103, 3..5) clipped to x 102; then (100..102, 2..4)
    // clipped to y 3.
    EXPECT_EQ(show(rects[rects.size() - 2]), show(rect(101, 3, 102, 5, Colour::host(1102))));
    // The rectangles follow the opposite order from the lines: the 1102 shadow is drawn first,
    // then the square in place in 1103.
    EXPECT_EQ(show(rects.back()), show(rect(100, 3, 102, 4, Colour::host(1103))));
}

TEST_F(CurveEditor, FlatRangeDrawsWithoutNaN) {
    // min = max = 0.5: every vertex at 0.5 sits in the middle row, and the zero line half a unit
    // below is off the area.
    vd::CurveParam flat = withInner(CVert(2, 0.5, 0.5, vd::InterpLinear));
    flat.setMin(0.5);
    flat.setMax(0.5);
    // Puts both ends at 0.5 as well, so the whole curve is flat at the one value the range holds.
    ASSERT_TRUE(flat.setCvYById(0, 0.5));
    ASSERT_TRUE(flat.setCvYById(1, 0.5));
    auto g = open(flat);
    std::vector<DrawCall> const lines = ofKind(drawn(*g), DrawCall::Line);
    ASSERT_EQ(lines.size(), 101u) << "100 columns and the zero line at row 47";
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(lines[std::size_t(i)].y2, 25) << i;
    // The inner vertex is still drawn as an unselected black marker at (51, 25).
    EXPECT_TRUE(drew(drawn(*g), rect(50, 23, 52, 27, kBlack)));
}

// Input

TEST_F(CurveEditor, PicksWithinTheRadius) {
    struct Case {
        int dx, dy;
        bool picked;
        char const* why;
    };
    // The pick reach is 4 pixels along each axis and 5 is out, for both signs and both axes.
    Case const cases[] = {
        {4, 4, true, "4 pixels both ways"},     {-4, -4, true, "4 pixels the other way"},
        {5, 0, false, "5 pixels to the right"}, {0, 5, false, "5 pixels down"},
        {0, -5, false, "5 pixels up"},
    };
    for (Case const& c : cases) {
        auto g = open(middle());
        click(*g, 51 + c.dx, 25 + c.dy);
        EXPECT_EQ(area(*g).selection(), c.picked ? std::set<unsigned>{2} : std::set<unsigned>{}) << c.why;
    }
}

TEST_F(CurveEditor, DragsAVertexAndReportsTheChange) {
    // Unit 1, so the drag label below shows y in percent.
    auto g = open(middle(), 1);
    Int32 const before = g->redraws(CURVEGUI_AREA);
    // The drag path is given before the press that starts it. The press at the vertex then runs
    // the drag.
    g->dragTo(61, 14); // 10 pixels right, 11 up
    EXPECT_TRUE(g->press(CURVEGUI_AREA, BFM_INPUT_MOUSELEFT, 51, 25));
    CVert const* cv = curveOf(*g).getCvById(2);
    ASSERT_NE(cv, nullptr);
    // dx = 10/(W - 1), dy = -11/(H - 1) of the range.
    EXPECT_NEAR(cv->getX(), 0.5 + 10.0 / 99, 1e-12);
    EXPECT_NEAR(cv->getY(), 0.5 + 11.0 / 49, 1e-12);
    // The drag causes exactly one redraw of the area.
    EXPECT_EQ(g->redraws(CURVEGUI_AREA), before + 1);
    // The drawing during the drag shows the value label in percent at the moved vertex (61.5,
    // 15.1): row 15 + 12 fits within H, but 18 characters of 7 pixels do not fit right of it, so
    // the text ends at the vertex.
    std::vector<DrawCall> const texts = ofKind(drawn(*g), DrawCall::Text);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].text, "[0.601 | 72.449 %]");
    // Trace: 18 characters * 7 = 126 pixels. 61 + 10 + 126 exceeds the area, so x = 61 - 126 = -65
    // puts the text's end at the vertex.
    EXPECT_EQ(texts[0].x1, 61 - 126);
    // Trace: row (1 - 0.72449) * 44 + 3 = 15.1 -> 15. Since 15 + 12 lies within H = 50, the label
    // stays on the vertex's row.
    EXPECT_EQ(texts[0].y1, 15);
    EXPECT_EQ(texts[0].colour, Colour::host(998));

    // The area reports to the dialog, which forwards the new value to the host.
    auto const& msgs = g->parentMessages();
    // Exactly two messages: the area's report, then the dialog's forwarded value.
    ASSERT_EQ(msgs.size(), 2u);
    EXPECT_TRUE(msgs[0].fromArea);
    EXPECT_EQ(msgs[0].msg.GetId(), 0x62414354); // 'bACT'
    // The area report carries the area's id and a true flag.
    EXPECT_EQ(msgs[0].msg.GetInt32(0x6D656964), CURVEGUI_AREA);
    EXPECT_TRUE(msgs[0].msg.GetBool(0x76636867));
    EXPECT_FALSE(msgs[1].fromArea);
    EXPECT_EQ(msgs[1].msg.GetInt32(0x6D656964), 7000) << "the dialog's id";
    GeData const meva = msgs[1].msg.GetData(0x6D657661);
    auto const* sent = static_cast<CurveDataType const*>(meva.GetCustomDataType(PluginId::CurveDataType));
    ASSERT_NE(sent, nullptr);
    // The value forwarded to the host is equal to the curve the editor now holds.
    EXPECT_TRUE(sent->curve == curveOf(*g));
}

TEST_F(CurveEditor, ValueLabelKeepsInsideTheArea) {
    // A wider area, 306 x 58: W = 300, so px = x * 299 + 2. Each drag moves a vertex by whole
    // pixels and the drawing during the drag shows its label (15 or 16 characters of 7 pixels).
    struct Case {
        Int32 pressX, pressY, toX, toY;
        char const* text;
        Int32 x, y;
        char const* why;
    };
    // Trace of the second case: dragging the first vertex 3 pixels down gives y = -3/49 = -0.061
    // and row (1 + 0.0612) * 44 + 3 = 49.7 -> 49. As 49 + 12 passes 50, the label moves up 12 to
    // row 37. Trace of the third case: 15 * 7 = 105, and 301 + 10 + 105 exceeds 300, so x = 301 -
    // 105.
    Case const cases[] = {
        {151, 25, 151, 14, "[0.500 | 0.724]", 161, 15, "room below and right: 10 pixels right of (151, 15)"},
        {2, 47, 2, 50, "[0.000 | -0.061]", 2, 37, "no room below row 49: one font height up, no offset"},
        {301, 47, 301, 36, "[1.000 | 0.224]", 301 - 105, 37, "no room right: the text ends at the vertex"},
    };
    // Each case starts from a fresh middle() curve, so the drags don't build on each other.
    for (Case const& c : cases) {
        auto g = open(middle());
        g->resize(CURVEGUI_AREA, 306, kHeight);
        g->dragTo(c.toX, c.toY);
        g->press(CURVEGUI_AREA, BFM_INPUT_MOUSELEFT, c.pressX, c.pressY);
        std::vector<DrawCall> const texts = ofKind(drawn(*g), DrawCall::Text);
        ASSERT_EQ(texts.size(), 1u) << c.why;
        EXPECT_EQ(texts[0].text, c.text) << c.why;
        EXPECT_EQ(texts[0].x1, c.x) << c.why;
        EXPECT_EQ(texts[0].y1, c.y) << c.why;
    }
}

TEST_F(CurveEditor, DragsRespectValidationAndBounds) {
    struct Case {
        char const* why;
        vd::CurveParam curve;
        Int32 pressX, pressY;
        std::vector<std::pair<Int32, Int32>> path;
        unsigned id;
        double wantX, wantY;
    };
    // With a fixed max, the drag below may not push the vertex above 1.0, even when the mouse
    // leaves the area.
    vd::CurveParam fixedMax = middle();
    fixedMax.setLimit(vd::LimitMax);
    vd::CurveParam twoInner = middle();
    // A second inner vertex at x 0.6, which the drag of vertex 2 to x 0.702 passes in one step.
    ASSERT_TRUE(twoInner.setCv(CVert(3, 0.6, 0.5, vd::InterpLinear), true)); // pixel (61, 25)
    // First case: both steps keep x at 0, and only the second step's 11 pixels up count, giving
    // 11/49.
    Case const cases[] = {
        {"the first vertex cannot move sideways; its vertical move works", middle(), 2, 47,
         {{12, 47}, {22, 36}}, 0, 0.0, 11.0 / 49},
        {"across the neighbour's x in one step, moved vertically as well", twoInner, 51, 25,
         {{71, 14}}, 2, 0.5 + 20.0 / 99, 0.5 + 11.0 / 49},
        {"a fixed max stops the vertex at max", fixedMax, 51, 25, {{51, 0}, {51, -30}}, 2, 0.5, 1.0},
    };
    for (Case const& c : cases) {
        auto g = open(c.curve);
        // Steps are taken in order. Each step is measured from the previous mouse position.
        for (auto [x, y] : c.path)
            g->dragTo(x, y);
        g->press(CURVEGUI_AREA, BFM_INPUT_MOUSELEFT, c.pressX, c.pressY);
        CVert const* cv = curveOf(*g).getCvById(c.id);
        ASSERT_NE(cv, nullptr) << c.why;
        EXPECT_NEAR(cv->getX(), c.wantX, 1e-12) << c.why;
        EXPECT_NEAR(cv->getY(), c.wantY, 1e-12) << c.why;
    }
}

TEST_F(CurveEditor, DragsAHandle) {
    struct Case {
        vd::Interpolation interpolation;
        double wantInX, wantInY;
        char const* why;
    };
    // One pixel moves 1/(W - 1) across and 1/(H - 1) vertically, so the drag of 10 right and 11 up
    // gives these amounts.
    double const dx = 10.0 / 99, dy = 11.0 / 49;
    Case const cases[] = {
        {vd::InterpBezierMirrored, 1.0 - (0.6 + dx), 1.0 - (0.75 + dy), "the in handle mirrors"},
        {vd::InterpBezierFree, 0.4, 0.25, "the in handle stays"},
    };
    for (Case const& c : cases) {
        auto g = open(bezier(c.interpolation));
        // Handles can only be picked on a selected vertex. Without this click, the press at (61,
        // 14) would pick nothing.
        click(*g, 51, 25); // select the vertex, so that its handles can be picked
        g->dragTo(71, 3);
        g->press(CURVEGUI_AREA, BFM_INPUT_MOUSELEFT, 61, 14); // the out handle
        CVert const* cv = curveOf(*g).getCvById(2);
        // Dragging a handle leaves the vertex where it is.
        EXPECT_NEAR(cv->getX(), 0.5, 1e-12) << c.why;
        EXPECT_NEAR(cv->getY(), 0.5, 1e-12) << c.why;
        EXPECT_NEAR(cv->getOutX(), 0.6 + dx, 1e-12) << c.why;
        EXPECT_NEAR(cv->getOutY(), 0.75 + dy, 1e-12) << c.why;
        EXPECT_NEAR(cv->getInX(), c.wantInX, 1e-12) << c.why;
        EXPECT_NEAR(cv->getInY(), c.wantInY, 1e-12) << c.why;
        // A handle drag draws no value label, unlike a vertex drag.
        EXPECT_TRUE(ofKind(drawn(*g), DrawCall::Text).empty()) << "no value label for a handle";
    }
}

TEST_F(CurveEditor, SelectsSeveralAndDragsThemTogether) {
    vd::CurveParam c = middle();
    ASSERT_TRUE(c.setCv(CVert(3, 0.7, 0.5, vd::InterpLinear), true)); // pixel (71, 25)
    auto g = open(c);
    click(*g, 51, 25);
    click(*g, 71, 25);
    // Without the key held, a click replaces the selection instead of adding to it.
    EXPECT_EQ(area(*g).selection(), std::set<unsigned>{3}) << "a new selection without the key";
    // With this key held, a click adds the picked vertex to the selection.
    g->holdKey(0xF010, true);
    click(*g, 51, 25);
    g->holdKey(0xF010, false);
    EXPECT_EQ(area(*g).selection(), (std::set<unsigned>{2, 3}));
    // Dragging vertex 2 by 10 pixels moves both; the next step of 30 pixels would take 3 past
    // x 1, so only 2 takes it.
    g->dragTo(61, 25);
    g->dragTo(61 + 30, 25);
    g->press(CURVEGUI_AREA, BFM_INPUT_MOUSELEFT, 51, 25);
    vd::CurveParam const& got = curveOf(*g);
    // Trace: vertex 2 takes both steps, 10 + 30 = 40 pixels, reaching 0.5 + 40/99 = 0.904.
    EXPECT_NEAR(got.getCvById(2)->getX(), 0.5 + 40.0 / 99, 1e-12) << "both steps";
    // Vertex 3 takes only the first step. The second would take it to 0.7 + 40/99 = 1.104, past x
    // 1.
    EXPECT_NEAR(got.getCvById(3)->getX(), 0.7 + 10.0 / 99, 1e-12) << "the second step would leave [0, 1]";
    EXPECT_EQ(area(*g).selection(), (std::set<unsigned>{2, 3})) << "a click on a selected vertex keeps it";
}

TEST_F(CurveEditor, AddsAVertexWithTheQualifier) {
    auto g = open(vd::CurveParam());
    Int32 const before = g->redraws(CURVEGUI_AREA);
    // Trace: x = (26 - 2)/100 = 0.24 and y = 1 - (36 - 3)/50 = 0.34. The new vertex takes id 3,
    // the next after 0, 1 and 2.
    EXPECT_TRUE(g->press(CURVEGUI_AREA, BFM_INPUT_MOUSELEFT, 26, 36, QCTRL));
    CVert const* cv = curveOf(*g).getCvById(3);
    ASSERT_NE(cv, nullptr);
    EXPECT_NEAR(cv->getX(), 0.24, 1e-12);
    EXPECT_NEAR(cv->getY(), 0.34, 1e-12);
    EXPECT_EQ(cv->getInterpolation(), vd::InterpSmooth);
    EXPECT_EQ(g->redraws(CURVEGUI_AREA), before + 1);
    ASSERT_FALSE(g->parentMessages().empty());
    // Adding a vertex sends the same true-flag report as a drag.
    EXPECT_TRUE(g->parentMessages()[0].msg.GetBool(0x76636867));

    // A double click and other input do nothing.
    EXPECT_TRUE(g->press(CURVEGUI_AREA, BFM_INPUT_MOUSELEFT, 51, 25, 0, true));
    EXPECT_EQ(curveOf(*g).getCvCount(), 3u);
    // An input the area doesn't handle makes press return false.
    EXPECT_FALSE(g->press(CURVEGUI_AREA, 3, 51, 25));
}

TEST_F(CurveEditor, FlatRangeMapsTheMouse) {
    vd::CurveParam flat = middle();
    flat.setMin(0.5);
    flat.setMax(0.5);
    auto g = open(flat);
    // Shown as [0, 1]: row 14 means 1 - 11/50.
    g->press(CURVEGUI_AREA, BFM_INPUT_MOUSELEFT, 26, 14, QCTRL);
    CVert const* added = curveOf(*g).getCvById(3);
    ASSERT_NE(added, nullptr);
    EXPECT_NEAR(added->getY(), 0.78, 1e-12);
    // The vertical drag moves by the unit span, not by nothing.
    g->dragTo(51, 14);
    g->press(CURVEGUI_AREA, BFM_INPUT_MOUSELEFT, 51, 25);
    // Trace: 11 pixels up over a unit span give 0.5 + 11/49. A zero span would leave y unchanged.
    EXPECT_NEAR(curveOf(*g).getCvById(2)->getY(), 0.5 + 11.0 / 49, 1e-12);
}

// The context menu

TEST_F(CurveEditor, MenuOffersWhatThePointAllows) {
    auto g = open(middle());
    // A right press at (30, 10) is away from every vertex and handle, so the menu has no vertex
    // entries.
    g->press(CURVEGUI_AREA, BFM_INPUT_MOUSERIGHT, 30, 10);
    ASSERT_EQ(g->popups().size(), 1u);
    host::Popup const& away = g->popups()[0];
    EXPECT_EQ(away.x, 0x7FFFFFFF);
    EXPECT_EQ(away.flags, 72);
    std::vector<Int32> ids;
    for (Int32 i = 0; i < away.menu.GetCount(); ++i)
        ids.push_back(away.menu.GetIndexId(i));
    // Ids are the menu's top-level entries in order. Vertex entries appear only when a vertex is
    // picked.
    EXPECT_EQ(ids, (std::vector<Int32>{900015, 0, 900026, 900027, 900035})) << "no vertex: add, bake, limits, fit";
    BaseContainer const add = away.menu.GetContainer(900015);
    EXPECT_EQ(host::utf8(add.GetString(1)), "Add Point");
    EXPECT_EQ(host::utf8(add.GetString(900017)), "Smooth");
    BaseContainer const limits = away.menu.GetContainer(900027);
    // A trailing &c& marks the ticked entry and &d& a disabled one, as the strings below show.
    EXPECT_EQ(host::utf8(limits.GetString(900031)), "None&c&") << "limit 0 ticked";

    g->press(CURVEGUI_AREA, BFM_INPUT_MOUSERIGHT, 2, 47); // the first vertex
    host::Popup const& first = g->popups()[1];
    ids.clear();
    for (Int32 i = 0; i < first.menu.GetCount(); ++i)
        ids.push_back(first.menu.GetIndexId(i));
    // A picked vertex adds delete, interpolation and values ahead of the entries shown for no
    // vertex.
    EXPECT_EQ(ids, (std::vector<Int32>{900000, 900021, 900001, 0, 900026, 900027, 900035}));
    // Delete is disabled on an end vertex.
    EXPECT_EQ(host::utf8(first.menu.GetString(900000)), "Delete Point&d&");
    BaseContainer const interp = first.menu.GetContainer(900021);
    EXPECT_EQ(host::utf8(interp.GetString(900022)), "Linear&c&");
    // On the first vertex plain Bezier is disabled. On the inner vertex, checked below, it is
    // enabled.
    EXPECT_EQ(host::utf8(interp.GetString(900024)), "Bezier&d&");
    EXPECT_EQ(host::utf8(interp.GetString(900025)), "Bezier (free handles)");
    BaseContainer const values = first.menu.GetContainer(900001);
    EXPECT_EQ(values.GetCount(), 8) << "title and seven presets";
    EXPECT_EQ(host::utf8(values.GetString(900005)), "2.0");

    g->press(CURVEGUI_AREA, BFM_INPUT_MOUSERIGHT, 51, 25); // the inner vertex
    EXPECT_EQ(host::utf8(g->popups()[2].menu.GetString(900000)), "Delete Point");
    // The inner vertex can be deleted and offers plain Bezier.
    EXPECT_EQ(host::utf8(g->popups()[2].menu.GetContainer(900021).GetString(900024)), "Bezier");
}

TEST_F(CurveEditor, MenuPresetsFollowUnitAndFixedBounds) {
    vd::CurveParam c = middle();
    c.setLimit(vd::LimitMax);
    auto g = open(c, 1);
    g->press(CURVEGUI_AREA, BFM_INPUT_MOUSERIGHT, 51, 25);
    BaseContainer const values = g->popups().at(0).menu.GetContainer(900001);
    // With a fixed max, presets above the range are left out of the menu entirely rather than
    // disabled.
    EXPECT_EQ(values.GetDataPointer(900005), nullptr) << "200 % lies above the fixed max";
    EXPECT_EQ(host::utf8(values.GetString(900006)), "100 %");
    EXPECT_EQ(host::utf8(values.GetString(900011)), "-200 %");

    auto d = open(middle(), 2);
    d->press(CURVEGUI_AREA, BFM_INPUT_MOUSERIGHT, 51, 25);
    BaseContainer const degrees = d->popups().back().menu.GetContainer(900001);
    // Unit 2 shows presets in degrees. Choosing one stores the value in radians: 222.492 degrees
    // is 3.8832221 radians.
    EXPECT_EQ(host::utf8(degrees.GetString(900002)), "222.492 \xC2\xB0 (phi)");
    EXPECT_EQ(host::utf8(degrees.GetString(900012)), "-90 \xC2\xB0");
    // Sets the answer the next popup gets. The right press then opens that popup.
    d->choose(900002);
    d->press(CURVEGUI_AREA, BFM_INPUT_MOUSERIGHT, 51, 25);
    EXPECT_EQ(curveOf(*d).getCvById(2)->getY(), 3.8832221);
    // Free range: widened to the new value by a tenth of the vertices' span (0 .. 3.8832221).
    EXPECT_NEAR(curveOf(*d).getMax(), 3.8832221 * 1.1, 1e-12);
}

TEST_F(CurveEditor, MenuActions) {
    vd::CurveParam formula = middle();
    ASSERT_TRUE(formula.setExpression("x*2+u"));
    vd::CurveParam narrow = withInner(CVert(2, 0.5, 0.502, vd::InterpLinear));
    ASSERT_TRUE(narrow.setCvYById(0, 0.5));
    ASSERT_TRUE(narrow.setCvYById(1, 0.5));
    struct Case {
        char const* why;
        vd::CurveParam curve;
        Int32 x, y;
        Int32 entry;
        std::function<void(vd::CurveParam const&)> check;
    };
    // Trace of the preset case: the vertices span -2 .. 0, and a tenth of that, 0.2, below -2
    // gives min -2.2. Trace of the add cases: clicking at (26, 36) maps to (0.24, 0.34), as in
    // AddsAVertexWithTheQualifier.
    Case const cases[] = {
        {"delete the picked inner vertex", middle(), 51, 25, 900000,
         [](auto const& c) { EXPECT_EQ(c.getCvCount(), 2u); }},
        {"a preset value, then the range widens to it", middle(), 51, 25, 900011,
         [](auto const& c) {
             EXPECT_EQ(c.getCvById(2)->getY(), -2.0);
             EXPECT_NEAR(c.getMin(), -2.2, 1e-12);
         }},
        {"add a smooth vertex at the click", middle(), 26, 36, 900017,
         [](auto const& c) {
             ASSERT_NE(c.getCvById(3), nullptr);
             EXPECT_NEAR(c.getCvById(3)->getX(), 0.24, 1e-12);
             EXPECT_NEAR(c.getCvById(3)->getY(), 0.34, 1e-12);
             EXPECT_EQ(c.getCvById(3)->getInterpolation(), vd::InterpSmooth);
         }},
        {"add a free Bezier vertex", middle(), 26, 36, 900019,
         [](auto const& c) { EXPECT_EQ(c.getCvInterpolationById(3), vd::InterpBezierFree); }},
        {"interpolation of the picked vertex", middle(), 51, 25, 900025,
         [](auto const& c) { EXPECT_EQ(c.getCvInterpolationById(2), vd::InterpBezierFree); }},
        {"bake a formula over x and u: 18 inner linear vertices", formula, 30, 10, 900026,
         [](auto const& c) {
             EXPECT_EQ(c.getCvCount(), 20u);
             EXPECT_EQ(c.getCv(5)->getInterpolation(), vd::InterpLinear);
         }},
        {"limit both", middle(), 30, 10, 900028, [](auto const& c) { EXPECT_EQ(c.getLimit(), vd::LimitBoth); }},
        {"limit max", middle(), 30, 10, 900029, [](auto const& c) { EXPECT_EQ(c.getLimit(), vd::LimitMax); }},
        {"limit min", middle(), 30, 10, 900030, [](auto const& c) { EXPECT_EQ(c.getLimit(), vd::LimitMin); }},
        {"fit the range: 0.5 .. 0.502 spread to 0.496 .. 0.506", narrow, 30, 10, 900035,
         [](auto const& c) {
             EXPECT_NEAR(c.getMin(), 0.4958, 1e-12);
             EXPECT_NEAR(c.getMax(), 0.5062, 1e-12);
         }},
        {"dismissed: nothing changes", middle(), 51, 25, 0,
         [](auto const& c) {
             EXPECT_EQ(c.getCvCount(), 3u);
             EXPECT_EQ(c.getCvById(2)->getY(), 0.5);
         }},
        {"delete is disabled on an end: choosing it dismisses", middle(), 2, 47, 900000,
         [](auto const& c) { EXPECT_EQ(c.getCvCount(), 3u); }},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.why);
        auto g = open(c.curve);
        Int32 const before = g->redraws(CURVEGUI_AREA);
        g->choose(c.entry);
        EXPECT_TRUE(g->press(CURVEGUI_AREA, BFM_INPUT_MOUSERIGHT, c.x, c.y));
        c.check(curveOf(*g));
        // A redraw happens only when the popup returned a real entry. The parent report below is
        // sent either way.
        bool const chosen = g->popups().at(0).answer != 0;
        EXPECT_EQ(g->redraws(CURVEGUI_AREA), before + (chosen ? 1 : 0));
        ASSERT_FALSE(g->parentMessages().empty()) << "the change report is sent in every case";
        EXPECT_TRUE(g->parentMessages()[0].msg.GetBool(0x76636867));
    }

    // Limit none from both.
    vd::CurveParam both = middle();
    both.setLimit(vd::LimitBoth);
    auto g = open(both);
    // Entry 900031 is the limit-none entry, ticked in the unlimited menu of
    // MenuOffersWhatThePointAllows.
    g->choose(900031);
    g->press(CURVEGUI_AREA, BFM_INPUT_MOUSERIGHT, 30, 10);
    EXPECT_EQ(curveOf(*g).getLimit(), vd::LimitNone);
}

TEST_F(CurveEditor, DeleteRemovesTheSelectionToo) {
    vd::CurveParam c = middle();
    ASSERT_TRUE(c.setCv(CVert(3, 0.7, 0.5, vd::InterpLinear), true)); // pixel (71, 25)
    ASSERT_TRUE(c.setCv(CVert(4, 0.3, 0.5, vd::InterpLinear), true)); // pixel (31, 25)
    auto g = open(c);
    // Selects vertex 3. The right press then picks vertex 4, and deleting removes both.
    click(*g, 71, 25);
    g->choose(900000);
    g->press(CURVEGUI_AREA, BFM_INPUT_MOUSERIGHT, 31, 25);
    EXPECT_EQ(curveOf(*g).getCvCount(), 3u) << "the picked 4 and the selected 3 are gone";
    EXPECT_NE(curveOf(*g).getCvById(2), nullptr);
    // The deleted vertices leave the selection too, so it is empty afterwards.
    EXPECT_TRUE(area(*g).selection().empty());
}

TEST_F(CurveEditor, BakeNeedsAFormulaAndChangesNothingOverTime) {
    // "(" does not parse, so the curve has no expression to bake.
    vd::CurveParam none(0.0, 1.0, std::map<double, double>{}, true, "(");
    ASSERT_FALSE(none.hasExpression());
    auto g = open(none);
    g->choose(900026);
    g->press(CURVEGUI_AREA, BFM_INPUT_MOUSERIGHT, 30, 10);
    // Bake is disabled without a formula, and choosing it yields answer 0.
    EXPECT_EQ(host::utf8(g->popups().at(0).menu.GetString(900026)), "Bake Formula&d&");
    EXPECT_EQ(g->popups().at(0).answer, 0);

    vd::CurveParam timed = middle();
    // A formula using t is not baked: the entry is enabled, but the curve keeps its vertices and
    // its expression text.
    ASSERT_TRUE(timed.setExpression("t*x"));
    auto t = open(timed);
    t->choose(900026);
    t->press(CURVEGUI_AREA, BFM_INPUT_MOUSERIGHT, 30, 10);
    EXPECT_EQ(host::utf8(t->popups().back().menu.GetString(900026)), "Bake Formula");
    EXPECT_EQ(curveOf(*t).getCvCount(), 3u);
    EXPECT_EQ(curveOf(*t).getExpressionText(), "t*x");
}

// The dialog part

TEST_F(CurveEditor, LayoutPerMode) {
    // The log is shared across editors. Only entries added from here on belong to this editor.
    std::size_t const start = host.dialogLog().size();
    auto g = open(middle());
    std::vector<std::string> const small = {
        "GroupBegin 10062 flags 56 cols 1 rows 0 \"\" groupflags 0",
        "AddUserArea 10052 flags 56 min 280 45",
        "GroupEnd",
        "AttachUserArea 10052 flags 4",
    };
    EXPECT_EQ(std::vector<std::string>(host.dialogLog().begin() + std::ptrdiff_t(start), host.dialogLog().end()), small);
    // The minimized layout creates no field gadgets.
    EXPECT_EQ(g->gadget(CURVEGUI_X), nullptr);

    std::size_t const again = host.dialogLog().size();
    // Switching mode flushes and rebuilds the group, reattaches the area and reports the layout
    // change, as logged below.
    g->setLayoutMode(LAYOUTMODE_MAXIMIZED);
    std::vector<std::string> const big = {
        "LayoutFlushGroup 10062",
        "GroupBegin 10062 flags 56 cols 1 rows 0 \"\" groupflags 0",
        "AddUserArea 10052 flags 56 min 280 45",
        "GroupBegin 10063 flags 8 cols 0 rows 1 \"\" groupflags 0",
        "AddStaticText 10065 flags 0 size 0 0 \"X\" border 0",
        "AddEditNumberArrows 10064 flags 0 size 60 10",
        "AddStaticText 10067 flags 0 size 0 0 \"Y\" border 0",
        "AddEditNumberArrows 10066 flags 0 size 60 10",
        "GroupEnd",
        "GroupBegin 10063 flags 8 cols 0 rows 1 \"\" groupflags 0",
        "AddStaticText 10069 flags 0 size 0 0 \"Min\" border 0",
        "AddEditNumberArrows 10068 flags 0 size 60 10",
        "AddStaticText 10071 flags 0 size 0 0 \"Max\" border 0",
        "AddEditNumberArrows 10070 flags 0 size 60 10",
        "GroupEnd",
        "GroupBegin 10063 flags 56 cols 0 rows 1 \"\" groupflags 0",
        "AddStaticText 10073 flags 0 size 0 0 \"f(x)\" border 0",
        "AddEditText 10072 flags 56 size 40 10",
        "GroupEnd",
        "GroupEnd",
        "AttachUserArea 10052 flags 4",
        "LayoutChanged 10062",
    };
    EXPECT_EQ(std::vector<std::string>(host.dialogLog().begin() + std::ptrdiff_t(again), host.dialogLog().end()), big);
    ASSERT_NE(g->gadget(CURVEGUI_X), nullptr);
    // The X field is disabled while no vertex is selected.
    EXPECT_FALSE(g->gadget(CURVEGUI_X)->enabled) << "no vertex selected";
    EXPECT_EQ(g->gadget(CURVEGUI_MAX)->value, 1.0);
    EXPECT_NE(g->area(CURVEGUI_AREA), nullptr) << "the area is attached again";
}

TEST_F(CurveEditor, FieldsShowAndEditTheCurve) {
    vd::CurveParam c = middle();
    ASSERT_TRUE(c.setExpression("x*1.23456789"));
    // Unit 2 in the maximized layout: Y, Min and Max show degrees, while X stays a plain number.
    auto g = open(c, 2, LAYOUTMODE_MAXIMIZED);
    EXPECT_EQ(g->gadget(CURVEGUI_Y)->format, FORMAT_DEGREE);
    EXPECT_EQ(g->gadget(CURVEGUI_X)->format, FORMAT_REAL);
    EXPECT_EQ(g->gadget(CURVEGUI_MIN)->format, FORMAT_DEGREE);
    EXPECT_EQ(g->gadget(CURVEGUI_X)->step, 0.1);
    EXPECT_EQ(g->gadget(CURVEGUI_X)->max, 1e308);
    EXPECT_EQ(host::utf8(g->gadget(CURVEGUI_FORMULA)->text), "x*1.23456789") << "the exact text";

    // A click selects the vertex; the area's report makes the dialog fill the fields.
    click(*g, 51, 25);
    EXPECT_TRUE(g->gadget(CURVEGUI_X)->enabled);
    EXPECT_EQ(g->gadget(CURVEGUI_X)->value, 0.5);
    EXPECT_EQ(g->gadget(CURVEGUI_Y)->value, 0.5);

    g->clearMessages();
    // Entering a number moves the selected vertex and sends one message to the parent, carrying
    // the dialog's id and the entered value.
    EXPECT_TRUE(g->enterFloat(CURVEGUI_X, 0.3));
    EXPECT_EQ(curveOf(*g).getCvById(2)->getX(), 0.3);
    ASSERT_EQ(g->parentMessages().size(), 1u);
    EXPECT_EQ(g->parentMessages()[0].msg.GetInt32(0x6D656964), 7000);
    EXPECT_EQ(g->parentMessages()[0].msg.GetFloat(BFM_ACTION_VALUE), 0.3) << "a copy of the message";

    EXPECT_TRUE(g->enterFloat(CURVEGUI_Y, 3.0));
    EXPECT_EQ(curveOf(*g).getCvById(2)->getY(), 3.0);
    // Trace: the vertices now span 0 .. 3. A tenth above, 0.3, gives max 3.3.
    EXPECT_NEAR(curveOf(*g).getMax(), 3.3, 1e-12) << "widened to the new y";
    EXPECT_TRUE(g->enterFloat(CURVEGUI_MIN, -4.0));
    EXPECT_EQ(curveOf(*g).getMin(), -4.0);
    EXPECT_TRUE(g->enterFloat(CURVEGUI_MAX, 8.0));
    EXPECT_EQ(curveOf(*g).getMax(), 8.0);
    EXPECT_TRUE(g->enterText(CURVEGUI_FORMULA, String("x*9.87654321")));
    EXPECT_EQ(curveOf(*g).getExpressionText(), "x*9.87654321");
    // "x*(" does not parse, so the earlier expression is kept.
    EXPECT_TRUE(g->enterText(CURVEGUI_FORMULA, String("x*(")));
    EXPECT_EQ(curveOf(*g).getExpressionText(), "x*9.87654321") << "a refused text changes nothing";

    GeData const v = g->value();
    auto const* held = static_cast<CurveDataType const*>(v.GetCustomDataType(PluginId::CurveDataType));
    ASSERT_NE(held, nullptr);
    EXPECT_TRUE(held->curve == curveOf(*g));
    // A value that holds no curve is refused.
    EXPECT_FALSE(g->setValue(GeData(1.0))) << "no curve value";
}

TEST_F(CurveEditor, KnotAccessNeedsExactlyOneSelectedVertex) {
    vd::CurveParam c = middle();
    ASSERT_TRUE(c.setCv(CVert(3, 0.7, 0.5, vd::InterpLinear), true));
    auto g = open(c);
    double x = -1, y = -1;
    // With no vertex selected, reading and writing the knot both fail.
    EXPECT_FALSE(area(*g).getCurrentKnot(x, y));
    EXPECT_FALSE(area(*g).setCurrentKnotX(0.2));
    click(*g, 51, 25);
    EXPECT_TRUE(area(*g).getCurrentKnot(x, y));
    EXPECT_EQ(x, 0.5);
    // Returns the curve's answer for the write. Vertex 3 already sits at x 0.7, so the curve keeps
    // vertex 2 at 0.5.
    EXPECT_TRUE(area(*g).setCurrentKnotX(0.7)) << "the curve's answer: the vertex exists";
    EXPECT_EQ(curveOf(*g).getCvById(2)->getX(), 0.5) << "refused: another vertex has that x";
    g->holdKey(0xF010, true);
    click(*g, 71, 25);
    // With two vertices selected, knot access fails again.
    EXPECT_FALSE(area(*g).getCurrentKnot(x, y)) << "two selected";
    EXPECT_FALSE(area(*g).setCurrentKnotY(0.1));
}

TEST(CurveGuiFactory, AllocAndFree) {
    PluginHost host;
    ASSERT_TRUE(host.start());
    // The curve GUI plugin must be registered once the host has started.
    CustomGuiData* gui = FindCustomGui(PluginId::CurveGui);
    ASSERT_NE(gui, nullptr);
    GeDialog* d = gui->Alloc(BaseContainer());
    // Alloc with empty settings must yield the editor dialog type that the fixture's editor()
    // casts to.
    ASSERT_NE(dynamic_cast<iCurveGui*>(d), nullptr);
    gui->Free(d, nullptr); // nothing without the user data
    gui->Free(nullptr, d);
    gui->Free(d, d);
}

} // namespace
