#include "NodeData.h"

Bool NodeData::Init(GeListNode*) {
    return true;
}

void NodeData::Free(GeListNode*) {}

Bool NodeData::Message(GeListNode*, Int32, void*) {
    return true;
}
