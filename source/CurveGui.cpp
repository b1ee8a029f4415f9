/*
 * Draws a curve in a host user area, maps between curve coordinates and pixels, and builds the
 * editor dialog around that area. The dialog `iCurveGui` keeps its own `CurveDataType`. `SetData`
 * copies the host's value into it, `InitValues` refreshes the fields and the area's flags, and
 * `Command` applies each edit to that copy before reporting the whole curve to the parent.
 * `CurveGui` holds a pointer to the same copy. It spreads x from 0 to 1 across the inner width and
 * y over the shown range, then draws the fill or outline column by column, followed by the zero
 * line, the formula mark, the vertex markers and a drag label. The factory allocates the dialog
 * without throwing.
 */
#include "CurveGui.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "PluginIds.h"
#include "StdString.h"

namespace {

// Layout arguments as the host takes them.
constexpr Int32 kScaleFit = 56;
constexpr Int32 kFieldRowFlags = 8;
constexpr Int32 kAreaAttachFlags = 4;

// Host colour ids.
constexpr Int32 kColBackground = 1000;
constexpr Int32 kColAmbiguous = 1017;
constexpr Int32 kColZeroLine = 1007;
constexpr Int32 kColShadow = 1102;
constexpr Int32 kColDisabled = 1103;
constexpr Int32 kColTextBack = 999;
constexpr Int32 kColLabel = 998;
constexpr Int32 kColMarkDisabled = 1159;

// RGB colours with components from 0 to 1, used where a fixed colour rather than a host colour id
// is drawn: grey fill, black and orange vertices, red formula mark.
Vector64 const kGrey(0.5, 0.5, 0.5);
Vector64 const kBlack(0.0, 0.0, 0.0);
Vector64 const kOrange(1.0, 0.4, 0.0);
Vector64 const kRed(1.0, 0.0, 0.0);

constexpr double kPi = 3.141592653589793;
// The entry fields accept nearly the whole double range, so they clamp nothing themselves; the
// curve's setters decide which values hold.
constexpr double kFieldRange = 1e308;
constexpr double kFieldStep = 0.1;

/// A pixel coordinate truncated toward zero, kept far inside the int range so that a vertex far
/// outside the shown range cannot overflow the conversion; NaN, which no pixel has, becomes 0.
int toPixel(double v) {
    // Examples: 12.7 gives 12, -3.9 gives -3, 5e12 gives 1000000000.
    if (std::isnan(v))
        return 0;
    return static_cast<int>(std::clamp(v, -1e9, 1e9));
}

/// A formula that only passes the curve's value through shows no mark.
bool showsFormula(vd::CurveParam const& c) {
    std::string const text = c.getExpression();
    // An empty text means the curve has no formula at all.
    return !text.empty() && text != "id" && text != "id(x)";
}

} // namespace

// The user area

CurveGui::CurveGui(CurveDataType* curve, int unit) : curve_(curve), unit_(unit) {}

// The inner size is the whole size less both borders; for example, a width of 300 with side
// borders of 2 each gives w = 296.
CurveGui::Frame CurveGui::frame() const {
    Frame f;
    GetBorderSize(bordertype_, &f.l, &f.t, &f.r, &f.b);
    f.w = GetWidth() - f.l - f.r;
    f.h = GetHeight() - f.t - f.b;
    return f;
}

// Example: min = max = 3 is shown as 2.5 to 3.5.
void CurveGui::shownRange(double& lo, double& hi) const {
    lo = curve_->curve.getMin();
    hi = curve_->curve.getMax();
    // A range of no height has no vertical scale; show a unit span around the value instead.
    if (lo == hi) {
        lo -= 0.5;
        hi += 0.5;
    }
}

// Without a curve, px and py keep what the caller put in; every caller here starts them at 0.
void CurveGui::GetLocalPos(double x, double y, int& px, int& py) {
    if (!curve_)
        return;
    Frame const f = frame();
    double lo = 0.0, hi = 1.0;
    shownRange(lo, hi);
    // Example with t = b = 2 and h = 41: y at lo gives v = 0 and py = 38 + 2 = 40; y at hi gives
    // py = 2. With l = 2 and w = 296, x = 0.5 gives px = 149 (147.5 + 2 truncated).
    double const v = (y - lo) / (hi - lo);
    px = toPixel(x * (f.w - 1) + f.l);
    // The bottom border enters the vertical scale once more: min lies b pixels above the inner
    // bottom edge.
    py = toPixel((1.0 - v) * (f.h - 1 - f.b) + f.t);
}

