#pragma once

// The shadow half of a scene's frame lighting context: the records the light environment's render
// step fills (the casters of the frame, the key lights, the cinematic rigs' shadows, the shadow
// cache's per-slice light lists, the stationary channels, the stencil groups and the frame's shadow
// statistics) and what the shadow-map and shadow-apply passes are built with. All of it lives on the
// frame heap with the context and is read on the main thread while the frame is built.

#include <cstdint>

#include "core/geometry/BoundingBox.h"
#include "core/math/Matrix4.h"
#include "core/math/Vector3.h"
#include "scene/render/EnvLightData.h"

class CinematicLight;
class CinematicLightRig;
class EnvironmentLight;
class EnvironmentTile;
class EnvLightCascadeShadowCache;
class LinearHeap;
class QXGFXBuffer;
class RenderFrameGraph;
class RenderFrameTargets;
class RenderFrameUpdateList;
struct RenderObjectEntry;
struct RenderSceneRecord;
struct RenderView;
struct SceneLightFrameData;

// One shadow-casting mesh of the frame (or a mesh that uses a cinematic rig with a shadow light).
struct ShadowCasterItem
{
    static constexpr uint32_t kFlagStaticCaster = 0x20000;
    static constexpr uint32_t kFlagMovingCaster = 0x40000;

    int32_t mObjectIndex = -1; // into the scene item's render object entries
    uint32_t mFlags = 0;       // the mesh's two flag words ANDed
    // The mesh's static or dynamic change counter shifted left by 28, ORed with its identifying value.
    uint64_t mStaticKey = 0;
    uint64_t mDynamicKey = 0;
    uint32_t mGroupMask = 0; // the light-environment groups it casts for
    int32_t mTileIndex = 0;  // in the context's tile table; 0: no tile
    BoundingBox mBounds;     // of its eight bounding corners
    int32_t mNextInRig = -1; // the next caster item of its rig's shadow record
};

// What a render object answers the light environment's step about itself as a shadow caster
// (RenderObjectInterface::PrepareShadowCaster): a mesh prepares itself for the frame's shadows and
// fills it; any other object answers nothing.
struct ShadowCasterQuery
{
    const SceneLightFrameData* mpContext = nullptr; // in: the frame's light data
    uint32_t mFlagWords[2] = {0, 0};                // bit 0 of both: the mesh takes part
    bool mbCastsShadows = false;
    // Change counters of its static and dynamic state and its identifying value (the keys take the
    // counter << 28 | the value).
    uint64_t mStaticCounter = 0;
    uint64_t mDynamicCounter = 0;
    uint64_t mIdentity = 0;
    uint32_t mGroupMask = 0;
    EnvironmentTile* mpTile = nullptr;
    Vector3 mCorners[8];                // its bounding box's corners in world space
    CinematicLightRig* mpRig = nullptr; // its cinematic light rig, if any
};

// One active directional key light of the frame.
struct KeyLightShadowRecord
{
    EnvironmentLight* mpLight = nullptr;
    EnvLightData mLight; // a copy of its data
    EnvLightCascadeShadowCache* mpCascadeCache = nullptr;
    Vector3 mDirection; // normalised
    uint32_t mGroupMask = 0;
    // What its cascades left for the groups' constants: the view that drew them, the target the
    // groups sample ("Sampler_sEVSMShadow1"), the cascade buffer ("sBufferShadowCascades") and the
    // cascades' end distances (-(view far) for a cascade not drawn).
    RenderView* mpShadowView = nullptr;
    int32_t mShadowTarget = -1;
    QXGFXBuffer* mpCascadeBuffer = nullptr;
    int32_t mCascadeCount = 0;
    float mCascadeEnds[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    Matrix4 mCascadeMatrices[4];
};

// One cinematic light rig whose shadow light exists (light-environment mode 0 only).
struct RigShadowRecord
{
    CinematicLightRig* mpRig = nullptr;
    CinematicLight* mpShadowLight = nullptr;
    BoundingBox mBounds; // of the meshes that use the rig
    int32_t mFirstCaster = -1;
    int32_t mCasterCount = 0;
    // Filled by the rig's shadow: its map (-1: none drawn), its distance to the views and its matrix.
    int32_t mShadowTarget = -1;
    float mDistance = 0.0f;
    Matrix4 mShadowMatrix;
};

// The record of the rig among count records whose map was drawn this frame, else null (also when the
// rig's record drew none).
const RigShadowRecord* FindDrawnRigShadow(const RigShadowRecord* pRecords, int32_t count,
                                          const CinematicLightRig* pRig);

// The frame's shadow counters.
struct ShadowFrameStats
{
    int32_t mShadowMapsRendered = 0;
    int64_t mTexelsRendered = 0;
    int32_t mLightsDisplayed = 0;
    int32_t mHiddenLights = 0;
};

// What the shadow passes of a scene are added with.
struct ShadowFrameArgs
{
    RenderFrameGraph* mpGraph = nullptr;
    RenderFrameTargets* mpTargets = nullptr;
    LinearHeap* mpHeap = nullptr; // the frame heap: cameras, views, caster lists
    RenderFrameUpdateList* mpUpdates = nullptr;
    RenderSceneRecord* mpSceneRecord = nullptr;
    // The scene item's render objects: a caster item's object index names one, and its view chain
    // is the list of shadow views the object draws itself into.
    RenderObjectEntry* mpEntries = nullptr;
    int32_t mEntryCount = 0;
    // The parent of every shadow view of the step ("\"%s\" EnvLight dynamic shadow view").
    RenderView* mpParentView = nullptr;
    // The frame's view of the scene: the screen-space shadows go before its lighting pass.
    RenderView* mpSceneView = nullptr;
};
