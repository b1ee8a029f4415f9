#pragma once
/// The plug-in side of a host node. A registered plug-in hands the host an allocator; the host
/// calls it for each new node of the plug-in's type, owns what it makes, attaches it to the node
/// and calls `Init`. Before the node goes away the host calls `Free` and deletes the data.

#include "HostTypes.h"

class GeListNode;

class NodeData {
public:
    virtual ~NodeData() = default;
    /// Writes the node's defaults; false makes the allocation fail.
    virtual Bool Init(GeListNode* node);
    virtual void Free(GeListNode* node);
    /// The node's messages; the host's default answers true.
    virtual Bool Message(GeListNode* node, Int32 type, void* data);
};

/// The data of a plug-in object.
class ObjectData : public NodeData {};

/// The data of a plug-in tag.
class TagData : public NodeData {};

/// Makes a new plug-in data instance, or null when it cannot.
using DataAllocator = NodeData*();
