#pragma once
/// The grass tag: a hair-generator plug-in of the host's hair library. Asked for guides, it grows
/// tufts of straight, drooping grass guides from random points of a linked polygon object. The
/// roots are placed by the library, the directions noised with the host's signed noise; a fixed
/// seed makes the same settings give the same grass on every evaluation.

#include "c4d.h"

/// The tag's container ids.
namespace SwardoId {
/// Object link: the polygon object to grow on.
constexpr Int32 Surface = 1000;
/// Int: guides asked for, raised to a whole number of tufts. This count, the segments and the
/// guides per root are each held to `vd::countLimit` (vd/Count.h).
constexpr Int32 GuideCount = 1001;
/// Int: segments per guide; a guide has one point more.
constexpr Int32 Segments = 1002;
/// Float: guide length.
constexpr Int32 Length = 1003;
/// Float: length variation, added times a random value in [-1, 1].
constexpr Int32 LengthVariation = 1004;
/// Float: strength of the noise on the guide direction.
constexpr Int32 Noise = 1005;
/// Int: guides per root position (one tuft).
constexpr Int32 GuidesPerRoot = 1006;
} // namespace SwardoId

class SwardoTagData : public TagData {
public:
    /// Writes the defaults of every setting but the link; answers true.
    Bool Init(GeListNode* node) override;
    /// Answers the hair library's request for the tag's hair record.
    Bool Message(GeListNode* node, Int32 type, void* data) override;
    /// Warns on the console when the tag sits on a hair object; always succeeds.
    Int32 Execute(BaseTag* tag, BaseDocument* doc, BaseObject* op, BaseThread* thread, Int32 priority,
                  Int32 flags) override;

    /// The hair library's generate function: pass 0 reads the settings, pass 1 makes the guides
    /// and hands them to the hair object; every other answer is null.
    static HairGuides* _GenerateFn(BaseDocument* doc, BaseList2D* op, HairObject* hair, BaseThread* thread,
                                   VolumeData* volume, Int32 pass, void* data);

    /// A new instance, or null when memory runs out.
    static NodeData* Alloc();

private:
    /// Copies the settings from the tag's container; false when there is nothing to grow.
    bool readSettings(BaseTag* tag);
    HairGuides* generate(BaseDocument* doc, HairObject* hair);

    HairPluginObjectData record_;
    BaseObject* surface = nullptr;
    Int32 guideCount = 0;
    Int32 guidesPerRoot = 0;
    Float segments = 0.0;
    Float length = 0.0;
    Float lengthVariation = 0.0;
    Float noise = 0.0;
    Random random;
};
