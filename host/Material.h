#pragma once
/// Materials and the tags that lay them on objects. A material keeps its channels' containers
/// and which channels are switched on; a document owns the materials inserted into it.

#include "BaseObject.h"

/// The host's own material type.
enum : Int32 { Mmaterial = 5703 };

/// Material channels.
enum : Int32 {
    CHANNEL_COLOR = 0,
    CHANNEL_LUMINANCE = 1,
    CHANNEL_ALPHA = 7,
    CHANNEL_SPECULARCOLOR = 9,
};

/// Channel container ids.
enum : Int32 {
    BASECHANNEL_COLOR_EX = 1000,
    BASECHANNEL_BRIGHTNESS_EX = 1001,
    BASECHANNEL_TEXTURE = 1002,
    BASECHANNEL_INTERPOLATION = 1005,
    BASECHANNEL_MIXMODE_EX = 1006,
};

/// One channel of a material: a container of its settings.
class BaseChannel {
public:
    BaseContainer GetData() const { return data_; }
    /// Writes bc's values over the channel's.
    void SetData(BaseContainer const& bc);

private:
    BaseContainer data_;
};

class BaseMaterial : public BaseList2D {
public:
    /// Frees the material, taking it out of its document first; sets mat null.
    static void Free(BaseMaterial*& mat);
    BaseMaterial* GetNext() const { return static_cast<BaseMaterial*>(GeListNode::GetNext()); }

protected:
    explicit BaseMaterial(Int32 type) : BaseList2D(Kind::Material, type, 0) {}
};

class Material : public BaseMaterial {
public:
    /// A new material of the host's own type (Mmaterial); null for another type or a failed
    /// allocation. Its channels are empty and off.
    static Material* Alloc(Int32 type = Mmaterial);
    /// The channel of that id, or null for one the stand-in does not keep.
    BaseChannel* GetChannel(Int32 id);
    Bool GetChannelState(Int32 id) const;
    void SetChannelState(Int32 id, Bool on);

private:
    Material() : BaseMaterial(Mmaterial) {}
    static constexpr Int32 kChannels = 10;
    BaseChannel channels_[kChannels];
    bool on_[kChannels] = {};
};

/// Texture tag container ids.
enum : Int32 {
    TEXTURETAG_OFFSETX = 1000,
    TEXTURETAG_OFFSETY = 1001,
    TEXTURETAG_LENGTHX = 1002,
    TEXTURETAG_LENGTHY = 1003,
    TEXTURETAG_PROJECTION = 1004,
    TEXTURETAG_SIDE = 1005,
    TEXTURETAG_RESTRICTION = 1006,
    TEXTURETAG_TILE = 1007,
    TEXTURETAG_SEAMLESS = 1008,
    TEXTURETAG_PROJECTIONDISPLAY = 1009,
};
/// Projections of a texture tag.
enum : Int32 { TEXTURETAG_PROJECTION_UVW = 6 };

/// A texture tag (Ttexture): lays a material on its object.
class TextureTag : public BaseTag {
public:
    /// A new texture tag; null when the allocation fails.
    static TextureTag* Alloc();
    /// Links the material (container link TEXTURETAG_MATERIAL); the tag does not own it.
    void SetMaterial(BaseMaterial* mat);
    BaseMaterial* GetMaterial() const;

private:
    TextureTag();
    BaseTag* cloneOwn() const override;
};

/// Resolves a texture's file name for a document at docPath: a name with a folder of its own
/// ("/..." or a drive "X:") stays, any other is joined to docPath's folder. Answers whether a
/// name was written to dst.
Bool GenerateTexturePath(Filename const& docPath, Filename const& texture, Filename const& suggestedFolder,
                         Filename* dst);
