#include "vd/Variation.h"

#include <cmath>

#include "mt/Random.h"
#include "vd/Count.h"
#include "vd/Message.h"
#include "vd/ParameterSet.h"

namespace vd {

namespace {

// Parameter ids
constexpr long idMode = 1000;
constexpr long idSeed = 1001;
constexpr long idSwitchIndex = 1002;
constexpr long idDistanceMode = 9003;
constexpr long idDistanceMin = 9004;
constexpr long idDistanceMax = 9005;
constexpr long idDistanceReference = 9006;
constexpr long idCopyIndex = ReservedId::CopyIndex;
constexpr long idCopyCount = ReservedId::CopyCount;

} // namespace

unsigned int childAt(double q, unsigned int n) {
    double const whole = std::trunc(q);
    if (!(whole >= 0.0 && whole < double(n)))
        return n;
    return static_cast<unsigned int>(whole);
}

unsigned int chooseVariation(int mode, int index, int count, int seed, int switchIndex, unsigned int n) {
    switch (mode) {
    case VariationProportional:
        // A copy that was handed no count has no place in a row: it takes the first child.
        if (count == 0)
            return 0;
        return childAt(double(index) / double(count) * n, n);
    case VariationRandom: {
        mt::Random random(static_cast<unsigned long>(seed));
        double draw = 0.0;
        // One draw per index: an index typed into a data tag must not buy unbounded draws.
        int const last = boundCount(index);
        for (int i = 0; i <= last; ++i)
            draw = random.get();
        return childAt(draw / (1.0 / n), n);
    }
    case VariationSwitch:
        return n > 1 && index == switchIndex ? 1u : 0u;
    default:
        return n ? static_cast<unsigned int>(index) % n : 0u;
    }
}

// Description

bool Variation::init(ParameterSet& params, double size) {
    if (!Simple::init(params, size))
        return false;
    params.setInt(idMode, VariationRandom);
    params.setInt(idSeed, static_cast<int>(mt::Random::kDefaultSeed));
    params.setInt(idSwitchIndex, 0);
    params.setInt(idDistanceMode, 0);
    params.setFloat(idDistanceMin, 0.0);
    params.setFloat(idDistanceMax, 100.0);
    return true;
}

std::string Variation::type() const {
    return "Variation";
}

bool Variation::getLinkBehaviour(ParameterSet const& params, std::vector<LinkTypeFlag>& flags,
                                 unsigned int nChildren) const {
    if (nChildren == 0)
        return true;
    // The distance settings are read but do not take part in the choice.
    params.getInt(idDistanceMode, nullptr);
    params.getFloat(idDistanceMin, nullptr);
    params.getFloat(idDistanceMax, nullptr);
    if (params.getObject(idDistanceReference, nullptr))
        msg.debug("Distance Reference found...");

    unsigned int const chosen =
        chooseVariation(params.getInt(idMode, nullptr), params.getInt(idCopyIndex, nullptr),
                        params.getInt(idCopyCount, nullptr), params.getInt(idSeed, nullptr),
                        params.getInt(idSwitchIndex, nullptr), nChildren);
    for (unsigned int k = 0; k < nChildren; ++k)
        flags.push_back(k == chosen ? LinkOther : LinkTypeFlag(0));
    return true;
}

} // namespace vd
