/*
 * Turns mouse input in the curve area into edits of the curve it points to. `InputEvent` sends a
 * left press to `leftButton`, which either adds a vertex on a Ctrl click or picks, selects and
 * then drags. A right press goes to `rightButton`, which builds and runs a context menu. `drag`
 * polls the left button until it is released and, on each step, moves the picked handle or every
 * selected vertex by the mouse delta, letting the curve's `setCv` accept or refuse each move. The
 * range is then widened and a change is reported. The menu's value presets come from one table per
 * unit.
 */
#include <cmath>
#include <cstdint>
#include <vector>

#include "CurveGui.h"

namespace {

using CVert = vd::CurveParam::CVert;

/// The host key whose state adds a clicked vertex to the selection.
constexpr Int32 kAddToSelectionKey = 0xF010;
/// Moves below this fraction of the area are no moves.
constexpr double kMinMove = 0.0001;
constexpr Int32 kMenuFlags = 72;
constexpr Int32 kMenuAtMouse = 0x7FFFFFFF;

// Menu entries.
enum : Int32 {
    // Preset ids (900002 to 900014) lie between kMenuValues and kMenuAdd, and each submenu uses
    // the four ids after its First entry, so no two choices share an id.
    kMenuDelete = 900000,
    kMenuValues = 900001,
    kMenuAdd = 900015,
    kMenuAddFirst = 900016,
    kMenuInterpolation = 900021,
    kMenuInterpolationFirst = 900022,
    kMenuBake = 900026,
    kMenuLimits = 900027,
    kMenuLimitFirst = 900028,
    kMenuFit = 900035,
};
// Each submenu container holds its title under this id, beside its entries.
constexpr Int32 kSubMenuTitle = 1;

constexpr double kPi = 3.141592653589793;
constexpr double kPhi = 3.8832221;

/// The value presets of the menu: entry id, label and value per unit (3 metres, 2 degrees,
/// 1 percent, 0 plain).
struct Preset {
    Int32 id;
    char const* label;
    double value;
};
// The metres, percent and plain tables use the same ids with the same values, and 900008 is 0 in
// all four tables, so an id alone gives one value whichever table it is found in.
Preset const kMetres[] = {{900005, "200 m", 2},    {900006, "100 m", 1},   {900007, "50 m", 0.5},
                          {900008, "0 m", 0},      {900009, "-50 m", -0.5}, {900010, "-100 m", -1},
                          {900011, "-200 m", -2}};
Preset const kDegrees[] = {{900002, "222.492 \xC2\xB0 (phi)", kPhi}, {900003, "180 \xC2\xB0", kPi},
                           {900004, "90 \xC2\xB0", kPi / 2},        {900008, "0 \xC2\xB0", 0},
                           {900012, "-90 \xC2\xB0", -kPi / 2},      {900013, "-180 \xC2\xB0", -kPi},
                           {900014, "-222.492 \xC2\xB0 (phi)", -kPhi}};
Preset const kPercent[] = {{900005, "200 %", 2},    {900006, "100 %", 1},   {900007, "50 %", 0.5},
                           {900008, "0 %", 0},      {900009, "-50 %", -0.5}, {900010, "-100 %", -1},
                           {900011, "-200 %", -2}};
Preset const kPlain[] = {{900005, "2.0", 2},    {900006, "1.0", 1},   {900007, "0.5", 0.5}, {900008, "0.0", 0},
                         {900009, "-0.5", -0.5}, {900010, "-1.0", -1}, {900011, "-2.0", -2}};

// Copies a whole table into a vector, so every unit's presets can be returned alike.
template <std::size_t N> std::vector<Preset> all(Preset const (&table)[N]) {
    return std::vector<Preset>(table, table + N);
}

std::vector<Preset> presetsFor(int unit) {
    switch (unit) {
    case 3:
        return all(kMetres);
    case 2:
        return all(kDegrees);
    case 1:
        return all(kPercent);
    default:
        return all(kPlain);
    }
}

/// The value of a preset entry of any unit; false for another entry.
bool presetValue(Int32 id, double& value) {
    // The first match wins: 900003 yields pi from the degrees table, and 900006 yields 1 from the
    // plain table.
    for (int unit = 0; unit <= 3; ++unit)
        for (Preset const& p : presetsFor(unit))
            if (p.id == id) {
                value = p.value;
                return true;
            }
    return false;
}

// The markers appended to the loaded string tick or disable the menu entry.
String entry(Int32 stringId, bool ticked = false, bool disabled = false) {
    String s = GeLoadString(stringId);
    if (ticked)
        s += String("&c&");
    if (disabled)
        s += String("&d&");
    return s;
}

bool isBezier(CVert const& cv) {
    return cv.getInterpolation() == vd::InterpBezierMirrored || cv.getInterpolation() == vd::InterpBezierFree;
}

} // namespace

