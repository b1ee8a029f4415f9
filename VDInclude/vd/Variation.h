#pragma once
/// The variation: a component that picks one of its children per copy. Exactly one child gets
/// link type 16 (placed on the identity frame of `Simple::evaluate`), every other child type 0
/// (never placed). The choice depends on the copy's index and count handed down by the link that
/// carries this copy (state ids 6001 and 6002), so copies along a branch or around a hydra can
/// alternate, vary at random, or switch at one copy. It emits no geometry.
///
/// | id | name | kind | default |
/// |---|---|---|---|
/// | 1000 | variationMode | int | 2; 0 cyclic, 1 proportional, 2 random, 3 switch; others act as 0 |
/// | 1001 | variationSeed | int | 4357, the seed of the random choice |
/// | 1002 | switchIndex | int | 0, the copy index at which mode 3 chooses child 1 |
/// | 9003, 9004, 9005 | | int, float, float | 0, 0.0, 100.0; no effect on the choice |
/// | 9006 | distanceReference | object | no effect on the choice |
/// | 6001, 6002 | | int | the copy's index and count |

#include <string>
#include <vector>

#include "vd/Simple.h"

namespace vd {

/// The ways a variation chooses its child.
enum VariationMode : int {
    VariationCyclic = 0,       ///< index modulo the number of children
    VariationProportional = 1, ///< index / count of the way through the children
    VariationRandom = 2,       ///< a draw of a generator seeded anew on every choice
    VariationSwitch = 3,       ///< child 1 at one index, child 0 everywhere else
};

/// q of n children, truncated toward zero, as a child position; n (no child) when that lies
/// outside [0, n) or q is not a number, so that no value reaches a conversion it does not fit.
unsigned int childAt(double q, unsigned int n);

/// The position of the chosen child among n for the copy `index` of `count`; a position of n or
/// more chooses no child. A mode other than 1, 2 and 3 acts as 0. Mode 2 seeds a generator with
/// `seed` and takes its (index + 1)-th draw, so a copy always gets the same child; a draw of
/// exactly 1 chooses none; an index beyond `countLimit` (vd/Count.h), which no copy has, is taken
/// as that limit. Mode 1 with a count of 0 chooses child 0.
unsigned int chooseVariation(int mode, int index, int count, int seed, int switchIndex, unsigned int n);

class Variation : public virtual Simple {
public:
    Variation() = default;
    ~Variation() override = default;

    /// Runs `Simple::init`, then writes the defaults above; `size` plays no part.
    bool init(ParameterSet& params, double size) override;
    /// "Variation".
    std::string type() const override;
    /// Appends 16 for the chosen child and 0 for every other; nothing, reading nothing, for no
    /// children. A distance reference (9006) is announced on the debug channel. Always true.
    bool getLinkBehaviour(ParameterSet const& params, std::vector<LinkTypeFlag>& flags,
                          unsigned int nChildren) const override;
};

} // namespace vd
