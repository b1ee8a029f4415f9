/*
 * Keeps a record of one load: the names created, the copies counted, the names placed and each
 * child's parents. From this it can refuse cycles, list unplaced objects and enforce an object
 * bound. Both created and copied compare created_ plus copies_ with limit_. A limit of 0 means no
 * bound, and once failed_ is set only clear resets it. The parent links that inserted adds are
 * what wouldCycle walks upward.
 */
#include "vd/LoadRecord.h"

#include <algorithm>

namespace vd {

void LoadRecord::clear() {
    *this = LoadRecord();
}

void LoadRecord::created(std::string const& name) {
    // A name already known is not counted twice. The bound is checked even for an empty name; with
    // limit 3, two created names plus two copies fail.
    if (!name.empty() && known_.insert(name).second)
        created_.push_back(name);
    if (limit_ && created_.size() + copies_ > limit_)
        failed_ = true;
}

void LoadRecord::copied(std::size_t n) {
    copies_ += n;
    if (limit_ && created_.size() + copies_ > limit_)
        failed_ = true;
}

void LoadRecord::handedOn(std::string const& name) {
    if (!name.empty())
        placed_.insert(name);
}

void LoadRecord::inserted(std::string const& child, std::string const& parent) {
    placed_.insert(child);
    // A top-level insertion marks the child placed but records no parent link for it.
    if (parent.empty())
        return;
    parents_[child].push_back(parent);
    withChildren_.insert(parent);
}

std::vector<std::string> LoadRecord::uninserted() const {
    std::vector<std::string> out;
    for (std::string const& name : created_)
        if (!placed_.contains(name))
            out.push_back(name);
    return out;
}

bool LoadRecord::wouldCycle(std::string const& child, std::string const& parent) const {
    if (parent.empty())
        return false;
    if (child == parent || std::find(open_.begin(), open_.end(), child) != open_.end())
        return true;
    // An object without children is nobody's ancestor. That is every object the walk has just
    // made, so the search below runs only for objects hung a second time.
    if (!withChildren_.contains(child))
        return false;
    // Walks upward from parent through every recorded parent link, with seen keeping a node
    // reached by two paths from being searched twice. The pointers into parents_ stay valid
    // because this const search changes nothing.
    std::vector<std::string const*> pending{&parent};
    std::unordered_set<std::string> seen{parent};
    while (!pending.empty()) {
        std::string const& name = *pending.back();
        pending.pop_back();
        auto const it = parents_.find(name);
        if (it == parents_.end())
            continue;
        for (std::string const& up : it->second) {
            if (up == child)
                return true;
            if (seen.insert(up).second)
                pending.push_back(&up);
        }
    }
    return false;
}

} // namespace vd
