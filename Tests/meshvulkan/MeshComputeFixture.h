#pragma once

// A frame graph built by hand on Mesa's software Vulkan device for the mesh and shadow compute
// programs: the effect cache holds the sample pack's mesh programs (MeshComputePack) and shadow
// programs (ShadowComputePack), the frame has its update list, transient resources and one scene
// view with the scene's compute pass. The fixture applies the frame's updates and executes the graph
// as the render thread does, and reads buffers back through a staging copy.

#include "render/frame/FrameGraphFixture.h"

#include "address/ResourceAddress.h"
#include "core/jobs/JobScheduler.h"
#include "core/thread/EventPool.h"
#include "render/GFXPlatform.h"
#include "render/GFXTransientPools.h"
#include "render/QXGFXBuffer.h"
#include "render/RenderFrameUpdateList.h"
#include "render/effects/EffectParameterBindings.h"
#include "render/effects/EffectTechniqueTables.h"
#include "render/effects/QXEffectCache.h"
#include "render/effects/ShaderPack.h"
#include "scene/render/RenderFrameBuild.h"
#include "scene/render/ScenePasses.h"
#include "streams/MemoryStreams.h"
#include "support/MeshComputePack.h"
#include "support/RenderDeviceChoice.h"
#include "support/ShadowComputePack.h"

#include <memory>
#include <string>
#include <vector>

class MeshComputeFixture : public FrameGraphFixture
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(UseTestRenderDevice("vulkan"));
        FrameGraphFixture::SetUp();
        // The compute paths run at the first render quality level only.
        if (!RenderFeatures::Exists())
        {
            RenderFeatures::Create();
            mbMadeFeatures = true;
        }
        mQualityBefore = RenderFeatures::GetQualityLevel();
        RenderFeatures::SetQualityLevel(eRenderQuality_High);
        BuildRenderTechniqueTables();
        ASSERT_TRUE(EventPool::Create());
        mbOwnScheduler = JobScheduler::Get() == nullptr && JobScheduler::Create(1);
        QXEffectCache::Destroy();
        ASSERT_TRUE(QXEffectCache::CreateEffectCache());
        ASSERT_TRUE(CreateGFXTransientPools());
        mpFrame = std::make_unique<RenderFrameGraph>(mHeap, kFrame, &mUpdates);
        mpRecord = mpFrame->AddEmptySceneRecord();
        RenderViewParams params;
        mpView = mpFrame->AddView(*mpRecord, params);
        ASSERT_NE(mpView, nullptr);
        mpView->SetName("Main");
        mpComputePass = AddSceneComputePass(*mpView, mTargets, 320, 240);
        ASSERT_NE(mpComputePass, nullptr);

        ShaderPackWriter::Pack pack;
        std::string error;
        ASSERT_TRUE(MeshComputePack::AddTo(pack, ENGINE_TEST_DXBCASM_SHADERS, error)) << error;
        ASSERT_TRUE(ShadowComputePack::AddTo(pack, ENGINE_TEST_DXBCASM_SHADERS, error)) << error;
        mPackBytes = ShaderPackWriter::Write(pack);
        ASSERT_TRUE(LoadShaderPack(
            CreateBufferStream(ResourceAddress(Symbol("mesh_compute.qxfxpack"), ResourceAddress::eScheme_Memory),
                               mPackBytes.data(), mPackBytes.size())));

        mContext.mpGraph = mpFrame.get();
        mContext.mFrameNumber = kFrame;
        mContext.mpGlobalComputePass = mpComputePass;
        mContext.mpUpdateList = &mUpdates;
        mContext.mpHeap = &mHeap;
    }

    void TearDown() override
    {
        mpFrame.reset();
        GFXTransientPools::ReturnFrameLists(mLists);
        DestroyGFXTransientPools();
        QXEffectCache::Destroy();
        if (mbOwnScheduler)
            JobScheduler::Destroy();
        if (mQualityBefore >= 0)
            RenderFeatures::SetQualityLevel(mQualityBefore);
        if (mbMadeFeatures)
            RenderFeatures::Destroy();
        FrameGraphFixture::TearDown();
        UseTestRenderDevice("recording");
        const std::vector<std::string> layer = vkdev::TakeValidationMessages();
        EXPECT_TRUE(layer.empty()) << "validation layer: " << layer.front();
    }

    // Applies the frame's resource work, builds the target table and executes the graph.
    bool ExecuteFrame()
    {
        RenderFrameFailedMemory failed;
        const int32_t applied = mUpdates.Apply(failed, eRenderFrameApply_Force, kFrame, 1);
        EXPECT_EQ(applied, eRenderFrameApply_Done) << "the frame's updates: " << failed.mGeneralBytes << " general and "
                                                   << failed.mDeviceBytes << " device bytes short";
        if (applied != eRenderFrameApply_Done)
            return false;
        const bool targets = UpdateFrameTargets(mTable, mHeap, mTargets, kFrame);
        EXPECT_TRUE(targets) << "the frame's targets";
        if (!targets)
            return false;
        mTable.RegisterTextureViews();
        mTable.ResetUses();
        mpFrame->Finish();
        EffectParameterBindings bindings(mpContext);
        RenderFrameGraph::ExecuteContext context;
        context.mpDevice = mpContext;
        context.mpParameterBindings = &bindings;
        context.mFence = 1;
        context.mpFrameTargets = &mTable;
        context.mpFrameUpdates = &mUpdates;
        context.mpObserver = &mObserver;
        mpFrame->Execute(context);
        return true;
    }

    // The first `bytes` bytes of the buffer's device copy, through a staging copy; empty when it
    // cannot be read.
    static std::vector<uint8_t> ReadBack(QXGFXBuffer& buffer, uint32_t bytes)
    {
        std::vector<uint8_t> contents;
        const uint32_t words = (bytes + 3) / 4;
        Ptr<QXGFXBuffer> staging(CreateGFXBufferWithStride(0, words, 4, 5));
        const std::vector<uint32_t> zeros(words, 0u);
        if (!staging || !staging->Upload(words, zeros.data()))
            return contents;
        staging->CopyFrom(buffer, 1);
        contents.resize(bytes);
        if (!ReadBackBuffer(contents.data(), bytes, staging->GetPlatformBuffer()))
            contents.clear();
        return contents;
    }

    GFXTransientFrameLists mLists;
    RenderFrameUpdateList mUpdates{&mHeap, &mLists, kFrame, 0};
    std::unique_ptr<RenderFrameGraph> mpFrame;
    RenderView* mpView = nullptr;
    RenderPass* mpComputePass = nullptr;
    RenderContext mContext;
    ShaderPackWriter::Bytes mPackBytes;
    bool mbOwnScheduler = false;
    bool mbMadeFeatures = false;
    int32_t mQualityBefore = -1;
};