// x = (mx - l) / w, so the inner left edge gives 0; y falls from hi at the inner top edge by the
// whole range per inner height. std::max keeps a zero-sized area from dividing by zero.
void CurveGui::curvePoint(Int32 mx, Int32 my, double& x, double& y) const {
    Frame const f = frame();
    double lo = 0.0, hi = 1.0;
    shownRange(lo, hi);
    // In doubles: a position the host reports far outside the area must not overflow an int.
    x = (double(mx) - f.l) / std::max(f.w, 1);
    // The range is finite and so is its width; a pixel far outside it gives at most the largest
    // value a curve holds.
    y = vd::CurveParam::clampValue(lo + (1.0 - (double(my) - f.t) / std::max(f.h, 1)) * (hi - lo));
}

bool CurveGui::getCurrentKnot(double& x, double& y) const {
    if (!curve_ || selected_.size() != 1)
        return false;
    // A selected id that no vertex holds any longer (for example after a removal) yields false.
    vd::CurveParam::CVert const* cv = curve_->curve.getCvById(*selected_.begin());
    if (!cv)
        return false;
    x = cv->getX();
    y = cv->getY();
    return true;
}

bool CurveGui::setCurrentKnotX(double x) {
    if (!curve_ || selected_.size() != 1)
        return false;
    return curve_->curve.setCvXById(*selected_.begin(), x);
}

bool CurveGui::setCurrentKnotY(double y) {
    if (!curve_ || selected_.size() != 1)
        return false;
    if (!curve_->curve.setCvYById(*selected_.begin(), y))
        return false;
    // Runs only after the curve accepted the value, so a refused y leaves the range as it was.
    curve_->curve.limitsEnlarge();
    return true;
}

// Drawing

void CurveGui::DrawMsg(Int32, Int32, Int32, Int32, BaseContainer const&) {
    // Without a curve nothing is drawn, not even the border.
    if (!curve_)
        return;
    vd::CurveParam const& c = curve_->curve;
    Frame const f = frame();
    Int32 const width = GetWidth(), height = GetHeight();
    bool const enabled = IsEnabled();

    // The frame is drawn off screen first, so the background fill and the curve drawn over it
    // never show separately.
    OffScreenOn();
    // An ambiguous value shows only the ambiguous background and the border, with no curve, marks
    // or vertices.
    DrawSetPen(ambiguous_ ? kColAmbiguous : kColBackground);
    DrawRectangle(0, 0, width - 1, height - 1);
    if (!ambiguous_) {
        // The curve's own value per column (not the formula's); the column left of the inner
        // area only gives the first line its start.
        int px = 0;
        // Columns run from l - 1 to l + w - 1, giving w + 1 rows; u runs from -1/w to (w - 1)/w.
        // Only py is used: the curve is sampled at u, and x is passed as 0.
        std::vector<int> rows;
        for (Int32 col = f.l - 1; col <= width - f.r - 1; ++col) {
            double const u = f.w > 0 ? double(col - f.l) / f.w : 0.0;
            int py = 0;
            GetLocalPos(0.0, c.evaluateCurve(u), px, py);
            rows.push_back(py);
        }
        if (enabled) {
            DrawSetPen(kGrey);
            // Enabled: a vertical line from the bottom border up to the curve's row fills the area
            // under the curve; index 0 only supplies a start and is not filled.
            for (std::size_t i = 1; i < rows.size(); ++i) {
                Int32 const col = f.l - 1 + static_cast<Int32>(i);
                DrawLine(col, height - f.b, col, rows[i]);
            }
        } else {
            DrawSetPen(kColDisabled);
            // Disabled: the outline joins each row to the previous one, then the shadow pen
            // repeats it one pixel right and down.
            for (std::size_t i = 1; i < rows.size(); ++i) {
                Int32 const col = f.l - 1 + static_cast<Int32>(i);
                DrawLine(col - 1, rows[i - 1], col, rows[i]);
            }
            DrawSetPen(kColShadow);
            for (std::size_t i = 1; i < rows.size(); ++i) {
                Int32 const col = f.l - 1 + static_cast<Int32>(i);
                DrawLine(col, rows[i - 1] + 1, col + 1, rows[i] + 1);
            }
        }

        int zx = 0, z = 0;
        GetLocalPos(0.0, 0.0, zx, z);
        // The zero line is drawn only when its row lies strictly between 0 and h; its shadow row
        // is tested separately.
        if (0 < z && z < f.h) {
            DrawSetPen(enabled ? kColZeroLine : kColDisabled);
            DrawLine(f.l, z, width - f.r, z);
        }
        if (!enabled && 0 < z + 1 && z + 1 < f.h) {
            DrawSetPen(kColShadow);
            DrawLine(f.l, z + 1, width - f.r, z + 1);
        }

        if (formula_) {
            if (enabled)
                DrawSetTextCol(kRed, kColTextBack);
            else
                DrawSetTextCol(kColMarkDisabled, kColTextBack);
            // The mark is shown when the GUI's formula flag is set; `InitValues` sets it from
            // `showsFormula`.
            DrawText(String("f(x)"), 3, 3);
        }

        // The vertices are drawn after the fill and the zero line so they lie on top; the label
        // comes last of all the curve parts.
        drawVertices(f, enabled);
        if (label_)
            drawLabel(f);
    }
    DrawBorder(bordertype_, 0, 0, width - 1, height - 1);
}

