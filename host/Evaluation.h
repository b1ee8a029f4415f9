#pragma once
/// The host's evaluation of a document: it runs every generator whose cache is stale, then the
/// generators inside the caches it made, and hands generators the help they need to evaluate
/// their children (the document, the level of detail, the thread to test for a break request).

#include "BaseDocument.h"

/// The thread an evaluation runs on.
class BaseThread {
public:
    /// Whether the user asked to stop. The session can make it answer true after a number of
    /// tests (host/README.md).
    Bool TestBreak();
};

class HierarchyHelp {
public:
    HierarchyHelp(BaseDocument* doc, Float lod, BaseThread* thread) : doc_(doc), lod_(lod), thread_(thread) {}
    BaseDocument* GetDocument() const { return doc_; }
    /// The level of detail, 0 to 1.
    Float GetLOD() const { return lod_; }
    /// The thread, or null when the evaluation runs without one.
    BaseThread* GetThread() const { return thread_; }

private:
    BaseDocument* doc_;
    Float lod_;
    BaseThread* thread_;
};

namespace host {
/// Evaluates op (when it is a generator, its generator runs) and everything below it that the
/// host evaluates: the objects in the cache made, and the children unless op consumes them.
void evaluateObject(BaseObject* op, HierarchyHelp* hh);
/// What the modifiers under op and the free-form deformations above it made of it at the last
/// evaluation: a spline's line form (also kept unbent once a generator asked for it) or a polygon
/// object's deformed copy; owned by op, null when there is none.
BaseObject* deformedForm(BaseObject const* op);
/// The current state of op as a new hierarchy the caller owns, after evaluating op; null when op
/// has none (a generator that made nothing and has no children that count).
BaseObject* currentState(BaseObject* op, HierarchyHelp* hh);
} // namespace host
