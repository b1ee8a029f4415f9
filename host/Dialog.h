#pragma once
/// Dialogs. The stand-in draws nothing: it records every layout call and every opening and
/// closing as one line of the session's dialog log, keeps what each gadget shows (value, text,
/// range, format, enabling), and plays the user's button presses that the test scripted
/// (host/README.md).

#include <map>
#include <vector>

#include "BaseContainer.h"
#include "HostString.h"

/// Gadget placement flags.
enum : Int32 {
    BFH_LEFT = 1,
    BFH_CENTER = 0,
    BFV_CENTER = 0,
    BFH_SCALEFIT = 3,
    BFV_SCALEFIT = 12,
};

/// Dialog ids and message values.
enum : Int32 {
    /// The OK button of the standard button group.
    DLG_OK = 1,
    /// The standard button group holding the OK button.
    DR_OK = 1,
    /// The host's bitmap-button custom GUI.
    CUSTOMGUI_BITMAPBUTTON = 1000479,
    /// Settings of the bitmap button: whether it behaves as a button.
    BITMAPBUTTON_BUTTON = 1000,
    /// The value a command message carries.
    BFM_ACTION_VALUE = 1000001,
    BORDER_NONE = 0,
};

/// Number formats of a number field, as four characters.
enum : Int32 {
    FORMAT_REAL = 0x66726561,    // 'frea'
    FORMAT_PERCENT = 0x66706374, // 'fpct'
    FORMAT_DEGREE = 0x66646772,  // 'fdgr'
    FORMAT_METER = 0x666D6574,   // 'fmet'
};

/// A gadget the dialog made.
class C4DGadget {
public:
    explicit C4DGadget(Int32 id) : id_(id) {}
    virtual ~C4DGadget() = default;
    Int32 GetId() const { return id_; }

private:
    Int32 id_;
};

class GeDialog;
class GeUserArea;

/// The bitmap-button custom GUI of a dialog.
class BitmapButtonCustomGui : public C4DGadget {
public:
    BitmapButtonCustomGui(GeDialog* owner, Int32 id) : C4DGadget(id), owner_(owner) {}
    /// Shows the image file on the button.
    Bool SetImage(Filename const& file, Bool copy);

private:
    GeDialog* owner_;
};

namespace host {

class GuiHost;

/// What one gadget of a dialog shows.
struct GadgetState {
    /// The layout call that made it ("AddEditNumberArrows", "AddUserArea", ...).
    std::string kind;
    Float value = 0.0;
    Float min = 0.0;
    Float max = 0.0;
    Float step = 0.0;
    Int32 format = 0;
    String text;
    bool enabled = true;
    /// The ids of the groups it was laid out in, outermost first.
    std::vector<Int32> groups;
};

} // namespace host

/// A dialog: its layout, its gadgets' values, and its messages. Modal dialogs and custom GUIs
/// build on it.
class GeDialog {
public:
    GeDialog() = default;
    virtual ~GeDialog();
    GeDialog(GeDialog const&) = delete;
    GeDialog& operator=(GeDialog const&) = delete;

    // What the dialog does; the host's defaults answer true (Message 0).
    virtual Bool CreateLayout();
    virtual Bool InitValues();
    virtual Bool Command(Int32 id, BaseContainer const& msg);
    virtual Int32 Message(BaseContainer const& msg, BaseContainer& result);

    /// The gadget id under which the host placed this dialog (0 for a window of its own).
    Int32 GetId() const { return id_; }
    /// Sends a message to the dialog's parent (for a custom GUI: the host's attribute manager).
    Bool SendParentMessage(BaseContainer const& msg);

    // Layout.
    Bool SetTitle(String const& title);
    Bool GroupBegin(Int32 id, Int32 flags, Int32 cols, Int32 rows, String const& title, Int32 groupflags);
    Bool GroupEnd();
    C4DGadget* AddStaticText(Int32 id, Int32 flags, Int32 initw, Int32 inith, String const& name,
                             Int32 borderstyle);
    C4DGadget* AddEditNumberArrows(Int32 id, Int32 flags, Int32 initw, Int32 inith);
    C4DGadget* AddEditText(Int32 id, Int32 flags, Int32 initw, Int32 inith);
    C4DGadget* AddUserArea(Int32 id, Int32 flags, Int32 minw, Int32 minh);
    /// Puts the user area into the gadget of that id; the area draws and takes input there.
    Bool AttachUserArea(GeUserArea& area, Int32 id, Int32 userareaflags);
    C4DGadget* AddCustomGui(Int32 id, Int32 pluginid, String const& name, Int32 flags, Int32 minw, Int32 minh,
                            BaseContainer const& customdata);
    /// The standard group of buttons of the type (DR_OK: the OK button, id DLG_OK).
    void AddDlgGroup(Int32 type);
    /// The custom GUI gadget of that id and kind, or null.
    void* FindCustomGui(Int32 id, Int32 pluginid);
    /// Removes every gadget laid out inside the groups of that id; new gadgets may follow.
    Bool LayoutFlushGroup(Int32 id);
    /// Tells the host that the layout of the group changed.
    Bool LayoutChanged(Int32 id);
    /// Places the dialog into a saved window layout under the plug-in id.
    Bool RestoreLayout(Int32 pluginid, Int32 subid, void* secret);

    // Gadget values. Each answers false for an id no gadget has.
    Bool SetFloat(Int32 id, Float value, Float min, Float max, Float step = 1.0, Int32 format = FORMAT_REAL);
    Bool GetFloat(Int32 id, Float& value) const;
    Bool SetString(Int32 id, String const& text);
    Bool GetString(Int32 id, String& text) const;
    Bool Enable(Int32 id, Bool enabled);
    Bool IsEnabled(Int32 id) const;

protected:
    void log(std::string line);

private:
    friend class BitmapButtonCustomGui;
    friend class host::GuiHost;
    friend class GeModalDialog;
    friend class GeUserArea;
    C4DGadget* addGadget(Int32 id, Int32 pluginid, std::string kind, C4DGadget* gadget);
    void freeGadgets();
    /// The state of the gadget of that id, or null.
    host::GadgetState const* gadgetState(Int32 id) const;
    host::GadgetState* gadgetState(Int32 id);

    Int32 id_ = 0;
    std::vector<std::pair<Int32, C4DGadget*>> gadgets_;
    std::map<Int32, host::GadgetState> states_;
    std::vector<Int32> openGroups_;
    std::vector<GeUserArea*> areas_;
};

class GeModalDialog : public GeDialog {
public:
    /// Opens the dialog modally at (x, y), -1 meaning the host's default place, with the size
    /// (w, h), 0 meaning fit. Answers false when the layout fails; otherwise it returns true once
    /// the dialog is closed.
    Bool Open(Int32 x = -1, Int32 y = -1, Int32 w = 0, Int32 h = 0);
    /// Closes the dialog with a result.
    Bool Close(Bool result);
    Bool GetResult() const { return result_; }

private:
    bool open_ = false;
    Bool result_ = false;
};
