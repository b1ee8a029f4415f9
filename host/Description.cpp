#include "Description.h"

BaseContainer GetCustomDataTypeDefault(Int32 type) {
    return BaseContainer(type);
}

Bool Description::SetParameter(DescID const& id, BaseContainer const& settings, DescID const& group) {
    parameters_.push_back({id, settings, group});
    return true;
}
