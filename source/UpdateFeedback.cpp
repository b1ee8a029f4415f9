#include "UpdateFeedback.h"

#include "Output.h"
#include "Resource.h"

namespace {

/// Status text of an object rebuild; takes the object's name.
constexpr Int32 kBuildingText = 10025;
/// A rebuild shows itself only when it has run for longer than this.
constexpr Int64 kQuietMs = 500;

} // namespace

void VerdoUpdateFeedback::startObject(String const& objectName, int steps) {
    std::lock_guard<std::mutex> hold(lock);
    Report& r = reports[std::this_thread::get_id()];
    if (r.depth == 0) {
        r.total = steps;
        r.done = 0;
        r.startTime = GeGetTimer();
        r.shown = false;
        r.percent = -1;
        r.name = objectName;
    }
    ++r.depth;
}

void VerdoUpdateFeedback::statusStepBar() {
    std::lock_guard<std::mutex> hold(lock);
    auto const at = reports.find(std::this_thread::get_id());
    if (at == reports.end() || at->second.depth != 1)
        return;
    Report& r = at->second;
    ++r.done;
    if (!r.shown && Int64(GeGetTimer()) - r.startTime > kQuietMs) {
        r.shown = true;
        StatusSetText(GeLoadString(kBuildingText, r.name));
    }
    // Without announced steps there is no share to show (and nothing to divide by).
    if (r.shown && r.total > 0) {
        long long const percent = Int64(r.done) * 100 / r.total;
        if (percent != r.percent) {
            r.percent = percent;
            StatusSetBar(static_cast<Int32>(percent));
        }
    }
}

void VerdoUpdateFeedback::finishObject() {
    std::lock_guard<std::mutex> hold(lock);
    auto const at = reports.find(std::this_thread::get_id());
    if (at == reports.end())
        return;
    if (--at->second.depth < 1) {
        if (at->second.shown)
            StatusClear();
        reports.erase(at);
    }
}
