#pragma once

// The records of a frame's deferred lights: one DeferredLightFrame per frame, made by the frame
// build, holding the view that received light entries, its shadow grid, the shadow-map atlas and
// two entry lists (the shadowed lights, then the projected-colour lights), and the counter the
// view's shadow-grid jobs end. An entry is one light (or one caster of a light, or one cascade): a
// shadow-map view, a shadow matrix, a render state and the apply draw's cells. Entries, grids and
// job records live on the frame graph's heap and die with it; the frame waits for its jobs before
// it goes, so no job outlives what it reads.
//
// Game thread only, but for the shadow-grid jobs, which touch only their records and results.

#include <cstdint>

#include "core/jobs/JobCounter.h"
#include "core/math/Matrix4.h"
#include "core/math/Vector3.h"
#include "render/states/RenderStateBlock.h"

class Camera;
class LightInstance;
class QXTexture;
class RenderFrameTargets;
class ShadowGridResult;
class ShadowGridView;
struct RenderPass;
struct RenderSceneRecord;
struct RenderView;

// Where a shadow map lies: its frame target (-1: none) and its rectangle in it, in 0..1.
struct DeferredShadowRegion
{
    int32_t mTarget = -1;
    float mUOffset = 0.0f;
    float mVOffset = 0.0f;
    float mUScale = 1.0f;
    float mVScale = 1.0f;
};

// Pages of 1024 by 1024 texels, made as frame targets when needed, cut into square slots of one
// size per page; no page limit.
class DeferredShadowAtlas
{
public:
    static constexpr int32_t kPageSize = 1024;

    // A size by size region: the next free slot of the current page, or of a new page when the
    // page is full or holds another size. Target -1 when the size is not 1..1024 or no page can be
    // made.
    DeferredShadowRegion Allocate(RenderFrameTargets& targets, int32_t size);
    int32_t GetPageCount() const { return mPageCount; }

private:
    int32_t mPageTarget = -1;
    int32_t mSlotSize = 0;
    int32_t mNextSlot = 0;
    int32_t mPageCount = 0;
};

struct DeferredLightEntry
{
    DeferredLightEntry* mpNext = nullptr;
    DeferredLightEntry* mpPrev = nullptr;
    int32_t mListIndex = 0;
    int32_t mEffectType = -1; // of the apply draw's program
    RenderView* mpShadowView = nullptr;
    RenderPass* mpShadowPass = nullptr;
    RenderPass* mpApplyPass = nullptr;
    DeferredShadowRegion mRegion;
    QXRenderStateBlock mState;
    uint64_t mSortKey = 1;
    QXTexture* mpGoboTexture = nullptr;
    Matrix4 mShadowMatrix;
    Vector3 mVector; // the light camera's position or forward axis, or the light direction
    int32_t mMapSize = 512;
    float mFadeDepth = -1.0f;
    float mGoboAlphaFactor = 0.0f;
    float mExtraParameter = 0.0f;
    LightInstance* mpLight = nullptr;
    ShadowGridResult* mpGridResult = nullptr;
    float mNear = 0.0f;
    float mFar = 0.0f;
    bool mbClearStencil = false;
};

// Entries in insertion order.
struct DeferredLightList
{
    DeferredLightEntry* mpFirst = nullptr;
    DeferredLightEntry* mpLast = nullptr;
    int32_t mCount = 0;

    void Append(DeferredLightEntry* entry);
    bool IsEmpty() const { return mCount == 0; }
};

class DeferredLightFrame
{
public:
    static constexpr int32_t kShadowedList = 0;
    static constexpr int32_t kColorList = 1;

    DeferredLightFrame() = default;
    // Waits for the frame's shadow-grid jobs: they read and write frame memory.
    ~DeferredLightFrame() { mJobs.Wait(); }
    DeferredLightFrame(const DeferredLightFrame&) = delete;
    DeferredLightFrame& operator=(const DeferredLightFrame&) = delete;

    // Whether some view received entries this frame (cleared once the lights are drawn).
    bool IsUsed() const { return mbEntriesMade; }

    RenderSceneRecord* mpSceneRecord = nullptr;
    RenderView* mpView = nullptr; // set once an entry was made in it
    RenderPass* mpClearOcclusion = nullptr;
    Camera* mpViewCamera = nullptr;
    ShadowGridView* mpGridView = nullptr;
    DeferredShadowAtlas mAtlas;
    DeferredLightList mLists[2];
    int32_t mDrawnCounts[2] = {0, 0};
    JobCounter mJobs;
    bool mbEntriesMade = false;
    // The clock's counter when the frame build last noted the time (DeferredLightStats.h).
    uint64_t mNotedTime = 0;
};
