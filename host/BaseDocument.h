#pragma once
/// A host document: it owns the objects at its top level (and through them all their children).

#include "BaseObject.h"

class BaseDocument : public BaseList2D {
public:
    static BaseDocument* Alloc();
    /// Frees the document with all its objects; sets doc null.
    static void Free(BaseDocument*& doc);

    BaseObject* GetFirstObject() const { return static_cast<BaseObject*>(objects_.first); }
    /// Inserts op after pred when pred is set, else as the first child of parent when parent is
    /// set, else first at the top level. The document then owns op.
    void InsertObject(BaseObject* op, BaseObject* parent, BaseObject* pred);

private:
    BaseDocument();
    void freeOwned() override;

    List objects_;
};
