#pragma once
/// A host document: it owns the objects at its top level (and through them all their children).

#include "BaseObject.h"
#include "BaseTime.h"

class BaseMaterial;

class BaseDocument : public BaseList2D {
public:
    static BaseDocument* Alloc();
    /// Frees the document with all its objects; sets doc null.
    static void Free(BaseDocument*& doc);

    BaseObject* GetFirstObject() const { return static_cast<BaseObject*>(objects_.first); }
    /// Inserts op after pred when pred is set, else as the first child of parent when parent is
    /// set, else first at the top level. The document then owns op.
    void InsertObject(BaseObject* op, BaseObject* parent, BaseObject* pred);

    /// The first of the document's materials, or null.
    BaseMaterial* GetFirstMaterial() const;
    /// Inserts mat after pred when pred is one of the document's materials, else first. The
    /// document then owns mat.
    void InsertMaterial(BaseMaterial* mat, BaseMaterial* pred = nullptr);

    /// The current time; 0 s in a new document.
    BaseTime GetTime() const { return time_; }
    void SetTime(BaseTime const& t) { time_ = t; }
    /// The document's time range; 0 s to 0 s in a new document (rule 153).
    BaseTime GetMinTime() const { return minTime_; }
    void SetMinTime(BaseTime const& t) { minTime_ = t; }
    BaseTime GetMaxTime() const { return maxTime_; }
    void SetMaxTime(BaseTime const& t) { maxTime_ = t; }
    /// Frames per second; 30 in a new document.
    Int32 GetFps() const { return fps_; }
    void SetFps(Int32 fps) { fps_ = fps; }

    /// The object selected in the document (rule 122): null when none, or when the object set
    /// has left this document since.
    BaseObject* GetActiveObject() const;
    void SetActiveObject(BaseObject* op) { active_ = op; }

private:
    BaseDocument();
    void takeOwned(std::vector<GeListNode*>& out) override;
    bool ownsNodes() const override { return GeListNode::ownsNodes() || objects_.first || materials_.first; }

    List objects_;
    BaseObject* active_ = nullptr;
    List materials_;
    BaseTime time_;
    BaseTime minTime_;
    BaseTime maxTime_;
    Int32 fps_ = 30;
};

/// The document the user works in (rule 122): the session's last new document, or the one the
/// test chose; null when there is none.
BaseDocument* GetActiveDocument();
