#pragma once
/// Host nodes. Every object, tag and document is a `GeListNode`: it sits in at most one ordered
/// list (its parent's children, its object's tags, or a document's top level), owns its own
/// children and its plug-in data, and receives messages. `BaseList2D` adds a name and a parameter
/// container. Nodes are made by their class's `Alloc` and destroyed by its `Free`, which frees
/// everything the node owns.

#include <vector>

#include "BaseContainer.h"
#include "HostHeap.h"
#include "HostString.h"
#include "NodeData.h"

class BaseDocument;

/// Nodes live on the host's heap (HostHeap.h).
class GeListNode : public host::FromHostHeap {
public:
    GeListNode(GeListNode const&) = delete;
    GeListNode& operator=(GeListNode const&) = delete;

    GeListNode* GetNext() const { return next_; }
    GeListNode* GetPred() const { return pred_; }
    /// The parent in the hierarchy; null at a document's top level, for a node in no list, and
    /// for a tag (a tag's object is `BaseTag::GetObject`).
    GeListNode* GetUp() const;
    GeListNode* GetDown() const { return children_.first; }
    GeListNode* GetDownLast() const { return children_.last; }

    // Insertion takes the node out of the list it sits in first. It is refused (nothing happens)
    // for a null or a foreign kind of reference (an object beside a tag, anything under a tag) and
    // for an insertion under or beside the node itself or one of its descendants.
    void InsertBefore(GeListNode* bl);
    void InsertAfter(GeListNode* bl);
    /// As the first child of bl.
    void InsertUnder(GeListNode* bl);
    /// As the last child of bl.
    void InsertUnderLast(GeListNode* bl);
    /// Takes the node out of its list; the caller then owns it.
    void Remove();

    /// The node's type id (a host type or a plug-in id).
    Int32 GetType() const { return type_; }
    /// The info flags the type was registered with (0 for the host's own types).
    Int32 GetInfo() const { return info_; }
    /// The plug-in data, null for the host's own types.
    NodeData* GetNodeData() const { return data_; }
    template <typename T> T* GetNodeData() const { return static_cast<T*>(data_); }

    /// Sends a message to the node's plug-in data; true when the node has none.
    Bool Message(Int32 type, void* data = nullptr);

    /// The document the node belongs to through its lists, or null.
    BaseDocument* GetDocument() const;

protected:
    // The node classes link each other's nodes into their lists.
    friend class BaseObject;
    friend class BaseTag;
    friend class BaseDocument;
    friend class BaseMaterial;
    friend class BaseSceneLoader;

    enum class Kind { Object, Tag, Document, Material, SceneLoader };

    /// An ordered list of nodes owned by `owner`.
    struct List {
        GeListNode* first = nullptr;
        GeListNode* last = nullptr;
        GeListNode* owner = nullptr;
    };

    GeListNode(Kind kind, Int32 type, Int32 info);
    virtual ~GeListNode();

    /// Runs `fill` on a node just made and answers the node; when `fill` throws (an allocation
    /// that fails), the node is freed first, so that nothing made is lost on the way up.
    template <typename Node, typename Fill> static Node* filled(Node* node, Fill&& fill) {
        try {
            fill(*node);
        } catch (...) {
            destroy(node);
            throw;
        }
        return node;
    }
    /// Attaches plug-in data to a new node and runs its Init; when Init fails the node and the
    /// data are freed and the answer is null.
    template <typename Node> static Node* adopt(Node* node, NodeData* data) {
        if (node->attachData(data))
            return node;
        destroy(node);
        return nullptr;
    }
    bool attachData(NodeData* data);
    /// Attaches the data of a copy: no Init runs.
    void attachCopiedData(NodeData* data) { data_ = data; }
    /// Links the node into `list` after `pred` (first when pred is null).
    void link(List& list, GeListNode* pred);
    /// Frees the node and everything it owns: the plug-in data's Free runs while the node is
    /// whole, then the owned lists go, then the node.
    static void destroy(GeListNode* node);
    static void destroyAll(List& list);
    /// Hands over what a node owns besides its children (lists, caches), in the order it is to
    /// be freed; the node keeps no pointer to what it handed over that is not in a list.
    virtual void takeOwned(std::vector<GeListNode*>& out);
    /// Appends the nodes of `list` in order.
    static void takeList(List const& list, std::vector<GeListNode*>& out);
    /// Whether any list the node owns (its children, tags, a document's objects) holds a node.
    virtual bool ownsNodes() const;

    Kind kind_;
    List children_;

private:
    bool acceptsBeside(GeListNode const* bl) const;
    bool isSelfOrAncestorOf(GeListNode const* n) const;

    Int32 type_;
    Int32 info_;
    NodeData* data_ = nullptr;
    List* list_ = nullptr;
    GeListNode* next_ = nullptr;
    GeListNode* pred_ = nullptr;
};

class BaseList2D : public GeListNode {
public:
    String GetName() const { return name_; }
    void SetName(String const& name) { name_ = name; }

    /// The node's own container, which the caller may change in place.
    BaseContainer* GetDataInstance() { return &data_; }
    BaseContainer const* GetDataInstance() const { return &data_; }
    /// A copy of the container.
    BaseContainer GetData() const { return data_; }
    /// add true writes bc's values over the container's; false replaces the container.
    void SetData(BaseContainer const& bc, Bool add = true);
    /// The attribute manager's write of one parameter (rule 120): the plug-in data's
    /// `SetDParameter` first; unless it answers false or sets DESCFLAGS_SET_PARAM_SET in flags,
    /// the value then goes into the container under the id's first level.
    Bool SetParameter(DescID const& id, GeData const& value, Int32 flags = 0);
    /// The attribute manager's question whether a parameter is editable (rule 120): the plug-in
    /// data's `GetDEnabling` with the container's value; true for a node without plug-in data.
    Bool GetEnabling(DescID const& id);

protected:
    using GeListNode::GeListNode;
    /// Takes o's name and replaces the container with o's, keeping this one's id:
    /// `SetName(o.GetName())` and `SetData(o.GetData(), false)` with one copy of each, for the
    /// copies the host makes of nodes.
    void copyNameAndDataOf(BaseList2D const& o) {
        name_ = o.name_;
        Int32 const id = data_.GetId();
        data_ = o.data_;
        data_.SetId(id);
    }

private:
    String name_;
    BaseContainer data_;
};
