#pragma once
// Plug-in data for the host's own tests: each instance writes what happens to it into a journal.

#include <string>
#include <vector>

#include "BaseObject.h"
#include "Registry.h"
#include "Session.h"

namespace hosttest {

inline std::vector<std::string>& journal() {
    static std::vector<std::string> j;
    return j;
}

/// Init writes 1 = 42 and answers `initAnswer`; Free notes the node's name (so it can see the
/// node whole); messages are noted and answer false for type 99.
template <typename Base> class JournalData : public Base {
public:
    static inline bool initAnswer = true;
    ~JournalData() override { journal().push_back("delete"); }
    Bool Init(GeListNode* node) override {
        journal().push_back("init " + std::to_string(node->GetType()));
        static_cast<BaseList2D*>(node)->GetDataInstance()->SetInt32(1, 42);
        return initAnswer;
    }
    void Free(GeListNode* node) override {
        journal().push_back("free " + host::utf8(static_cast<BaseList2D*>(node)->GetName()));
    }
    Bool Message(GeListNode*, Int32 type, void*) override {
        journal().push_back("message " + std::to_string(type));
        return type != 99;
    }
    static NodeData* Alloc() { return new JournalData; }
};

using JournalObject = JournalData<ObjectData>;
using JournalTag = JournalData<TagData>;

inline NodeData* allocNothing() {
    return nullptr;
}

constexpr Int32 kObjectId = 9000001;
constexpr Int32 kTagId = 9000002;

/// A session with one object plug-in and one tag plug-in registered, and an empty journal.
class PluginSession : public host::Session {
public:
    PluginSession() {
        journal().clear();
        JournalObject::initAnswer = true;
        JournalTag::initAnswer = true;
        RegisterObjectPlugin(kObjectId, "Journal", 12, JournalObject::Alloc, "Ojournal", "j.tif",
                             "j_small.tif", 0);
        RegisterTagPlugin(kTagId, "Journal Tag", 5, JournalTag::Alloc, "Tjournal", nullptr, 0);
    }
};

} // namespace hosttest
