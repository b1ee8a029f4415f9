#include "BaseDocument.h"

#include "HostState.h"

BaseDocument::BaseDocument() : BaseList2D(Kind::Document, 0, 0) {
    objects_.owner = this;
}

BaseDocument* BaseDocument::Alloc() {
    return new BaseDocument();
}

void BaseDocument::Free(BaseDocument*& doc) {
    destroy(doc);
    doc = nullptr;
}

void BaseDocument::freeOwned() {
    destroyAll(objects_);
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
    return active_ && active_->GetDocument() == this ? active_ : nullptr;
}

BaseDocument* GetActiveDocument() {
    return host::state().activeDocument;
}
