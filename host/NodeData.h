#pragma once
/// The plug-in side of a host node. A registered plug-in hands the host an allocator; the host
/// calls it for each new node of the plug-in's type, owns what it makes, attaches it to the node
/// and calls `Init`. Before the node goes away the host calls `Free` and deletes the data.

#include "HostHeap.h"
#include "HostMath.h"
#include "HostTypes.h"

class GeListNode;

/// The host makes room for a plug-in's data on its own heap (HostHeap.h), as for its nodes.
class NodeData : public host::FromHostHeap {
public:
    virtual ~NodeData() = default;
    /// Writes the node's defaults; false makes the allocation fail.
    virtual Bool Init(GeListNode* node);
    virtual void Free(GeListNode* node);
    /// The node's messages; the host's default answers true.
    virtual Bool Message(GeListNode* node, Int32 type, void* data);
};

class BaseTag;
class BaseDocument;
class BaseObject;
class BaseThread;
class BaseContainer;
class DescID;
class Description;
class GeData;
class HierarchyHelp;
class SplineObject;

/// What the host tells and asks about one of an object's handles.
struct HandleInfo {
    Vector64 position;
};

/// The data of a plug-in object. The host calls the generator callbacks of an object registered
/// with OBJECT_GENERATOR during a document's evaluation; the description calls when the attribute
/// manager shows or changes the object.
class ObjectData : public NodeData {
public:
    /// The objects the generator makes (the host takes them over and keeps them as the cache),
    /// the cache itself when nothing changed, or null. The host's default answers null.
    virtual BaseObject* GetVirtualObjects(BaseObject* op, HierarchyHelp* hh);
    /// A spline object's contour; the host takes it over. The default answers null.
    virtual SplineObject* GetContour(BaseObject* op, BaseDocument* doc, Float lod, BaseThread* thread);
    // The host's defaults: the description as loaded, parameters read from and written to the
    // container, every parameter enabled.
    virtual Bool GetDDescription(GeListNode* node, Description* description, Int32& flags);
    virtual Bool GetDParameter(GeListNode* node, DescID const& id, GeData& t_data, Int32& flags);
    virtual Bool SetDParameter(GeListNode* node, DescID const& id, GeData const& t_data, Int32& flags);
    virtual Bool GetDEnabling(GeListNode* node, DescID const& id, GeData const& t_data, Int32 flags,
                              BaseContainer const* itemdesc);
    /// A modifier's work on one object it deforms, with op's and the modifier's global matrices.
    /// The host's default changes nothing and answers true.
    virtual Bool ModifyObject(BaseObject* mod, BaseDocument* doc, BaseObject* op, Matrix64 const& op_mg,
                              Matrix64 const& mod_mg, Float lod, Int32 flags, BaseThread* thread);
    /// Asked before the host decides whether the object's data changed; the default does nothing.
    virtual void CheckDirty(BaseObject* op, BaseDocument* doc);
    // Handles the user drags in the editor; the host's defaults: none.
    virtual Int32 GetHandleCount(BaseObject* op);
    virtual void GetHandle(BaseObject* op, Int32 i, HandleInfo& info);
    virtual void SetHandle(BaseObject* op, Int32 i, Vector64 p, HandleInfo const& info);
};

/// The message that prepares an object created from the menu; its data is the active document.
enum : Int32 {
    MSG_MENUPREPARE = 22,
};


/// Set by `SetDParameter` when the plug-in has stored the value itself.
enum : Int32 {
    DESCFLAGS_SET_PARAM_SET = 2,
};

/// The answer of a tag's execution.
enum : Int32 {
    EXECUTIONRESULT_OK = 0,
};

/// The data of a plug-in tag.
class TagData : public NodeData {
public:
    /// Runs the tag on op, the object it sits on; the host's default does nothing and answers
    /// EXECUTIONRESULT_OK.
    virtual Int32 Execute(BaseTag* tag, BaseDocument* doc, BaseObject* op, BaseThread* thread, Int32 priority,
                          Int32 flags);
};

/// Makes a new plug-in data instance, or null when it cannot.
using DataAllocator = NodeData*();
