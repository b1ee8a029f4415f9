// The whole road of a mesh import: arbitrary bytes read as a plant file, loaded by the scene loader
// into a scene graph and evaluated into one mesh. Besides crashes and sanitizer reports (leaks
// included: every node the graph never took must be freed with the loader) it traps when the
// mesh indexes a point it does not hold.
//
// Bounds, so that no input can legitimately ask for minutes of work:
// - inputs longer than 1 MiB are skipped (the import costs what the file holds, so the bound
//   only keeps each run short);
// - the loader is the scene loader with every count it hands on clamped: solids, circles and
//   curve-free counts (tree segments, branch and knot numbers, horn and leaf segments, hydra,
//   wreath and phi-ball numbers) to at most 24, profile and lattice lists to 64 points, and it
//   makes at most 10000 objects (then it answers the empty name, as a loader out of room would);
// - the evaluation stops (by an exception from the progress channel) after 20000 node
//   evaluations, and the mesh refuses to grow past 400000 points or polygons.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "vd/Message.h"
#include "vd/MeshData.h"
#include "vd/ParameterSetData.h"
#include "vd/PolygonStream.h"
#include "vd/SceneGraph.h"
#include "vd/VdrSceneLoader.h"

namespace {

// Both overloads clamp to the closed range [-24, 24], so negative counts still reach the
// components, down to -24.
constexpr int maxCount = 24;
// Longer lists are cut to their first 64 points; shorter ones pass whole.
constexpr std::size_t maxPoints = 64;
// room() compares before it increments, so calls 0 through 9999 may create, and the 10001st call
// and every later one get the empty name.
constexpr std::size_t maxObjects = 10000;
// 1 << 20 is 1048576 bytes; an input of exactly that size still runs.
constexpr std::size_t maxInput = 1 << 20;
// setVal throws on the progress value that raises the count to 20001.
constexpr long maxEvaluations = 20000;
// Points and polygons are bounded separately, each against this same number.
constexpr unsigned int maxMeshSize = 400000;

// For example, 1000 becomes 24, -5 stays -5 and -100 becomes -24.
int clampCount(int n) {
    return std::clamp(n, -maxCount, maxCount);
}
// This overload serves the counts the loader hands on as doubles. It only clamps and never rounds:
// 30.5 becomes 24.0, 3.7 stays 3.7, and infinity becomes 24.
double clampCount(double n) {
    // NaN stays NaN: the components must bear it.
    return n > maxCount ? maxCount : n < -maxCount ? -maxCount : n;
}
// The cast to long gives the iterator offset a signed type. An empty list yields an empty vector.
std::vector<mt::Point> clampPoints(std::vector<mt::Point> const& points) {
    return std::vector<mt::Point>(points.begin(), points.begin() + static_cast<long>(std::min(points.size(), maxPoints)));
}

/// Thrown to end an evaluation that has done its share.
struct Exhausted {};

// Each override spends one unit of room before anything else and forwards to the scene loader only
// while room remains. Counts are clamped, but sizes, radii, matrices, curves and names pass
// through unchanged. The inherited constructors let it be built on a scene graph, and the
// using-declaration keeps the base's other createSpline overloads visible beside the override.
class BoundedLoader : public vd::VdrSceneLoader {
public:
    using vd::VdrSceneLoader::VdrSceneLoader;
    using vd::VdrSceneLoader::createSpline;

