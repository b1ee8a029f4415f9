#pragma once
/// The classic prune marks a subtree for pruning: its children other than the last are envelope
/// solids, never placed, and its last child is the plant part to prune, placed on the photo-tropic
/// link of `ClassicSimple`. It makes no geometry. The scene evaluation finds prune nodes by the
/// type name "ClassicPrune" and hands the nearest one to every node below it, and a classic tree
/// cuts its stem at the first frame that leaves the first solid among the prune node's children.
///
/// Besides the shared parameters, a plant file's prune method is stored as int 20800; nothing
/// reads it.

#include <string>
#include <vector>

#include "ClassicSimple.h"

namespace vd {

class ClassicPrune : public ClassicSimple {
public:
    /// "ClassicPrune"; other parts find prune nodes by this exact name.
    std::string type() const override;
    /// Type 0 (never placed) for every child but the last, which gets type 16.
    bool getLinkBehaviour(ParameterSet const& params, std::vector<LinkTypeFlag>& flags,
                          unsigned int nChildren) const override;
};

} // namespace vd