Bool CurveGui::InputEvent(BaseContainer const& msg) {
    // Only mouse events are handled; a press is consumed, anything else is left to the host.
    if (!curve_ || msg.GetInt32(BFM_INPUT_DEVICE) != BFM_INPUT_MOUSE)
        return false;
    Int32 const channel = msg.GetInt32(BFM_INPUT_CHANNEL);
    bool const pressed = msg.GetInt32(BFM_INPUT_VALUE) != 0;
    Int32 mx = msg.GetInt32(BFM_INPUT_X), my = msg.GetInt32(BFM_INPUT_Y);
    // The position arrives in global coordinates and is made local to the area before any pick or
    // mapping.
    Global2Local(&mx, &my);
    if (channel == BFM_INPUT_MOUSELEFT && pressed) {
        leftButton(msg, mx, my);
        return true;
    }
    if (channel == BFM_INPUT_MOUSERIGHT && pressed) {
        rightButton(mx, my);
        return true;
    }
    return false;
}

bool CurveGui::pick(Int32 mx, Int32 my, bool handles, Pick& hit) {
    vd::CurveParam const& c = curve_->curve;
    // Hit when both offsets are below 5 px, that is, within -4 to 4 pixels of the point.
    auto near = [&](double x, double y) {
        int px = 0, py = 0;
        GetLocalPos(x, y, px, py);
        // In 64 bits: the mouse may lie anywhere in the int range.
        return std::abs(std::int64_t(mx) - px) < pick_rect_size_ &&
               std::abs(std::int64_t(my) - py) < pick_rect_size_;
    };
    unsigned const n = c.getCvCount();
    // Vertices are tested in curve order and the first hit wins. Handles count only when asked for
    // and only on selected Bezier vertices; the first vertex has no in handle and the last has no
    // out handle.
    for (unsigned i = 0; i < n; ++i) {
        CVert const& cv = *c.getCv(i);
        // The handles of a selected Bezier vertex lie over other things and win over its vertex.
        if (handles && isBezier(cv) && selected_.contains(cv.getId())) {
            if (i > 0 && near(cv.getInX(), cv.getInY())) {
                hit = {cv.getId(), 1};
                return true;
            }
            if (i + 1 < n && near(cv.getOutX(), cv.getOutY())) {
                hit = {cv.getId(), 2};
                return true;
            }
        }
        if (near(cv.getX(), cv.getY())) {
            hit = {cv.getId(), 0};
            return true;
        }
    }
    return false;
}

void CurveGui::sendChange() {
    BaseContainer report(BFM_ACTION);
    report.SetInt32(BFM_ACTION_ID, GetId());
    report.SetBool(BFM_ACTION_VALUE_CHANGED, true);
    SendParentMessage(report);
}