void CurveGui::drawVertices(Frame const& f, bool enabled) {
    vd::CurveParam const& c = curve_->curve;
    Int32 const width = GetWidth(), height = GetHeight();
    // With d = 2, a vertex marker is two overlapping rectangles. At (50, 20) they cover 49..51 by
    // 18..22 and 48..52 by 19..21: a 5 by 5 square with its corners cut.
    int const d = draw_rect_size_;
    // Every rectangle stays inside the border; one that lies wholly outside is not drawn.
    auto rect = [&](int x1, int y1, int x2, int y2) {
        x1 = std::max(x1, f.l);
        y1 = std::max(y1, f.t);
        x2 = std::min(x2, width - f.r);
        y2 = std::min(y2, height - f.b);
        if (x1 <= x2 && y1 <= y2)
            DrawRectangle(x1, y1, x2, y2);
    };
    auto square = [&](int x, int y, int half) { rect(x - half, y - half, x + half, y + half); };

    unsigned const n = c.getCvCount();
    for (unsigned i = 0; i < n; ++i) {
        vd::CurveParam::CVert const& cv = *c.getCv(i);
        bool const first = i == 0, last = i + 1 == n;
        bool const selected = selected_.contains(cv.getId());
        bool const bezier = cv.getInterpolation() == vd::InterpBezierMirrored ||
                            cv.getInterpolation() == vd::InterpBezierFree;
        int sx = 0, sy = 0, ix = 0, iy = 0, ox = 0, oy = 0;
        GetLocalPos(cv.getX(), cv.getY(), sx, sy);
        GetLocalPos(cv.getInX(), cv.getInY(), ix, iy);
        GetLocalPos(cv.getOutX(), cv.getOutY(), ox, oy);

        if (!enabled) {
            // Disabled vertices become 3 by 3 squares with a shadow, drawn only within one marker
            // size of the area; no handles are shown.
            if (-1 - (d - 1) < sx && sx < width + (d - 1) && -1 - (d - 1) < sy && sy < height + (d - 1)) {
                DrawSetPen(kColShadow);
                square(sx + 1, sy + 1, d - 1);
                DrawSetPen(kColDisabled);
                square(sx, sy, d - 1);
            }
            continue;
        }
        // A tangent line is drawn only for a selected non-linear vertex; the first vertex has no
        // in line and the last has no out line.
        if (selected && cv.getInterpolation() != vd::InterpLinear) {
            DrawSetPen(kBlack);
            if (!first)
                DrawLine(sx, sy, ix, iy);
            if (!last)
                DrawLine(sx, sy, ox, oy);
        }
        // A marker lying a full marker size outside the area is skipped; rect also clips every
        // part to the inner area.
        if (-d < sx && sx < width + d && -d < sy && sy < height + d) {
            DrawSetPen(selected ? kOrange : kBlack);
            rect(sx - d + 1, sy - d, sx + d - 1, sy + d);
            rect(sx - d, sy - d + 1, sx + d, sy + d - 1);
        }
        // Handle squares are drawn only on selected Bezier vertices, with the same first and last
        // exceptions.
        if (selected && bezier) {
            DrawSetPen(kBlack);
            if (!first)
                square(ix, iy, d - 1);
            if (!last)
                square(ox, oy, d - 1);
        }
    }
}

