#pragma once

// The light frame data of one scene in one render frame (the frame lighting context): made on the
// frame's build heap by the render frame build when the scene has a light manager, filled by the
// build and the light manager, read by the light-environment passes and the render objects while
// the frame is built, and gone with the heap. Its first words are the frame's own: the quality
// level (the light-environment mode), the shadow quality, the effect quality level, the
// environment-light shadow cache settings and the cache's render target.

#include <cstdint>

#include "core/math/Matrix4.h"
#include "core/math/Vector3.h"
#include "core/math/Vector4.h"
#include "render/effects/DrawParameters.h"
#include "scene/light/LightBufferPacking.h"
#include "scene/light/ShadowFrameRecords.h"
#include "scene/render/EnvLightData.h"

class EffectParameterGroup;
class Environment;
class EnvironmentTile;
class LinearHeap;
struct FrameLightRecord;
struct RenderSceneRecord;
struct RenderView;

// One render view of the frame that has a pass of type 5 ("Main_PostShadows"): what the light
// culling and the clustering read of it. Bit v of a light's view mask is the view of entry v.
struct LightFrameView
{
    RenderView* mpView = nullptr;
    Matrix4 mView;             // world to view, row vectors
    Matrix4 mProjection;       // view to clip space
    Matrix4 mViewProjection;   // mView * mProjection
    Vector4 mFrustumPlanes[6]; // (n, d): a point p is inside when n . p + d >= 0 for all six
    float mNearDistance = 0.1f;
    float mFarDistance = 100.0f;
    int32_t mPassValues[2] = {0, 0};
    uint32_t mWidth = 0; // pixels
    uint32_t mHeight = 0;
};

// The environment-light shadow cache settings of the frame's quality (no cache: -1, 0, 0, false).
struct EnvLightShadowCacheSettings
{
    int32_t mFormat = -1;
    int32_t mSliceSize = 0;
    int32_t mSliceCount = 0;
    bool mbFlag = false;
};

// One light-environment group's share of the frame, as the objects' assignments read it: its
// environment light, the chains of its stationary and moveable frame lights (linked through
// FrameLightRecord::mNextInGroup), how many lights those chains hold, and its ambient SH set.
struct LightEnvGroupFrameData
{
    int32_t mEnvironmentLightIndex = -1;   // into SceneLightFrameData::mEnvironmentLights; -1: none
    int32_t mChainHeads[3] = {-1, -1, -1}; // first frame light per mobility; static lights stay -1
    int32_t mLinkedCount = 0;              // lights linked into the chains
    float mAmbientSH[36] = {};             // nine RGBA coefficients
};

// A group's environment light (its directional key light) as the assignments read it.
struct LightEnvGroupEnvironmentLight
{
    EnvLightData mLight;
    uint8_t mbShadow = 0; // the light's shadow is in use this frame
};

// One light-environment group bit (0 to 16) of the frame: bits 0 to 5 are the groups "Group0" to
// "Group5", bit 16 "Ambient"; the others name no group but are kept all the same.
struct LightEnvGroupRecord
{
    // Bits of mStencilFlags, ORed into a drawing object's flags by LightManager::GetGroupParameters.
    static constexpr uint32_t kStencilNoNPR = 0x1; // no light of the group has NPR banding or opacity
    static constexpr uint32_t kStencilFrameLights = 0x10;
    static constexpr uint32_t kStencilKeyLight = 0x40;
    static constexpr uint32_t kKeyFlagNPR = 0x1; // a light of the group has NPR banding or opacity

    int32_t mKeyLight = -1; // into SceneLightFrameData::mpKeyLights; -1: none
    uint32_t mKeyFlags = 0;
    float mAmbientColor[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    float mAmbientSH[36] = {}; // nine RGBA coefficients
    Environment* mpEnvironment = nullptr;
    int32_t mEnvironmentPriority = 0;
    uint32_t mShadowGroupMask = 0;
    uint8_t mbShadowGroup = 0;  // a light of the group has a stationary channel
    int32_t mStencilIndex = -1; // among the frame's shadow groups; -1: not one
    uint32_t mStencilValue = 0;
    uint32_t mStencilFlags = 0;
    // The group's frame lights by kind (0 point, 1 spot), linked through mNextInGroupKind; the count
    // of both and their slots' bits (a frame light's mClusterSlot, 0..127).
    int32_t mFirstLight[2] = {-1, -1};
    int32_t mLightCount[2] = {0, 0};
    int32_t mTotalLights = 0;
    uint32_t mLightBits[4] = {0, 0, 0, 0};
    // The group's parameter groups on the frame heap: its constants, and the variant of the second.
    EffectParameterGroup* mpParameters = nullptr;
    EffectParameterGroup* mpSecondParameters = nullptr;
};

struct SceneLightFrameData
{
    // Views of one frame a light's view mask can name.
    static constexpr int32_t kMaxViews = 32;

    // ---- the frame's words, written by the render frame build --------------------------------------
    int32_t mQualityLevel = 0; // also the light-environment mode: 0 clusters on the GPU, 1 on the CPU
    int32_t mShadowQuality = 0;
    int32_t mEffectQualityLevel = 0;
    EnvLightShadowCacheSettings mShadowCacheSettings;
    int32_t mShadowCacheTarget = -1;
    // The scene's measured depth range (the depth reduction of the main view), when there is one.
    float mDepthRange[2] = {0.0f, 0.0f};
    uint8_t mbHasDepthRange = 0;
    uint8_t mbShadows = 0;           // the item's shadow passes are on
    uint8_t mbStaticLightsBaked = 0; // the scene's static lights live in its baked data

