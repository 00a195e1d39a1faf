#pragma once

// A frame graph built by hand on a heap of its own, with the frame's targets, the render thread's
// target table and a recording device; the observer records what the execution issued.

#include "core/memory/LinearHeap.h"
#include "render/FrameTargetTable.h"
#include "render/GFXContextFixture.h"
#include "render/QXTexture.h"
#include "render/RenderFrameGraph.h"
#include "render/RenderFrameTargets.h"
#include "render/RenderTargetPool.h"
#include "render/config/RenderDevice.h"
#include "render/config/RenderFeatures.h"
#include "render/config/RenderTargetTable.h"
#include "render/effects/EffectParameterTypes.h"
#include "render/frame/RenderGraphExecution.h"

#include <cinttypes>
#include <cstdio>
#include <string>
#include <vector>

class LoggingObserver : public RenderExecutionObserver
{
public:
    void OnViewBegin(const RenderView& view) override { mLog.push_back(std::string("view ") + view.mpName); }
    void OnViewEnd(const RenderView& view) override { mLog.push_back(std::string("end ") + view.mpName); }
    void OnPassBegin(const RenderPass& pass, bool runs, const RenderPassClears& clears) override
    {
        std::string line = std::string(runs ? "pass " : "skip ") + pass.mpName;
        if (clears.mbColor || clears.mbDepth || clears.mbStencil)
            line += std::string(" clear ") + (clears.mbColor ? "c" : "") + (clears.mbDepth ? "d" : "") +
                    (clears.mbStencil ? "s" : "");
        mLog.push_back(line);
    }
    void OnPassEnd(const RenderPass&) override {}
    void OnDispatch(const DispatchCall&, uint64_t key) override { mIssued.push_back(Key("dispatch", key)); }
    void OnDraw(const DrawCall&, uint64_t key) override { mIssued.push_back(Key("draw", key)); }

    static std::string Key(const char* kind, uint64_t key)
    {
        char text[48];
        std::snprintf(text, sizeof(text), "%s %016" PRIX64, kind, key);
        return text;
    }

    std::vector<std::string> mLog;
    std::vector<std::string> mIssued;
};

class FrameGraphFixture : public GFXStartedContextFixture
{
protected:
    static constexpr int32_t kFrame = 12;

    void SetUp() override
    {
        GFXStartedContextFixture::SetUp();
        RenderDevice::GetRenderViewSize(mViewWidth, mViewHeight);
        RenderDevice::SetRenderViewSize(320, 240);
        RenderFeatures::SetResolutionScale(1.0f);
        BuildRenderTargetTable(0);
        BuildEffectParameterTables();
        // The textures bind as the device textures they are, as the texture resource arranges.
        RenderDevice::SetDeviceTextureResolver([](QXTexture* texture) -> QXTexture_DX11* { return texture; });
    }
    void TearDown() override
    {
        RenderDevice::ReleaseBoundTargets();
        RenderDevice::SetDeviceTextureResolver(nullptr);
        mTable.ReleaseAll();
        RenderTargetPool::Shutdown();
        RenderDevice::SetRenderViewSize(mViewWidth, mViewHeight);
        GFXStartedContextFixture::TearDown();
    }

    static RenderTargetDesc Desc(int32_t width, int32_t height, int32_t usage = 1)
    {
        RenderTargetDesc desc;
        desc.mWidth = width;
        desc.mHeight = height;
        desc.mUsage = usage;
        return desc;
    }

    RenderView* AddView(const char* name, RenderViewParams params = RenderViewParams{})
    {
        if (mpRecord == nullptr)
            mpRecord = mGraph.AddEmptySceneRecord();
        RenderView* view = mGraph.AddView(*mpRecord, params);
        view->SetName("%s", name);
        return view;
    }

    static RenderPassParams Params(int32_t type, int32_t colorTarget, int32_t depthTarget = -1)
    {
        RenderPassParams params(type);
        params.mTargets.mColor[0].mID = colorTarget;
        params.mTargets.mDepth.mID = depthTarget;
        return params;
    }

    // Builds the target table as the render thread does, then executes the graph.
    bool Execute()
    {
        if (!UpdateFrameTargets(mTable, mHeap, mTargets, kFrame))
            return false;
        mTable.RegisterTextureViews();
        mTable.ResetUses();
        RenderFrameGraph::ExecuteContext context;
        context.mpFrameTargets = &mTable;
        context.mpObserver = &mObserver;
        return mGraph.Execute(context);
    }

    LinearHeap mHeap{0x10000, -1, eMiscAlloc};
    RenderFrameTargets mTargets{mHeap};
    RenderFrameGraph mGraph{mHeap, kFrame, nullptr};
    RenderSceneRecord* mpRecord = nullptr;
    FrameTargetTable mTable;
    LoggingObserver mObserver;
    int32_t mViewWidth = 0;
    int32_t mViewHeight = 0;
};