void CurveGui::leftButton(BaseContainer const& msg, Int32 mx, Int32 my) {
    vd::CurveParam& c = curve_->curve;
    // A Ctrl click adds a smooth vertex at the curve point under the mouse and leaves the
    // selection as it is.
    if (msg.GetInt32(BFM_INPUT_QUALIFIER) & QCTRL) {
        double x = 0.0, y = 0.0;
        curvePoint(mx, my, x, y);
        c.addCv(x, y, vd::InterpSmooth);
        Redraw();
        sendChange();
        return;
    }
    if (msg.GetBool(BFM_INPUT_DOUBLECLICK))
        return;
    Pick hit;
    // A click on nothing changes neither the selection nor the curve.
    if (!pick(mx, my, true, hit))
        return;
    // A handle hit leaves the selection unchanged.
    if (hit.handle == 0) {
        // A click on a selected vertex keeps the selection, so that several vertices drag
        // together; a click on another one starts a new selection unless the key is held.
        if (!selected_.contains(hit.id)) {
            BaseContainer key;
            bool const held = GetInputState(BFM_INPUT_KEYBOARD, kAddToSelectionKey, key) &&
                              key.GetInt32(BFM_INPUT_VALUE) != 0;
            if (!held)
                selected_.clear();
        }
        selected_.insert(hit.id);
    }
    drag(hit, mx, my);
}

void CurveGui::drag(Pick const& hit, Int32 mx, Int32 my) {
    vd::CurveParam& c = curve_->curve;
    Frame const f = frame();
    double lo = 0.0, hi = 1.0;
    // The frame and shown range are taken once, so the scale stays fixed while the drag widens or
    // narrows the range.
    shownRange(lo, hi);
    Int32 lx = mx, ly = my;
    BaseContainer state;
    while (GetInputState(BFM_INPUT_MOUSE, BFM_INPUT_MOUSELEFT, state) && state.GetInt32(BFM_INPUT_VALUE) != 0) {
        label_ = hit.handle == 0;
        labelId_ = static_cast<int>(hit.id);
        Int32 cx = state.GetInt32(BFM_INPUT_X), cy = state.GetInt32(BFM_INPUT_Y);
        Global2Local(&cx, &cy);
        // Example: with w = 296, a 59 px move right gives dx = 0.2. With h = 41 and range 0 to 1,
        // a 10 px move down gives dy = 0.25 and a target 0.25 lower.
        double const dx = (double(cx) - lx) / std::max(f.w - 1, 1);
        double const dy = (double(cy) - ly) / std::max(f.h - 1, 1);
        // A handle drag moves only its own vertex; a vertex drag moves every selected vertex.
        std::vector<unsigned> const ids =
            hit.handle ? std::vector<unsigned>{hit.id} : std::vector<unsigned>(selected_.begin(), selected_.end());
        bool moved = false;
        for (unsigned id : ids) {
            // Each move is validated on its own; a refused one is lost, since the next step
            // measures from the mouse, not from the vertex.
            if (CVert const* cv = c.getCvById(id); cv && std::abs(dx) > kMinMove) {
                CVert copy = *cv;
                if (hit.handle == 1)
                    copy.moveInTangentByX(dx);
                else if (hit.handle == 2)
                    copy.moveOutTangentByX(dx);
                else
                    copy.moveByX(dx);
                // The edited copy is offered whole, and the curve either takes it or keeps the
                // vertex as it was.
                moved = c.setCv(copy, false) || moved;
            }
            // The vertex is looked up again so that the y step starts from what the x step left.
            if (CVert const* cv = c.getCvById(id); cv && std::abs(dy) > kMinMove) {
                double const base = hit.handle == 1 ? cv->getInY() : hit.handle == 2 ? cv->getOutY() : cv->getY();
                // Screen y grows downward. A drag far past the range stops at the largest value a
                // curve holds.
                double const target = clampToFixed(c, vd::CurveParam::clampValue(base + dy * (lo - hi)));
                CVert copy = *cv;
                if (hit.handle == 1)
                    copy.moveInTangentByY(target - base);
                else if (hit.handle == 2)
                    copy.moveOutTangentByY(target - base);
                else
                    copy.moveToY(target);
                moved = c.setCv(copy, false) || moved;
            }
        }
        if (moved)
            Redraw();
        lx = cx;
        ly = cy;
    }
    // Only vertex drags widen the range, and not when both limits are fixed.
    if (hit.handle == 0 && c.getLimit() != vd::LimitBoth)
        c.limitsEnlarge();
    label_ = 0;
    // Clearing label_ hides the label at the next draw.
    labelId_ = static_cast<int>(c.getCvCount());
    sendChange();
}

