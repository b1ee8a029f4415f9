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

// The draw at `index` (0 the first) of the sequence of `seed`. Copies ask for their indices in
// turn, and drawing each one's whole prefix anew costs time quadratic in the copies (5e9 draws for
// a hydra of 100,000): each thread keeps its generator where its last call left it and draws on
// from there, starting afresh only for another seed or an earlier index.
double randomDrawAt(int seed, int index) {
    struct Sequence {
        mt::Random random;
        int seed = 0;
        long long drawn = 0;
        double last = 0.0;
    };
    thread_local Sequence sequence;
    long long const wanted = static_cast<long long>(index) + 1;
    if (sequence.drawn == 0 || sequence.seed != seed || wanted < sequence.drawn) {
        sequence.random.seed(static_cast<unsigned long>(seed));
        sequence.seed = seed;
        sequence.drawn = 0;
        sequence.last = 0.0;
    }
    for (; sequence.drawn < wanted; ++sequence.drawn)
        sequence.last = sequence.random.get();
    return sequence.last;
}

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
        // One draw per index: an index typed into a data tag must not buy unbounded draws. A
        // negative index draws nothing.
        int const last = boundCount(index);
        double const draw = last >= 0 ? randomDrawAt(seed, last) : 0.0;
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
