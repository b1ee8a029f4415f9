#include "NodeData.h"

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
