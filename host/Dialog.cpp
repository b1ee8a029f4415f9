/*
 * Implements dialogs that show nothing on screen: each layout, open and close call is written as
 * one line to the session's shared dialog log. Each gadget object lives in gadgets_ paired with
 * the custom GUI plug-in id it was made for (0 for ordinary gadgets), while what it shows is kept
 * in a GadgetState keyed by gadget id in states_. openGroups_ tracks the groups open during layout
 * so each gadget remembers its enclosing groups, which LayoutFlushGroup uses to remove them.
 * Attached user areas keep a back pointer to the dialog, which the dialog clears whenever it drops
 * an area. Modal dialogs rebuild their layout on each Open, then replay scripted button presses
 * through Command.
 */
#include "Dialog.h"

#include <algorithm>
#include <deque>
#include <string>
#include <utility>

#include "HostState.h"
#include "UserArea.h"

namespace {

std::string quoted(String const& s) {
    // Appended piece by piece: GCC 12 at -O3 takes a concatenated temporary for an overlapping
    // copy and stops a warnings-as-errors build.
    std::string out = "\"";
    out += host::utf8(s);
    out += '"';
    return out;
}

std::string num(Int32 v) {
    return std::to_string(v);
}

} // namespace

Bool BitmapButtonCustomGui::SetImage(Filename const& file, Bool) {
    // Logs through the dialog that made the button; the raw owner pointer stays valid because that
    // dialog owns and deletes the button.
    owner_->log("SetImage " + num(GetId()) + " " + quoted(file.GetString()));
    return true;
}

// The dialog

GeDialog::~GeDialog() {
    // Deletes the gadgets it made and detaches every user area still pointing at it, so no area
    // keeps a pointer to a destroyed dialog.
    freeGadgets();
}

void GeDialog::log(std::string line) {
    host::state().dialogLog.push_back(std::move(line));
}

void GeDialog::freeGadgets() {
    // Gadgets are owned raw pointers and are deleted here; states and open groups are cleared too,
    // so a fresh CreateLayout starts from nothing.
    for (auto& g : gadgets_)
        delete g.second;
    gadgets_.clear();
    states_.clear();
    openGroups_.clear();
    for (GeUserArea* a : areas_)
        a->dialog_ = nullptr;
    areas_.clear();
}

C4DGadget* GeDialog::addGadget(Int32 id, Int32 pluginid, std::string kind, C4DGadget* gadget) {
    gadgets_.emplace_back(pluginid, gadget);
    host::GadgetState st;
    st.kind = std::move(kind);
    // A snapshot of the groups open right now, outermost first; later GroupEnd calls do not change
    // it.
    st.groups = openGroups_;
    // The state is keyed by id, so reusing an id overwrites the earlier state, while the gadget
    // list keeps every object made.
    states_[id] = st;
    return gadget;
}

Bool GeDialog::CreateLayout() {
    // The default layout only logs; a dialog overrides this to add its gadgets.
    log("CreateLayout");
    return true;
}

Bool GeDialog::InitValues() {
    return true;
}

Bool GeDialog::Command(Int32, BaseContainer const&) {
    return true;
}

Int32 GeDialog::Message(BaseContainer const&, BaseContainer&) {
    return 0;
}

Bool GeDialog::SendParentMessage(BaseContainer const& msg) {
    // Only queued in the host state's parent messages together with this dialog's gadget id; the
    // answer is true regardless.
    host::state().gui.parentMessages.push_back({false, id_, msg});
    return true;
}

Bool GeDialog::SetTitle(String const& title) {
    log("SetTitle " + quoted(title));
    return true;
}

Bool GeDialog::GroupBegin(Int32 id, Int32 flags, Int32 cols, Int32 rows, String const& title, Int32 groupflags) {
    log("GroupBegin " + num(id) + " flags " + num(flags) + " cols " + num(cols) + " rows " + num(rows) + " " +
        quoted(title) + " groupflags " + num(groupflags));
    openGroups_.push_back(id);
    return true;
}

Bool GeDialog::GroupEnd() {
    log("GroupEnd");
    // A GroupEnd with no open group is ignored, so unbalanced calls do not fail.
    if (!openGroups_.empty())
        openGroups_.pop_back();
    return true;
}

C4DGadget* GeDialog::AddStaticText(Int32 id, Int32 flags, Int32 initw, Int32 inith, String const& name,
                                   Int32 borderstyle) {
    log("AddStaticText " + num(id) + " flags " + num(flags) + " size " + num(initw) + " " + num(inith) + " " +
        quoted(name) + " border " + num(borderstyle));
    C4DGadget* g = addGadget(id, 0, "AddStaticText", new C4DGadget(id));
    // The label is also stored as the gadget's text, so GetString reads it back.
    states_[id].text = name;
    return g;
}

