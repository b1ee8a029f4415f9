#include "VerdoTag.h"

#include <new>

#include "PluginIds.h"
#include "Registration.h"
#include "vd/ParameterSetData.h"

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
    // Taken from the engine's own starting set, so that the two ways of evaluating a plant cannot
    // drift apart.
    vd::ParameterSetData const start;
    namespace R = vd::ReservedId;
    BaseContainer* bc = tag->GetDataInstance();
    for (long id : {R::Growth, R::Thickness, R::Density})
        bc->SetFloat(static_cast<Int32>(id), start.getFloat(id));
    for (long id : {R::CopyIndex, R::CopyCount})
        bc->SetInt32(static_cast<Int32>(id), start.getInt(id));
    return tag;
}

bool RegisterVerdoTag() {
    String const name = GeLoadString(kName);
    if (!name.Content())
        return true;
    return RegisterTagPlugin(PluginId::DataTag, name, kInfo, VerdoTagData::Alloc, "Tverdodata",
                             AutoBitmap("brackenlab_small.tif", 1.0), 0);
}