    // Neither the subdivision nor the spline is bounded here; only the object count applies.
    std::string createSpline(std::string const& name, bool profile, Matrix const& matrix, vd::ImportSplineType type,
                             unsigned int subdivision, vd::Spline const& spline) override {
        return room() ? VdrSceneLoader::createSpline(name, profile, matrix, type, subdivision, spline) : "";
    }
    std::string createBox(std::string const& name, Matrix const& matrix, double size, int segments) override {
        return room() ? VdrSceneLoader::createBox(name, matrix, size, clampCount(segments)) : "";
    }
    std::string createCone(std::string const& name, Matrix const& matrix, double height, double radius, int around,
                           int along, int caps) override {
        // The counts around, along and caps are clamped independently, so each may reach 24.
        return room() ? VdrSceneLoader::createCone(name, matrix, height, radius, clampCount(around), clampCount(along),
                                                   clampCount(caps))
                      : "";
    }
    std::string createCylinder(std::string const& name, Matrix const& matrix, double radius, double height,
                               int segments) override {
        return room() ? VdrSceneLoader::createCylinder(name, matrix, radius, height, clampCount(segments)) : "";
    }
    std::string createSphere(std::string const& name, Matrix const& matrix, double radius, int segments) override {
        return room() ? VdrSceneLoader::createSphere(name, matrix, radius, clampCount(segments)) : "";
    }
    std::string createPlane(std::string const& name, Matrix const& matrix, int code, double size,
                            int segments) override {
        // The plane code and the size pass unchanged; only the segments are clamped.
        return room() ? VdrSceneLoader::createPlane(name, matrix, code, size, clampCount(segments)) : "";
    }
    std::string createDisk(std::string const& name, Matrix const& matrix, double radius, int segments) override {
        return room() ? VdrSceneLoader::createDisk(name, matrix, radius, clampCount(segments)) : "";
    }
    std::string createCircle(std::string const& name, Matrix const& matrix, double radius, int segments) override {
        return room() ? VdrSceneLoader::createCircle(name, matrix, radius, clampCount(segments)) : "";
    }
    std::string createAttractorPrim(std::string const& name, Matrix const& matrix, double center, double strength,
                                    int mode) override {
        // This object carries no count, so only the object bound applies.
        return room() ? VdrSceneLoader::createAttractorPrim(name, matrix, center, strength, mode) : "";
    }
    // Mode, seed and index pass unchanged.
    std::string createVariation(std::string const& name, int mode, int seed, int index) override {
        return room() ? VdrSceneLoader::createVariation(name, mode, seed, index) : "";
    }
    std::string createClassicSimple(vd::ComponentParams const& params) override {
        return room() ? VdrSceneLoader::createClassicSimple(params) : "";
    }
    std::string createClassicPruning(vd::ComponentParams const& params, int method) override {
        return room() ? VdrSceneLoader::createClassicPruning(params, method) : "";
    }
    std::string createClassicHyperpatch(vd::ComponentParams const& params, Points const& patchPoints) override {
        // Only the patch point list is bounded, to its first 64 points.
        return room() ? VdrSceneLoader::createClassicHyperpatch(params, clampPoints(patchPoints)) : "";
    }
    std::string createClassicRevo(vd::ComponentParams const& params, std::string const& primitive,
                                  Points const& profile, vd::CurveParam const& displace) override {
        // The profile is truncated, while the primitive name and the displacement curve pass
        // unchanged.
        return room() ? VdrSceneLoader::createClassicRevo(params, primitive, clampPoints(profile), displace) : "";
    }
    std::string createClassicHydra(vd::ComponentParams const& params, double unit, double number,
                                   vd::CurveParam const& spin, vd::CurveParam const& twist, vd::CurveParam const& fan,
                                   vd::CurveParam const& scale) override {
        // The number is a double and is clamped as one; the unit and the four curves are not
        // bounded.
        return room() ? VdrSceneLoader::createClassicHydra(params, unit, clampCount(number), spin, twist, fan, scale)
                      : "";
    }
    std::string createClassicWreath(vd::ComponentParams const& params, double number, double radius) override {
        return room() ? VdrSceneLoader::createClassicWreath(params, clampCount(number), radius) : "";
    }
    std::string createClassicPhiball(vd::ComponentParams const& params, double unit, double number, double radius,
                                     double influence, vd::CurveParam const& angle, vd::CurveParam const& fan,
                                     vd::CurveParam const& scale, vd::CurveParam const& trans) override {
        return room() ? VdrSceneLoader::createClassicPhiball(params, unit, clampCount(number), radius, influence, angle,
                                                             fan, scale, trans)
                      : "";
    }
    std::string createClassicHorn(vd::ComponentParams const& params, std::string const& primitive, double unit,
                                  double segments, double moveScale, double length, bool top, bool smooth,
                                  vd::ClassicSpline const& spline, vd::CurveParam const& shape,
                                  vd::CurveParam const& rotX, vd::CurveParam const& rotY, vd::CurveParam const& rotZ,
                                  vd::CurveParam const& trX, vd::CurveParam const& trY, vd::CurveParam const& dense,
                                  vd::CurveParam const& screw, vd::CurveParam const& flap,
                                  vd::CurveParam const& scale, vd::CurveParam const& steps,
                                  vd::CurveParam const& displace, bool separator) override {
        // Only the segment count is clamped; the unit, length, spline and curves pass as read.
        return room() ? VdrSceneLoader::createClassicHorn(params, primitive, unit, clampCount(segments), moveScale,
                                                          length, top, smooth, spline, shape, rotX, rotY, rotZ, trX,
                                                          trY, dense, screw, flap, scale, steps, displace, separator)
                      : "";
    }
    std::string createClassicLeaf(vd::ComponentParams const& params, std::string const& primitive, bool hasChildren,
                                  double unit, double segments, double length, bool smooth,
                                  vd::ClassicSpline const& spline, vd::CurveParam const& shape,
                                  vd::CurveParam const& rotX, vd::CurveParam const& rotY, vd::CurveParam const& rotZ,
                                  vd::CurveParam const& trX, vd::CurveParam const& trY, vd::CurveParam const& dense,
                                  vd::CurveParam const& screw, vd::CurveParam const& flap,
                                  vd::CurveParam const& scale, vd::CurveParam const& phototropism,
                                  vd::CurveParam const& gravitropism, vd::CurveParam const& displace) override {
        // As with the horn, only the segment count is clamped.
        return room() ? VdrSceneLoader::createClassicLeaf(params, primitive, hasChildren, unit, clampCount(segments),
                                                          length, smooth, spline, shape, rotX, rotY, rotZ, trX, trY,
                                                          dense, screw, flap, scale, phototropism, gravitropism,
                                                          displace)
                      : "";
    }
    std::string createClassicTree(vd::ComponentParams const& params, std::string const& primitive, double unit,
                                  double segments, double length, double iniScale, bool top, double branchNum,
                                  vd::CurveParam const& shape, vd::CurveParam const& deviate, double kruschtlKnots,
                                  vd::CurveParam const& kruschtl, vd::CurveParam const& branchiness,
                                  vd::CurveParam const& screw, vd::CurveParam const& angle,
                                  vd::CurveParam const& dense, vd::CurveParam const& scale,
                                  vd::CurveParam const& geomScale, std::uint16_t pairs,
                                  vd::CurveParam const& phototropism, vd::CurveParam const& gravitropism,
                                  std::uint16_t version, vd::ClassicSpline const& spline,
                                  vd::CurveParam const& displace, bool separator) override {
        // Three counts are clamped here: segments, branch number and knot number. The pairs and
        // version fields pass unchanged.
        return room() ? VdrSceneLoader::createClassicTree(params, primitive, unit, clampCount(segments), length,
                                                          iniScale, top, clampCount(branchNum), shape, deviate,
                                                          clampCount(kruschtlKnots), kruschtl, branchiness, screw,
                                                          angle, dense, scale, geomScale, pairs, phototropism,
                                                          gravitropism, version, spline, displace, separator)
                      : "";
    }

private:
    /// True while the loader may make another object.
    bool room() { return made_++ < maxObjects; }
    // This counts calls to room(), including refused ones, not objects actually made. A new loader
    // is built for each input, so each run starts from zero.
    std::size_t made_ = 0;
};

/// Counts node evaluations (each sets one progress value) and ends the evaluation past the bound.
class Budget : public vd::ProgressHandler {
public:
    // Registering in the constructor and unregistering in the destructor ties the global progress
    // handler to this object's lifetime. Because the budget is declared before the scene and the
    // loader, it outlives both, and the global channel never points at a destroyed handler while
    // either of them is alive.
    Budget() { vd::progress.setHandler(this); }
    ~Budget() override { vd::progress.setHandler(nullptr); }
    Budget(Budget const&) = delete;
    Budget& operator=(Budget const&) = delete;
    void init(std::string const&) override {}
    void clear() override {}
    void spin() override {}
    // Progress values that arrive during loading are ignored. With evaluations at 20000, the next
    // value raises it to 20001 and throws Exhausted. The exception unwinds through scene.evaluate
    // to the catch in the entry point.
    void setVal(double) override {
        if (evaluating && ++evaluations > maxEvaluations)
            throw Exhausted();
    }
    // Cancellation is never requested, so the evaluation can end early only through the thrown
    // exception.
    bool getCancel() const override { return false; }

