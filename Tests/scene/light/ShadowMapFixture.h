#pragma once

// A frame for the shadow-map tests: a graph on a heap of the test with one lit view (a perspective
// camera at the origin looking down -z, near 0.1, far 100), its targets, a lighting context with a
// shadow cache target and caster items whose objects have entries of their own, and a shadow slot
// source that hands out whole slices (or refuses the ones a test names).

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <limits>
#include <string>
#include <vector>

#include "core/memory/LinearHeap.h"
#include "render/LightProjection.h"
#include "render/RenderDefaultRecords.h"
#include "render/RenderFrameGraph.h"
#include "render/RenderFrameTargets.h"
#include "render/RenderFrameUpdateList.h"
#include "render/d3d11/RenderTargetUsage.h"
#include "render/effects/EffectTechniqueTables.h"
#include "render/frame/RenderGraphRecords.h"
#include "scene/light/EnvLightShadowCaches.h"
#include "scene/light/SceneLightFrameData.h"
#include "scene/light/ShadowMapSlots.h"
#include "scene/render/RenderFrameBuild.h"

namespace shadowtest
{
inline constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
inline constexpr float kInf = std::numeric_limits<float>::infinity();

// Whole slices and slots of 1024 texels (a slot of level L a 2^L-th of the edge). A light's shadow
// cache gives its slots back to the process's cache when it goes: every slot handed out here is
// listed, and the fixture frees it before the caches go.
class FakeSlots : public ShadowSlotSource
{
public:
    void Hold(ShadowCacheSlot& slot)
    {
        if (std::find(mHeld.begin(), mHeld.end(), &slot) == mHeld.end())
            mHeld.push_back(&slot);
    }
    void ReleaseHeld()
    {
        for (ShadowCacheSlot* slot : mHeld)
            *slot = ShadowCacheSlot{};
        mHeld.clear();
    }

    bool AllocateSlice(ShadowCacheSlot& slot, int32_t slice) override
    {
        for (int32_t refused : mRefusedSlices)
            if (refused == slice)
                return false;
        slot.mSliceIndex = static_cast<uint8_t>(slice);
        slot.mLevel = 0;
        slot.mU = slot.mV = 0.0f;
        slot.mSize = 1.0f;
        slot.mCellMask = 0xFFFF;
        Hold(slot);
        ++mAllocated;
        return true;
    }
    int32_t AllocateSlot(ShadowCacheSlot& slot, int32_t level) override
    {
        if (mbRefuseSlots)
            return 0;
        slot.mSliceIndex = static_cast<uint8_t>(mNextSlice++);
        slot.mLevel = static_cast<uint8_t>(level);
        slot.mU = slot.mV = 0.0f;
        slot.mSize = 1.0f / static_cast<float>(1 << level);
        slot.mCellMask = 1;
        Hold(slot);
        ++mAllocated;
        return 1;
    }
    void FreeSlot(ShadowCacheSlot& slot) override
    {
        slot = ShadowCacheSlot{};
        ++mFreed;
    }
    int32_t SlotEdge(int32_t level) const override { return 1024 >> (level < 0 ? 0 : level); }

    std::vector<int32_t> mRefusedSlices;
    bool mbRefuseSlots = false;
    int32_t mNextSlice = 0;
    int32_t mAllocated = 0;
    int32_t mFreed = 0;
    std::vector<ShadowCacheSlot*> mHeld;
};

class ShadowMapTest : public ::testing::Test
{
protected:
    static constexpr int32_t kFrame = 7;

    void SetUp() override
    {
        // The point lights' face cameras read the tetrahedral tables the renderer's start-up fills.
        InitTetrahedralTables();
        // The parameter names the passes bind by.
        BuildRenderTechniqueTables();
        mpContext = SceneLightFrameData::Create(mHeap);
        ASSERT_NE(mpContext, nullptr);
        mpRecord = mGraph.AddEmptySceneRecord();
        ASSERT_NE(mpRecord, nullptr);
        mCamera.mView.LookAt(Vector3(0.0f, 0.0f, 0.0f), Vector3(0.0f, 0.0f, -1.0f), Vector3(0.0f, 1.0f, 0.0f));
        mCamera.mProjection.Perspective(1.0f, 1.0f, 0.1f, 100.0f);
        mCamera.mVerticalFov = 1.0f;
        mCamera.mAspect = 1.0f;
        mCamera.mNearClip = 0.1f;
        mCamera.mFarClip = 100.0f;
        RenderViewParams params;
        params.mpCamera = &mCamera;
        mpView = mGraph.AddView(*mpRecord, params);
        ASSERT_NE(mpView, nullptr);
        mpView->SetName("Main");

        RenderTargetDesc cache;
        cache.mWidth = cache.mHeight = 1024;
        cache.mArraySize = 4;
        cache.mUsage = eRenderTargetUsage_ShadowMap24;
        mpContext->mShadowCacheTarget = mTargets.AddTarget(cache);
        mpContext->mShadowCacheSettings.mFormat = eRenderTargetUsage_ShadowMap24;
        mpContext->mShadowCacheSettings.mSliceSize = 1024;
        mpContext->mShadowCacheSettings.mSliceCount = 4;

        mArgs.mpGraph = &mGraph;
        mArgs.mpTargets = &mTargets;
        mArgs.mpHeap = &mHeap;
        mArgs.mpUpdates = &mUpdates;
        mArgs.mpSceneRecord = mpRecord;
        mArgs.mpParentView = mpView;
        mArgs.mpEntries = mEntries;
        mArgs.mEntryCount = 0;
        mPrevious = SetShadowSlotSource(&mSlots);
    }
    void TearDown() override
    {
        mSlots.ReleaseHeld();
        SetShadowSlotSource(mPrevious);
    }

