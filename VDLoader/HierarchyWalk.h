#pragma once
/// The walk over a plant file's struct hierarchy: every struct reached from a root is created
/// once through the loader's create operations and hung under each of its parents, with the
/// grouping objects its component counts its children by and the variations its switch words
/// ask for. `VdrLoader::load` drives it.

#include <cstddef>
#include <map>
#include <string>

#include "Records.h"
#include "vd/ParameterSet.h"
#include "vd/VdrLoader.h"

namespace vd {

/// The structs of one key frame, by name.
using StructMap = std::map<std::string, StructData>;

/// The deepest a load nests the objects it makes: one level per struct and one per clear bit of
/// its switch words (each a variation between the object and its parent), along every path down,
/// a struct hung under several parents counted with its whole hierarchy at each. Grouping
/// objects and primitives add at most two levels per struct. Real plants stay far below it; a
/// deeper file (or one that loops) fails the load with an error before the walk, the evaluation
/// or a print of the hierarchy could exhaust the stack.
inline constexpr std::size_t maxStructDepth = 256;

/// Applies the count and point bounds of `settings` (`ImportSetting::CountBound`, `PointBound`)
/// to every struct; without them nothing changes.
void boundCounts(StructMap& structs, ParameterSet const& settings);

/// Creates `data` and, depth-first, everything under it, and hangs the children under it; answers
/// the object's name, or the empty string when the struct's branch is dropped (its creation
/// failed, a cancel was asked for, a rib hangs on a component that takes none, or the load
/// failed). A struct reached before answers its object again without creating anything; an
/// insertion that would hang an object under its own descendant is refused with a warning.
std::string createAndRecurse(ParameterSet const& settings, VdrLoader& loader, StructData const& data,
                             HierarchyHelp help, StructMap const& structs);

/// Hangs `child` under `parent` inside one variation per clear switch bit after bit `last`
/// (bit b of word w is bit 16 w + b): each variation "Switch_" + i holds the next one (the child
/// at the bottom) and its own empty "Switch_" + i + "_Null". Without clear bits the child goes
/// directly under `parent`. False when an object of the chain could not be made or the child
/// could not be inserted; what was made before stays.
bool insertWithSwitchRec(VdrLoader& loader, std::string const& child, std::string const& parent,
                         SwitchWords const& switches, int last);

} // namespace vd