    // This is set only after the loader's scope has closed, so only the evaluation is counted.
    bool evaluating = false;
    long evaluations = 0;
};

/// A mesh that refuses to grow past the bound.
class BoundedMesh : public vd::MeshData {
public:
    // The && short-circuits, so the base is never asked to grow when the bound would be passed,
    // and the caller receives false.
    bool enlarge(unsigned int addPoints, unsigned int addPolys, unsigned int& firstPoint,
                 unsigned int& firstPoly) override {
        return fits(addPoints, addPolys) && MeshData::enlarge(addPoints, addPolys, firstPoint, firstPoly);
    }
    bool enlargeToFill(unsigned int addPoints, unsigned int addPolys, unsigned int& firstPoint,
                       unsigned int& firstPoly) override {
        return fits(addPoints, addPolys) && MeshData::enlargeToFill(addPoints, addPolys, firstPoint, firstPoly);
    }

private:
    // The min keeps the unsigned subtraction from wrapping if a size already exceeds the bound.
    // With 399990 points, adding 10 fits and adding 11 does not. At or past 400000 points, only a
    // request for 0 points fits.
    bool fits(unsigned int addPoints, unsigned int addPolys) const {
        return addPoints <= maxMeshSize - std::min<std::size_t>(points.size(), maxMeshSize) &&
               addPolys <= maxMeshSize - std::min<std::size_t>(polygons.size(), maxMeshSize);
    }
};

/// Silences the engine's messages: a fuzzed file reports much.
class Quiet : public vd::MessageHandler {
public:
    // All five callbacks discard their text. Constructing this first makes it the last of the
    // locals to be destroyed, so it covers loading, evaluation and the scene's destruction.
    Quiet() { vd::msg.setHandler(this); }
    ~Quiet() override { vd::msg.setHandler(nullptr); }
    Quiet(Quiet const&) = delete;
    Quiet& operator=(Quiet const&) = delete;
    void error(std::string const&) override {}
    void warning(std::string const&) override {}
    void info(std::string const&) override {}
    void debug(std::string const&) override {}
    void verbatim(std::string const&) override {}
};

} // namespace

