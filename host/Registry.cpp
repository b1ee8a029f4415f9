/*
 * Each Register function fills a host::Registration with its arguments, turning names to UTF-8,
 * and hands it to enter. enter decides acceptance and appends the record to the host state either
 * way, so refused calls are recorded too.
 */
#include "Registry.h"

#include "HostState.h"

namespace {

/// Records the call and answers it: refused when the id is made to fail, when it is taken, or
/// when a plug-in comes without an allocator.
Bool enter(host::Registration r) {
    host::State& st = host::state();
    bool const isDescription = r.kind == host::RegistrationKind::Description;
    bool taken = false;
    // Only accepted records make an id taken, so an id refused earlier, such as one made to fail,
    // can still be registered later. A description and a plug-in may share an id.
    for (host::Registration const& other : st.registrations)
        if (other.accepted && other.id == r.id &&
            (other.kind == host::RegistrationKind::Description) == isDescription)
            taken = true;
    // Commands need their CommandData and every other plug-in kind needs its allocator.
    // Descriptions need neither.
    bool const hasData = r.kind == host::RegistrationKind::Command ? r.command != nullptr : r.allocator != nullptr;
    r.accepted = !taken && !st.failingIds.contains(r.id) && (isDescription || hasData);
    st.registrations.push_back(r);
    return r.accepted;
}

/// The record of a plug-in registration's common arguments.
host::Registration pluginRecord(host::RegistrationKind kind, Int32 id, String const& name, Int32 info,
                                DataAllocator* allocator, String const& description, Int32 diskLevel) {
    host::Registration r;
    r.kind = kind;
    r.id = id;
    r.name = host::utf8(name);
    r.info = info;
    r.allocator = allocator;
    r.description = host::utf8(description);
    r.diskLevel = diskLevel;
    return r;
}

void iconOf(host::Registration& r, BaseBitmap const* icon) {
    // A null bitmap leaves the icon fields at the record's defaults.
    if (icon) {
        r.icon = host::utf8(icon->GetFileName());
        r.iconScale = icon->GetScale();
    }
}

} // namespace

Bool RegisterObjectPlugin(Int32 id, String const& name, Int32 info, DataAllocator* allocator,
                          String const& description, String const& icon, String const& smallIcon,
                          Int32 diskLevel) {
    host::Registration r =
        pluginRecord(host::RegistrationKind::Object, id, name, info, allocator, description, diskLevel);
    // Object plug-ins name their icons by file name rather than by bitmap, so no icon scale is
    // set.
    r.icon = host::utf8(icon);
    r.smallIcon = host::utf8(smallIcon);
    return enter(r);
}

Bool RegisterTagPlugin(Int32 id, String const& name, Int32 info, DataAllocator* allocator,
                       String const& description, BaseBitmap* icon, Int32 diskLevel) {
    host::Registration r =
        pluginRecord(host::RegistrationKind::Tag, id, name, info, allocator, description, diskLevel);
    iconOf(r, icon);
    return enter(r);
}

Bool RegisterCommandPlugin(Int32 id, String const& name, Int32 info, BaseBitmap* icon, String const& help,
                           CommandData* data) {
    host::Registration r;
    r.kind = host::RegistrationKind::Command;
    r.id = id;
    r.name = host::utf8(name);
    r.info = info;
    iconOf(r, icon);
    r.help = host::utf8(help);
    r.command = data;
    // The command data joins the state's command list before enter decides, so it is kept even
    // when the registration is refused.
    if (data)
        host::state().commands.emplace_back(data);
    return enter(r);
}

Bool RegisterSceneLoaderPlugin(Int32 id, String const& name, Int32 info, DataAllocator* allocator,
                               String const& description) {
    // Scene loaders are recorded with a disk level of 0.
    return enter(pluginRecord(host::RegistrationKind::SceneLoader, id, name, info, allocator, description, 0));
}

Bool RegisterDescription(Int32 id, String const& name) {
    host::Registration r;
    r.kind = host::RegistrationKind::Description;
    r.id = id;
    r.name = host::utf8(name);
    return enter(r);
}