    // A caster item with an entry of its own: a box of half edge `half` round `centre`.
    ShadowCasterItem& AddCaster(const Vector3& centre, float half, uint32_t groups = 1u, uint32_t flags = 0,
                                uint64_t key = 0)
    {
        if (mpContext->mpCasters == nullptr)
        {
            mpContext->mpCasters = static_cast<ShadowCasterItem*>(mHeap.Alloc(sizeof(ShadowCasterItem) * 16, 16));
            mpContext->mCasterCapacity = 16;
        }
        ShadowCasterItem& item = *new (&mpContext->mpCasters[mpContext->mCasterCount++]) ShadowCasterItem();
        item.mObjectIndex = mArgs.mEntryCount++;
        item.mFlags = flags;
        item.mGroupMask = groups;
        item.mStaticKey = key != 0 ? key : 0x100u + static_cast<uint64_t>(item.mObjectIndex);
        item.mDynamicKey = key != 0 ? key : 0x200u + static_cast<uint64_t>(item.mObjectIndex);
        item.mBounds = BoundingBox(centre - Vector3(half, half, half), centre + Vector3(half, half, half));
        mpContext->mSceneBounds =
            mpContext->mCasterCount == 1 ? item.mBounds : mpContext->mSceneBounds.MergeBox(item.mBounds);
        return item;
    }

    // The names of every view under the lit view, depth first in link order.
    std::vector<std::string> ViewNames() const
    {
        std::vector<std::string> names;
        AddViewNames(*mpView, names);
        return names;
    }
    static void AddViewNames(const RenderView& view, std::vector<std::string>& names)
    {
        for (const RenderViewEntry* entry = view.mEntries.mpHead; entry != nullptr; entry = entry->mpNext)
            if (entry->mEntryKind == RenderViewEntry::eKind_SubView)
            {
                const RenderView* sub = static_cast<const RenderSubViewLink*>(entry)->mpView;
                names.emplace_back(sub->mpName);
                AddViewNames(*sub, names);
            }
    }
    // The names of the passes of a view, in order.
    static std::vector<std::string> PassNames(const RenderView& view)
    {
        std::vector<std::string> names;
        for (const RenderViewEntry* entry = view.mEntries.mpHead; entry != nullptr; entry = entry->mpNext)
            if (entry->mEntryKind == RenderViewEntry::eKind_Pass)
                names.emplace_back(static_cast<const RenderPass*>(entry)->mpName);
        return names;
    }
    std::vector<RenderView*> SubViews(const RenderView& view) const
    {
        std::vector<RenderView*> views;
        for (const RenderViewEntry* entry = view.mEntries.mpHead; entry != nullptr; entry = entry->mpNext)
            if (entry->mEntryKind == RenderViewEntry::eKind_SubView)
                views.push_back(static_cast<const RenderSubViewLink*>(entry)->mpView);
        return views;
    }
    int32_t ChainCount(int32_t object) const { return mEntries[object].mViews.GetCount(); }

    LinearHeap mHeap{0x100000, -1, eMiscAlloc};
    RenderFrameUpdateList mUpdates{&mHeap, nullptr, kFrame, 0};
    RenderFrameGraph mGraph{mHeap, kFrame, &mUpdates};
    RenderFrameTargets mTargets{mHeap};
    RenderSceneRecord* mpRecord = nullptr;
    RenderView* mpView = nullptr;
    CameraViewValues mCamera;
    SceneLightFrameData* mpContext = nullptr;
    RenderObjectEntry mEntries[16];
    ShadowFrameArgs mArgs;
    FakeSlots mSlots;
    ShadowSlotSource* mPrevious = nullptr;
};
} // namespace shadowtest
