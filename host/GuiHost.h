#pragma once
/// Test facade for custom GUIs: the host's attribute manager showing one custom GUI, and the user
/// in front of it. It makes the GUI through its registered factory, hands it values, types into
/// its fields, resizes and enables its gadgets, presses mouse buttons in its user areas with
/// scripted drags, key states and popup-menu choices, and reads what the GUI drew, showed and
/// sent. Needs a running `host::Session`; the plug-in never includes this header.

#include <vector>

#include "CustomData.h"
#include "CustomGui.h"
#include "GuiState.h"
#include "UserArea.h"

namespace host {

class GuiHost {
public:
    /// Makes the GUI of that id with these settings through its registered factory, places it
    /// under the gadget id `dialogId` in the layout mode, and builds its layout (`CreateLayout`,
    /// then `InitValues`). `made()` tells whether all of that worked.
    GuiHost(Int32 guiId, BaseContainer const& settings, Int32 layoutMode = LAYOUTMODE_MINIMIZED,
            Int32 dialogId = 7000);
    /// Frees the GUI through its factory.
    ~GuiHost();
    GuiHost(GuiHost const&) = delete;
    GuiHost& operator=(GuiHost const&) = delete;

    bool made() const { return made_; }
    iCustomGui* gui() const { return gui_; }

    // The value.
    /// `SetData` with the value, ambiguous when the objects shown have different values.
    bool setValue(GeData const& value, bool ambiguous = false);
    GeData value() const;
    /// The host switches the layout mode (the GUI's `LayoutModeChanged` runs).
    void setLayoutMode(Int32 mode);

    // Gadgets.
    /// What the gadget of that id shows, or null when there is none.
    GadgetState const* gadget(Int32 id) const;
    /// The user types a number into a field and leaves it: the field takes the value and the GUI
    /// gets `Command(id, msg)` with the value under BFM_ACTION_VALUE. False without that field.
    bool enterFloat(Int32 id, Float value);
    bool enterText(Int32 id, String const& text);
    void setEnabled(Int32 id, bool enabled);

    // User areas.
    /// The user area attached under that gadget id, or null.
    GeUserArea* area(Int32 id) const;
    /// Gives the area a new size and redraws it.
    void resize(Int32 areaId, Int32 width, Int32 height);
    /// The calls of the area's latest drawing, and how often it was drawn.
    std::vector<DrawCall> const& drawn(Int32 areaId) const;
    Int32 redraws(Int32 areaId) const;

    // The user.
    /// A button press at the area's own (x, y): channel 1 left, 2 right; answers the area's
    /// `InputEvent`. Queued drag positions are played while the area polls the mouse.
    bool press(Int32 areaId, Int32 channel, Int32 x, Int32 y, Int32 qualifier = 0, bool doubleClick = false);
    /// Queues one mouse position, in the area's own coordinates, with the button still held.
    void dragTo(Int32 x, Int32 y);
    /// Holds (or releases) a key; the keyboard state reports it.
    void holdKey(Int32 key, bool held);
    /// The user will choose this entry in the next popup menu (0 dismisses it).
    void choose(Int32 entry);

    // What the GUI sent and showed.
    std::vector<Popup> const& popups() const;
    std::vector<ParentMessage> const& parentMessages() const;
    void clearMessages();

private:
    CustomGuiData* factory_ = nullptr;
    GeDialog* dialog_ = nullptr;
    iCustomGui* gui_ = nullptr;
    bool made_ = false;
};

} // namespace host
