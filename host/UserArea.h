#pragma once
/// User areas: a gadget the plug-in draws itself and that takes mouse input. The stand-in draws
/// nothing: every draw call is recorded with the colour it draws in, the border and font metrics
/// are the stand-in's own, and mouse and keyboard states come from what the test scripted
/// (host/README.md).

#include <string>
#include <vector>

#include "BaseContainer.h"
#include "HostMath.h"
#include "HostString.h"

class GeDialog;

namespace host {

class GuiHost;

/// A colour as drawn: a host colour id, or red, green and blue in [0, 1] (id -1).
struct Colour {
    Int32 id = -1;
    Vector64 rgb;
    static Colour host(Int32 colourId) { return {colourId, Vector64()}; }
    static Colour of(Float r, Float g, Float b) { return {-1, Vector64(r, g, b)}; }
    bool operator==(Colour const& o) const {
        return id == o.id && (id != -1 || (rgb.x == o.rgb.x && rgb.y == o.rgb.y && rgb.z == o.rgb.z));
    }
};

/// One recorded draw call.
struct DrawCall {
    enum Kind { OffScreen, Line, Rectangle, Text, Border };
    Kind kind = Line;
    Int32 x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    /// Lines and rectangles: the pen. Texts: the text colour.
    Colour colour;
    /// Texts: the background colour.
    Colour background;
    /// Texts: the text (UTF-8).
    std::string text;
    /// Borders: the border type.
    Int32 type = 0;
};

} // namespace host

/// Input message fields and values, as four characters.
enum : Int32 {
    BFM_INPUT = 0x62496E70,           // 'bInp'
    BFM_ACTION = 0x62414354,          // 'bACT'
    BFM_ACTION_ID = 0x6D656964,       // 'meid'
    BFM_ACTION_VALUE_CHANGED = 0x76636867, // 'vchg'
    BFM_ACTION_VALUECHG = BFM_ACTION_VALUE_CHANGED,
    BFM_ACTION_VALUE_DATA = 0x6D657661, // 'meva'
    BFM_INPUT_DEVICE = 0x69706476,    // 'ipdv'
    BFM_INPUT_CHANNEL = 0x69706361,   // 'ipca'
    BFM_INPUT_VALUE = 0x69707661,     // 'ipva'
    BFM_INPUT_QUALIFIER = 0x69707161, // 'ipqa'
    BFM_INPUT_DOUBLECLICK = 0x69706462, // 'ipdb'
    BFM_INPUT_X = 0x69707678,         // 'ipvx'
    BFM_INPUT_Y = 0x69707679,         // 'ipvy'
    BFM_INPUT_MOUSE = 0x6D6F7573,     // 'mous'
    BFM_INPUT_KEYBOARD = 0x6B657962,  // 'keyb'
    BFM_INPUT_MOUSELEFT = 1,
    BFM_INPUT_MOUSERIGHT = 2,
    QSHIFT = 1,
    QCTRL = 2,
    QALT = 4,
};

class GeUserArea {
public:
    GeUserArea() = default;
    virtual ~GeUserArea();
    GeUserArea(GeUserArea const&) = delete;
    GeUserArea& operator=(GeUserArea const&) = delete;

    /// Draws the part (x1, y1) to (x2, y2) of the area; the host's default draws nothing.
    virtual void DrawMsg(Int32 x1, Int32 y1, Int32 x2, Int32 y2, BaseContainer const& msg);
    /// One input event; the host's default answers false.
    virtual Bool InputEvent(BaseContainer const& msg);

    /// The gadget id the area is attached to (0 before).
    Int32 GetId() const { return id_; }
    Int32 GetWidth() const { return width_; }
    Int32 GetHeight() const { return height_; }
    /// Whether the area's gadget is enabled (false when not attached).
    Bool IsEnabled() const;
    /// Draws the whole area now.
    void Redraw();
    /// Sends a message to the dialog the area is attached to, which receives it as a command of
    /// the area's id.
    Bool SendParentMessage(BaseContainer const& msg);

    // Drawing.
    Bool OffScreenOn();
    void DrawSetPen(Int32 colourId);
    void DrawSetPen(Vector64 const& rgb);
    void DrawSetTextCol(Int32 fg, Int32 bg);
    void DrawSetTextCol(Vector64 const& fg, Int32 bg);
    void DrawLine(Int32 x1, Int32 y1, Int32 x2, Int32 y2);
    void DrawRectangle(Int32 x1, Int32 y1, Int32 x2, Int32 y2);
    void DrawText(String const& text, Int32 x, Int32 y, Int32 flags = 0);
    void DrawBorder(Int32 type, Int32 x1, Int32 y1, Int32 x2, Int32 y2);
    Int32 DrawGetTextWidth(String const& text) const;
    Int32 DrawGetFontHeight() const;
    void GetBorderSize(Int32 type, Int32* l, Int32* t, Int32* r, Int32* b) const;

    // Input.
    /// Turns a global position into the area's own.
    Bool Global2Local(Int32* x, Int32* y) const;
    /// The current state of a device's channel, written into res; false when it cannot be read.
    Bool GetInputState(Int32 askdevice, Int32 askchannel, BaseContainer& res);

private:
    friend class GeDialog;
    friend class host::GuiHost;
    void record(host::DrawCall call);

    GeDialog* dialog_ = nullptr;
    Int32 id_ = 0;
    Int32 width_ = 0;
    Int32 height_ = 0;
    host::Colour pen_;
    host::Colour textColour_;
    host::Colour textBackground_;
    std::vector<host::DrawCall> drawing_;
    std::vector<host::DrawCall> frame_;
    Int32 redraws_ = 0;
};

/// Shows a popup menu and answers the chosen entry's id, 0 when the menu was dismissed. Entries
/// are the container's strings (id: text); a container entry is a sub-menu with its title under
/// id 1; "&d&" in a text disables the entry, "&c&" ticks it.
Int32 ShowPopupMenu(GeDialog* parent, Int32 screenx, Int32 screeny, BaseContainer const& bc, Int32 flags,
                    Int32* res_mainid = nullptr);

/// The host's text form of a number with its default digits.
String RealToString(Float v);
