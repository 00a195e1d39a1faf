#pragma once

// A frame graph built by hand for light clustering on the GPU, over the render device the test
// program chose: the effect cache holds the sample game's clustering programs (LightClusteringPack),
// the frame has its update list and transient resources, and one scene view stands in a scene record.
// The fixture applies the frame's updates and executes the graph as the render thread does, and
// reads the grid back through a staging copy.

#include "render/frame/FrameGraphFixture.h"

#include "address/ResourceAddress.h"
#include "core/jobs/JobScheduler.h"
#include "core/thread/EventPool.h"
#include "render/GFXTransientPools.h"
#include "render/QXGFXBuffer.h"
#include "render/RenderFrameUpdateList.h"
#include "render/effects/EffectParameterBindings.h"
#include "render/effects/EffectParameterGroup.h"
#include "render/effects/EffectTechniqueTables.h"
#include "render/effects/QXEffectCache.h"
#include "render/effects/ShaderPack.h"
#include "scene/light/LightClusteringGpu.h"
#include "streams/MemoryStreams.h"
#include "support/LightClusteringPack.h"

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

class LightClusteringGpuFixture : public FrameGraphFixture
{
protected:
    static constexpr uint32_t kWidth = 640;
    static constexpr uint32_t kHeight = 360;
    // The valid-light mask the environment block holds for the first 64 slots.
    static constexpr uint32_t kValidMask[2] = {0x00000005u, 0x80000000u};

    void SetUp() override
    {
        FrameGraphFixture::SetUp();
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
        mpView->SetName("Main");
    }

    void TearDown() override
    {
        if (mKept.mpResource != nullptr)
            mKept.mpResource->Release();
        mpFrame.reset();
        GFXTransientPools::ReturnFrameLists(mLists);
        DestroyGFXTransientPools();
        QXEffectCache::Destroy();
        if (mbOwnScheduler)
            JobScheduler::Destroy();
        FrameGraphFixture::TearDown();
    }

    // The sample game's clustering programs into the effect cache.
    void LoadClusteringPrograms()
    {
        ShaderPackWriter::Pack pack;
        std::string error;
        ASSERT_TRUE(LightClusteringPack::AddTo(pack, ENGINE_TEST_DXBCASM_SHADERS, error)) << error;
        mPackBytes = ShaderPackWriter::Write(pack);
        ASSERT_TRUE(LoadShaderPack(
            CreateBufferStream(ResourceAddress(Symbol("light.qxfxpack"), ResourceAddress::eScheme_Memory),
                               mPackBytes.data(), mPackBytes.size())));
    }

    // A shader pack file's programs into the effect cache.
    void LoadPackFile(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        mPackBytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        ASSERT_FALSE(mPackBytes.empty()) << path;
        ASSERT_TRUE(
            LoadShaderPack(CreateBufferStream(ResourceAddress(Symbol("e2e.qxfxpack"), ResourceAddress::eScheme_Memory),
                                              mPackBytes.data(), mPackBytes.size())));
    }

    GpuLightClusteringView ClusteredView(uint32_t width = kWidth, uint32_t height = kHeight) const
    {
        GpuLightClusteringView view;
        view.mpView = mpView;
        view.mWidth = width;
        view.mHeight = height;
        view.mFarDistance = 100.0f;
        return view;
    }

    // The environment's blocks, with the valid-light mask set.
    EffectParameterGroup* MakeEnvironment()
    {
        float* lightEnv = nullptr;
        uint32_t* lightData = nullptr;
        EffectParameterGroup* group = AddLightEnvironmentBlocks(mEnvironment, mUpdates, lightEnv, lightData);
        if (group == nullptr || lightEnv == nullptr || lightData == nullptr)
            return nullptr;
        for (uint32_t i = 0; i < 152; ++i)
            lightEnv[i] = 0.0f;
        std::memcpy(lightEnv + 140, kValidMask, sizeof(kValidMask));
        return group;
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

    // Keeps the device texture behind the target once the pass has run (the frame hands its targets
    // back to the pool when it ends), for ReadGridMasks.
    bool KeepGridAfter(RenderPass& pass, int32_t target)
    {
        mKept.mpTable = &mTable;
        mKept.mTarget = target;
        return pass.AddPostPassCallback(
            [](RenderView&, uint32_t, void* data) {
                auto* kept = static_cast<KeptGrid*>(data);
                QXTexture* texture = kept->mpTable->GetTexture(kept->mTarget);
                kept->mpResource = texture != nullptr ? texture->GetD3DTexture() : nullptr;
                if (kept->mpResource != nullptr)
                    kept->mpResource->AddRef();
            },
            &mKept);
    }

    // The first two words of every cell of the kept grid, through a staging copy; empty when it
    // cannot be read.
    std::vector<uint32_t> ReadGridMasks(const LightGridSize& size)
    {
        std::vector<uint32_t> masks;
        if (mKept.mpResource == nullptr)
            return masks;
        ID3D11Device1* device = mpContext->mpDevice;
        ID3D11DeviceContext1* context = mpContext->mpContext;
        D3D11_TEXTURE3D_DESC desc{size.mTilesX,
                                  size.mTilesY,
                                  size.mSlices,
                                  1,
                                  DXGI_FORMAT_R32G32B32A32_UINT,
                                  D3D11_USAGE_STAGING,
                                  0,
                                  D3D11_CPU_ACCESS_READ,
                                  0};
        ID3D11Texture3D* staging = nullptr;
        if (SUCCEEDED(device->CreateTexture3D(&desc, nullptr, &staging)) && staging != nullptr)
        {
            context->CopyResource(staging, mKept.mpResource);
            D3D11_MAPPED_SUBRESOURCE mapped{};
            if (SUCCEEDED(context->Map(staging, 0, D3D11_MAP_READ, 0, &mapped)))
            {
                const auto* bytes = static_cast<const uint8_t*>(mapped.pData);
                for (uint32_t z = 0; z < size.mSlices; ++z)
                    for (uint32_t y = 0; y < size.mTilesY; ++y)
                        for (uint32_t x = 0; x < size.mTilesX; ++x)
                        {
                            uint32_t cell[2];
                            std::memcpy(cell, bytes + z * mapped.DepthPitch + y * mapped.RowPitch + x * 16,
                                        sizeof(cell));
                            masks.push_back(cell[0]);
                            masks.push_back(cell[1]);
                        }
                context->Unmap(staging, 0);
            }
            staging->Release();
        }
        mKept.mpResource->Release();
        mKept.mpResource = nullptr;
        return masks;
    }

    struct KeptGrid
    {
        FrameTargetTable* mpTable = nullptr;
        int32_t mTarget = -1;
        ID3D11Resource* mpResource = nullptr;
    };

    GFXTransientFrameLists mLists;
    RenderFrameUpdateList mUpdates{&mHeap, &mLists, kFrame, 0};
    std::unique_ptr<RenderFrameGraph> mpFrame;
    RenderView* mpView = nullptr;
    DrawParameters mEnvironment;
    ShaderPackWriter::Bytes mPackBytes;
    KeptGrid mKept;
    bool mbOwnScheduler = false;
};
