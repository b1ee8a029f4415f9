#include "c4d.h"
#include "PluginIds.h"
#include "Registration.h"

namespace {

constexpr Int32 kName = 10009;

} // namespace

bool RegisterVdrLoader() {
    String const name = GeLoadString(kName);
    if (!name.Content())
        return false;
    return true;
}
