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

/// Current state to object: the object is evaluated in data.doc, then one new hierarchy is put in
/// the result: a generator's cache in its current state, any other object as a copy with its
/// tags, and below it the current states of the children that the object does not consume. An
/// unknown command, no object, or an object with no current state answers false with no result.
Bool SendModelingCommand(Int32 command, ModelingCommandData& data);
