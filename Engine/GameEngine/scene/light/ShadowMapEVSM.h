#pragma once

// The conversion of depth shadow maps into exponential variance shadow maps (EVSM): with a blur
// radius r of 1 to 4, "EVSM Pass 0" blurs the maps horizontally into a temporary target of the
// map's size and "EVSM Pass 1" blurs that vertically into the output; with r = 0 only "EVSM Pass 1"
// runs, converting straight from the maps. The output is a frame target or a rectangle of the
// shadow cache. Main thread, while the frame is built.

#include <cstdint>

#include "render/effects/EffectFeature.h"

class LinearHeap;
class QXTexture;
class RenderFrameUpdateList;
struct DrawParameters;
struct RenderPass;
struct RenderView;
struct ShadowFrameArgs;
struct ShadowViewParams;

// softness + 0.5 truncated, held to 0..4 (NaN and negative softness give 0).
int32_t GetEVSMBlurRadius(float softness);
// "CS_EnvLightMakeEVSM_Blur<r>_H" / "_V" for r of 1 to 4, "CS_EnvLightMakeEVSM_Blur0" for r of 0
// (either direction).
const char* GetEVSMBlurEffectName(int32_t radius, bool bVertical);

// The static effect features of a conversion, as bits of the effect's feature set (feature i is
// bit i), so that the program cache keeps them when it masks a set by what the effect allows.
inline constexpr uint64_t EVSMFeatureBit(EffectFeature feature)
{
    return uint64_t{1} << FeatureIndex(feature);
}
inline constexpr uint64_t kEVSMFeatureBothMaps = EVSMFeatureBit(EffectFeature::SHADOW_INPUT_2x); // static and dynamic
inline constexpr uint64_t kEVSMFeatureSmallMap = EVSMFeatureBit(EffectFeature::SHADOW_RESOLUTION_LOW);  // <= 244 texels
inline constexpr uint64_t kEVSMFeatureMediumMap = EVSMFeatureBit(EffectFeature::SHADOW_RESOLUTION_MED); // 245 to 504
// The output is a texture array (the shadow cache), not a 2D target: the pass writing it takes the
// program of the array form.
inline constexpr uint64_t kEVSMFeatureArrayOutput = EVSMFeatureBit(EffectFeature::POST_TEXTURE_ARRAY);
uint64_t GetEVSMFeatures(bool bStaticMap, bool bDynamicMap, int32_t mapSize);

struct EVSMConversionInput
{
    int32_t mStaticMap = -1;                         // frame target of the static map (-1: none)
    QXTexture* mpStaticTexture = nullptr;            // or the light's kept static map
    int32_t mDynamicMap = -1;                        // frame target of the dynamic map (-1: none)
    int32_t mMapSize = 0;                            // texels along the maps' edge
    int32_t mOutputTarget = -1;                      // the frame target, or the shadow cache's
    int32_t mOutputSlice = 0;                        // the cache slice
    float mOutputRect[4] = {0.0f, 0.0f, 1.0f, 1.0f}; // u, v, width, height in the output
    float mSoftness = 0.0f;
    // The light's shadow view, for the "BufferShadow" block the conversion binds (null: none).
    const ShadowViewParams* mpShadowParams = nullptr;
};

struct EVSMConversionResult
{
    RenderPass* mpBlurPass = nullptr;    // "EVSM Pass 0" (null with r = 0)
    RenderPass* mpConvertPass = nullptr; // "EVSM Pass 1"
    int32_t mRadius = 0;
    int32_t mTemporaryTarget = -1;
    uint64_t mFeatures = 0;        // of the blur into the temporary (a 2D target)
    uint64_t mConvertFeatures = 0; // of "EVSM Pass 1", with kEVSMFeatureArrayOutput into an array
    const char* mpBlurEffect = nullptr;
    const char* mpConvertEffect = nullptr;
};

// Binds a "BufferShadow" block filled from the shadow view; false when the pack names no such
// block or there is no room.
bool BindBufferShadow(DrawParameters& parameters, LinearHeap& heap, RenderFrameUpdateList& updates,
                      const ShadowViewParams& params);

// Adds the conversion's passes to the view. False (nothing more added) without an input map, an
// output, a positive map size, or room.
bool ConvertShadowMapToEVSM(const ShadowFrameArgs& args, RenderView& view, const EVSMConversionInput& in,
                            EVSMConversionResult& out);
