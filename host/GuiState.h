#pragma once
// The headless GUI's scripted input and captured output, part of the host's state: what the test
// queued for the user to do, and what the plug-in's dialogs and user areas sent or showed.

#include <deque>
#include <set>
#include <string>
#include <vector>

#include "BaseContainer.h"

namespace host {

// The stand-in's screen metrics: every border but BORDER_NONE is 2, 3, 4 and 5 pixels wide on the
// left, top, right and bottom; the font is 12 pixels high and 7 pixels wide per character; a user
// area's top left corner lies at (100, 200) on the screen.
inline constexpr Int32 kBorderSizes[4] = {2, 3, 4, 5};
inline constexpr Int32 kFontHeight = 12;
inline constexpr Int32 kCharWidth = 7;
inline constexpr Int32 kAreaOriginX = 100;
inline constexpr Int32 kAreaOriginY = 200;

/// One mouse state the host reports while a button is polled: a global position and whether the
/// button is held.
struct MouseState {
    Int32 x = 0;
    Int32 y = 0;
    bool held = false;
};

/// One popup menu the plug-in showed, with the host's answer.
struct Popup {
    BaseContainer menu;
    Int32 x = 0;
    Int32 y = 0;
    Int32 flags = 0;
    Int32 answer = 0;
};

/// One message sent to a parent: by a user area (to its dialog) or by a dialog (to the host).
struct ParentMessage {
    bool fromArea = false;
    /// The sender's id: the area's gadget id, or the dialog's id.
    Int32 sender = 0;
    BaseContainer msg;
};

struct GuiState {
    std::deque<MouseState> mouse;
    MouseState lastMouse;
    std::set<Int32> heldKeys;
    std::deque<Int32> popupAnswers;
    std::vector<Popup> popups;
    std::vector<ParentMessage> parentMessages;
};

} // namespace host
