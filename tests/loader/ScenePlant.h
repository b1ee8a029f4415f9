#pragma once
// The whole road of a mesh import, as the host takes it: a plant file's text loaded by the scene
// loader into a fresh scene graph, then the graph evaluated into one mesh through a polygon
// stream that closes seams. Shared by the scene-loader tests, the whole-road fuzz target and the
// whole-plant benchmark.

#include <istream>
#include <map>
#include <sstream>
#include <string>

#include "vd/MeshData.h"
#include "vd/Message.h"
#include "vd/ParameterSetData.h"
#include "vd/PolygonStream.h"
#include "vd/SceneGraph.h"
#include "vd/VdrMaterial.h"
#include "vd/VdrSceneLoader.h"

namespace scenetest {

/// Evaluates `scene` into `mesh` (appending to what it holds); the answer of the evaluation.
inline bool evaluateScene(vd::SceneGraph const& scene, vd::MeshData& mesh) {
    vd::OPolygonStream out(mesh, true);
    vd::EHierarchyHelp help(vd::progress);
    bool const ok = scene.evaluate(help, out);
    out.flush();
    return ok;
}

/// Empties a mesh but keeps its room, for a mesh reused from one evaluation to the next.
inline void clearMesh(vd::MeshData& mesh) {
    mesh.points.clear();
    mesh.polygons.clear();
    mesh.texturePolygons.clear();
    mesh.selections.clear();
}

/// What one import made.
struct Import {
    bool loaded = false;
    bool evaluated = false;
    vd::MeshData mesh;
    std::map<int, vd::VdrMaterial> materials;
    /// The names of the graph's material records, in order.
    std::vector<std::string> records;
};

/// Loads `in` with the unit scale `unit` (into `settings` when given), evaluates the graph into
/// `mesh` and frees everything but what `out` keeps.
inline void importInto(std::istream& in, Import& out, double unit = 100.0) {
    vd::SceneGraph scene;
    {
        vd::VdrSceneLoader loader(scene);
        vd::ParameterSetData settings;
        loader.init(settings, unit);
        out.loaded = loader.loadFrom(settings, in);
        out.materials = loader.getMaterials();
    }
    for (vd::Material const* m : scene.getMaterials())
        out.records.push_back(m->name);
    out.evaluated = evaluateScene(scene, out.mesh);
}

inline Import importText(std::string const& text, double unit = 100.0) {
    std::istringstream in(text);
    Import out;
    importInto(in, out, unit);
    return out;
}

} // namespace scenetest
