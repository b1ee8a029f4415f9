#pragma once
/// Scene-loader plug-ins: importers of foreign files. The host keeps one node of each registered
/// loader for the whole session; its container holds the loader's settings, which the user
/// changes in the import preferences. When a file is opened, the host asks the loaders in
/// registration order to identify it by its name and first bytes, and lets the first that does
/// load it into the document.

#include "Description.h"
#include "GeData.h"
#include "GeListNode.h"
#include "NodeData.h"

class BaseDocument;
class BaseThread;

/// The answers of a file operation.
enum : Int32 {
    FILEERROR_NONE = 0,
    FILEERROR_OPEN = -1,
    FILEERROR_READ = -3,
};

/// What a scene import is to bring in.
enum : Int32 {
    SCENEFILTER_OBJECTS = 1,
    SCENEFILTER_MATERIALS = 2,
    SCENEFILTER_MERGESCENE = 16,
};

/// The host's node of a scene-loader plug-in.
class BaseSceneLoader : public BaseList2D {
public:
    /// A new node of the registered scene loader of that id (allocator and Init run); null
    /// otherwise.
    static BaseSceneLoader* Alloc(Int32 type);
    static void Free(BaseSceneLoader*& node);

private:
    BaseSceneLoader(Int32 type, Int32 info) : BaseList2D(Kind::SceneLoader, type, info) {}
};

class SceneLoaderData : public NodeData {
public:
    /// Whether the loader takes the file: its name and its first `size` bytes. The host's default
    /// answers false.
    virtual Bool Identify(BaseSceneLoader* node, Filename const& name, UChar* probe, Int32 size);
    /// Loads the file into doc; a FILEERROR answer. error may receive a message. The default
    /// answers FILEERROR_READ.
    virtual Int32 Load(BaseSceneLoader* node, Filename const& name, BaseDocument* doc, Int32 filterFlags,
                       String* error, BaseThread* thread);
    // The description calls; the host's defaults: the description as loaded, all enabled.
    virtual Bool GetDDescription(GeListNode* node, Description* description, Int32& flags);
    virtual Bool GetDEnabling(GeListNode* node, DescID const& id, GeData const& t_data, Int32 flags,
                              BaseContainer const* itemdesc);
};

/// A scene loader: the name, info flags, allocator and description resource name.
Bool RegisterSceneLoaderPlugin(Int32 id, String const& name, Int32 info, DataAllocator* allocator,
                               String const& description);
