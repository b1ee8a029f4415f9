#include "VerdoTag.h"

#include <new>

#include "PluginIds.h"
#include "Registration.h"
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

bool RegisterVerdoTag() {
    String const name = GeLoadString(kName);
    if (!name.Content())
        return true;
    return RegisterTagPlugin(PluginId::DataTag, name, kInfo, VerdoTagData::Alloc, "Tverdodata",
                             AutoBitmap("brackenlab_small.tif", 1.0), 0);
}