void CurveGui::drawLabel(Frame const& f) {
    vd::CurveParam const& c = curve_->curve;
    // Only the vertex whose id equals labelId_ is labelled, and the loop returns after the first
    // such vertex.
    for (unsigned i = 0; i < c.getCvCount(); ++i) {
        vd::CurveParam::CVert const& cv = *c.getCv(i);
        if (static_cast<int>(cv.getId()) != labelId_)
            continue;
        String y;
        // Unit 3 shows y with " m", unit 2 converts radians to degrees (y * 180 / pi), and unit 1
        // shows percent; for example, y = 0.25 with unit 1 reads "25 %".
        switch (unit_) {
        case 3:
            y = RealToString(cv.getY()) + String(" m");
            break;
        case 2:
            y = RealToString(cv.getY() * 180.0 / kPi) + String(" \xC2\xB0");
            break;
        case 1:
            y = RealToString(cv.getY() * 100.0) + String(" %");
            break;
        default:
            y = RealToString(cv.getY());
            break;
        }
        String const text = String("[") + RealToString(cv.getX()) + String(" | ") + y + String("]");
        int sx = 0, sy = 0;
        GetLocalPos(cv.getX(), cv.getY(), sx, sy);
        int offset = 0;
        // The text sits 10 px right of the vertex at its row when a font height still fits below;
        // otherwise it is raised by one font height. Text that would pass the right edge moves
        // left of the vertex by its own width.
        if (sy + DrawGetFontHeight() <= f.h)
            offset = 10;
        else
            sy -= DrawGetFontHeight();
        Int32 const textWidth = DrawGetTextWidth(text);
        if (sx + offset + textWidth > f.w)
            offset = -textWidth;
        DrawSetTextCol(kColLabel, kColTextBack);
        DrawText(text, sx + offset, sy);
        return;
    }
}

// The dialog part

iCurveGui::iCurveGui(BaseContainer const& settings, CUSTOMGUIPLUGIN* plugin)
    : iCustomGui(settings, plugin), settings_(settings), curve_(),
      area_(&curve_, settings.GetInt32(CURVE_PROP_UNIT, 0)) {}

Bool iCurveGui::CreateLayout() {
    GroupBegin(CURVEGUI_GROUP, kScaleFit, 1, 0, String(), 0);
    // The x, y, min, max and formula fields exist only in the maximized layout; the area alone is
    // built in every mode.
    AddUserArea(CURVEGUI_AREA, kScaleFit, 280, 45);
    if (GetLayoutMode() == LAYOUTMODE_MAXIMIZED) {
        auto field = [this](Int32 textId, Int32 fieldId) {
            AddStaticText(textId, 0, 0, 0, GeLoadString(textId), 0);
            AddEditNumberArrows(fieldId, 0, 60, 10);
        };
        GroupBegin(CURVEGUI_FIELDS, kFieldRowFlags, 0, 1, String(), 0);
        field(10065, CURVEGUI_X);
        field(10067, CURVEGUI_Y);
        GroupEnd();
        GroupBegin(CURVEGUI_FIELDS, kFieldRowFlags, 0, 1, String(), 0);
        field(10069, CURVEGUI_MIN);
        field(10071, CURVEGUI_MAX);
        GroupEnd();
        GroupBegin(CURVEGUI_FIELDS, kScaleFit, 0, 1, String(), 0);
        AddStaticText(10073, 0, 0, 0, GeLoadString(10073), 0);
        AddEditText(CURVEGUI_FORMULA, kScaleFit, 40, 10);
        GroupEnd();
    }
    GroupEnd();
    // The area is attached after the groups are closed, to the gadget that AddUserArea created
    // above.
    AttachUserArea(area_, CURVEGUI_AREA, kAreaAttachFlags);
    return true;
}

