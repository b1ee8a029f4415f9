/*
 * Default bodies for the plug-in data callbacks, so a plug-in overrides only the ones it needs.
 * Each default ignores its arguments and changes nothing; it answers true, zero handles, null
 * objects or EXECUTIONRESULT_OK.
 */
#include "NodeData.h"

// Answering true lets the allocation of the node go ahead.
Bool NodeData::Init(GeListNode*) {
    return true;
}

void NodeData::Free(GeListNode*) {}

Bool NodeData::Message(GeListNode*, Int32, void*) {
    return true;
}

Int32 TagData::Execute(BaseTag*, BaseDocument*, BaseObject*, BaseThread*, Int32, Int32) {
    return EXECUTIONRESULT_OK;
}

// Null tells the host that the generator made nothing.
BaseObject* ObjectData::GetVirtualObjects(BaseObject*, HierarchyHelp*) {
    return nullptr;
}

SplineObject* ObjectData::GetContour(BaseObject*, BaseDocument*, Float, BaseThread*) {
    return nullptr;
}

// Answering true with nothing changed keeps the description as loaded and leaves the parameters to
// the container.
Bool ObjectData::GetDDescription(GeListNode*, Description*, Int32&) {
    return true;
}

Bool ObjectData::GetDParameter(GeListNode*, DescID const&, GeData&, Int32&) {
    return true;
}

Bool ObjectData::SetDParameter(GeListNode*, DescID const&, GeData const&, Int32&) {
    return true;
}

Bool ObjectData::GetDEnabling(GeListNode*, DescID const&, GeData const&, Int32, BaseContainer const*) {
    return true;
}

Int32 ObjectData::GetHandleCount(BaseObject*) {
    return 0;
}

void ObjectData::GetHandle(BaseObject*, Int32, HandleInfo&) {}

void ObjectData::SetHandle(BaseObject*, Int32, Vector64, HandleInfo const&) {}

Bool ObjectData::ModifyObject(BaseObject*, BaseDocument*, BaseObject*, Matrix64 const&, Matrix64 const&, Float, Int32,
                              BaseThread*) {
    return true;
}

void ObjectData::CheckDirty(BaseObject*, BaseDocument*) {}
