#pragma once
/// The data tag: a hidden tag that carries a link's per-copy state values (growth 6000, copy
/// index 6001, copy count 6002, thickness 6003, density 6004) down the host's hierarchy. It holds
/// nothing outside its container.
///
/// `Init` writes only 6000 and 6001, so a tag attached by hand has no copy count: read from the
/// tag, 6002 is 0. A reader that divides by the count guards it.

#include "c4d.h"

class VerdoTagData : public TagData {
public:
    /// Writes 6000 = 1.0 and 6001 = 0; answers true.
    Bool Init(GeListNode* node) override;
    /// A new instance, or null when memory runs out.
    static NodeData* Alloc();
};

/// A new data tag holding the state a plant's evaluation starts from where no link handed any
/// down: that of the engine's evaluation of a scene (growth, thickness and density 1, copy index 0,
/// copy count 1). Null when no tag can be made.
BaseTag* AllocStartStateTag();
