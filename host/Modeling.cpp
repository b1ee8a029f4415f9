#include "Modeling.h"

#include "Evaluation.h"

Bool SendModelingCommand(Int32 command, ModelingCommandData& data) {
    if (command != MCOMMAND_CURRENTSTATETOOBJECT)
        return false;
    HierarchyHelp hh(data.doc, 1.0, nullptr);
    BaseObject* r = host::currentState(data.op, &hh);
    if (!r)
        return false;
    data.result.push_back(r);
    return true;
}