void iCurveGui::UpdateMaximized() {
    // The fields exist only in the maximized layout, so in any other mode nothing is set.
    if (GetLayoutMode() != LAYOUTMODE_MAXIMIZED)
        return;
    vd::CurveParam const& c = curve_.curve;
    Int32 const format = CurveUnitFormat(settings_.GetInt32(CURVE_PROP_UNIT, 0));
    double x = 0.0, y = 0.0;
    // Without exactly one selected vertex, both fields show 0 and are disabled.
    if (!area_.getCurrentKnot(x, y))
        x = y = 0.0;
    bool const one = area_.selection().size() == 1;
    SetFloat(CURVEGUI_X, x, -kFieldRange, kFieldRange, kFieldStep, FORMAT_REAL);
    Enable(CURVEGUI_X, one);
    // x is always a plain number; y, min and max use the number format of the settings' unit.
    SetFloat(CURVEGUI_Y, y, -kFieldRange, kFieldRange, kFieldStep, format);
    Enable(CURVEGUI_Y, one);
    SetFloat(CURVEGUI_MIN, c.getMin(), -kFieldRange, kFieldRange, kFieldStep, format);
    SetFloat(CURVEGUI_MAX, c.getMax(), -kFieldRange, kFieldRange, kFieldStep, format);
    // The exact text, so that confirming the field does not round the formula's constants.
    SetString(CURVEGUI_FORMULA, String(c.getExpressionText().c_str()));
}

Bool iCurveGui::InitValues() {
    UpdateMaximized();
    area_.setFormulaMark(showsFormula(curve_.curve));
    area_.setAmbiguous(tristate_ != 0);
    area_.Redraw();
    return true;
}

Bool iCurveGui::Command(Int32 id, BaseContainer const& msg) {
    vd::CurveParam& c = curve_.curve;
    Float v = 0.0;
    switch (id) {
    case CURVEGUI_X:
        GetFloat(id, v);
        area_.setCurrentKnotX(v);
        area_.Redraw();
        break;
    case CURVEGUI_Y:
        GetFloat(id, v);
        area_.setCurrentKnotY(v);
        area_.Redraw();
        break;
    case CURVEGUI_MIN:
    case CURVEGUI_MAX:
        GetFloat(id, v);
        // A value the curve refuses (beyond the values it holds) leaves the range; the field
        // shows the range again.
        if (!(id == CURVEGUI_MIN ? c.setMin(v) : c.setMax(v)))
            UpdateMaximized();
        area_.Redraw();
        break;
    case CURVEGUI_FORMULA: {
        String text;
        GetString(id, text);
        // A text that does not parse leaves the curve unchanged, but the change is still reported
        // below.
        setFormula(c, StdString(text, STRINGENCODING_8BIT));
        area_.Redraw();
        break;
    }
    // The area's own change reports carry this id; the fields are refreshed and the report is
    // passed on.
    case CURVEGUI_AREA:
        UpdateMaximized();
        break;
    default:
        // Unhandled ids are accepted without any report to the parent.
        return true;
    }
    // The report keeps the incoming message but carries this GUI's id and the whole current curve
    // as its value.
    BaseContainer report(msg);
    report.SetInt32(BFM_ACTION_ID, GetId());
    report.SetData(BFM_ACTION_VALUE_DATA, GetData().GetValue());
    SendParentMessage(report);
    return true;
}

Int32 iCurveGui::Message(BaseContainer const& msg, BaseContainer& result) {
    return iCustomGui::Message(msg, result);
}

Bool iCurveGui::SetData(TriState<GeData> const& tristate) {
    auto const* value =
        static_cast<CurveDataType const*>(tristate.GetValue().GetCustomDataType(PluginId::CurveDataType));
    // A value of another type is refused, and the editor keeps its curve.
    if (!value)
        return false;
    curve_.curve = value->curve;
    // A set tristate flag puts the area into its ambiguous look through `InitValues`.
    tristate_ = tristate.GetTri() ? 1 : 0;
    return InitValues();
}

TriState<GeData> iCurveGui::GetData() {
    return TriState<GeData>(GeData(PluginId::CurveDataType, curve_));
}

void iCurveGui::LayoutModeChanged() {
    // The group is emptied and rebuilt for the new mode; the fields it creates start empty, so
    // they are filled again before the layout is redone.
    LayoutFlushGroup(CURVEGUI_GROUP);
    CreateLayout();
    UpdateMaximized();
    LayoutChanged(CURVEGUI_GROUP);
}

// The factory

GeDialog* CurveGuiData::Alloc(BaseContainer const& settings) {
    // `std::nothrow` turns a failed allocation into the null result the caller checks.
    return new (std::nothrow) iCurveGui(settings, GetPlugin());
}

void CurveGuiData::Free(GeDialog* dialog, void* userData) {
    if (!dialog || !userData)
        return;
    delete static_cast<iCurveGui*>(static_cast<GeDialog*>(userData));
}
