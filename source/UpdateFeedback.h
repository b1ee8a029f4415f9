#pragma once
/// Status-bar feedback of generator rebuilds. A rebuild brackets its placement loops with
/// `startObject` and `finishObject` and steps once per placed copy. Rebuilds nested inside it
/// (children evaluated for their current state) only change the depth, so only the outermost
/// object is reported, and only once it has run for more than 500 ms: then its name appears
/// (resource string 10025) and the bar follows the steps. Each thread keeps its own report, so
/// that a document rebuilt on another thread (a render beside the editor) neither deepens nor
/// steps this thread's.

#include <map>
#include <mutex>
#include <thread>

#include "HostString.h"

class VerdoUpdateFeedback {
public:
    /// At depth 0 starts a report of `total` steps for the named object; always one level deeper.
    void startObject(String const& name, int total);
    /// One step of the outermost object (nothing at any other depth).
    void statusStepBar();
    /// One level up; leaving the outermost object clears the status bar if anything was shown.
    void finishObject();

private:
    /// The rebuilds under way on one thread.
    struct Report {
        int total = 0;
        int done = 0;
        int depth = 0;
        int startTime = 0;
        String name;
        bool shown = false;
        /// The bar's percentage last sent, -1 for none: a step that leaves it is not sent again.
        long long percent = -1;
    };
    /// The reports of the threads with a rebuild under way, each from its outermost start to its
    /// outermost finish.
    std::map<std::thread::id, Report> reports;
    std::mutex lock;
};
