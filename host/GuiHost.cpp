/*
 * Drives one custom GUI in place of the attribute manager. The constructor finds the factory by
 * id, lets it allocate a dialog, and keeps that dialog as an iCustomGui; when that cast fails,
 * every other method does nothing or answers a neutral value. Values, typed entries and enabling
 * go straight to the GUI's own methods. Mouse, key and popup scripting is written into the shared
 * host GUI state (`state().gui`), which the GUI reads while it polls, and the readers return the
 * popups and parent messages captured there.
 */
#include "GuiHost.h"

#include "CustomData.h"
#include "HostState.h"

namespace host {

GuiHost::GuiHost(Int32 guiId, BaseContainer const& settings, Int32 layoutMode, Int32 dialogId) {
    factory_ = FindCustomGui(guiId);
    // dialog_ keeps whatever the factory made, even when it turns out to be no iCustomGui, so the
    // destructor still hands it back.
    dialog_ = factory_ ? factory_->Alloc(settings) : nullptr;
    gui_ = dynamic_cast<iCustomGui*>(dialog_);
    if (!gui_)
        return;
    gui_->id_ = dialogId;
    gui_->layoutMode_ = layoutMode;
    // The && means InitValues runs only after CreateLayout succeeds; made_ stays false if either
    // fails.
    made_ = gui_->CreateLayout() && gui_->InitValues();
}

GuiHost::~GuiHost() {
    // Frees through the same factory that allocated, whether or not the dialog was a usable GUI.
    if (factory_ && dialog_)
        factory_->Free(dialog_, dialog_);
}

bool GuiHost::setValue(GeData const& value, bool ambiguous) {
    // The ambiguity flag travels inside the TriState; false when there is no GUI.
    return gui_ && gui_->SetData(TriState<GeData>(value, ambiguous));
}

GeData GuiHost::value() const {
    return gui_ ? gui_->GetData().GetValue() : GeData();
}

void GuiHost::setLayoutMode(Int32 mode) {
    if (!gui_)
        return;
    gui_->layoutMode_ = mode;
    gui_->LayoutModeChanged();
}

GadgetState const* GuiHost::gadget(Int32 id) const {
    return gui_ ? gui_->gadgetState(id) : nullptr;
}

bool GuiHost::enterFloat(Int32 id, Float value) {
    GadgetState* st = gui_ ? gui_->gadgetState(id) : nullptr;
    if (!st)
        return false;
    // The field takes the value before Command runs, so the GUI's handler can read the new value
    // from its gadget.
    st->value = value;
    BaseContainer msg(BFM_ACTION);
    msg.SetFloat(BFM_ACTION_VALUE, value);
    return gui_->Command(id, msg);
}

bool GuiHost::enterText(Int32 id, String const& text) {
    GadgetState* st = gui_ ? gui_->gadgetState(id) : nullptr;
    if (!st)
        return false;
    st->text = text;
    BaseContainer msg(BFM_ACTION);
    msg.SetString(BFM_ACTION_VALUE, text);
    return gui_->Command(id, msg);
}

void GuiHost::setEnabled(Int32 id, bool enabled) {
    if (gui_)
        gui_->Enable(id, enabled);
}

GeUserArea* GuiHost::area(Int32 id) const {
    if (!gui_)
        return nullptr;
    // A linear search over the GUI's areas; the first area with that id wins.
    for (GeUserArea* a : gui_->areas_)
        if (a->id_ == id)
            return a;
    return nullptr;
}

void GuiHost::resize(Int32 areaId, Int32 width, Int32 height) {
    if (GeUserArea* a = area(areaId)) {
        a->width_ = width;
        a->height_ = height;
        a->Redraw();
    }
}

std::vector<DrawCall> const& GuiHost::drawn(Int32 areaId) const {
    // A static empty vector keeps the returned reference valid when no area has that id.
    static std::vector<DrawCall> const none;
    GeUserArea const* a = area(areaId);
    return a ? a->frame_ : none;
}

Int32 GuiHost::redraws(Int32 areaId) const {
    GeUserArea const* a = area(areaId);
    return a ? a->redraws_ : 0;
}

bool GuiHost::press(Int32 areaId, Int32 channel, Int32 x, Int32 y, Int32 qualifier, bool doubleClick) {
    GeUserArea* a = area(areaId);
    if (!a)
        return false;
    // Area coordinates become screen ones: a press at (5, 10) is reported at (105, 210). lastMouse
    // records the press with the button held.
    state().gui.lastMouse = {kAreaOriginX + x, kAreaOriginY + y, true};
    BaseContainer msg(BFM_INPUT);
    msg.SetInt32(BFM_INPUT_DEVICE, BFM_INPUT_MOUSE);
    msg.SetInt32(BFM_INPUT_CHANNEL, channel);
    msg.SetInt32(BFM_INPUT_VALUE, 1);
    msg.SetInt32(BFM_INPUT_QUALIFIER, qualifier);
    msg.SetBool(BFM_INPUT_DOUBLECLICK, doubleClick);
    msg.SetInt32(BFM_INPUT_X, kAreaOriginX + x);
    msg.SetInt32(BFM_INPUT_Y, kAreaOriginY + y);
    bool const answer = a->InputEvent(msg);
    // What the area did not poll is forgotten: the gesture is over.
    state().gui.mouse.clear();
    return answer;
}

void GuiHost::dragTo(Int32 x, Int32 y) {
    // Positions go to the back of the queue, so they play in the order queued, each with the
    // button held.
    state().gui.mouse.push_back({kAreaOriginX + x, kAreaOriginY + y, true});
}

void GuiHost::holdKey(Int32 key, bool held) {
    if (held)
        state().gui.heldKeys.insert(key);
    else
        state().gui.heldKeys.erase(key);
}

void GuiHost::choose(Int32 entry) {
    // Answers queue in call order, one per popup menu still to come.
    state().gui.popupAnswers.push_back(entry);
}

std::vector<Popup> const& GuiHost::popups() const {
    return state().gui.popups;
}

std::vector<ParentMessage> const& GuiHost::parentMessages() const {
    return state().gui.parentMessages;
}

void GuiHost::clearMessages() {
    // Only captured output goes; queued drags, popup answers and held keys stay.
    state().gui.parentMessages.clear();
    state().gui.popups.clear();
}

} // namespace host
