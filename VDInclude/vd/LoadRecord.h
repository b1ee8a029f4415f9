#pragma once
/// What the walk of one load made and where it hung it. The walk notes every object that one of
/// its create calls made and every insertion that the loader accepted. From that it refuses an
/// insertion that would hang an object under itself or one of its own descendants, and it tells
/// which objects ended up hanging nowhere, so that a concrete loader can free them.
///
/// Objects are known by the names the loader answered; a loader that answers one name twice has,
/// as far as the record can tell, made one object.

#include <cstddef>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace vd {

class LoadRecord {
public:
    /// Forgets everything: a new load begins.
    void clear();

    // What was made and where it went

    /// A create call answered `name`; an empty name (nothing made) is not noted. Past the limit
    /// of objects, the load fails.
    void created(std::string const& name);
    /// At most `n` objects may be made; 0 (the start of every load) sets no limit.
    void limitObjects(std::size_t n) { limit_ = n; }
    /// `name` went to a create operation as its primitive: that loader places it itself.
    void handedOn(std::string const& name);
    /// The loader accepted hanging `child` under `parent` (empty: the top level).
    void inserted(std::string const& child, std::string const& parent);
    /// The objects created during the load that were neither inserted anywhere nor handed on, in
    /// creation order. Their own children hang under them, so freeing these frees everything the
    /// load left outside the loader's tree.
    std::vector<std::string> uninserted() const;

    // The walk's position

    /// The walk makes the children of `name` until the matching `leave`.
    void enter(std::string const& name) { open_.push_back(name); }
    void leave() { open_.pop_back(); }
    /// How many objects are waiting for their children: the depth of the walk.
    std::size_t depth() const { return open_.size(); }
    /// True when hanging `child` under `parent` would make the object its own ancestor: it is
    /// `parent` itself, it is still waiting for its children (so it will end up above `parent`),
    /// or it is already an ancestor of `parent` by the insertions made so far.
    bool wouldCycle(std::string const& child, std::string const& parent) const;

    // Failure of the whole load

    /// Stops the walk: every step still to come answers at once, and the load fails.
    void fail() { failed_ = true; }
    bool failed() const { return failed_; }

private:
    std::vector<std::string> created_;
    std::unordered_set<std::string> known_;
    /// Inserted somewhere or handed on.
    std::unordered_set<std::string> placed_;
    /// Every parent each object was inserted under, the top level left out.
    std::unordered_map<std::string, std::vector<std::string>> parents_;
    std::unordered_set<std::string> withChildren_;
    std::vector<std::string> open_;
    std::size_t limit_ = 0;
    bool failed_ = false;
};

} // namespace vd
