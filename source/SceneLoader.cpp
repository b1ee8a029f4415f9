/*
 * Registers the scene loader under name string 10009 after its description; a missing name fails
 * registration, while a missing description only prints a console note.
 */
#include "c4d.h"
#include "PluginIds.h"
#include "Registration.h"
#include "VdrLoader.h"

namespace {

constexpr Int32 kName = 10009;

} // namespace

bool RegisterVdrLoader() {
    String const name = GeLoadString(kName);
    if (!name.Content())
        return false;
    if (!RegisterDescription(PluginId::SceneLoaderDescription, "Fvdrimport"))
        GePrint(" ! Fvdrimport ");
    return RegisterSceneLoaderPlugin(PluginId::SceneLoader, name, 0, VdrLoader::Alloc, "");
}
