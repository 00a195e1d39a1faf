// The swap chain on the recording device and the window modes on the headless window system: the
// swap chain made once with its two textures, resizing, presenting and a lost device, the display
// modes of the output, and the window style switches with their exact restore. Each case ends with
// the swap chain and device released, no validation message and no live object.

#include "containers/DCArray.h"
#include "core/math/Vector2.h"
#include "d3d11/D3D11.h"
#include "d3d11/Dxgi.h"
#include "d3d11/recording/RecordingControl.h"
#include "properties/GlobalPrefs.h"
#include "properties/PropertySet.h"
#include "render/RenderClearParams.h"
#include "render/config/RenderDevice.h"
#include "window/HeadlessWindowSystem.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace
{
constexpr uintptr_t kGameWindow = 0x100;

Handle<PropertySet>* gSwapChainPrefs = nullptr;
Handle<PropertySet> SwapChainTestPrefs()
{
    return *gSwapChainPrefs;
}

struct BoundTarget
{
    UINT width = 0;
    UINT height = 0;
    DXGI_FORMAT depthFormat = DXGI_FORMAT_UNKNOWN;
    D3D11_VIEWPORT viewport{};
};

// Binds the back buffer and reads what the context got: the colour target's size, the depth
// target's format and the viewport.
BoundTarget BindBackBuffer()
{
    RenderDevice::SetBackBufferTargets(RenderClearParams());
    BoundTarget bound;
    d3d11rec::ContextSnapshot snapshot;
    if (!d3d11rec::Snapshot(RenderDevice::GetContext(), snapshot))
        return bound;
    bound.viewport = snapshot.viewports[0];
    if (ID3D11RenderTargetView* view = snapshot.renderTargets[0])
    {
        ID3D11Resource* resource = nullptr;
        view->GetResource(&resource);
        ID3D11Texture2D* texture = nullptr;
        if (resource != nullptr &&
            SUCCEEDED(resource->QueryInterface(IID_ID3D11Texture2D, reinterpret_cast<void**>(&texture))))
        {
            D3D11_TEXTURE2D_DESC desc{};
            texture->GetDesc(&desc);
            bound.width = desc.Width;
            bound.height = desc.Height;
            texture->Release();
        }
        if (resource != nullptr)
            resource->Release();
    }
    if (ID3D11DepthStencilView* depth = snapshot.depthStencil)
    {
        D3D11_DEPTH_STENCIL_VIEW_DESC desc{};
        depth->GetDesc(&desc);
        bound.depthFormat = desc.Format;
    }
    return bound;
}

class SwapChainTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RenderDevice::ReleaseSwapChain();
        d3d11rec::ResetRecording();
        ASSERT_TRUE(d3d11rec::Census().empty()) << "objects of an earlier test are still alive";
        mHandle = mPrefs.GetHandle();
        gSwapChainPrefs = &mHandle;
        SetGlobalPrefsGetter(&SwapChainTestPrefs);
        RenderDevice::ResetWindowModes();
        RenderDevice::SetDeviceSettingsDirty(false);
        HeadlessWindowSystem& window = GetHeadlessWindowSystem();
        window.Open("swap chain", 1024, 576);
        window.SetBordered(true);
        window.SetFrameEdges(WindowRect{8, 31, 8, 8});
        window.SetPosition(30, 30);
        RenderDevice::SetGameWindow(kGameWindow);
    }

    void TearDown() override
    {
        RenderDevice::ReleaseSwapChain();
        RenderDevice::SetGameWindow(0);
        RenderDevice::ResetWindowModes();
        RenderDevice::SetDeviceSettingsDirty(false);
        GetHeadlessWindowSystem().Close();
        GetHeadlessWindowSystem().SetBordered(true);
        SetGlobalPrefsGetter(nullptr);
        gSwapChainPrefs = nullptr;
        const std::vector<std::string> messages = d3d11rec::Messages();
        EXPECT_TRUE(messages.empty()) << "validation message: " << messages.front();
        EXPECT_TRUE(d3d11rec::Census().empty()) << d3d11rec::Census().size() << " objects still alive";
        d3d11rec::ResetRecording();
    }

    // Device settings for a windowed 640 x 360 game.
    void ApplyWindowed640()
    {
        mPrefs.SetKeyValue(Symbol("Windowed"), true);
        mPrefs.SetKeyValue(Symbol("Window Size"), Vector2(640.0f, 360.0f));
        ASSERT_TRUE(RenderDevice::ApplyDeviceSettings(kGameWindow));
    }

    PropertySet mPrefs;
    Handle<PropertySet> mHandle;
};

