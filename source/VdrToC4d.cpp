/*
 * Turns a plant file's material into a host material, and builds the texture tags that lay
 * materials on imported meshes. The settings container is optional: `setting` supplies each
 * default when it is null. The colour channel is always written from the diffuse colour. Specular,
 * luminance and alpha channels are added and enabled only when the material's values or its
 * texture call for them.
 */
#include <string>

#include "Axes.h"
#include "VdrLoader.h"
#include "vd/VdrMaterial.h"

namespace {

namespace S = VdrImportSetting;

/// Material container ids written for a texture with alpha.
constexpr Int32 kMaterialUseAlpha = 1027;
constexpr Int32 kMaterialAlphaImage = 1014;
constexpr Int32 kMaterialAlphaSoft = 1012;

/// The texture channels' mix mode of a luminance texture.
constexpr Int32 kLuminanceMix = 2;

/// A setting, or its default when there is no settings container.
Bool setting(BaseContainer const* settings, Int32 id, Bool preset) {
    // `GetBool` also gives the preset when the container lacks the id.
    return settings ? settings->GetBool(id, preset) : preset;
}

/// Writes colour and brightness 1.0 into the channel, and the texture's name when there is one.
BaseContainer colourChannel(mt::Color const& c) {
    BaseContainer bc;
    bc.SetVector(BASECHANNEL_COLOR_EX, VerdoToC4d(c));
    bc.SetFloat(BASECHANNEL_BRIGHTNESS_EX, 1.0);
    return bc;
}

} // namespace

BaseMaterial* VdrToC4d(Filename const& file, BaseContainer const* settings, vd::VdrMaterial const& m) {
    Material* mat = Material::Alloc();
    if (!mat)
        return nullptr;
    mat->SetName(String(m.name.c_str()));

    // `texture` stays empty unless the material names a texture file.
    Filename texture;
    bool const hasTexture = !m.textureFile.empty();
    if (hasTexture)
        GenerateTexturePath(file, Filename(m.textureFile.c_str()), Filename(), &texture);
    String const textureName = texture.GetFile().GetString();
    Int32 const interpolation = setting(settings, S::TextureInterpolation, false) ? 1 : 6;

    BaseContainer colour = colourChannel(m.diffuse);
    // The colour channel is keyed on the material naming a texture. Luminance and alpha below test
    // instead that `texture` holds a resolved path.
    if (hasTexture) {
        colour.SetString(BASECHANNEL_TEXTURE, textureName);
        colour.SetInt32(BASECHANNEL_MIXMODE_EX, setting(settings, S::ColourMix, false) ? 0 : 3);
        colour.SetInt32(BASECHANNEL_INTERPOLATION, interpolation);
    }
    mat->GetChannel(CHANNEL_COLOR)->SetData(colour);

    mt::Color const& specular = m.specular;
    // Only a specular other than exactly white is written and enabled. Example: (1, 1, 0.99)
    // counts as coloured.
    if (!(specular.r() == 1.0f && specular.g() == 1.0f && specular.b() == 1.0f)) {
        mat->GetChannel(CHANNEL_SPECULARCOLOR)->SetData(colourChannel(specular));
        mat->SetChannelState(CHANNEL_SPECULARCOLOR, true);
    }

    mt::Color const& em = m.emission;
    // Any positive emission component turns luminance on. All zero, or negative components, leave
    // it off.
    if (em.r() > 0.0f || em.g() > 0.0f || em.b() > 0.0f) {
        BaseContainer lum = colourChannel(em);
        if (texture.Content()) {
            lum.SetString(BASECHANNEL_TEXTURE, textureName);
            lum.SetInt32(BASECHANNEL_MIXMODE_EX, kLuminanceMix);
        }
        mat->GetChannel(CHANNEL_LUMINANCE)->SetData(lum);
        mat->SetChannelState(CHANNEL_LUMINANCE, true);
    }

    if (texture.Content()) {
        if (BaseBitmap* image = BaseBitmap::Alloc()) {
            // The alpha channel is set up only when the image loads and reports at least one
            // channel.
            if (image->Init(texture, -1) == IMAGERESULT_OK && image->GetChannelCount() >= 1) {
                BaseContainer alpha;
                alpha.SetString(BASECHANNEL_TEXTURE, textureName);
                alpha.SetInt32(BASECHANNEL_INTERPOLATION, interpolation);
                mat->GetChannel(CHANNEL_ALPHA)->SetData(alpha);
                mat->SetChannelState(CHANNEL_ALPHA, true);
                bool const alphaMode = setting(settings, S::AlphaMode, true);
                BaseContainer* bc = mat->GetDataInstance();
                bc->SetBool(kMaterialUseAlpha, true);
                bc->SetBool(kMaterialAlphaImage, alphaMode);
                bc->SetBool(kMaterialAlphaSoft, !alphaMode);
            }
            // The bitmap only serves this test, so it is freed whether or not it loaded.
            BaseBitmap::Free(image);
        }
    }
    return mat;
}

TextureTag* makeTextureTag(BaseMaterial* material, mt::Vector const& offset, mt::Vector const& scale,
                           std::string const& selection) {
    TextureTag* tag = TextureTag::Alloc();
    if (!tag)
        return nullptr;
    tag->SetMaterial(material);
    // A fresh container is built and written with `SetData`: UVW projection, tiling on, seamless
    // off, projection display off.
    BaseContainer bc;
    bc.SetFloat(TEXTURETAG_OFFSETX, offset.x);
    bc.SetFloat(TEXTURETAG_OFFSETY, offset.y);
    bc.SetFloat(TEXTURETAG_LENGTHX, scale.x);
    bc.SetFloat(TEXTURETAG_LENGTHY, scale.y);
    bc.SetInt32(TEXTURETAG_PROJECTION, TEXTURETAG_PROJECTION_UVW);
    bc.SetInt32(TEXTURETAG_SIDE, 0);
    bc.SetBool(TEXTURETAG_TILE, true);
    bc.SetBool(TEXTURETAG_SEAMLESS, false);
    bc.SetBool(TEXTURETAG_PROJECTIONDISPLAY, false);
    // An empty selection name gives an empty restriction.
    bc.SetString(TEXTURETAG_RESTRICTION, String(selection.c_str()));
    tag->SetData(bc, true);
    return tag;
}
