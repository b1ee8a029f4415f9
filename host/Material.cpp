/*
 * Allocates materials and texture tags. A material keeps a fixed array of ten channel containers
 * with an on/off flag each, indexed directly by channel id. A texture tag holds its material only
 * as a link in its container. Texture file names are resolved against a document's folder.
 */
#include "Material.h"

#include "HostState.h"

void BaseChannel::SetData(BaseContainer const& bc) {
    // Walks bc by index and writes each of its ids over data_, so ids that bc lacks keep their old
    // values.
    for (Int32 i = 0; i < bc.GetCount(); ++i) {
        Int32 const id = bc.GetIndexId(i);
        data_.SetData(id, bc.GetData(id));
    }
}

void BaseMaterial::Free(BaseMaterial*& mat) {
    destroy(mat);
    mat = nullptr;
}

Material* Material::Alloc(Int32 type) {
    if (type != Mmaterial || host::allocationFails())
        return nullptr;
    return new Material();
}

BaseChannel* Material::GetChannel(Int32 id) {
    // Only ids 0 to 9 have a slot, CHANNEL_SPECULARCOLOR being the last; a negative id or 10 and
    // up gives null.
    return id >= 0 && id < kChannels ? &channels_[id] : nullptr;
}

Bool Material::GetChannelState(Int32 id) const {
    return id >= 0 && id < kChannels && on_[id];
}

void Material::SetChannelState(Int32 id, Bool on) {
    if (id >= 0 && id < kChannels)
        on_[id] = on;
}

TextureTag::TextureTag() : BaseTag(Ttexture, TAG_VISIBLE | TAG_HIERARCHICAL) {}

TextureTag* TextureTag::Alloc() {
    if (host::allocationFails())
        return nullptr;
    return new TextureTag();
}

void TextureTag::SetMaterial(BaseMaterial* mat) {
    GetDataInstance()->SetLink(TEXTURETAG_MATERIAL, mat);
}

BaseMaterial* TextureTag::GetMaterial() const {
    return static_cast<BaseMaterial*>(GetDataInstance()->GetLink(TEXTURETAG_MATERIAL));
}

BaseTag* TextureTag::cloneOwn() const {
    return new TextureTag();
}

Bool GenerateTexturePath(Filename const& docPath, Filename const& texture, Filename const&, Filename* dst) {
    if (!dst || !texture.Content())
        return false;
    String const t = texture.GetString();
    auto const& c = t.chars();
    // Names such as "/tex.png", "\tex.png" or "C:..." (second character a colon) stay as they are;
    // "tex/a.png" is joined to the folder of docPath.
    bool const absolute = c[0] == U'/' || c[0] == U'\\' || (c.size() > 1 && c[1] == U':');
    *dst = absolute ? texture : docPath.GetDirectory() + texture;
    return true;
}
