#include "GeListNode.h"

#include <cstddef>
#include <vector>

#include "BaseDocument.h"
#include "Description.h"

GeListNode::GeListNode(Kind kind, Int32 type, Int32 info) : kind_(kind), type_(type), info_(info) {
    children_.owner = this;
}

GeListNode::~GeListNode() = default;

GeListNode* GeListNode::GetUp() const {
    if (!list_ || !list_->owner || list_ != &list_->owner->children_)
        return nullptr;
    return list_->owner;
}

BaseDocument* GeListNode::GetDocument() const {
    GeListNode const* n = this;
    while (n) {
        if (n->kind_ == Kind::Document)
            return static_cast<BaseDocument*>(const_cast<GeListNode*>(n));
        n = n->list_ ? n->list_->owner : nullptr;
    }
    return nullptr;
}

void GeListNode::link(List& list, GeListNode* pred) {
    Remove();
    list_ = &list;
    pred_ = pred;
    next_ = pred ? pred->next_ : list.first;
    if (pred)
        pred->next_ = this;
    else
        list.first = this;
    if (next_)
        next_->pred_ = this;
    else
        list.last = this;
}

void GeListNode::Remove() {
    if (!list_)
        return;
    if (pred_)
        pred_->next_ = next_;
    else
        list_->first = next_;
    if (next_)
        next_->pred_ = pred_;
    else
        list_->last = pred_;
    list_ = nullptr;
    next_ = pred_ = nullptr;
}

bool GeListNode::ownsNodes() const {
    return children_.first != nullptr;
}

bool GeListNode::isSelfOrAncestorOf(GeListNode const* n) const {
    // A node that holds nothing is nobody's ancestor, which spares the climb from n whenever a
    // new node is hung into a hierarchy (a copy, a loaded file) as deep as that may be.
    if (n != this && !ownsNodes())
        return false;
    // Walks n's owners: its parent, its tag's object, or its document.
    for (; n; n = n->list_ ? n->list_->owner : nullptr)
        if (n == this)
            return true;
    return false;
}

bool GeListNode::acceptsBeside(GeListNode const* bl) const {
    return bl && bl->kind_ == kind_ && kind_ != Kind::Document && bl->list_ && !isSelfOrAncestorOf(bl);
}

void GeListNode::InsertBefore(GeListNode* bl) {
    if (!acceptsBeside(bl))
        return;
    Remove(); // first, as the node may be bl's predecessor
    link(*bl->list_, bl->pred_);
}

void GeListNode::InsertAfter(GeListNode* bl) {
    if (!acceptsBeside(bl))
        return;
    link(*bl->list_, bl);
}

void GeListNode::InsertUnder(GeListNode* bl) {
    if (!bl || kind_ != Kind::Object || bl->kind_ != Kind::Object || isSelfOrAncestorOf(bl))
        return;
    link(bl->children_, nullptr);
}

void GeListNode::InsertUnderLast(GeListNode* bl) {
    if (!bl || kind_ != Kind::Object || bl->kind_ != Kind::Object || isSelfOrAncestorOf(bl))
        return;
    Remove(); // first, as the node may be bl's last child
    link(bl->children_, bl->children_.last);
}

Bool GeListNode::Message(Int32 type, void* data) {
    return data_ ? data_->Message(this, type, data) : true;
}

bool GeListNode::attachData(NodeData* data) {
    data_ = data;
    if (data_->Init(this))
        return true;
    delete data_;
    data_ = nullptr;
    return false;
}

void GeListNode::destroy(GeListNode* node) {
    if (!node)
        return;
    // Depth-first with lists of its own: a hierarchy, and the caches inside its caches, can be
    // as deep as a file makes them. Each node is freed in the order of a call per node: its data
    // while it is whole, then what it owns, then its children, then itself. What the open nodes
    // hand over shares one list, a run per node in the order they were opened, so that freeing a
    // hierarchy allocates nothing per node.
    struct Open {
        GeListNode* node;
        std::size_t first; ///< where the node's run of owned nodes starts
        std::size_t next;  ///< the next of them to free
        std::size_t end;
    };
    std::vector<GeListNode*> owned;
    auto const begin = [&owned](GeListNode* n) {
        n->Remove();
        if (n->data_) {
            n->data_->Free(n);
            delete n->data_;
            n->data_ = nullptr;
        }
        std::size_t const first = owned.size();
        n->takeOwned(owned);
        return Open{n, first, first, owned.size()};
    };
    Open const root = begin(node);
    // A node that owns nothing (a tag, a copy without children) goes at once.
    if (root.first == root.end && !node->children_.first) {
        delete node;
        return;
    }
    std::vector<Open> open{root};
    while (!open.empty()) {
        Open& top = open.back();
        GeListNode* const next = top.next < top.end ? owned[top.next++] : top.node->children_.first;
        if (next) {
            open.push_back(begin(next));
            continue;
        }
        // Every run opened after this node's has been freed and dropped: its own ends the list.
        owned.resize(top.first);
        GeListNode* const done = top.node;
        open.pop_back();
        delete done;
    }
}

void GeListNode::destroyAll(List& list) {
    while (list.first)
        destroy(list.first);
}

void GeListNode::takeList(List const& list, std::vector<GeListNode*>& out) {
    for (GeListNode* n = list.first; n; n = n->next_)
        out.push_back(n);
}

void GeListNode::takeOwned(std::vector<GeListNode*>&) {}

void BaseList2D::SetData(BaseContainer const& bc, Bool add) {
    if (!add)
        data_ = BaseContainer(data_.GetId());
    for (Int32 i = 0; i < bc.GetCount(); ++i) {
        Int32 const id = bc.GetIndexId(i);
        data_.SetData(id, *bc.GetDataPointer(id));
    }
}

Bool BaseList2D::SetParameter(DescID const& id, GeData const& value, Int32 flags) {
    if (auto* data = dynamic_cast<ObjectData*>(GetNodeData())) {
        if (!data->SetDParameter(this, id, value, flags))
            return false;
        if (flags & DESCFLAGS_SET_PARAM_SET)
            return true;
    }
    data_.SetData(id[0].id, value);
    return true;
}

Bool BaseList2D::GetEnabling(DescID const& id) {
    auto* data = dynamic_cast<ObjectData*>(GetNodeData());
    if (!data)
        return true;
    return data->GetDEnabling(this, id, data_.GetData(id[0].id), 0, nullptr);
}
