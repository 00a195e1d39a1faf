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

#include <bit>
#include <cstdint>

#include "containers/DCArray.h"
#include "containers/Map.h"
#include "core/geometry/BoundingBox.h"
#include "core/geometry/Sphere.h"
#include "core/math/Color.h"
#include "core/math/Vector3.h"
#include "core/object/BitSetBase.h"
#include "core/text/Symbol.h"
#include "meta/EnumWrapperTables.h"
#include "render/QXTextureRecords.h"
#include "render/effects/EffectParameterGroup.h"
#include "resources/Handle.h"
#include "resources/HandleLock.h"

class PropertySet;
class QXEffectParameterBuffer;
class QXMaterialData;
class QXTexture;
class RenderFrameUpdateList;
class RenderObjectInterface;
class RenderTexture;
struct QXMaterialCompiledData;

// A texture transform of a material instance: thirteen words, copied bytewise, each the bits of one
// float in the order of the texture transform parameters (move, scale and its origin, shear and its
// origin, rotation origin, rotation).
struct QXMaterialTransformInstance
{
    float GetValue(int32_t component) const { return std::bit_cast<float>(mWords[component]); }
    void SetValue(int32_t component, float value) { mWords[component] = std::bit_cast<uint32_t>(value); }

    uint32_t mWords[13] = {};
};

// What the owner asks of a set-up.
struct QXMaterialSetupRequest
{
    int32_t mVariant = 0;      // 1 when the owner's render quality level is not 0, else 0
    bool mbSeeThrough = false; // the owner's constant-alpha state
    bool mbUnused = false;     // carried for the owner; no effect here
    bool mbForce = false;      // set up again even when nothing changed
};

// The owner's texture overrides: by texture name and by texture role (0 to 12). Either map may be
// absent.
struct QXMaterialTextureOverrides
{
    const Map<Symbol, Handle<QXTexture>>* mpByName = nullptr;
    const Map<int32_t, Handle<QXTexture>>* mpByRole = nullptr;
};

// The owner's per-object overrides that the update writes into the material's parameters.
struct QXMaterialObjectOverrides
{
    Color mOutlineColor{0.0f, 0.0f, 0.0f, 1.0f};
    bool mbOverrideOutlineColor = false;
    Vector3 mLineFalloff{0.0f, 0.0f, 0.0f};
    Vector3 mLineAlphaFalloff{0.0f, 0.0f, 0.0f};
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

    // Dirty bits the instance reports to its owner (change level 2).
    static constexpr uint32_t kOwnerDirtyRenderTexture = 4;
    static constexpr uint32_t kOwnerDirtyBlendSameClass = 16; // also: double sided changed
    static constexpr uint32_t kOwnerDirtyShadowCast = 32;
    static constexpr uint32_t kOwnerDirtyBlendClass = 48;
    static constexpr uint32_t kOwnerDirtyLightGroupKey = 64;
    static constexpr uint32_t kOwnerDirtyMaterial = 288;
    static constexpr int32_t kOwnerDirtyLevel = 2;
    // Material properties (the material tables' property indices) the instance treats specially.
    static constexpr int32_t kPropertyGlowIntensity = 1; // sets bit 6 when above 0.000001
    static constexpr int32_t kPropertySpecularPower = 2; // stored as log2 of the value's power of 10
    static constexpr int32_t kPropertyOutlineColor = 3;
    static constexpr int32_t kPropertyToonGradientCutoff = 6;
    static constexpr int32_t kPropertyGenerateCreases = 7;
    static constexpr int32_t kPropertyGenerateBoundaries = 8;
    static constexpr int32_t kPropertyGenerateSmooth = 11;
    static constexpr int32_t kPropertyGenerateJagged = 12;
    static constexpr int32_t kPropertyLineFalloff = 29;
    static constexpr int32_t kPropertyLineAlphaFalloff = 30;
    static constexpr int32_t kTexturePropertyToon = 0;
    // The colour flag of a compiled parameter record: its first three components are sRGB.
    static constexpr uint32_t kParameterFlagColor = 0x1;
    // Parameter types the instance supplies: the four stage buffers, the light environment buffers
    // and the sixteen material samplers.
    static constexpr int32_t kFirstStageBufferType = 26;
    static constexpr int32_t kFirstSamplerType = 88;

    // Built empty: no material, variant 2 (so the first set-up runs in full), group -1.
    QXMaterialInstance() = default;
    // Copies take the values (owner, sets, names, bounds, flags, key values, texture handles) but
    // not the bindings: a set-up instance is bound by address to key callbacks, cached textures and
    // its material's instance list, so the copy of a set-up instance is not set up (its next set-up
    // runs in full) and the source keeps its bindings until it is destroyed.
    QXMaterialInstance(const QXMaterialInstance& other);
    QXMaterialInstance& operator=(const QXMaterialInstance& other);
    ~QXMaterialInstance();

