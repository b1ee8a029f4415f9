#include "Dialog.h"

#include <deque>
#include <string>

#include "HostState.h"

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
    owner_->log("SetImage " + num(GetId()) + " " + quoted(file.GetString()));
    return true;
}

GeModalDialog::~GeModalDialog() {
    freeGadgets();
}

void GeModalDialog::log(std::string line) {
    host::state().dialogLog.push_back(std::move(line));
}

void GeModalDialog::freeGadgets() {
    for (auto& g : gadgets_)
        delete g.second;
    gadgets_.clear();
}

Bool GeModalDialog::Open(Int32 x, Int32 y, Int32 w, Int32 h) {
    log("Open " + num(x) + " " + num(y) + " " + num(w) + " " + num(h));
    freeGadgets();
    result_ = false;
    if (!CreateLayout() || !InitValues()) {
        log("Open failed");
        return false;
    }
    // The user's scripted presses, until the dialog closes; with none left the user closes the
    // window, which ends the dialog without a Command.
    open_ = true;
    std::deque<Int32>& presses = host::state().dialogPresses;
    while (open_ && !presses.empty()) {
        Int32 const id = presses.front();
        presses.pop_front();
        BaseContainer msg;
        msg.SetInt32(BFM_ACTION_VALUE, 1);
        Command(id, msg);
    }
    if (open_) {
        open_ = false;
        log("Closed by the user");
    }
    return true;
}

Bool GeModalDialog::Close(Bool result) {
    log(std::string("Close ") + (result ? "true" : "false"));
    result_ = result;
    open_ = false;
    return true;
}

Bool GeModalDialog::CreateLayout() {
    log("CreateLayout");
    return true;
}

Bool GeModalDialog::InitValues() {
    return true;
}

Bool GeModalDialog::Command(Int32, BaseContainer const&) {
    return true;
}

Int32 GeModalDialog::Message(BaseContainer const&, BaseContainer&) {
    return 0;
}

Bool GeModalDialog::SetTitle(String const& title) {
    log("SetTitle " + quoted(title));
    return true;
}

Bool GeModalDialog::GroupBegin(Int32 id, Int32 flags, Int32 cols, Int32 rows, String const& title,
                               Int32 groupflags) {
    log("GroupBegin " + num(id) + " flags " + num(flags) + " cols " + num(cols) + " rows " + num(rows) + " " +
        quoted(title) + " groupflags " + num(groupflags));
    return true;
}

Bool GeModalDialog::GroupEnd() {
    log("GroupEnd");
    return true;
}

C4DGadget* GeModalDialog::AddStaticText(Int32 id, Int32 flags, Int32 initw, Int32 inith, String const& name,
                                        Int32 borderstyle) {
    log("AddStaticText " + num(id) + " flags " + num(flags) + " size " + num(initw) + " " + num(inith) + " " +
        quoted(name) + " border " + num(borderstyle));
    gadgets_.emplace_back(0, new C4DGadget(id));
    return gadgets_.back().second;
}

C4DGadget* GeModalDialog::AddCustomGui(Int32 id, Int32 pluginid, String const& name, Int32 flags, Int32 minw,
                                       Int32 minh, BaseContainer const& customdata) {
    std::string line = "AddCustomGui " + num(id) + " gui " + num(pluginid) + " " + quoted(name) + " flags " +
                       num(flags) + " min " + num(minw) + " " + num(minh);
    for (Int32 i = 0; i < customdata.GetCount(); ++i) {
        Int32 const key = customdata.GetIndexId(i);
        line += " [" + num(key) + "]=" + num(customdata.GetInt32(key));
    }
    log(line);
    C4DGadget* g = pluginid == CUSTOMGUI_BITMAPBUTTON ? new BitmapButtonCustomGui(this, id) : new C4DGadget(id);
    gadgets_.emplace_back(pluginid, g);
    return g;
}

void GeModalDialog::AddDlgGroup(Int32 type) {
    log("AddDlgGroup " + num(type));
}

void* GeModalDialog::FindCustomGui(Int32 id, Int32 pluginid) {
    for (auto& g : gadgets_)
        if (g.first == pluginid && g.second->GetId() == id) {
            if (auto* b = dynamic_cast<BitmapButtonCustomGui*>(g.second))
                return b;
            return g.second;
        }
    return nullptr;
}

Bool GeModalDialog::RestoreLayout(Int32 pluginid, Int32 subid, void*) {
    log("RestoreLayout " + num(pluginid) + " " + num(subid));
    return true;
}
