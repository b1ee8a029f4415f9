#pragma once
/// The curve editor: the host custom GUI that the attribute manager shows for every curve
/// parameter. `iCurveGui` is its dialog part (its own copy of the curve, the layout and, in the
/// expanded layout mode, five entry fields); `CurveGui` is the user area that draws the curve and
/// turns mouse input into validated curve edits.

#include <set>

#include "CurveDataType.h"
#include "c4d.h"

/// Gadget ids of the editor's layout.
enum : Int32 {
    CURVEGUI_GROUP = 10062,
    CURVEGUI_FIELDS = 10063,
    CURVEGUI_AREA = 10052,
    CURVEGUI_X = 10064,
    CURVEGUI_Y = 10066,
    CURVEGUI_MIN = 10068,
    CURVEGUI_MAX = 10070,
    CURVEGUI_FORMULA = 10072,
};

/// The drawing and input area of the editor. It edits the curve it was given (not owned).
class CurveGui : public GeUserArea {
public:
    /// The host border type drawn and measured around the curve.
    static int const bordertype_ = 1;
    /// Pick distance in pixels: a point is hit when both distances are below it.
    static int const pick_rect_size_ = 5;
    /// Half size of a vertex marker in pixels.
    static int const draw_rect_size_ = 2;

    CurveGui(CurveDataType* curve, int unit);
    ~CurveGui() override = default;

    void DrawMsg(Int32 x1, Int32 y1, Int32 x2, Int32 y2, BaseContainer const& msg) override;
    Bool InputEvent(BaseContainer const& msg) override;

    /// The pixel of the curve point (x, y), truncated toward zero; nothing without a curve.
    void GetLocalPos(double x, double y, int& px, int& py);
    /// x and y of the one selected vertex; false unless exactly one id is selected and a vertex
    /// has it.
    bool getCurrentKnot(double& x, double& y) const;
    /// Moves the one selected vertex; false unless exactly one id is selected or when the curve
    /// refuses the move.
    bool setCurrentKnotX(double x);
    /// Moves the one selected vertex vertically and widens the range to it.
    bool setCurrentKnotY(double y);

    void setFormulaMark(bool on) { formula_ = on; }
    void setAmbiguous(bool on) { ambiguous_ = on; }
    std::set<unsigned> const& selection() const { return selected_; }
    void setUnit(int unit) { unit_ = unit; }

private:
    /// The area's border sizes and inner size.
    struct Frame {
        Int32 l = 0, t = 0, r = 0, b = 0, w = 0, h = 0;
    };
    /// The picked point: a vertex, or its in (1) or out (2) handle.
    struct Pick {
        unsigned id = 0;
        int handle = 0;
    };
    Frame frame() const;
    /// The vertical range the area shows: the curve's, or a unit span around its value when
    /// min equals max.
    void shownRange(double& lo, double& hi) const;
    /// The curve point under an area pixel.
    void curvePoint(Int32 mx, Int32 my, double& x, double& y) const;
    bool pick(Int32 mx, Int32 my, bool handles, Pick& hit);
    void drawVertices(Frame const& f, bool enabled);
    void drawLabel(Frame const& f);
    void leftButton(BaseContainer const& msg, Int32 mx, Int32 my);
    void drag(Pick const& hit, Int32 mx, Int32 my);
    void rightButton(Int32 mx, Int32 my);
    void sendChange();

    CurveDataType* curve_;
    int formula_ = 0;
    int ambiguous_ = 0;
    int unit_ = 0;
    int label_ = 0;
    std::set<unsigned> selected_;
    int labelId_ = 0;
};

/// The dialog part of the editor.
class iCurveGui : public iCustomGui {
public:
    iCurveGui(BaseContainer const& settings, CUSTOMGUIPLUGIN* plugin);
    ~iCurveGui() override = default;

    Bool CreateLayout() override;
    Bool InitValues() override;
    Bool Command(Int32 id, BaseContainer const& msg) override;
    Int32 Message(BaseContainer const& msg, BaseContainer& result) override;
    Bool CustomGuiLayoutChanged() override { return true; }
    Bool SetDefaultForResEdit() override { return true; }
    Bool SetData(TriState<GeData> const& tristate) override;
    TriState<GeData> GetData() override;
    void LayoutModeChanged() override;

    /// Shows the selected vertex, the range and the formula in the fields of the expanded layout.
    void UpdateMaximized();

    CurveGui& area() { return area_; }
    CurveDataType const& curve() const { return curve_; }

private:
    BaseContainer settings_;
    CurveDataType curve_;
    CurveGui area_;
    int tristate_ = 0;
};
