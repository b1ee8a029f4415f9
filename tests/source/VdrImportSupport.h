#pragma once
// The host session and plant files shared by the importer's tests: a started host with one
// document and a scratch folder, the test data, and readers of what a document holds.

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../PlantText.h"
#include "PluginHost.h"
#include "PluginIds.h"
#include "VdrLoader.h"
#include "c4d.h"

namespace importtest {

using plugintest::PluginHost;
namespace fs = std::filesystem;

inline constexpr Int32 kFilter = SCENEFILTER_OBJECTS | SCENEFILTER_MATERIALS;

inline std::string dataFile(std::string const& name) {
    return std::string(VERDO_TEST_DATA_DIR) + "/vdr/" + name;
}

inline std::string readFile(std::string const& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void writeFile(fs::path const& path, std::string const& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

inline std::vector<BaseObject*> topObjects(BaseDocument* doc) {
    std::vector<BaseObject*> out;
    for (BaseObject* op = doc->GetFirstObject(); op; op = op->GetNext())
        out.push_back(op);
    return out;
}

inline std::vector<Material*> materials(BaseDocument* doc) {
    std::vector<Material*> out;
    for (BaseMaterial* m = doc->GetFirstMaterial(); m; m = m->GetNext())
        out.push_back(static_cast<Material*>(m));
    return out;
}

inline std::vector<BaseTag*> tagsOf(BaseObject* op, Int32 type) {
    std::vector<BaseTag*> out;
    for (Int32 i = 0; BaseTag* t = op->GetTag(type, i); ++i)
        out.push_back(t);
    return out;
}

inline bool finite(Vector64 const& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

/// Hands the current state of each of the document's top objects to visit in turn, then frees it.
template <typename Visit> void forEachTopState(BaseDocument* doc, Visit visit) {
    for (BaseObject* op = doc->GetFirstObject(); op; op = op->GetNext()) {
        ModelingCommandData data;
        data.doc = doc;
        data.op = op;
        if (!SendModelingCommand(MCOMMAND_CURRENTSTATETOOBJECT, data))
            continue;
        for (BaseObject*& r : data.result) {
            visit(r);
            BaseObject::Free(r);
        }
    }
}

/// A started host with one document; the classic plug-in is absent unless a test announces it.
class VdrImport : public ::testing::Test {
protected:
    void SetUp() override {
        classicVerdoPluginLoaded = false;
        ASSERT_TRUE(host.start());
        doc = host.newDocument();
        folder = fs::temp_directory_path() /
                 ("verdo_import_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    void TearDown() override {
        // The flag is process-wide and never reset by the plug-in; later tests expect it clear.
        classicVerdoPluginLoaded = false;
        fs::remove_all(folder);
    }

    BaseSceneLoader* loaderNode() { return host.sceneLoader(PluginId::SceneLoader); }
    BaseContainer* settings() { return loaderNode()->GetDataInstance(); }
    VdrLoader* loader() { return loaderNode()->GetNodeData<VdrLoader>(); }
    host::Session::Import open(std::string const& path) {
        return host.importFile(doc, Filename(path.c_str()), kFilter);
    }
    std::string write(std::string const& name, std::string const& bytes) {
        writeFile(folder / name, bytes);
        return (folder / name).string();
    }

    PluginHost host;
    BaseDocument* doc = nullptr;
    fs::path folder;
};

} // namespace importtest
