#pragma once

// One light of a render frame as the clustering, the light tables and the shadow preparation read
// it: the environment light and a copy of its values (type, mobility, placement, colour and
// strengths, NPR banding, wrap, radius, opacity, falloff, spot angles), its ambient-occlusion
// participation, the views that see it, its rank, its slot in the shaders' light tables (which is
// also its bit in the light grid), its tile, and the shadow fields the shadow preparation fills. The
// scene light manager fills one per registered point or spot light of the frame, on the frame heap.

#include <cstdint>

#include "core/math/Matrix4.h"
#include "core/math/Vector3.h"
#include "scene/render/EnvLightData.h"

class EnvironmentLight;
class QXTexture;

// "EnvLight - HBAO Participation".
enum : int32_t
{
    eHBAOParticipation_Default = 0,
    eHBAOParticipation_Enabled = 1,
    eHBAOParticipation_Disabled = 2,
};

// The state the shadow preparation gives a frame light's shadow: its layer (255: none) and flags.
struct FrameLightShadowState
{
    static constexpr uint8_t kNoLayer = 255;
    static constexpr uint8_t kFlagUsable = 0x1; // the shadow may be sampled this frame

    uint8_t mLayer = kNoLayer;
    uint8_t mFlags = 0;
};

struct FrameLightRecord
{
    static constexpr int32_t kGroupCount = 6; // light-environment groups 0 to 5

    EnvironmentLight* mpEnvLight = nullptr;
    void* mpShadowCache = nullptr; // the light's local shadow cache, only when shadows are enabled
    EnvLightData mLight;
    int32_t mHBAOParticipation = eHBAOParticipation_Default;
    uint32_t mViewMask = 0; // bit v: visible in view v of the frame
    // The light's slot in the shaders' light tables; the clustering takes it as the light's bit in
    // the cells of the light grid (0..63).
    uint32_t mClusterSlot = 0;
    int32_t mTileIndex = 0; // in the frame's tile table; 0: no tile
    uint32_t mSortKey = 0;  // MakeLightSortKey: larger ranks first
    float mCoverage = 0.0f; // the largest share of a view's screen the light covers, 0..1
    Matrix4 mShadowMatrices[4];
    // Index and link fields of the shadow preparation, -1 for none.
    int32_t mStationaryChannel = -1;
    int32_t mStaticShadowMapIndex = -1; // the light's baked shadow map for the frame's quality
    int32_t mShadowGoboIndex = -1;
    int32_t mNextInCacheSlice = -1;
    int32_t mNextStationary = -1;
    int32_t mNextInChannel = -1;
    int32_t mNextInGroup[kGroupCount] = {-1, -1, -1, -1, -1, -1};
    // The light's shadow for the per-object light list: its state (null: none yet), and the index of
    // its dynamic shadow map (-1: none). mStationaryChannel is its shadow channel (0 to 3, -1).
    const FrameLightShadowState* mpShadowState = nullptr;
    int32_t mDynamicShadowIndex = -1;
    // What the shadow preparation gives the light (mpShadowState points here once it ran), and the
    // links of its group's list of its kind (point or spot).
    FrameLightShadowState mShadowState;
    int32_t mNextInGroupKind[kGroupCount] = {-1, -1, -1, -1, -1, -1};
    // The light's baked shadow texture for the frame, when it has one (the screen-space shadows of
    // light-environment mode 3 apply it).
    QXTexture* mpStaticShadowTexture = nullptr;
};

// What every packing and the clustering derive from a spot light's angles and rotation.
struct SpotLightValues
{
    float mCosInner = 1.0f;
    float mCosOuter = 1.0f; // always below mCosInner, so that mScale stays finite
    float mScale = 0.0f;    // 1 / (mCosInner - mCosOuter)
    Vector3 mDirection;     // the forward axis (+Z) turned by the rotation, normalised
};
SpotLightValues ComputeSpotLightValues(const EnvLightData& light);

// The wrap factor as the shaders take it: (1 / (wrap + 1), wrap / (wrap + 1)).
struct LightWrapValues
{
    float mA = 1.0f;
    float mB = 0.0f;
};
LightWrapValues ComputeLightWrapValues(float wrap);
