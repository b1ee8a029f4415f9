#pragma once
/// Placing a generator's children on the frames (links) its component made for them, in one of
/// two ways:
/// - multiply: one copy of the child per link, inserted under the generator's result, each with
///   a data tag holding the link's state values for the components inside the copy;
/// - merge: the child is moved to each link in turn, its data tag set, its current state taken
///   and merged into as few polygon objects as possible (the result itself, or polygon children
///   of it with the same tags and visibility). What is hidden in both the editor and the render,
///   and what hangs below it without a visibility of its own, is neither built nor merged: nothing
///   of it can show.
/// Both step the status bar once per link, skip degenerate links (a zero 3x3 frame) and stop
/// placing as soon as the thread's break request is set, or as soon as what they place would cross
/// the geometry budget they are given: a copy counts the objects, polygons and points of the
/// child's hierarchy (its caches included), a merge the polygons and points it merges and the
/// objects it inserts. Each placement is a step of the budget too, and so is the work of every
/// rebuild its child's state takes (see `rebuildWork`).
#include <vector>

#include "c4d.h"
#include "vd/Budget.h"
#include "vd/Link.h"

/// Inserts one copy of child per non-degenerate link of every segment sharing a bit with t under
/// parent; the number of copies. child is taken over: it becomes the first copy, or is freed
/// when nothing was placed. stopped (when given) is set when a break request ended the placing.
int MultiplyObjectsAlongLinks(BaseObject* op, HierarchyHelp* hh, std::vector<vd::LinkSegment> const& links, int t,
                              BaseObject* child, Matrix64 const& childMl, BaseObject* parent, BaseThread* thread,
                              double scale, bool* stopped = nullptr, vd::GeometryBudget* budget = nullptr);

/// Merges the current state of child, placed on each non-degenerate link of every segment
/// sharing a bit with t, into target, without what of it shows nothing; the number of links
/// merged (0 when nothing of child shows). child is taken over and freed.
/// stopped (when given) is set when a break request ended the merging.
int MergeObjectsAlongLinks(BaseObject* op, HierarchyHelp* hh, BaseObject* target,
                           std::vector<vd::LinkSegment> const& links, int t, BaseObject* child,
                           Matrix64 const& childMl, Matrix64 const& opMg, BaseThread* thread, double scale,
                           bool* stopped = nullptr, vd::GeometryBudget* budget = nullptr);

/// Merges every polygon object of obj's hierarchy, transformed by M (and its children by their
/// own local matrices after it), into target or a fitting polygon child of target, or inserts a
/// copy of it under target; a polygon object hidden in both the editor and the render is left
/// out (what below it shows by a visibility of its own is merged). inheritedTags are the
/// hierarchical tags met on the way down (not owned); editorMode and renderMode the visibility in
/// force. False when nothing can be done or a copy could not be made, or when a polygon object
/// would cross `budget` (when given). With `takeApart`, obj's hierarchy is the caller's to take
/// apart (a state it frees afterwards): a polygon object that goes under target as an object of its
/// own is moved there instead of copied, and obj itself, when moved, is no longer the caller's.
bool MergeRecurse(BaseObject* op, HierarchyHelp* hh, Matrix64 const& M, BaseObject* obj, BaseObject* target,
                  std::vector<BaseTag*> inheritedTags, Int32 editorMode, Int32 renderMode,
                  vd::GeometryBudget* budget = nullptr, bool takeApart = false);

/// Whether b's tags are a's tags (same types, containers and materials, in order) with the
/// inherited tags mixed in; data tags are disregarded.
bool AreTagsIdentical(BaseObject* a, BaseObject* b, std::vector<BaseTag*> const& inheritedTags);

/// Appends polygon object src, transformed by M, to polygon object dst with its texture
/// coordinates and its named polygon selections.
bool Merge(PolygonObject* src, PolygonObject* dst, Matrix64 const& M);

/// Marks obj's data and matrix changed and tells it so; the same for its curvature-spline,
/// tropism and deviation children that carry no data tag of their own.
void MakeDirty(BaseObject* obj);

/// The current state of a clone of obj in doc, which the caller owns; null when it cannot be
/// made.
BaseObject* GetCurrentStateSafe(BaseObject* obj, BaseDocument* doc, Int32 copyFlags);
