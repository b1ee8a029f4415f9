#include "UserArea.h"

#include <algorithm>
#include <cstdio>

#include "Dialog.h"
#include "HostState.h"

using host::kAreaOriginX;
using host::kAreaOriginY;
using host::kCharWidth;
using host::kFontHeight;

GeUserArea::~GeUserArea() {
    // Takes the area out of its dialog's list so the dialog keeps no pointer to a destroyed area.
    if (dialog_)
        std::erase(dialog_->areas_, this);
}

void GeUserArea::DrawMsg(Int32, Int32, Int32, Int32, BaseContainer const&) {}

Bool GeUserArea::InputEvent(BaseContainer const&) {
    return false;
}

Bool GeUserArea::IsEnabled() const {
    return dialog_ && dialog_->IsEnabled(id_);
}

void GeUserArea::Redraw() {
    if (!dialog_)
        return;
    // Drops anything recorded outside a redraw, so `frame_` holds only what this `DrawMsg` call
    // drew.
    drawing_.clear();
    DrawMsg(0, 0, width_, height_, BaseContainer());
    frame_ = std::move(drawing_);
    // A moved-from vector is valid but unspecified, so it is cleared to start the next recording
    // empty.
    drawing_.clear();
    ++redraws_;
}

Bool GeUserArea::SendParentMessage(BaseContainer const& msg) {
    // The message is logged even when the area is detached, and the call then answers false.
    host::state().gui.parentMessages.push_back({true, id_, msg});
    return dialog_ && dialog_->Command(id_, msg);
}

// Drawing

namespace {

// Colour, background, text and type keep their defaults, so callers set only what their kind uses.
host::DrawCall call(host::DrawCall::Kind kind, Int32 x1 = 0, Int32 y1 = 0, Int32 x2 = 0, Int32 y2 = 0) {
    host::DrawCall c;
    c.kind = kind;
    c.x1 = x1;
    c.y1 = y1;
    c.x2 = x2;
    c.y2 = y2;
    return c;
}

} // namespace

void GeUserArea::record(host::DrawCall call) {
    drawing_.push_back(std::move(call));
}

Bool GeUserArea::OffScreenOn() {
    record(call(host::DrawCall::OffScreen));
    return true;
}

void GeUserArea::DrawSetPen(Int32 colourId) {
    pen_ = host::Colour::host(colourId);
}

void GeUserArea::DrawSetPen(Vector64 const& rgb) {
    pen_ = host::Colour::of(rgb.x, rgb.y, rgb.z);
}

void GeUserArea::DrawSetTextCol(Int32 fg, Int32 bg) {
    textColour_ = host::Colour::host(fg);
    textBackground_ = host::Colour::host(bg);
}

void GeUserArea::DrawSetTextCol(Vector64 const& fg, Int32 bg) {
    textColour_ = host::Colour::of(fg.x, fg.y, fg.z);
    textBackground_ = host::Colour::host(bg);
}

void GeUserArea::DrawLine(Int32 x1, Int32 y1, Int32 x2, Int32 y2) {
    host::DrawCall c = call(host::DrawCall::Line, x1, y1, x2, y2);
    c.colour = pen_;
    record(c);
}

void GeUserArea::DrawRectangle(Int32 x1, Int32 y1, Int32 x2, Int32 y2) {
    host::DrawCall c = call(host::DrawCall::Rectangle, x1, y1, x2, y2);
    c.colour = pen_;
    record(c);
}

void GeUserArea::DrawText(String const& text, Int32 x, Int32 y, Int32) {
    // A text is recorded as a point, with both corners at (x, y); the flags argument is ignored.
    host::DrawCall c = call(host::DrawCall::Text, x, y, x, y);
    c.colour = textColour_;
    c.background = textBackground_;
    c.text = host::utf8(text);
    record(c);
}

void GeUserArea::DrawBorder(Int32 type, Int32 x1, Int32 y1, Int32 x2, Int32 y2) {
    host::DrawCall c = call(host::DrawCall::Border, x1, y1, x2, y2);
    c.type = type;
    record(c);
}

Int32 GeUserArea::DrawGetTextWidth(String const& text) const {
    // The width grows linearly with the character count, so "abc" measures 3 * kCharWidth.
    return kCharWidth * text.GetLength();
}

