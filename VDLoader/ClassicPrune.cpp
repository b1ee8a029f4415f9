#include "ClassicPrune.h"

namespace vd {

std::string ClassicPrune::type() const {
    return "ClassicPrune";
}

bool ClassicPrune::getLinkBehaviour(ParameterSet const&, std::vector<LinkTypeFlag>& flags,
                                    unsigned int nChildren) const {
    if (nChildren == 0)
        return true;
    // Type 0 matches no segment: the envelope solids are never placed.
    flags.insert(flags.end(), nChildren - 1, static_cast<LinkTypeFlag>(0));
    flags.push_back(LinkOther);
    return true;
}

} // namespace vd
