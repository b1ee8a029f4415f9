#include "Modeling.h"

#include "Evaluation.h"

#include <new>

Bool SendModelingCommand(Int32 command, ModelingCommandData& data) {
    if (command != MCOMMAND_CURRENTSTATETOOBJECT)
        return false;
    // The command answers a failure rather than throwing, and makes room for its result before
    // it makes the result, so that a failed allocation loses nothing it made.
    try {
        data.result.reserve(data.result.size() + 1);
    } catch (std::bad_alloc const&) {
        return false;
    }
    HierarchyHelp hh(data.doc, 1.0, nullptr);
    BaseObject* r = host::currentState(data.op, &hh);
    if (!r)
        return false;
    data.result.push_back(r);
    return true;
}
