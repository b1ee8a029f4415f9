#pragma once
// What the classic components that copy their first child (phi-ball, hydra, wreath) share: how
// their children hang and the still frame they give to every child but the first.

#include <utility>
#include <vector>

#include "vd/Link.h"

namespace vd {

/// Child 0 on type 4, every further child on type 16.
inline void copyFirstChild(std::vector<LinkTypeFlag>& flags, unsigned int nChildren) {
    for (unsigned int i = 0; i < nChildren; ++i)
        flags.push_back(i == 0 ? LinkDistributed : LinkOther);
}

/// When `mask` holds 16, appends an open segment of type 16 with one identity link (no state
/// values) and answers 16; otherwise appends nothing and answers 0.
inline int appendStillLink(int mask, std::vector<LinkSegment>& segments) {
    if (!(mask & LinkOther))
        return 0;
    LinkSegment still(LinkOther);
    still.links.emplace_back();
    segments.push_back(std::move(still));
    return LinkOther;
}

} // namespace vd
