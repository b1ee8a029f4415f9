// The unit setting scales the whole plant and nothing else: over the units it offers (above 0, up
// to 10000) both modes draw the sample whole, as they draw it at the default unit, and alike.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Sweep.h"

namespace {

using namespace sweeptest;

std::string const kSample = std::string(VERDO_SOURCE_DIR) + "/samples/plant.vdr";

/// One mode's import at one unit: what the measures see, and its points in file order.
struct Drawn {
    Shown shown;
    std::vector<std::array<double, 3>> points;
};

/// How far the farthest point of `a` lies from the same point of `b` (the same import in another
/// unit writes its points in the same order), in percent of the plant's size.
double movedPercent(Drawn const& a, Drawn const& b) {
    EXPECT_EQ(a.points.size(), b.points.size());
    double worst = 0.0;
    for (std::size_t i = 0; i < a.points.size() && i < b.points.size(); ++i)
        for (std::size_t k = 0; k < 3; ++k)
            worst = std::max(worst, std::abs(a.points[i][k] - b.points[i][k]));
    double size = 0.0;
    for (std::size_t k = 0; k < 3; ++k)
        size = std::max(size, b.shown.box[k + 3] - b.shown.box[k]);
    return 100.0 * worst / size;
}

class Units : public VerdoHost {
protected:
    /// The sample imported in `mode` at `unit`, measured at the default unit's size (100), so
    /// that the measures, which tell places apart at a thousandth of a unit, apply at every unit.
    Drawn drawn(char const* mode, char const* unit) const {
        Imported r = importInMode(kSample, mode, {"--unit", unit});
        EXPECT_EQ(r.run.exit, 0) << mode << " at " << unit << "\n" << r.run.err;
        double const u = std::strtod(unit, nullptr);
        for (auto& v : r.obj.vertices)
            for (double& c : v)
                c = c / u * 100.0;
        Drawn d{measure(r.obj), r.obj.vertices};
        d.shown.exit = r.run.exit;
        return d;
    }
};

TEST_F(Units, TheSampleIsWholeAndAlikeInBothModesAtEveryUnit) {
    Drawn const meshAt100 = drawn("mesh", "100");
    Drawn const objectsAt100 = drawn("objects", "100");
    ASSERT_EQ(meshAt100.shown.faces, 1069u);
    ASSERT_EQ(objectsAt100.shown.faces, 1069u);
    // What parts the modes at the default unit (their tips: 0.8% of the plant) parts them at
    // every unit, and nothing more.
    unsigned const parts = differences(meshAt100.shown, objectsAt100.shown);
    double const apart = distancePercent(meshAt100.shown, objectsAt100.shown);
    struct Row {
        char const* unit;
        char const* why;
    };
    Row const rows[] = {
        {"1e-9", "objects mode placed 1 of the Flower's 34 petals: the copies' frames lost their size"},
        {"1e-6", "a small unit"},
        {"0.01", "a fraction"},
        {"1", "the file's own lengths"},
        {"100", "the default"},
        {"10000", "the largest the setting offers"},
        {"1e-20", "objects mode flattened every leaf's and horn's path to a point"},
        {"1e-200", "mesh mode closed every open cross-section: squared lengths underflow to 0"},
        {"1e-300", "the plant's points lie near the least normal double"},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(std::string(row.unit) + ": " + row.why);
        Drawn const mesh = drawn("mesh", row.unit);
        Drawn const objects = drawn("objects", row.unit);
        EXPECT_EQ(mesh.shown.faces, 1069u);
        EXPECT_EQ(objects.shown.faces, 1069u);
        EXPECT_EQ(differences(mesh.shown, objects.shown), parts)
            << "mesh: " << mesh.shown << "\nobjects: " << objects.shown;
        EXPECT_NEAR(distancePercent(mesh.shown, objects.shown), apart, 1e-6);
        // Each mode draws the plant it draws at the default unit, only scaled: each point where
        // it was, to a hundred-millionth of the plant's size (the petals of objects mode stood a
        // hundred-thousandth off at 1e-9, spaced along a density taken as flat).
        EXPECT_LT(movedPercent(mesh, meshAt100), 1e-6);
        EXPECT_LT(movedPercent(objects, objectsAt100), 1e-6);
    }
}

} // namespace
