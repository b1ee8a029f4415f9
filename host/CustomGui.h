#pragma once
/// The dialog part of a custom GUI: the host places it in its attribute manager under a gadget
/// id, hands it the parameter's value with `SetData`, reads it back with `GetData`, and receives
/// its change messages through `SendParentMessage`.

#include "Dialog.h"
#include "GeData.h"

/// A value shown for several objects at once: the value, and whether the objects' values differ.
template <typename T> class TriState {
public:
    TriState() = default;
    explicit TriState(T const& value, bool tri = false) : value_(value), tri_(tri) {}
    T const& GetValue() const { return value_; }
    /// True when the objects' values differ (the value is undetermined).
    bool GetTri() const { return tri_; }

private:
    T value_{};
    bool tri_ = false;
};

/// The host's handle of a registered custom GUI plug-in.
struct CUSTOMGUIPLUGIN;

/// Layout modes the host asks a custom GUI for.
enum : Int32 {
    LAYOUTMODE_NONE = 0,
    LAYOUTMODE_MINIMIZED = 1,
    LAYOUTMODE_MAXIMIZED = 2,
};

class iCustomGui : public GeDialog {
public:
    iCustomGui(BaseContainer const& settings, CUSTOMGUIPLUGIN* plugin) : settings_(settings), plugin_(plugin) {}

    virtual Bool SetData(TriState<GeData> const& tristate) = 0;
    virtual TriState<GeData> GetData() = 0;
    /// The host's defaults answer false, true and do nothing.
    virtual Bool CustomGuiLayoutChanged() { return false; }
    virtual Bool SetDefaultForResEdit() { return true; }
    virtual void LayoutModeChanged() {}

    /// The layout mode the host shows the GUI in.
    Int32 GetLayoutMode() const { return layoutMode_; }
    CUSTOMGUIPLUGIN* GetPlugin() const { return plugin_; }

private:
    friend class host::GuiHost;
    BaseContainer settings_;
    CUSTOMGUIPLUGIN* plugin_;
    Int32 layoutMode_ = LAYOUTMODE_MINIMIZED;
};
