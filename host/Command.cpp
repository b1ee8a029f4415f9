/*
 * Default command behaviour: it runs successfully, is always enabled and restores no layout.
 */
#include "Command.h"

Bool CommandData::Execute(BaseDocument*) {
    return true;
}

Int32 CommandData::GetState(BaseDocument*) {
    return CMD_ENABLED;
}

Bool CommandData::RestoreLayout(void*) {
    return false;
}
