#pragma once
/// The host's importer of classic plant files (suffix "vdr"). Its settings choose how a file
/// comes in: as one textured polygon object evaluated from the file's scene graph (mesh mode), or
/// as editable component objects (object mode), or through the classic plug-in's own modes while
/// that plug-in is loaded, to which the import is then handed.

#include <string>

#include "c4d.h"
#include "mt/Vector.h"

namespace vd {
struct VdrMaterial;
}

/// The loader's settings container ids.
namespace VdrImportSetting {
constexpr Int32 Mode = 1004;
constexpr Int32 UnitScale = 2011;
/// The largest unit scale the settings offer.
constexpr Float MaxUnitScale = 10000.0;
/// The smallest magnitude of a texture scale component that a texture placement divides by.
constexpr double MinTextureScale = 1e-6;
/// Phong angle of every smoothed imported object, whether or not the limit is on.
constexpr Float PhongAngle = 89.0 * 3.14159265358979323846 / 180.0;
/// Texture channels' interpolation: 1 when true, 6 when false.
constexpr Int32 TextureInterpolation = 1000;
constexpr Int32 Unused1001 = 1001;
/// The colour channel's mix mode with a texture: 0 when true, 3 when false.
constexpr Int32 ColourMix = 1002;
/// For a texture with alpha: the material's bool 1014 takes it, 1012 its negation.
constexpr Int32 AlphaMode = 1003;
constexpr Int32 Unused2002 = 2002;
constexpr Int32 Unused2005 = 2005;
constexpr Int32 Spheres = 2006;
constexpr Int32 Convert2007 = 2007;
constexpr Int32 Convert2008 = 2008;
constexpr Int32 Convert2009 = 2009;
constexpr Int32 Unused2010 = 2010;
/// The description group the mode and unit scale are added to.
constexpr Int32 Group = 3003;
} // namespace VdrImportSetting

/// The values of setting 1004.
enum class VdrImportMode : Int32 {
    ClassicObjects = 0,
    ClassicMesh = 1,
    Mesh = 2,
    Objects = 3,
};

class VdrLoader : public SceneLoaderData {
public:
    static NodeData* Alloc();

    /// Writes the settings' defaults; true.
    Bool Init(GeListNode* node) override;
    /// Loads description 1011638 and adds the mode cycle (the classic modes only while the classic
    /// plug-in is loaded) and the unit scale to group 3003.
    Bool GetDDescription(GeListNode* node, Description* description, Int32& flags) override;
    /// The unit scale only in mesh and object mode; 2002 and 2005 to 2010 only in object mode.
    Bool GetDEnabling(GeListNode* node, DescID const& id, GeData const& t_data, Int32 flags,
                      BaseContainer const* itemdesc) override;
    /// Hands a classic-mode import to the classic plug-in (and answers false); otherwise true for
    /// a name with the suffix "vdr" whose first bytes are a plant file's header.
    Bool Identify(BaseSceneLoader* node, Filename const& name, UChar* probe, Int32 size) override;
    /// FILEERROR_NONE when the file came in (a file that makes no polygons adds nothing);
    /// FILEERROR_READ, with a console line, when it could not be read or the mode is unknown, when
    /// the plant would cross the geometry budget (the budget's error also goes to `error`), or
    /// when the load throws ("out of memory"). A failed import leaves the document as it was.
    Int32 Load(BaseSceneLoader* node, Filename const& name, BaseDocument* doc, Int32 filterFlags, String* error,
               BaseThread* thread) override;

private:
    Int32 load(BaseSceneLoader* node, Filename const& name, BaseDocument* doc, Int32 filterFlags, String* error);
    Int32 LoadMesh(BaseContainer* settings, Filename const& name, BaseDocument* doc, String* error);
    /// The file rebuilt as editable objects; a failed load leaves the document as it was.
    Int32 LoadObjects(BaseContainer* settings, Filename const& name, BaseDocument* doc, Int32 filterFlags,
                      String* error);
};

/// A new host material for a plant file's material: its colours, and its texture (resolved
/// against the folder of `file`) on the colour, luminance and, when the image has alpha, alpha
/// channels. `settings` may be null (the defaults then count). Null when no material can be made.
BaseMaterial* VdrToC4d(Filename const& file, BaseContainer const* settings, vd::VdrMaterial const& m);

/// A new texture tag laying `material` with UVW mapping at `offset` and `scale` (x and y),
/// restricted to the selection of that name ("" for none). Null when no tag can be made.
TextureTag* makeTextureTag(BaseMaterial* material, mt::Vector const& offset, mt::Vector const& scale,
                           std::string const& selection);

/// The divisor a texture scale component gives a texture coordinate: the component itself, or 1
/// when it is not finite or smaller in magnitude than `VdrImportSetting::MinTextureScale` (0
/// included), since dividing by it would turn coordinates into infinities or NaNs: the texture is
/// then laid unscaled.
double textureDivisor(double scale);

/// Rewrites the UVW coordinates of the selected polygons for a material's texture placement:
/// each coordinate divided by the scale's component (its `textureDivisor`) and the offset's
/// subtracted.
void rescaleUvw(UVWTag* uvw, BaseSelect const& selection, mt::Vector const& scale, mt::Vector const& offset);
