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
    /// `n` further objects were made that the walk names nothing of (the objects of a copy a
    /// loader makes of a hierarchy); past the limit of objects, the load fails.
    void copied(std::size_t n);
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

    /// The walk makes the children of `name` until the matching `leave`. `levels` is how much
    /// deeper the object nests than its parent's: one, and one per variation hung between them.
    void enter(std::string const& name, std::size_t levels = 1) {
        open_.push_back(name);
        levels_.push_back(levels);
        nesting_ += levels;
    }
    void leave() {
        nesting_ -= levels_.back();
        levels_.pop_back();
        open_.pop_back();
    }
    /// How many objects are waiting for their children: the depth of the walk.
    std::size_t depth() const { return open_.size(); }
    /// The levels of the objects waiting for their children, summed: how deep the innermost one
    /// nests, variations counted.
    std::size_t nesting() const { return nesting_; }
    /// `name` has all its children: its hierarchy is `levels` deep, itself counted.
    void completed(std::string const& name, std::size_t levels) { heights_[name] = levels; }
    /// How deep the hierarchy of `name` is, itself counted: 1 for an object not completed.
    std::size_t height(std::string const& name) const {
        auto const it = heights_.find(name);
        return it == heights_.end() ? 1 : it->second;
    }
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
    std::vector<std::size_t> levels_;
    std::size_t nesting_ = 0;
    std::unordered_map<std::string, std::size_t> heights_;
    std::size_t copies_ = 0;
    std::size_t limit_ = 0;
    bool failed_ = false;
};

} // namespace vd
