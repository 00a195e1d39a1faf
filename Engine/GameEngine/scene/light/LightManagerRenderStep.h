#pragma once

// What the light environment's render step of one scene is run with (LightManager::
// RenderLightEnvironment), and the spacing of its per-group uniform blocks in their buffer.

#include <cstdint>

#include "scene/light/LightFrameClustering.h"
#include "scene/light/LightManager.h"
#include "scene/light/ShadowFrameRecords.h"

// The light environment's blocks bind as ranges of one buffer, one element per block.
inline constexpr uint32_t kLightEnvElementAlignment = 256;
// A block's size rounded up to the element spacing.
uint32_t LightEnvElementBytes(uint32_t blockBytes);

class LinearHeap;
class QXGFXBuffer;
class RenderFrameUpdateList;

// Mode 0's stand-by cascade table: what a group reads as its key light's cascades when that light
// drew none, 52 zeroed 16-byte elements made for the frame. Null without the frame's transient
// buffers.
inline constexpr uint32_t kDefaultCascadeElements = 52;
inline constexpr uint32_t kDefaultCascadeElementBytes = 16;
QXGFXBuffer* AcquireDefaultCascadeBuffer(RenderFrameUpdateList& updates);

struct LightEnvironmentArgs
{
    FrameLightBuildArgs mBuild;           // heaps and update list
    ShadowFrameArgs mShadow;              // the shadow passes' frame (no graph: no shadow pass)
    LightFrameClusteringArgs mClustering; // graph, targets, camera values of the clustering
    // The scene record whose views light (null: the view table is already filled), the frame's size.
    RenderSceneRecord* mpSceneRecord = nullptr;
    uint32_t mWidth = 0;
    uint32_t mHeight = 0;
    // The frame's view of the scene: the parent of the shadow views' parent (null: none is made).
    RenderView* mpSceneView = nullptr;
    const char* mpSceneName = nullptr;
};

struct LightEnvironmentRecord;
struct LightEnvGroupRecord;
// Step 10's constants of one group as its block takes them: the frame's light environment, the
// group's key light (usable in the block whenever the group has one), ambient SH set and environment.
void FillGroupEnvironmentRecord(LightEnvironmentRecord& out, const SceneLightFrameData& data,
                                const LightEnvGroupRecord& group);

// Step 3: a caster item for every render object of the frame that takes part as a shadow caster
// (or uses a cinematic rig with a shadow light, mode 0), merged into the scene bounds, with the
// rigs' shadow records; nothing without shadows.
void GatherShadowCasterItems(SceneLightFrameData& data, const LightEnvironmentArgs& args, LinearHeap& heap);