// The mesh is declared outside the scene's block, so it survives the scene's destruction and can
// be checked afterwards.
extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size) {
    // Returning 0 early skips the input without any work.
    if (size > maxInput)
        return 0;
    Quiet const quiet;
    Budget budget;
    BoundedMesh mesh;
    {
        // The scene lives in its own block so that its nodes are destroyed before the mesh checks
        // run.
        vd::SceneGraph scene;
        {
            // The loader's inner block ends before evaluation starts, so the loader is destroyed
            // while the scene is still alive.
            BoundedLoader loader(scene);
            vd::ParameterSetData settings;
            // An odd first byte loads with a small unit, so that sizes of both kinds are met.
            loader.init(settings, size > 0 && (data[0] & 1) ? 0.01 : 100.0);
            // The explicit size keeps any zero bytes in the input, which a C-string copy would
            // stop at.
            std::istringstream in(std::string(reinterpret_cast<char const*>(data), size));
            loader.loadFrom(settings, in);
        }
        // This must come after the loader's block; otherwise progress values from loading would
        // use up the evaluation budget.
        budget.evaluating = true;
        try {
            // The stream is constructed inside the try, so unwinding from Exhausted destroys it.
            // The mesh keeps whatever had reached it, and the checks still run on that partial
            // mesh.
            vd::OPolygonStream out(mesh, true);
            // Evaluation progress goes through vd::progress, where the budget is registered.
            vd::EHierarchyHelp help(vd::progress);
            scene.evaluate(help, out);
            // Flush runs only when the evaluation finishes; an Exhausted throw skips it.
            out.flush();
        } catch (Exhausted const&) {
        }
    }
    // The point count is read after the scene has been destroyed. Each of the four corner indices
    // a to d must be below it: for example, with 3 points, an index of 3 aborts, and the fuzzer
    // records the abort as a crash.
    std::size_t const n = mesh.points.size();
    for (vd::Polygon const& p : mesh.polygons)
        if (p.a >= n || p.b >= n || p.c >= n || p.d >= n)
            std::abort();
    // Every polygon must have exactly one texture polygon, so the two lists must be the same
    // length.
    if (mesh.texturePolygons.size() != mesh.polygons.size())
        std::abort();
    return 0;
}