TEST_F(SwapChainTest, DeviceSettingsMakeTheSwapChainOnceWithItsTwoTextures)
{
    ApplyWindowed640();
    EXPECT_TRUE(RenderDevice::HasSwapChain());
    int32_t width = 0;
    int32_t height = 0;
    RenderDevice::GetSwapChainSize(width, height);
    EXPECT_EQ(width, 640);
    EXPECT_EQ(height, 360);
    RenderDevice::GetBackBufferSize(width, height);
    EXPECT_EQ(width, 640);
    EXPECT_EQ(height, 360);
    EXPECT_EQ(d3d11rec::CallCount("CreateSwapChainForHwnd"), 1u);
    EXPECT_EQ(d3d11rec::CallCount("MakeWindowAssociation"), 1u);
    EXPECT_EQ(RenderDevice::GetAdapterDescription(), String("Recording Adapter"));
    for (int32_t bit : {0, 1, 2, 5, 6, 7, 8, 9, 13, 17, 18, 19, 20})
        EXPECT_TRUE(RenderDevice::HasPlatformFeature(bit)) << bit;

    // Buffer 0 is the colour target, the depth texture of the same size a 32-bit depth-stencil target.
    const BoundTarget bound = BindBackBuffer();
    EXPECT_EQ(bound.width, 640u);
    EXPECT_EQ(bound.height, 360u);
    EXPECT_EQ(bound.depthFormat, DXGI_FORMAT_D24_UNORM_S8_UINT);
    EXPECT_EQ(bound.viewport.Width, 640.0f);

    // Applied again: the resize branch, nothing made, nothing resized at the same size.
    ASSERT_TRUE(RenderDevice::ApplyDeviceSettings(kGameWindow));
    EXPECT_EQ(d3d11rec::CallCount("CreateSwapChainForHwnd"), 1u);
    EXPECT_EQ(d3d11rec::CallCount("ResizeBuffers"), 0u);
}

TEST_F(SwapChainTest, ResizingTouchesTheBuffersOnlyWhenTheSizeDiffers)
{
    ApplyWindowed640();
    // The same size: the swap chain stays, the back-buffer size and render view are refreshed.
    RenderDevice::SetBackBufferSize(10, 10);
    RenderDevice::ResizeSwapChain(640, 360);
    EXPECT_EQ(d3d11rec::CallCount("ResizeBuffers"), 0u);
    int32_t width = 0;
    int32_t height = 0;
    RenderDevice::GetRenderViewSize(width, height);
    EXPECT_EQ(width, 640);
    EXPECT_EQ(height, 360);

    RenderDevice::ResizeSwapChain(800, 600);
    EXPECT_EQ(d3d11rec::CallCount("ResizeBuffers"), 1u);
    RenderDevice::GetSwapChainSize(width, height);
    EXPECT_EQ(width, 800);
    EXPECT_EQ(height, 600);
    const BoundTarget bound = BindBackBuffer();
    EXPECT_EQ(bound.width, 800u) << "the buffers were resized, not kept";
    EXPECT_EQ(bound.height, 600u);
    EXPECT_EQ(bound.depthFormat, DXGI_FORMAT_D24_UNORM_S8_UINT);
    EXPECT_EQ(bound.viewport.Height, 600.0f);
}

TEST_F(SwapChainTest, PresentCountsAndALostDeviceOnlyMarksTheSettingsDirty)
{
    ApplyWindowed640();
    const int64_t presents = RenderDevice::GetPresentCount();
    RenderDevice::Present();
    EXPECT_EQ(RenderDevice::GetPresentCount(), presents + 1);
    EXPECT_EQ(d3d11rec::GetCounters().presents, 1u);
    EXPECT_FALSE(RenderDevice::AreDeviceSettingsDirty());

    const struct
    {
        HRESULT result;
        bool dirty;
    } cases[] = {
        {DXGI_ERROR_DEVICE_RESET, true},
        {DXGI_ERROR_DEVICE_REMOVED, true},
        {E_FAIL, false},
    };
    for (const auto& c : cases)
    {
        RenderDevice::SetDeviceSettingsDirty(false);
        d3d11rec::FailPresents(c.result, 1);
        RenderDevice::Present();
        EXPECT_EQ(RenderDevice::AreDeviceSettingsDirty(), c.dirty) << std::hex << c.result;
        EXPECT_EQ(RenderDevice::GetPresentCount(), presents + 1) << "a failed present is not counted";
    }

    // A later reapply takes the device and applies the settings again: the same swap chain.
    d3d11rec::FailPresents(DXGI_ERROR_DEVICE_RESET, 1);
    RenderDevice::Present();
    RenderDevice::ReapplySettings();
    EXPECT_FALSE(RenderDevice::AreDeviceSettingsDirty());
    EXPECT_EQ(d3d11rec::CallCount("CreateSwapChainForHwnd"), 1u);
    RenderDevice::Present();
    EXPECT_EQ(RenderDevice::GetPresentCount(), presents + 2);
}