C4DGadget* GeDialog::AddEditNumberArrows(Int32 id, Int32 flags, Int32 initw, Int32 inith) {
    log("AddEditNumberArrows " + num(id) + " flags " + num(flags) + " size " + num(initw) + " " + num(inith));
    return addGadget(id, 0, "AddEditNumberArrows", new C4DGadget(id));
}

C4DGadget* GeDialog::AddEditText(Int32 id, Int32 flags, Int32 initw, Int32 inith) {
    log("AddEditText " + num(id) + " flags " + num(flags) + " size " + num(initw) + " " + num(inith));
    return addGadget(id, 0, "AddEditText", new C4DGadget(id));
}

C4DGadget* GeDialog::AddUserArea(Int32 id, Int32 flags, Int32 minw, Int32 minh) {
    log("AddUserArea " + num(id) + " flags " + num(flags) + " min " + num(minw) + " " + num(minh));
    C4DGadget* g = addGadget(id, 0, "AddUserArea", new C4DGadget(id));
    // The host gives the area its minimum size until the window is resized.
    states_[id].min = minw;
    // The state has no size fields, so min and max carry the minimum width and height until
    // AttachUserArea reads them back as the area's size.
    states_[id].max = minh;
    return g;
}

Bool GeDialog::AttachUserArea(GeUserArea& area, Int32 id, Int32 userareaflags) {
    log("AttachUserArea " + num(id) + " flags " + num(userareaflags));
    auto it = states_.find(id);
    // Only a gadget made by AddUserArea can take an area; any other id answers false.
    if (it == states_.end() || it->second.kind != "AddUserArea")
        return false;
    // An area moved from another dialog is taken out of that dialog's list, so that dialog never
    // detaches it later.
    if (area.dialog_ && area.dialog_ != this)
        std::erase(area.dialog_->areas_, &area);
    area.dialog_ = this;
    area.id_ = id;
    area.width_ = static_cast<Int32>(it->second.min);
    area.height_ = static_cast<Int32>(it->second.max);
    // Attaching the same area twice keeps a single entry.
    if (std::find(areas_.begin(), areas_.end(), &area) == areas_.end())
        areas_.push_back(&area);
    return true;
}

C4DGadget* GeDialog::AddCustomGui(Int32 id, Int32 pluginid, String const& name, Int32 flags, Int32 minw, Int32 minh,
                                  BaseContainer const& customdata) {
    std::string line = "AddCustomGui " + num(id) + " gui " + num(pluginid) + " " + quoted(name) + " flags " +
                       num(flags) + " min " + num(minw) + " " + num(minh);
    for (Int32 i = 0; i < customdata.GetCount(); ++i) {
        Int32 const key = customdata.GetIndexId(i);
        // Each setting is logged as [id]=value, reading it with GetInt32 whatever its stored type.
        line += " [" + num(key) + "]=" + num(customdata.GetInt32(key));
    }
    log(line);
    // Only the bitmap-button plug-in id gets a gadget that offers SetImage; every other custom GUI
    // is a plain C4DGadget.
    C4DGadget* g = pluginid == CUSTOMGUI_BITMAPBUTTON ? new BitmapButtonCustomGui(this, id) : new C4DGadget(id);
    return addGadget(id, pluginid, "AddCustomGui", g);
}

void GeDialog::AddDlgGroup(Int32 type) {
    log("AddDlgGroup " + num(type));
}

void* GeDialog::FindCustomGui(Int32 id, Int32 pluginid) {
    // Both the plug-in id and the gadget id must match, so a gadget of the same id made by another
    // kind of gadget is not found.
    for (auto& g : gadgets_)
        if (g.first == pluginid && g.second->GetId() == id) {
            // Returning the derived pointer means a caller that casts the void* back to
            // BitmapButtonCustomGui* gets that object.
            if (auto* b = dynamic_cast<BitmapButtonCustomGui*>(g.second))
                return b;
            return g.second;
        }
    return nullptr;
}

