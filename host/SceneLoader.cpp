/*
 * Builds scene-loader nodes around plug-in data that the host makes for a registered id, and
 * supplies SceneLoaderData's fallback answers: every file is refused, loading reports
 * FILEERROR_READ, and descriptions pass unchanged.
 */
#include "SceneLoader.h"

#include "HostState.h"

BaseSceneLoader* BaseSceneLoader::Alloc(Int32 type) {
    // A forced allocation fault answers null before any plug-in data is made.
    if (host::allocationFails())
        return nullptr;
    Int32 info = 0;
    NodeData* data = host::newPluginData(type, host::RegistrationKind::SceneLoader, info);
    return data ? adopt(new BaseSceneLoader(type, info), data) : nullptr;
}

void BaseSceneLoader::Free(BaseSceneLoader*& node) {
    destroy(node);
    node = nullptr;
}

Bool SceneLoaderData::Identify(BaseSceneLoader*, Filename const&, UChar*, Int32) {
    return false;
}

Int32 SceneLoaderData::Load(BaseSceneLoader*, Filename const&, BaseDocument*, Int32, String*, BaseThread*) {
    return FILEERROR_READ;
}

Bool SceneLoaderData::GetDDescription(GeListNode*, Description*, Int32&) {
    return true;
}

Bool SceneLoaderData::GetDEnabling(GeListNode*, DescID const&, GeData const&, Int32, BaseContainer const*) {
    return true;
}
