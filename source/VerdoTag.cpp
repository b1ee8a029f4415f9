#include "VerdoTag.h"

#include <new>

#include "PluginIds.h"
#include "Registration.h"
#include "vd/Message.h"
#include "vd/Node.h"
#include "vd/ParameterSet.h"

namespace {

constexpr Int32 kName = 10008;
/// Visible (1) and hierarchical (4), and hidden from the host's menus and lists.
constexpr Int32 kInfo = 0x30000005;

} // namespace

Bool VerdoTagData::Init(GeListNode* node) {
    BaseContainer* bc = static_cast<BaseList2D*>(node)->GetDataInstance();
    bc->SetFloat(vd::ReservedId::Growth, 1.0);
    bc->SetInt32(vd::ReservedId::CopyIndex, 0);
    return true;
}

NodeData* VerdoTagData::Alloc() {
    return new (std::nothrow) VerdoTagData;
}

BaseTag* AllocStartStateTag() {
    BaseTag* tag = BaseTag::Alloc(PluginId::DataTag);
    if (!tag)
        return nullptr;
    // The values the engine's own evaluation of a plant starts from, taken from it so that the two
    // ways of evaluating a plant cannot drift apart.
    vd::EHierarchyHelp const start(vd::progress);
    BaseContainer* bc = tag->GetDataInstance();
    bc->SetFloat(vd::ReservedId::Growth, start.state6000);
    bc->SetFloat(vd::ReservedId::Thickness, start.state6003);
    bc->SetFloat(vd::ReservedId::Density, start.state6004);
    bc->SetInt32(vd::ReservedId::CopyIndex, start.stateIndex);
    bc->SetInt32(vd::ReservedId::CopyCount, start.stateCount);
    return tag;
}

bool RegisterVerdoTag() {
    String const name = GeLoadString(kName);
    if (!name.Content())
        return true;
    return RegisterTagPlugin(PluginId::DataTag, name, kInfo, VerdoTagData::Alloc, "Tverdodata",
                             AutoBitmap("brackenlab_small.tif", 1.0), 0);
}