void CurveGui::rightButton(Int32 mx, Int32 my) {
    vd::CurveParam& c = curve_->curve;
    Pick hit;
    // Handles are not picked here, so a right click on a handle counts as a miss unless it also
    // lies on a vertex.
    CVert const* cv = pick(mx, my, false, hit) ? c.getCvById(hit.id) : nullptr;

    BaseContainer menu;
    if (!cv) {
        BaseContainer add;
        add.SetString(kSubMenuTitle, GeLoadString(10089));
        for (Int32 i = 0; i < 4; ++i)
            add.SetString(kMenuAddFirst + i, entry(10090 + i));
        menu.SetContainer(kMenuAdd, add);
    } else {
        // The vertices with ids 0 and 1 get a disabled Delete entry and a disabled mirrored Bezier
        // entry.
        bool const end = cv->getId() <= 1;
        menu.SetString(kMenuDelete, entry(10074, false, end));
        BaseContainer interpolation;
        interpolation.SetString(kSubMenuTitle, GeLoadString(10094));
        for (Int32 i = 0; i < 4; ++i)
            interpolation.SetString(kMenuInterpolationFirst + i,
                                    entry(10095 + i, cv->getInterpolation() == i,
                                          end && i == vd::InterpBezierMirrored));
        menu.SetContainer(kMenuInterpolation, interpolation);
        BaseContainer values;
        values.SetString(kSubMenuTitle, GeLoadString(10075));
        for (Preset const& p : presetsFor(unit_)) {
            // A fixed bound leaves out the presets beyond it.
            if ((c.hasMaxLimit() && c.getMax() < p.value) || (c.hasMinLimit() && c.getMin() > p.value))
                continue;
            values.SetString(p.id, String(p.label));
        }
        menu.SetContainer(kMenuValues, values);
    }
    menu.SetString(0, String());
    menu.SetString(kMenuBake, entry(10099, false, !c.hasExpression()));
    BaseContainer limits;
    limits.SetString(kSubMenuTitle, GeLoadString(10100));
    for (Int32 i = 0; i < 4; ++i)
        limits.SetString(kMenuLimitFirst + i, entry(10101 + i, c.getLimit() == vd::LimitBoth - i));
    menu.SetContainer(kMenuLimits, limits);
    menu.SetString(kMenuFit, GeLoadString(10107));

    // Choice 0 skips the redraw, but the change is still reported at the end.
    Int32 const chosen = ShowPopupMenu(nullptr, kMenuAtMouse, kMenuAtMouse, menu, kMenuFlags);
    double value = 0.0;
    // The hit vertex is removed only when its id is above 1; every selected id is then removed,
    // and the selection is emptied.
    if (chosen == kMenuDelete && cv) {
        if (hit.id > 1)
            c.removeCvById(hit.id);
        for (unsigned id : selected_)
            c.removeCvById(id);
        selected_.clear();
    } else if (cv && presetValue(chosen, value)) {
        c.setCvYById(hit.id, value);
        if (c.getLimit() != vd::LimitBoth)
            c.limitsEnlarge();
    } else if (chosen >= kMenuAddFirst && chosen < kMenuAddFirst + 4) {
        double x = 0.0, y = 0.0;
        curvePoint(mx, my, x, y);
        // The submenu's index is passed as the new vertex's interpolation, placed at the
        // right-click point.
        c.addCv(x, y, chosen - kMenuAddFirst);
    } else if (cv && chosen >= kMenuInterpolationFirst && chosen < kMenuInterpolationFirst + 4) {
        c.setCvInterpolationById(hit.id, chosen - kMenuInterpolationFirst);
    } else if (chosen == kMenuBake) {
        // Replaces the formula with 20 linear vertices.
        c.bakeExpression(20, vd::InterpLinear);
    } else if (chosen >= kMenuLimitFirst && chosen < kMenuLimitFirst + 4) {
        c.setLimit(vd::LimitBoth - (chosen - kMenuLimitFirst));
    } else if (chosen == kMenuFit) {
        c.limitsBestFit();
    }
    if (chosen)
        Redraw();
    sendChange();
}
