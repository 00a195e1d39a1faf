#pragma once

// A recording device with its platform context, the transient pools and the dynamic draw pool,
// and frames to build: each frame has its own linear heap, transient lists and update list.

#include "../GFXContextFixture.h"
#include "core/memory/LinearHeap.h"
#include "core/memory/MainHeap.h"
#include "render/DynamicDrawData.h"
#include "render/GFXTransientPools.h"
#include "render/RenderFrameUpdateList.h"

#include <gtest/gtest.h>

#include <cstdint>

// One frame being built.
struct PoolTestFrame
{
    explicit PoolTestFrame(int32_t number) : mUpdateList(&mHeap, &mLists, number, 0) {}

    LinearHeap mHeap{0x100000, -1, eMiscAlloc};
    GFXTransientFrameLists mLists;
    DynamicDrawList mDynamicDraws;
    RenderFrameUpdateList mUpdateList;
};

class TransientFrameFixture : public GFXStartedContextFixture
{
protected:
    void SetUp() override
    {
        GFXStartedContextFixture::SetUp();
        ASSERT_TRUE(CreateGFXTransientPools());
        ASSERT_TRUE(DynamicDrawData::Create());
    }

    void TearDown() override
    {
        DynamicDrawData::Destroy();
        DestroyGFXTransientPools();
        GFXStartedContextFixture::TearDown();
    }
};
