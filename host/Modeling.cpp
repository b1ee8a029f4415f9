#include "Modeling.h"

#include "PointObject.h"

namespace {

BaseObject* currentState(BaseObject const* op) {
    if (!op)
        return nullptr;
    if (op->GetType() == Opolygon)
        return op->GetClone();
    return currentState(op->GetCache());
}

} // namespace

Bool SendModelingCommand(Int32 command, ModelingCommandData& data) {
    if (command != MCOMMAND_CURRENTSTATETOOBJECT)
        return false;
    BaseObject* r = currentState(data.op);
    if (!r)
        return false;
    data.result.push_back(r);
    return true;
}
