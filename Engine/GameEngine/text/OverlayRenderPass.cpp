// The overlay manager's pass into the render thread's own frame graph: the "Progress Overlay" view
// over the render view's part of the back buffer, with its black fill and "Overlay Pass", and the
// "Device Overlay" view over the whole back buffer. Its draws take their buffers from the render
// thread's own side of the frame pools, so the frame the game thread builds meanwhile gets the same
// buffers whichever of the two reaches a pool first.

#include <optional>

#include "render/PoolSide.h"
#include "render/RenderFrameGraph.h"
#include "render/RenderThread.h"
#include "render/config/RenderDevice.h"
#include "render/frame/DebugDraw.h"
#include "text/OverlayManager.h"
#include "text/OverlayObjects.h"

namespace
{
class RenderPassSink final : public OverlayDrawSink
{
public:
    explicit RenderPassSink(RenderPass& pass) : mPass(pass) {}
    void GetBackBufferSize(int32_t& width, int32_t& height) override { RenderDevice::GetBackBufferSize(width, height); }
    void DrawScreenQuad(const DebugDrawParams& params, bool keepAspect, bool flip) override
    {
        mPass.DrawPassQuad(params, keepAspect, flip);
    }
    void DrawBillboard(const DebugDrawParams& params, const Vector2& position, const Vector2& size,
                       float angle) override
    {
        mPass.DrawBillboard(params, position, size, angle);
    }
    void DrawString(const DebugDrawParams& params, const Vector2& position, const String& text) override
    {
        mPass.DrawString(params, position, text.c_str(), static_cast<int32_t>(text.length()));
    }

private:
    RenderPass& mPass;
};

class GraphFrameSink final : public OverlayFrameSink
{
public:
    GraphFrameSink(RenderFrameGraph& graph, RenderFrameTargets& targets) : mGraph(graph), mTargets(targets) {}

    OverlayDrawSink* BeginOverlayPass(bool blackFill, float blackAlpha) override
    {
        mpRecord = mGraph.AddSceneRecord(RenderSceneRecordRequest{});
        if (mpRecord == nullptr)
            return nullptr;
        RenderViewParams viewParams;
        NormalizedViewport& rect = viewParams.mViewport;
        RenderDevice::GetRenderViewRect(rect.mWidth, rect.mHeight, rect.mX, rect.mY);
        RenderView* view = mGraph.AddView(*mpRecord, viewParams);
        if (view == nullptr)
            return nullptr;
        view->SetName("Progress Overlay");
        if (blackFill)
        {
            if (RenderPass* fill = view->AddPass(PassParams(), mTargets))
            {
                DebugDrawParams params;
                RenderDevice::GetBackBufferSize(params.mTargetWidth, params.mTargetHeight);
                params.SetBlendMode(1);
                params.mBlendMode = 1;
                params.mColor = Color(0.0f, 0.0f, 0.0f, blackAlpha);
                fill->DrawPassQuad(params, false, false);
            }
        }
        RenderPass* pass = view->AddPass(PassParams(), mTargets);
        if (pass == nullptr)
            return nullptr;
        pass->SetName("Overlay Pass");
        mSink.emplace(*pass);
        return &*mSink;
    }

    void AddDeviceOverlay(bool anyFlagSet) override
    {
        if (mpRecord == nullptr && (mpRecord = mGraph.AddSceneRecord(RenderSceneRecordRequest{})) == nullptr)
            return;
        RenderView* view = mGraph.AddView(*mpRecord, RenderViewParams{});
        if (view == nullptr)
            return;
        view->SetName("Device Overlay");
        if (anyFlagSet)
        {
            if (RenderPass* pass = view->AddPass(PassParams(), mTargets))
                pass->SetName("Default Overlay Pass");
        }
    }

private:
    // Default parameters, sized to the back buffer.
    static RenderPassParams PassParams()
    {
        RenderPassParams params;
        params.mbBackBuffer = 1;
        return params;
    }

    RenderFrameGraph& mGraph;
    RenderFrameTargets& mTargets;
    RenderSceneRecord* mpRecord = nullptr;
    std::optional<RenderPassSink> mSink;
};
} // namespace

int32_t OverlayManager::RenderPass(RenderFrameGraph& frame, RenderFrameTargets& targets, float dt, bool,
                                   float sinceLastFrame)
{
    if (!Exists())
        return 1;
    ScopedRenderPassPools ownPools;
    GraphFrameSink sink(frame, targets);
    return RenderPassInto(sink, dt, sinceLastFrame, RenderThread::IsLockstep() ? frame.GetFrameNumber() : INT32_MAX);
}