    // ---- owner operations ------------------------------------------------------------------------
    // Binds the instance to mhMaterial with the requested variant: true when a set-up ran; false
    // when only the see-through flag and texture overrides were refreshed (nothing changed) or when
    // the owner's set, the material or its compiled data is missing (the instance is torn down).
    bool Setup(const QXMaterialSetupRequest& request, const QXMaterialTextureOverrides& overrides);
    // Unbinds every callback, leaves the material's list, releases the material and clears the
    // set-up state.
    void Teardown();
    // Folds the changes since the last update into the blocks and uploads what changed.
    void Update(RenderFrameUpdateList& list, QXEffectParameterBuffer* pMaterialBuffer,
                const QXMaterialObjectOverrides& overrides, const float* pMaterialTime);
    void ApplyTextureOverrides(const QXMaterialTextureOverrides& overrides);
    // Clears the key texture handle of every slot.
    void ResetKeyTextures();
    // Fires every callback bound to the instance on the applied material and its nested materials.
    void PushAllKeyValues();
    // Writes a parameter's components (up to 16 floats) wherever the parameter has a place.
    void SetParameterValue(int32_t parameterIndex, const float* pValues)
    {
        SetParameterFloats(parameterIndex, pValues, 16);
    }
    // The same from a value holding `count` floats: a parameter of more components is left as it is.
    void SetParameterFloats(int32_t parameterIndex, const float* pValues, uint32_t count);
    void SetKeyTexture(int32_t textureIndex, const Handle<QXTexture>& hTexture);
    // The texture slot 0-15 shows, cached; null when none is ready.
    QXTexture* ResolveTexture(int32_t slot, RenderFrameUpdateList* pList);
    // The compiled variant the instance is set up for, or null.
    const QXMaterialCompiledData* GetCompiledVariant() const { return mpCompiledVariant; }

    // ---- key callbacks ---------------------------------------------------------------------------
    void SetMaterialOverride(Handle<PropertySet> hMaterial);
    void SetLightEnvGroup(EnumQXLightEnvGroup value);
    void SetRenderScene(Symbol name);
    void SetRenderCamera(Symbol name);
    void SetRenderResolution(EnumRenderTextureResolution value);
    void SetRenderClearColor(Color color);
    void SetLightGroupKey(Symbol key);
    void SetDoubleSided(bool value);
    void SetLightRimEnable(bool value);
    void SetShadowCastEnable(bool value);
    void SetShadowReceiveEnable(bool value);
    void SetVisible(bool value);
    void SetOutlineColor(Color color);
    void SetGenerateCreases(float value) { SetLineFlag(kFlagLineCreases, value); }
    void SetGenerateBoundaries(float value) { SetLineFlag(kFlagLineBoundaries, value); }
    void SetGenerateSmooth(float value) { SetLineFlag(kFlagLineSmooth, value); }
    void SetGenerateJagged(float value) { SetLineFlag(kFlagLineJagged, value); }
    void SetLineFalloffOverride(Vector3 value);
    void SetLineAlphaFalloffOverride(Vector3 value);
    // "Material - Toon Shades": the toon slot shows the ramp of that many shades; a count of 0 or
    // less has no ramp and changes nothing.
    void SetToonShades(int32_t shades);
    // "Material - Blend Mode" (any enumeration value).
    void SetBlendMode(int32_t blendMode);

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
    HandleLock<PropertySet> mhAppliedMaterial; // locked while set up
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
    BoundingBox mBoundingBox; // zero in a new instance
    Sphere mBoundingSphere;
    uint32_t mFlags = 0;

    // ---- matinst: storage of the set-up ----
    BinaryBuffer mParameterBlock;    // holds mParameters' headers and slots
    float* mpBlockStorage = nullptr; // the four stage blocks and the extra block, one allocation
    const QXMaterialCompiledData* mpCompiledVariant = nullptr; // mVariant of mpMaterialData while set up

private:
    void SetLineFlag(uint32_t flag, float value);
    void SetFlag(uint32_t flag, bool value) { mFlags = value ? mFlags | flag : mFlags & ~flag; }
    void RecomputeFeatureMask();
    void RegisterKeyCallbacks();
    void RegisterMaterialFunctions();
    void ReleaseCachedTexture(int32_t slot);
    void ResetTextureSlots();
    void ReportOwnerDirty(uint32_t bits);
    bool EnsureRenderTexture();
    // Writes n floats at `offset` of a block of `size` floats when they differ; true when written.
    // Offsets come from data files: a place that does not fit in its block is no place.
    static bool WriteBlock(float* pBlock, uint32_t size, int32_t offset, const float* pValues, uint32_t n)
    {
        if (pBlock == nullptr || offset < 0 || n == 0 || static_cast<uint64_t>(offset) + n > size)
            return false;
        float* destination = pBlock + offset;
        bool same = true;
        for (uint32_t i = 0; i < n; ++i)
            same = same && std::bit_cast<uint32_t>(destination[i]) == std::bit_cast<uint32_t>(pValues[i]);
        if (same)
            return false;
        for (uint32_t i = 0; i < n; ++i)
            destination[i] = pValues[i];
        return true;
    }
    void CopyConfiguration(const QXMaterialInstance& other);
};

// The six coefficients of the 2D affine texture transform of a transform's thirteen values: the
// 2x2 matrix (row by row) and the offset. The rotation (radians) turns about its origin first, then
// the shear and the scale apply about theirs, then the move.
void MakeMaterialTransformCoefficients(float (&coefficients)[6], const float (&values)[13]);
