#pragma once
/// Modal dialogs. The stand-in draws nothing: it records every layout call and every opening and
/// closing as one line of the session's dialog log, and plays the user's button presses that the
/// test scripted (host/README.md).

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

/// A gadget the dialog made.
class C4DGadget {
public:
    explicit C4DGadget(Int32 id) : id_(id) {}
    virtual ~C4DGadget() = default;
    Int32 GetId() const { return id_; }

private:
    Int32 id_;
};

class GeModalDialog;

/// The bitmap-button custom GUI of a dialog.
class BitmapButtonCustomGui : public C4DGadget {
public:
    BitmapButtonCustomGui(GeModalDialog* owner, Int32 id) : C4DGadget(id), owner_(owner) {}
    /// Shows the image file on the button.
    Bool SetImage(Filename const& file, Bool copy);

private:
    GeModalDialog* owner_;
};

class GeModalDialog {
public:
    GeModalDialog() = default;
    virtual ~GeModalDialog();
    GeModalDialog(GeModalDialog const&) = delete;
    GeModalDialog& operator=(GeModalDialog const&) = delete;

    /// Opens the dialog modally at (x, y), -1 meaning the host's default place, with the size
    /// (w, h), 0 meaning fit. Answers false when the layout fails; otherwise it returns true once
    /// the dialog is closed.
    Bool Open(Int32 x = -1, Int32 y = -1, Int32 w = 0, Int32 h = 0);
    /// Closes the dialog with a result.
    Bool Close(Bool result);
    Bool GetResult() const { return result_; }

    // What the dialog does; the host's defaults answer true (Message 0).
    virtual Bool CreateLayout();
    virtual Bool InitValues();
    virtual Bool Command(Int32 id, BaseContainer const& msg);
    virtual Int32 Message(BaseContainer const& msg, BaseContainer& result);

    // Layout.
    Bool SetTitle(String const& title);
    Bool GroupBegin(Int32 id, Int32 flags, Int32 cols, Int32 rows, String const& title, Int32 groupflags);
    Bool GroupEnd();
    C4DGadget* AddStaticText(Int32 id, Int32 flags, Int32 initw, Int32 inith, String const& name,
                             Int32 borderstyle);
    C4DGadget* AddCustomGui(Int32 id, Int32 pluginid, String const& name, Int32 flags, Int32 minw, Int32 minh,
                            BaseContainer const& customdata);
    /// The standard group of buttons of the type (DR_OK: the OK button, id DLG_OK).
    void AddDlgGroup(Int32 type);
    /// The custom GUI gadget of that id and kind, or null.
    void* FindCustomGui(Int32 id, Int32 pluginid);
    /// Places the dialog into a saved window layout under the plug-in id.
    Bool RestoreLayout(Int32 pluginid, Int32 subid, void* secret);

private:
    friend class BitmapButtonCustomGui;
    void log(std::string line);
    void freeGadgets();

    std::vector<std::pair<Int32, C4DGadget*>> gadgets_;
    bool open_ = false;
    Bool result_ = false;
};
