/*
 * Implements a document as a node whose object and material lists both name it as their owner.
 * Nodes linked into these lists therefore report this document, and takeOwned hands the nodes of
 * both lists to the caller's vector.
 */
#include "BaseDocument.h"

#include "HostState.h"
#include "Material.h"

BaseDocument::BaseDocument() : BaseList2D(Kind::Document, 0, 0) {
    objects_.owner = this;
    materials_.owner = this;
}

BaseDocument* BaseDocument::Alloc() {
    return new BaseDocument();
}

void BaseDocument::Free(BaseDocument*& doc) {
    destroy(doc);
    doc = nullptr;
}

void BaseDocument::takeOwned(std::vector<GeListNode*>& out) {
    takeList(objects_, out);
    takeList(materials_, out);
}

BaseMaterial* BaseDocument::GetFirstMaterial() const {
    return static_cast<BaseMaterial*>(materials_.first);
}

void BaseDocument::InsertMaterial(BaseMaterial* mat, BaseMaterial* pred) {
    if (!mat)
        return;
    // A pred from another list is ignored, and mat goes first instead of being linked into a
    // foreign list.
    bool const ownPred = pred && pred->list_ == &materials_;
    mat->link(materials_, ownPred ? pred : nullptr);
}

void BaseDocument::InsertObject(BaseObject* op, BaseObject* parent, BaseObject* pred) {
    if (!op)
        return;
    if (pred)
        op->InsertAfter(pred);
    else if (parent)
        op->InsertUnder(parent);
    else
        op->link(objects_, nullptr);
}

BaseObject* BaseDocument::GetActiveObject() const {
    // Checking on each call makes an object that has since left this document answer null, without
    // clearing active_.
    return active_ && active_->GetDocument() == this ? active_ : nullptr;
}

BaseDocument* GetActiveDocument() {
    return host::state().activeDocument;
}
