#pragma once
/// Modelling commands. Only "current state to object" is modelled.

#include <vector>

#include "BaseDocument.h"

enum : Int32 { MCOMMAND_CURRENTSTATETOOBJECT = 245 };

struct ModelingCommandData {
    BaseDocument* doc = nullptr;
    BaseObject* op = nullptr;
    /// Filled by the command; the caller owns the objects.
    std::vector<BaseObject*> result;
};

/// Current state to object: a polygon object yields a copy of itself; a generator yields the
/// current state of its cache. Anything else, or an unknown command, answers false with no result.
Bool SendModelingCommand(Int32 command, ModelingCommandData& data);