    // ---- the lighting context ----------------------------------------------------------------------
    int32_t mMode = 0;         // light-environment mode 0..3
    int32_t mLightQuality = 0; // render quality level 0..2 of the light tables
    RenderSceneRecord* mpSceneRecord = nullptr;

    LightFrameView* mpViews = nullptr;
    int32_t mViewCount = 0;

    // Entry 0 stands for no tile; room for the scene's tile count + 1.
    EnvironmentTile** mpTiles = nullptr;
    int32_t mTileCount = 0;
    int32_t mTileCapacity = 0;

    // The frame light records: the visible ones first, in rank order, the hidden ones from the end.
    FrameLightRecord* mpLights = nullptr;
    int32_t mLightCapacity = 0;
    int32_t mVisibleCount = 0;
    int32_t mHiddenCount = 0;

    // Per stationary light index of the scene, its frame light record (-1: none this frame).
    int32_t* mpStationaryMap = nullptr;
    int32_t mStationaryMapSize = 0;

    // The frame lights' position bounds and the mapping of positions into 0..1 they give.
    Vector3 mLightBoundsMin;
    Vector3 mLightBoundsMax;
    LightPositionQuantisation mPositionQuantisation;

    // The light table block written this frame (null: none) and the light-environment draw
    // parameters that bind it; the light environment's constants with the table, as the clustering
    // reads them. Their groups live on the frame's heap.
    uint32_t* mpLightTable = nullptr;
    DrawParameters mParameters;
    DrawParameters mEnvironmentParameters;

    // Per light-environment group: its chains of frame lights and its environment light.
    static constexpr int32_t kGroupCount = 6;
    LightEnvGroupFrameData mGroups[kGroupCount];
    LightEnvGroupEnvironmentLight mEnvironmentLights[kGroupCount];
    int32_t mEnvironmentLightCount = 0;

    // ---- the shadow half of the context (ShadowFrameRecords.h) ---------------------------------------
    ShadowCasterItem* mpCasters = nullptr;
    int32_t mCasterCount = 0;
    int32_t mCasterCapacity = 0;
    BoundingBox mSceneBounds; // of every caster's corners
    static constexpr int32_t kMaxKeyLights = 6;
    KeyLightShadowRecord* mpKeyLights = nullptr;
    int32_t mKeyLightCount = 0;
    RigShadowRecord* mpRigShadows = nullptr;
    int32_t mRigShadowCount = 0;
    // Per shadow-cache slice, its chain of frame lights (linked through mNextInCacheSlice) and count.
    static constexpr int32_t kMaxCacheSlices = 32;
    int32_t mSliceFirstLight[kMaxCacheSlices] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
                                                 -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
    int32_t mSliceLightCount[kMaxCacheSlices] = {};
    int32_t mShadowedLightCount = 0;
    int32_t mUsedCells = 0;
    // Four stationary channels, each a chain of frame lights (mNextInChannel) and a group mask; the
    // lights given a channel, chained through mNextStationary.
    static constexpr int32_t kStationaryChannelCount = 4;
    int32_t mChannelFirstLight[kStationaryChannelCount] = {-1, -1, -1, -1};
    uint32_t mChannelGroupMask[kStationaryChannelCount] = {0, 0, 0, 0};
    int32_t mFirstStationaryLight = -1;
    uint32_t mShadowGroupMask = 0;
    int32_t mStencilBitCount = 0; // one-bit shadow groups
    int32_t mShadowGroupCount = 0;
    ShadowFrameStats mStats;

    // ---- the light environment's groups (LightManager::RenderLightEnvironment) ---------------------
    static constexpr int32_t kGroupRecordCount = 17;
    LightEnvGroupRecord mGroupRecords[kGroupRecordCount];
    // Per tile of the tile table (entry 0 included) and group bit: the tile's parameter group, at
    // [tile * kGroupRecordCount + group]; null until the uniform blocks are made.
    EffectParameterGroup** mpTileParameters = nullptr;
    int32_t mTileParameterCount = 0;
    // The parent of the step's shadow views.
    RenderView* mpShadowParentView = nullptr;

    // Initialises the data on the heap: every field at its default. Null without memory.
    static SceneLightFrameData* Create(LinearHeap& heap);

    // Sets the frame's first words: the quality level (and from it the light-environment mode, the
    // light quality and the shadow quality), the effect quality level, the cache settings and target.
    void SetFrameWords(int32_t qualityLevel, int32_t effectQualityLevel, const EnvLightShadowCacheSettings& settings,
                       int32_t cacheTarget);

    // The view table: every view of the scene record that has a pass of type 5, in record order (at
    // most kMaxViews), with its camera's matrices, frustum planes and distances and the frame's size in
    // pixels, and the tile table with room for tileCount + 1 entries. False without memory.
    bool BuildViewTable(LinearHeap& heap, RenderSceneRecord& record, int32_t tileCount, uint32_t width,
                        uint32_t height);
    // Appends one view by its values (tests, and views made without a scene record).
    bool AddView(LinearHeap& heap, const LightFrameView& view);

    // The tile's index in the tile table, appended when it is not there yet; 0 for no tile, and for
    // a tile that finds the table full.
    int32_t FindOrAddTile(EnvironmentTile* tile);
};

// The six frustum planes (n, d), unit normals, of the view-projection matrix (row vectors, clip
// depth -w..w); a plane that cannot be normalised is one every point passes.
void ComputeFrustumPlanesOf(const Matrix4& viewProjection, Vector4 (&out)[6]);
