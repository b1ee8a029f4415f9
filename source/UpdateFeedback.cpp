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
    if (depth == 0) {
        total = steps;
        done = 0;
        startTime = GeGetTimer();
        shown = false;
        name = objectName;
    }
    ++depth;
}

void VerdoUpdateFeedback::statusStepBar() {
    if (depth != 1)
        return;
    ++done;
    if (!shown && Int64(GeGetTimer()) - startTime > kQuietMs) {
        shown = true;
        StatusSetText(GeLoadString(kBuildingText, name));
    }
    // Without announced steps there is no share to show (and nothing to divide by).
    if (shown && total > 0)
        StatusSetBar(static_cast<Int32>(Int64(done) * 100 / total));
}

void VerdoUpdateFeedback::finishObject() {
    --depth;
    if (depth < 1 && shown)
        StatusClear();
}