TEST_F(SwapChainTest, DisplayModesListEachSizeOnceInTheOutputsOrder)
{
    ApplyWindowed640();
    DCArray<Vector2> modes;
    RenderDevice::GetDisplayModes(modes);
    // 1920 x 1080 at 60 and at 144 Hz is one entry.
    ASSERT_EQ(modes.GetSize(), 2);
    EXPECT_EQ(modes[0].x, 1280.0f);
    EXPECT_EQ(modes[0].y, 720.0f);
    EXPECT_EQ(modes[1].x, 1920.0f);
    EXPECT_EQ(modes[1].y, 1080.0f);

    // The list is appended to, not cleared, and a size it holds is not added again.
    DCArray<Vector2> kept;
    kept.Push(Vector2(1920.0f, 1080.0f));
    kept.Push(Vector2(3.0f, 4.0f));
    RenderDevice::GetDisplayModes(kept);
    ASSERT_EQ(kept.GetSize(), 3);
    EXPECT_EQ(kept[2].x, 1280.0f);
}

TEST_F(SwapChainTest, WithoutASwapChainNoModesAndNoPresent)
{
    DCArray<Vector2> modes;
    RenderDevice::GetDisplayModes(modes);
    EXPECT_EQ(modes.GetSize(), 0);
    const int64_t presents = RenderDevice::GetPresentCount();
    RenderDevice::Present();
    EXPECT_EQ(RenderDevice::GetPresentCount(), presents);
}

TEST_F(SwapChainTest, FullscreenTwiceAppliesTheStylesOnceAndWindowedRestoresExactly)
{
    ApplyWindowed640();
    HeadlessWindowSystem& window = GetHeadlessWindowSystem();
    WindowRect savedFrame;
    window.GetFrameRect(savedFrame);
    const int32_t borderChanges = window.GetBorderChanges();
    // The count is the process's: earlier cases may have changed styles already.
    const int32_t styleChanges = RenderDevice::GetWindowStyleChanges();

    EXPECT_TRUE(RenderDevice::EnterFullscreen());
    EXPECT_TRUE(RenderDevice::EnterFullscreen());
    EXPECT_EQ(RenderDevice::GetWindowStyleChanges(), styleChanges + 1);
    EXPECT_EQ(window.GetBorderChanges(), borderChanges + 1);
    EXPECT_TRUE(RenderDevice::AreFullscreenStylesApplied());
    EXPECT_FALSE(RenderDevice::IsWindowed());
    // A borderless window over the display.
    EXPECT_FALSE(window.IsBordered());
    WindowRect frame;
    window.GetFrameRect(frame);
    EXPECT_EQ(frame.left, 0);
    EXPECT_EQ(frame.top, 0);
    EXPECT_EQ(frame.right, 1920);
    EXPECT_EQ(frame.bottom, 1080);
    EXPECT_TRUE(RenderDevice::AreDeviceSettingsDirty()) << "the fullscreen size is not the swap chain's";

    // The frame grows thicker meanwhile: the restore still gives the window size as client area.
    window.SetFrameEdges(WindowRect{12, 40, 12, 12});
    RenderDevice::SetWindowSize(Vector2(700.0f, 400.0f));
    EXPECT_TRUE(RenderDevice::EnterWindowed());
    EXPECT_TRUE(RenderDevice::EnterWindowed());
    EXPECT_EQ(RenderDevice::GetWindowStyleChanges(), styleChanges + 2);
    EXPECT_TRUE(RenderDevice::IsWindowed());
    EXPECT_FALSE(RenderDevice::AreFullscreenStylesApplied());
    EXPECT_TRUE(window.IsBordered()) << "the saved style is back";
    window.GetFrameRect(frame);
    EXPECT_EQ(frame.left, savedFrame.left) << "the saved position is back";
    EXPECT_EQ(frame.top, savedFrame.top);
    int32_t width = 0;
    int32_t height = 0;
    window.GetClientSize(width, height);
    EXPECT_EQ(width, 700);
    EXPECT_EQ(height, 400);
}

