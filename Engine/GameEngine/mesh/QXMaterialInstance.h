#pragma once

// The runtime binding between one material slot of a render object and a material: the material's
// parameter values in one small block per shader stage plus the inputs of its parameter functions,
// sixteen texture slots, the 2D texture transforms, and the switches the material's keys set
// (visibility, shadows, blend mode, NPR lines). The owner (the mesh render object) makes the
// instances, lays their stage blocks out in its material GPU buffer (it writes the offsets), sets
// them up when the material or variant changes, updates them once per render and reacts to the
// dirty bits they report.
//
// Owner of this header: the material-instance work (set-up, teardown, update, key functions,
// render textures). Main thread only.

#include <cstdint>

#include "containers/DCArray.h"
#include "core/geometry/BoundingBox.h"
#include "core/geometry/Sphere.h"
#include "core/math/Color.h"
#include "core/math/Vector3.h"
#include "core/object/BitSetBase.h"
#include "core/text/Symbol.h"
#include "render/effects/EffectParameterGroup.h"
#include "resources/Handle.h"

class PropertySet;
class QXMaterialData;
class QXTexture;
class RenderObjectInterface;
class RenderTexture;

// A texture transform of a material instance: thirteen words, copied bytewise.
struct QXMaterialTransformInstance
{
    uint32_t mWords[13] = {};
};

class QXMaterialInstance
{
public:
    static constexpr int32_t kTextureSlotCount = 16;
    static constexpr int32_t kStageCount = 4; // vertex, pixel, geometry, compute

    // mFlags
    static constexpr uint32_t kFlagVisible = 0x1;
    static constexpr uint32_t kFlagReceivesShadows = 0x2;
    static constexpr uint32_t kFlagRimLight = 0x8;
    static constexpr uint32_t kFlagCastsShadows = 0x10;
    static constexpr uint32_t kFlagSeeThrough = 0x20;
    static constexpr uint32_t kFlagFirstParameterPositive = 0x40;
    static constexpr uint32_t kFlagDoubleSided = 0x80;
    static constexpr uint32_t kFlagLineCreases = 0x100;
    static constexpr uint32_t kFlagLineBoundaries = 0x200;
    static constexpr uint32_t kFlagLineSmooth = 0x400;
    static constexpr uint32_t kFlagLineJagged = 0x800;
    static constexpr uint32_t kFlagSetUp = 0x1000;
    static constexpr uint32_t kFlagExtraDataChanged = 0x2000; // the parameter functions must run
    static constexpr uint32_t kFlagMaterialTimeChanged = kFlagExtraDataChanged;
    static constexpr uint32_t kFlagStageDataChanged = 0x4000;
    static constexpr uint32_t kFlagTexturesChanged = 0x8000;
    static constexpr uint32_t kFlagTransformsChanged = 0x10000;
    static constexpr uint32_t kFlagBlendModeChanged = 0x20000;
    static constexpr uint32_t kFlagOutlineColorChanged = 0x40000;
    static constexpr uint32_t kFlagLineFalloffChanged = 0x80000;
    static constexpr uint32_t kFlagLineAlphaFalloffChanged = 0x100000;

    struct TextureSlot
    {
        Handle<QXTexture> mhDefaultTexture;  // the value of the texture's key in the material
        Handle<QXTexture> mhKeyTexture;      // set through the material's texture function
        Handle<QXTexture> mhOverrideTexture; // set by the owner's texture overrides
        QXTexture* mpTexture = nullptr;      // cached resolution
        uint32_t mTextureFlags = 0;          // bits 0 to 12 also name the roles overrides use
        int32_t mToonCount = 0;              // positive: the toon ramp of that value shows instead
    };

    struct StageData
    {
        float* mpData = nullptr;
        uint32_t mSize = 0;   // in floats
        uint32_t mOffset = 0; // in floats, into the owner's material GPU buffer
    };

    struct ExtraData
    {
        float* mpData = nullptr;
        uint32_t mSize = 0; // in floats
    };

    // Sets bit 5 (use the see-through counterpart of the blend mode); a change also marks the
    // blend mode changed.
    void SetSeeThrough(bool seeThrough)
    {
        const uint32_t before = mFlags;
        mFlags = seeThrough ? mFlags | kFlagSeeThrough : mFlags & ~kFlagSeeThrough;
        if (before != mFlags)
            mFlags |= kFlagBlendModeChanged;
    }

    QXMaterialInstance* mpPrev = nullptr; // links in the compiled material's list of its instances
    QXMaterialInstance* mpNext = nullptr;
    RenderObjectInterface* mpOwner = nullptr;
    Handle<PropertySet> mhOwnerProps;
    Handle<PropertySet> mhDefaultMaterial;
    Handle<PropertySet> mhMaterial;
    Handle<PropertySet> mhAppliedMaterial;
    QXMaterialData* mpMaterialData = nullptr;
    RenderTexture* mpRenderTexture = nullptr;
    Symbol mBaseMaterialName;
    Symbol mLegacyRenderTextureProperty;
    uint32_t mMaterialPasses = 0;
    BitSetBase<2> mMaterialChannels;
    int32_t mVariant = 2;
    int32_t mTechnique = -1;
    Symbol mLightGroupKey;
    int32_t mBlendMode = -1;
    int32_t mAppliedBlendMode = -1;
    Color mOutlineColor{0.0f, 0.0f, 0.0f, 1.0f};
    Vector3 mLineFalloffOverride{0.0f, 0.0f, 0.0f};
    Vector3 mLineAlphaFalloffOverride{0.0f, 0.0f, 0.0f};
    EffectParameterMask mParameterTypes;
    EffectParameterGroup mParameters;
    uint32_t mFeatureMask = 0xFFFFFFFFu;
    uint32_t mMaterialBlendModes = 0;
    TextureSlot mTextures[kTextureSlotCount];
    DCArray<QXMaterialTransformInstance> mTransforms;
    StageData mStageData[kStageCount];
    ExtraData mExtraData;
    int32_t mLightEnvGroup = -1; // -1: the object's group
    int32_t mLightGroupIndex = -1;
    int32_t mFirstFlaggedTexture = -1;
    BoundingBox mBoundingBox;
    Sphere mBoundingSphere;
    uint32_t mFlags = 0;
};
