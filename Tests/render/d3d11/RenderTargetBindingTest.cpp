// Binding target sets on the recording device: views bound and cleared as asked, a colour-only
// binding that keeps (or, at another size, leaves out) the depth view, the target stack, the back
// buffer with the render view as viewport, viewports under reversed depth, and the frame scope.

#include "render/GFXContextFixture.h"
#include "render/QXTexture.h"
#include "render/RenderClearParams.h"
#include "render/RenderTargetSet.h"
#include "render/RenderViewport.h"
#include "render/config/RenderDevice.h"
#include "render/d3d11/QXTexture_DX11.h"
#include "render/d3d11/SurfaceFormatTable.h"

#include <gtest/gtest.h>

#include <map>

namespace
{

std::map<QXTexture*, QXTexture_DX11*> gDeviceTextures;

QXTexture_DX11* Resolve(QXTexture* texture)
{
    auto found = gDeviceTextures.find(texture);
    return found != gDeviceTextures.end() ? found->second : nullptr;
}

// A texture record and its device texture, a render target of the given size and format.
struct BindingTarget
{
    QXTexture record;
    QXTexture_DX11 device;

    bool Make(int32_t format, uint16_t width, uint16_t height)
    {
        QXTextureCreateParams params;
        params.mTextureLayout = eTextureLayout_2D;
        params.mSurfaceFormat = format;
        params.mWidth = width;
        params.mHeight = height;
        params.mResourceUsage = eResourceUsage_RenderTarget;
        params.mSurfaceGamma = eSurfaceGamma_Linear;
        record.mWidth = width;
        record.mHeight = height;
        gDeviceTextures[&record] = &device;
        return device.CreateFromParams(params);
    }
};

class RenderTargetBindingTest : public GFXStartedContextFixture
{
protected:
    void SetUp() override
    {
        GFXStartedContextFixture::SetUp();
        RenderDevice::SetDeviceTextureResolver(&Resolve);
        ASSERT_TRUE(mColor.Make(eSurface_RGBA8, 16, 16));
        ASSERT_TRUE(mOther.Make(eSurface_RGBA8, 16, 16));
        ASSERT_TRUE(mSmall.Make(eSurface_RGBA8, 8, 16));
        ASSERT_TRUE(mDepth.Make(eSurface_DepthStencil32, 16, 16));
    }
    void TearDown() override
    {
        RenderDevice::EndFrameTargets();
        RenderDevice::ReleaseBoundTargets();
        while (RenderDevice::GetRenderTargetStackDepth() > 0)
            RenderDevice::PopRenderTargets();
        RenderDevice::ReleaseBoundTargets();
        RenderDevice::SetBackBufferTextures(nullptr, nullptr);
        RenderDevice::SetDeviceTextureResolver(nullptr);
        RenderDevice::SetBackBufferSize(0, 0);
        mpContext->SetRenderTargets(nullptr, 0, nullptr);
        mColor.device.ReleaseD3DTexture();
        mOther.device.ReleaseD3DTexture();
        mSmall.device.ReleaseD3DTexture();
        mDepth.device.ReleaseD3DTexture();
        gDeviceTextures.clear();
        GFXStartedContextFixture::TearDown();
    }

    d3d11rec::ContextSnapshot Bound() const
    {
        d3d11rec::ContextSnapshot snapshot;
        EXPECT_TRUE(d3d11rec::Snapshot(mpContext->mpContext, snapshot));
        return snapshot;
    }
    ID3D11RenderTargetView* ColorView(BindingTarget& target)
    {
        return target.device.GetRenderTargetView(mpContext->mpDevice, 0, 0, RenderDevice::IsAboveLevel6());
    }
    ID3D11DepthStencilView* DepthView(BindingTarget& target)
    {
        return target.device.GetDepthStencilView(mpContext->mpDevice, 0, 0);
    }
    // The clears logged since the cursor was made: name and, for depth, the flags.
    static std::vector<std::pair<std::string, uint64_t>> Clears(d3d11rec::CallCursor& cursor)
    {
        std::vector<std::pair<std::string, uint64_t>> clears;
        for (const d3d11rec::CallRecord& call : cursor.Take())
        {
            const std::string name = call.name;
            if (name == "ClearRenderTargetView")
                clears.emplace_back(name, 0);
            else if (name == "ClearDepthStencilView")
                clears.emplace_back(name, call.arguments[1]);
        }
        return clears;
    }