Int32 GeUserArea::DrawGetFontHeight() const {
    return kFontHeight;
}

void GeUserArea::GetBorderSize(Int32 type, Int32* l, Int32* t, Int32* r, Int32* b) const {
    Int32* const out[4] = {l, t, r, b};
    for (int i = 0; i < 4; ++i)
        if (out[i])
            *out[i] = type == BORDER_NONE ? 0 : host::kBorderSizes[i];
}

// Input

Bool GeUserArea::Global2Local(Int32* x, Int32* y) const {
    // Null pointers are skipped, and the call always succeeds.
    if (x)
        *x -= kAreaOriginX;
    if (y)
        *y -= kAreaOriginY;
    return true;
}

Bool GeUserArea::GetInputState(Int32 askdevice, Int32 askchannel, BaseContainer& res) {
    host::GuiState& gui = host::state().gui;
    res = BaseContainer(BFM_INPUT);
    res.SetInt32(BFM_INPUT_DEVICE, askdevice);
    res.SetInt32(BFM_INPUT_CHANNEL, askchannel);
    // A key reads 1 while its channel is in `heldKeys`; for an unknown device, `res` still holds
    // the device and channel but the call answers false.
    if (askdevice == BFM_INPUT_KEYBOARD) {
        res.SetInt32(BFM_INPUT_VALUE, gui.heldKeys.contains(askchannel) ? 1 : 0);
        return true;
    }
    if (askdevice != BFM_INPUT_MOUSE)
        return false;
    // Each call consumes one scripted mouse state. Once the queue is empty, the last position
    // repeats with the button released, so a drag loop ends.
    host::MouseState m = gui.lastMouse;
    m.held = false;
    if (!gui.mouse.empty()) {
        m = gui.mouse.front();
        gui.mouse.pop_front();
    }
    gui.lastMouse = m;
    res.SetInt32(BFM_INPUT_VALUE, m.held ? 1 : 0);
    res.SetInt32(BFM_INPUT_X, m.x);
    res.SetInt32(BFM_INPUT_Y, m.y);
    return true;
}

// Popup menus

namespace {

/// Whether the menu (or one of its sub-menus) offers an enabled entry of that id. A sub-menu's
/// title (its id 1) is no entry.
bool offers(BaseContainer const& menu, Int32 id, bool sub = false) {
    // Recurses into sub-menus. A disabled match inside a sub-menu returns false only for that
    // sub-menu, so the search goes on in the outer menu.
    for (Int32 i = 0; i < menu.GetCount(); ++i) {
        Int32 const key = menu.GetIndexId(i);
        GeData const* d = menu.GetDataPointer(key);
        if (BaseContainer const* inner = d->GetContainer()) {
            if (offers(*inner, id, true))
                return true;
        } else if (key == id && key != 0 && !(sub && key == 1) && d->GetType() == DA_STRING) {
            // `FindFirst` answers whether "&d&" occurs, so an entry such as "Delete&d&" under id 5
            // makes `offers(bc, 5)` false.
            return !d->GetString().FindFirst(String("&d&"), nullptr);
        }
    }
    return false;
}

} // namespace

Int32 ShowPopupMenu(GeDialog*, Int32 screenx, Int32 screeny, BaseContainer const& bc, Int32 flags, Int32* res_mainid) {
    host::GuiState& gui = host::state().gui;
    Int32 answer = 0;
    // The scripted answer is consumed even when it is rejected below.
    if (!gui.popupAnswers.empty()) {
        answer = gui.popupAnswers.front();
        gui.popupAnswers.pop_front();
    }
    // The user can only choose what the menu offers.
    if (answer && !offers(bc, answer))
        answer = 0;
    // The popup is logged with the answer after filtering, so a rejected answer appears as 0.
    gui.popups.push_back({bc, screenx, screeny, flags, answer});
    if (res_mainid)
        *res_mainid = answer;
    return answer;
}

String RealToString(Float v) {
    char buf[64];
    // Three decimals are printed, and a negative value that rounds to zero, such as -0.0004, gives
    // "-0.000", which is written as "0.000".
    std::snprintf(buf, sizeof buf, "%.3f", v);
    std::string s = buf;
    if (s == "-0.000")
        s = "0.000";
    return String(s.c_str());
}