TEST_F(SwapChainTest, TheDisplayAwayFromTheOriginIsCoveredNotOverrun)
{
    ApplyWindowed640();
    HeadlessWindowSystem& window = GetHeadlessWindowSystem();
    window.SetDisplayBounds(WindowRect{1920, 0, 3840, 1080});
    EXPECT_TRUE(RenderDevice::EnterFullscreen());
    WindowRect frame;
    window.GetFrameRect(frame);
    EXPECT_EQ(frame.left, 1920);
    EXPECT_EQ(frame.right, 3840);
    EXPECT_EQ(frame.bottom, 1080);
    window.SetDisplayBounds(WindowRect{0, 0, 1920, 1080});
}

TEST_F(SwapChainTest, WithoutAGameWindowNoStyleChanges)
{
    RenderDevice::SetGameWindow(0);
    const int32_t borderChanges = GetHeadlessWindowSystem().GetBorderChanges();
    // The count runs for the process: earlier cases of the same program may have raised it.
    const int32_t styleChanges = RenderDevice::GetWindowStyleChanges();
    EXPECT_FALSE(RenderDevice::ApplyWindowStyle(false));
    EXPECT_FALSE(RenderDevice::AreFullscreenStylesApplied());
    EXPECT_EQ(RenderDevice::GetWindowStyleChanges(), styleChanges);
    EXPECT_EQ(GetHeadlessWindowSystem().GetBorderChanges(), borderChanges);
}

TEST_F(SwapChainTest, SizeChangesBelowTheThresholdAreIgnoredEntirely)
{
    RenderDevice::SetWindowSize(Vector2(800.0005f, 450.0005f));
    RenderDevice::SetFullscreenSize(Vector2(0.0005f, 0.0005f));
    EXPECT_FALSE(RenderDevice::AreDeviceSettingsDirty());
    EXPECT_EQ(mPrefs.GetKeyValue<Vector2>(Symbol("Window Size")), nullptr);
    EXPECT_EQ(mPrefs.GetKeyValue<Vector2>(Symbol("Fullscreen Size")), nullptr);
    EXPECT_EQ(RenderDevice::GetWindowSize().x, 800.0f);

    RenderDevice::SetFullscreenSize(Vector2(1280.0f, 720.0f));
    EXPECT_TRUE(RenderDevice::AreDeviceSettingsDirty());
    const Vector2* stored = mPrefs.GetKeyValue<Vector2>(Symbol("Fullscreen Size"));
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->x, 1280.0f);
}

TEST_F(SwapChainTest, SetWindowedTogglesAndStoresOnlyWhenAsked)
{
    ApplyWindowed640();
    ASSERT_TRUE(RenderDevice::IsWindowed());
    RenderDevice::SetDeviceSettingsDirty(false);
    // Asked to store: fullscreen, and the preference says so.
    RenderDevice::SetWindowed(true);
    EXPECT_FALSE(RenderDevice::IsWindowed());
    EXPECT_TRUE(RenderDevice::AreFullscreenStylesApplied());
    EXPECT_TRUE(RenderDevice::AreDeviceSettingsDirty());
    EXPECT_FALSE(*mPrefs.GetKeyValue<bool>(Symbol("Windowed")));
    // Not asked: windowed again, the preference unchanged.
    RenderDevice::SetWindowed(false);
    EXPECT_TRUE(RenderDevice::IsWindowed());
    EXPECT_FALSE(RenderDevice::AreFullscreenStylesApplied());
    EXPECT_FALSE(*mPrefs.GetKeyValue<bool>(Symbol("Windowed"))) << "stored without being asked";
    // Applying the state the window is in changes nothing; another state stores nothing.
    const int32_t changes = RenderDevice::GetWindowStyleChanges();
    RenderDevice::ApplyWindowed(true);
    EXPECT_EQ(RenderDevice::GetWindowStyleChanges(), changes);
    RenderDevice::ApplyWindowed(false);
    EXPECT_FALSE(RenderDevice::IsWindowed());
    EXPECT_EQ(RenderDevice::GetWindowStyleChanges(), changes + 1);
    RenderDevice::ApplyWindowed(true);
    EXPECT_TRUE(RenderDevice::IsWindowed());
    EXPECT_FALSE(*mPrefs.GetKeyValue<bool>(Symbol("Windowed")));
}

TEST_F(SwapChainTest, UnusableWindowSizesFallBackToTheWindowsOwnSize)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    mPrefs.SetKeyValue(Symbol("Windowed"), true);
    mPrefs.SetKeyValue(Symbol("Window Size"), Vector2(nan, 1e30f));
    ASSERT_TRUE(RenderDevice::ApplyDeviceSettings(kGameWindow));
    int32_t width = 0;
    int32_t height = 0;
    RenderDevice::GetSwapChainSize(width, height);
    EXPECT_EQ(width, 1024) << "the client area's";
    EXPECT_EQ(height, 576);
}

} // namespace