Bool GeDialog::LayoutFlushGroup(Int32 id) {
    log("LayoutFlushGroup " + num(id));
    // Ids are gathered first because erasing from states_ inside the range loop would invalidate
    // it. A gadget goes when the group appears anywhere in its group list, so nested groups empty
    // too: a gadget laid out in groups [10, 20] is removed by flushing 10. The group itself has no
    // state and stays, so new gadgets can be laid out inside it.
    std::vector<Int32> gone;
    for (auto const& [gid, st] : states_)
        if (std::find(st.groups.begin(), st.groups.end(), id) != st.groups.end())
            gone.push_back(gid);
    for (Int32 gid : gone) {
        states_.erase(gid);
        std::erase_if(gadgets_, [gid](auto& g) {
            if (g.second->GetId() != gid)
                return false;
            delete g.second;
            return true;
        });
        std::erase_if(areas_, [gid](GeUserArea* a) {
            if (a->id_ != gid)
                return false;
            // Removed areas are detached so they no longer reach this dialog.
            a->dialog_ = nullptr;
            return true;
        });
    }
    return true;
}

Bool GeDialog::LayoutChanged(Int32 id) {
    log("LayoutChanged " + num(id));
    return true;
}

Bool GeDialog::RestoreLayout(Int32 pluginid, Int32 subid, void*) {
    log("RestoreLayout " + num(pluginid) + " " + num(subid));
    return true;
}

// Gadget values

host::GadgetState const* GeDialog::gadgetState(Int32 id) const {
    auto it = states_.find(id);
    return it == states_.end() ? nullptr : &it->second;
}

host::GadgetState* GeDialog::gadgetState(Int32 id) {
    // Reuses the const lookup and removes the const that as_const added; this object itself is not
    // const here.
    return const_cast<host::GadgetState*>(std::as_const(*this).gadgetState(id));
}

Bool GeDialog::SetFloat(Int32 id, Float value, Float min, Float max, Float step, Int32 format) {
    host::GadgetState* st = gadgetState(id);
    // A missing id changes nothing and answers false; the range, step and format are only stored,
    // and the value is not clamped to them.
    if (st) {
        st->value = value;
        st->min = min;
        st->max = max;
        st->step = step;
        st->format = format;
    }
    return st != nullptr;
}

Bool GeDialog::GetFloat(Int32 id, Float& value) const {
    host::GadgetState const* st = gadgetState(id);
    if (st)
        value = st->value;
    return st != nullptr;
}

Bool GeDialog::SetString(Int32 id, String const& text) {
    host::GadgetState* st = gadgetState(id);
    if (st)
        st->text = text;
    return st != nullptr;
}

Bool GeDialog::GetString(Int32 id, String& text) const {
    host::GadgetState const* st = gadgetState(id);
    if (st)
        text = st->text;
    return st != nullptr;
}

Bool GeDialog::Enable(Int32 id, Bool enabled) {
    host::GadgetState* st = gadgetState(id);
    if (st)
        st->enabled = enabled;
    return st != nullptr;
}

Bool GeDialog::IsEnabled(Int32 id) const {
    host::GadgetState const* st = gadgetState(id);
    // A missing id reads as disabled.
    return st && st->enabled;
}

// Modal dialogs

Bool GeModalDialog::Open(Int32 x, Int32 y, Int32 w, Int32 h) {
    log("Open " + num(x) + " " + num(y) + " " + num(w) + " " + num(h));
    // Each Open starts from an empty layout and a false result, so the same dialog can be opened
    // again.
    freeGadgets();
    result_ = false;
    // When either step fails the dialog never counts as open and no scripted press is consumed.
    if (!CreateLayout() || !InitValues()) {
        log("Open failed");
        return false;
    }
    // The user's scripted presses, until the dialog closes; with none left the user closes the
    // window, which ends the dialog without a Command.
    open_ = true;
    std::deque<Int32>& presses = host::state().dialogPresses;
    // Presses come from the shared host queue, each delivered as Command(id) with BFM_ACTION_VALUE
    // set to 1, and Command's answer is ignored. A Command that calls Close ends the loop, leaving
    // the remaining presses queued for the next dialog.
    while (open_ && !presses.empty()) {
        Int32 const id = presses.front();
        presses.pop_front();
        BaseContainer msg;
        msg.SetInt32(BFM_ACTION_VALUE, 1);
        Command(id, msg);
    }
    // Running out of presses while still open counts as the user closing the window: the result
    // stays false, yet Open still answers true.
    if (open_) {
        open_ = false;
        log("Closed by the user");
    }
    return true;
}

Bool GeModalDialog::Close(Bool result) {
    log(std::string("Close ") + (result ? "true" : "false"));
    // Only marks the dialog closed; Open's loop notices once the current Command returns.
    result_ = result;
    open_ = false;
    return true;
}