    BindingTarget mColor;
    BindingTarget mOther;
    BindingTarget mSmall;
    BindingTarget mDepth;
};

TEST_F(RenderTargetBindingTest, ASetBindsItsViewsClearsAsAskedAndSetsItsViewport)
{
    RenderTargetSet set(&mColor.record, 0, 0);
    set.SetColorTarget(1, &mOther.record, 0, 0); // slot 2 stays empty
    set.SetDepthTarget(&mDepth.record, 0, 0);
    const struct
    {
        bool color, depth, stencil;
        std::vector<std::pair<std::string, uint64_t>> clears;
    } cases[] = {
        {true,
         true,
         true,
         {{"ClearDepthStencilView", D3D11_CLEAR_DEPTH | D3D11_CLEAR_STENCIL},
          {"ClearRenderTargetView", 0},
          {"ClearRenderTargetView", 0}}},
        {false, true, false, {{"ClearDepthStencilView", D3D11_CLEAR_DEPTH}}},
        {true, false, false, {{"ClearRenderTargetView", 0}, {"ClearRenderTargetView", 0}}},
        {false, false, false, {}},
    };
    for (const auto& c : cases)
    {
        RenderClearParams clear;
        clear.mbClearColor = c.color;
        clear.mbClearDepth = c.depth;
        clear.mbClearStencil = c.stencil;
        d3d11rec::CallCursor cursor;
        RenderDevice::SetRenderTargetSet(set, clear);
        EXPECT_EQ(Clears(cursor), c.clears) << c.color << c.depth << c.stencil;
    }
    const d3d11rec::ContextSnapshot bound = Bound();
    EXPECT_EQ(bound.renderTargets[0], ColorView(mColor));
    EXPECT_EQ(bound.renderTargets[1], ColorView(mOther));
    EXPECT_EQ(bound.renderTargets[2], nullptr);
    EXPECT_EQ(bound.depthStencil, DepthView(mDepth));
    ASSERT_EQ(bound.viewportCount, 1u);
    EXPECT_EQ(bound.viewports[0].Width, 16.0f);
    EXPECT_EQ(bound.viewports[0].Height, 16.0f);
    EXPECT_EQ(bound.viewports[0].MaxDepth, 1.0f);
}

TEST_F(RenderTargetBindingTest, ColourOnlyBindingKeepsTheDepthViewOfTheSameSizeOnly)
{
    RenderTargetSet withDepth(&mColor.record, 0, 0);
    withDepth.SetDepthTarget(&mDepth.record, 0, 0);
    RenderDevice::SetRenderTargetSet(withDepth, RenderClearParams{});
    // A set without a depth texture, colour only: the bound depth view stays.
    RenderDevice::SetColorTargets(RenderTargetSet(&mOther.record, 0, 0), RenderClearParams{});
    EXPECT_EQ(Bound().renderTargets[0], ColorView(mOther));
    EXPECT_EQ(Bound().depthStencil, DepthView(mDepth));
    // Another width alone is enough to leave the depth view out of this binding.
    RenderDevice::SetColorTargets(RenderTargetSet(&mSmall.record, 0, 0), RenderClearParams{});
    EXPECT_EQ(Bound().renderTargets[0], ColorView(mSmall));
    EXPECT_EQ(Bound().depthStencil, nullptr);
    // It is still the current depth target: a set of its size gets it back.
    RenderDevice::SetColorTargets(RenderTargetSet(&mColor.record, 0, 0), RenderClearParams{});
    EXPECT_EQ(Bound().depthStencil, DepthView(mDepth));
}

TEST_F(RenderTargetBindingTest, PushAndPopRestoreTargetsAndViewport)
{
    RenderDevice::PopRenderTargets(); // empty: nothing
    EXPECT_EQ(RenderDevice::GetRenderTargetStackDepth(), 0);
    RenderTargetSet first(&mColor.record, 0, 0);
    first.SetDepthTarget(&mDepth.record, 0, 0);
    RenderDevice::SetRenderTargetSet(first, RenderClearParams{});
    RenderDevice::SetViewport(2, 3, 10, 11, 0.0f, 1.0f);
    RenderDevice::PushRenderTargets(RenderTargetSet(&mSmall.record, 0, 0), RenderClearParams{});
    EXPECT_EQ(RenderDevice::GetRenderTargetStackDepth(), 1);
    EXPECT_EQ(Bound().renderTargets[0], ColorView(mSmall));
    EXPECT_EQ(Bound().depthStencil, nullptr);
    d3d11rec::CallCursor cursor;
    RenderDevice::PopRenderTargets();
    EXPECT_TRUE(Clears(cursor).empty()) << "a pop clears nothing";
    EXPECT_EQ(Bound().renderTargets[0], ColorView(mColor));
    EXPECT_EQ(Bound().depthStencil, DepthView(mDepth));
    const D3D11_VIEWPORT viewport = Bound().viewports[0];
    EXPECT_EQ(viewport.TopLeftX, 2.0f);
    EXPECT_EQ(viewport.TopLeftY, 3.0f);
    EXPECT_EQ(viewport.Width, 10.0f);
    EXPECT_EQ(viewport.Height, 11.0f);
}

TEST_F(RenderTargetBindingTest, BackBufferTargetsUseTheRenderView)
{
    RenderDevice::SetBackBufferTextures(&mColor.record, &mDepth.record);
    RenderDevice::SetBackBufferSize(16, 16);
    RenderClearParams clear;
    clear.mbClearColor = true;
    d3d11rec::CallCursor cursor;
    RenderDevice::SetBackBufferTargets(clear);
    EXPECT_EQ(Clears(cursor).size(), 1u);
    EXPECT_EQ(Bound().renderTargets[0], ColorView(mColor));
    EXPECT_EQ(Bound().depthStencil, DepthView(mDepth));
    EXPECT_EQ(RenderDevice::GetCurrentViewport().mWidth, 16);
    EXPECT_EQ(RenderDevice::GetCurrentViewport().mHeight, 16);
}

TEST_F(RenderTargetBindingTest, ReversedDepthExchangesTheViewportDepthRange)
{
    SetReversedDepthInUse(true);
    RenderDevice::SetViewport(0, 0, 4, 4, 0.0f, 1.0f);
    EXPECT_EQ(Bound().viewports[0].MinDepth, 1.0f);
    EXPECT_EQ(Bound().viewports[0].MaxDepth, 0.0f);
    EXPECT_EQ(RenderDevice::GetCurrentViewport().mMinDepth, 0.0f) << "the record keeps the range asked";
}

TEST_F(RenderTargetBindingTest, FrameScopeOpensOnceAndReleasesTheBindings)
{
    RenderDevice::SetRenderTargetSet(RenderTargetSet(&mColor.record, 0, 0), RenderClearParams{});
    EXPECT_TRUE(RenderDevice::BeginFrameTargets());
    EXPECT_EQ(Bound().renderTargets[0], nullptr) << "an empty set unbinds every view";
    RenderDevice::SetRenderTargetSet(RenderTargetSet(&mColor.record, 0, 0), RenderClearParams{});
    d3d11rec::CallCursor cursor;
    EXPECT_FALSE(RenderDevice::BeginFrameTargets());
    EXPECT_TRUE(cursor.Take().empty()) << "the second call binds nothing";
    RenderDevice::EndFrameTargets();
    EXPECT_TRUE(RenderDevice::BeginFrameTargets());
}

} // namespace
