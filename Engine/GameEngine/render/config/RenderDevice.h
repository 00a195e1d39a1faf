#pragma once

// The render device's state, one process-wide record: the Direct3D 11 device and its immediate
// context (held as their 11.1 interfaces), the feature level device creation granted, the adapter's
// vendor id and GPU id (a known model or a GPU class, render/GPUClasses.h), the texture memory
// budget of the adapter, the platform feature mask (one bit per back-end feature, set when the swap
// chain is made and never cleared), and the render view size of the device settings. The device
// capability bits (what the Direct3D 11 context offers) are the graphics platform context's.
//
// Written on the main thread (device creation, device settings, swap chain) before the render
// thread starts; read from any thread without locks.

#include <cstdint>

class PropertySet;
class QXTexture;
class QXTexture_DX11;
class RenderTargetSet;
class String;
struct RenderClearParams;
struct RenderViewport;
struct Color;
struct ID3D11Device1;
struct ID3D11DeviceContext1;
struct Vector2;
template <class T>
class DCArray;
enum D3D_FEATURE_LEVEL : uint32_t;

// The platform this engine runs as (PC in the platform name table), for the render tables keyed by
// platform: allowed quality levels, feature exclusions.
constexpr int32_t kRenderRunningPlatform = 2;

class RenderDevice
{
public:
    // The device and its immediate context; null until device creation succeeded.
    static ID3D11Device1* GetDevice();
    static ID3D11DeviceContext1* GetContext();
    // The level device creation granted (0 before).
    static D3D_FEATURE_LEVEL GetFeatureLevel();
    // Adapter vendor (1 AMD, 2 NVIDIA, 5 Intel, 0 unknown) and GPU id; 0 until classified.
    static int32_t GetVendorId();
    static int32_t GetGPUId();
    // The texture memory budget of the device's adapter in bytes (0 without an adapter).
    static uint64_t GetTextureMemoryBudget();

    // Searches the GPU model table in order for the first model name found in the UTF-8 text; on a
    // hit stores that row's id as the GPU id and returns it, else returns the GPU id unchanged.
    static int32_t DetectGPUModel(const String& description);

    // Platform feature mask: bit n set = back-end feature n is available. Setting a set bit, or a bit
    // outside 0 to 31, changes nothing.
    static uint32_t GetPlatformFeatureMask();
    static bool HasPlatformFeature(int32_t bit);
    static void SetPlatformFeature(int32_t bit);
    // Clears the whole mask (a device that goes away, tests).
    static void ClearPlatformFeatures();

    // Device capability bits (0 to 31): the bits of the graphics platform context; before it exists,
    // the bits this back end sets whatever the device (0, 3, 4, 6, 7, 8 and 10). Defined with the
    // graphics platform (render/GFXPlatform.cpp).
    static bool HasCapability(int32_t bit);

    // The render view, the part of the back buffer the scene is drawn into, in pixels (0 before the
    // first device settings).
    static void GetRenderViewSize(int32_t& width, int32_t& height);
    static void SetRenderViewSize(int32_t width, int32_t height);

    // ---- device settings and the render view (render/RenderDeviceSettings.cpp) --------------------
    // The render view is the back buffer, or, with a forced aspect ratio the back buffer does not
    // have (within 0.01), the centred part of it of that ratio (pillarbox when the buffer is too
    // wide, letterbox when too tall). Main thread writes, between frames; any thread reads.
    static void SetBackBufferSize(int32_t width, int32_t height);
    static void GetBackBufferSize(int32_t& width, int32_t& height);
    // ((back-buffer size - view size) / 2), truncated toward zero.
    static void GetRenderViewOffset(int32_t& x, int32_t& y);
    // The view as fractions of the back buffer: width, height, x offset, y offset (zeros without a
    // back buffer).
    static void GetRenderViewRect(float& width, float& height, float& x, float& y);
    // View width / height (0 without a view).
    static float GetRenderViewAspect();
    static float GetDefaultAspectRatio();
    static void SetForce16By9AspectRatio(bool force);
    static bool GetForce16By9AspectRatio();
    static void SetAspectRatio(float ratio);
    static float GetAspectRatio();
    // Set by window mode, size and aspect changes and a lost device; the next device settings clear it.
    static bool AreDeviceSettingsDirty();
    static void SetDeviceSettingsDirty(bool dirty);
    // The background colour (alpha as stored, never set by the preference), in linear space when the
    // device renders in linear space.
    static Color GetBackgroundColor();
    static void SetBackgroundColor(Color color);
    // Mip levels textures drop (0 to 13; a value outside is clamped). A change asks the textures in
    // memory to reload at the new quality.
    static void SetTextureQuality(int32_t quality);
    static int32_t GetTextureQuality();
    // How many times a texture-quality change asked textures to reload.
    static int32_t GetTextureQualityChanges();
    static void SetFXAntiAliasing(bool on);
    static bool GetFXAntiAliasing();
    static void SetFXAntiAliasingType(int32_t type);
    static int32_t GetFXAntiAliasingType();
    static void SetFXBrushQuality(int32_t quality);
    static int32_t GetFXBrushQuality();
    // Installs the callbacks of the five device keys on the preferences ("FX anti-aliasing",
    // "FX anti-aliasing Type", "FX Brush Quality", "Background Color", "Texture Quality"), then fires
    // every key callback with the current values. A key whose value is of another type than its
    // setter takes is ignored.
    static void InstallSettingCallbacks(PropertySet& prefs);
    // The device entries of the reset, gamma and resolution-test script functions: nothing to do on
    // this back end; no resolution is tested.
    static void Reset() {}
    static void SetGamma(float) {}
    static bool TestResolution(int32_t, int32_t) { return false; }

    // ---- render target binding (render/d3d11/RenderTargetBinding.cpp) -----------------------------
    // Only the thread that holds the device calls these. Binding a set binds its views (the sRGB
    // variants when the device renders in linear space), clears what is asked and sets the viewport
    // to the set's size. Where only the colour targets are rebound, the bound depth view stays, except
    // that it is left out when the depth texture's size differs from the set's in either dimension.
    static void SetRenderTargets(const RenderTargetSet& targets, const RenderClearParams& clear, bool bindColor,
                                 bool bindDepth, bool doClear);
    static void SetRenderTargetSet(const RenderTargetSet& targets, const RenderClearParams& clear);
    static void SetColorTargets(const RenderTargetSet& targets, const RenderClearParams& clear);
    static void PushRenderTargets(const RenderTargetSet& targets, const RenderClearParams& clear);
    // Binds the targets and viewport saved by the last push (nothing when none is saved).
    static void PopRenderTargets();
    static int32_t GetRenderTargetStackDepth();
    // The back buffer as colour target 0 and its depth texture, cleared as asked, with the render
    // view as viewport.
    static void SetBackBufferTargets(const RenderClearParams& clear);
    static void ClearTargets(const RenderClearParams& clear);
    static void SetViewport(const RenderViewport& viewport);
    static void SetViewport(int32_t x, int32_t y, int32_t width, int32_t height, float minDepth, float maxDepth);
    static const RenderViewport& GetCurrentViewport();
    static void ResetCurrentViewport();
    // Forgets the bound targets and releases the views held for them (the device context keeps its
    // own references until the next binding).
    static void ReleaseBoundTargets();
    static bool BeginFrameTargets();
    static void EndFrameTargets();
    // The textures of the swap chain, bound by SetBackBufferTargets (null: none).
    static void SetBackBufferTextures(QXTexture* backBuffer, QXTexture* depth);
    // How a target set's texture reaches its device texture (filled by the texture resource).
    using DeviceTextureResolver = QXTexture_DX11* (*)(QXTexture* texture);
    static void SetDeviceTextureResolver(DeviceTextureResolver resolver);

    // ---- swap chain and presentation (render/RenderSwapChain.cpp) ---------------------------------
    // One swap chain over the game window, two buffers of the swap chain size in R8G8B8A8, flip
    // model, stretched to the window; its buffer 0 and a depth texture of its size are the back
    // buffer's textures. A lock guards them, presenting, resizing, the window style switches and the
    // display mode list, so the render thread's present and the game thread's resize never overlap.
    // The game window the swap chain presents into (0: none) and whether one is open.
    static void SetGameWindow(uintptr_t window);
    static uintptr_t GetGameWindow();
    // Makes the swap chain and its two textures when there is none (a failed creation leaves none,
    // and the next call tries again). Always true.
    static bool CreateSwapChain();
    static bool HasSwapChain();
    // The back-buffer size from the swap chain's, and the viewport back to the default.
    static void AfterSwapChainCreated();
    // Resizes the buffers (the device taken from the render thread meanwhile) when the size differs;
    // in every case the swap chain and back-buffer sizes become (width, height).
    static void ResizeSwapChain(int32_t width, int32_t height);
    static void GetSwapChainSize(int32_t& width, int32_t& height);
    static void SetSwapChainSize(int32_t width, int32_t height);
    // Releases the bound targets, both textures, the swap chain, then the device and its context.
    static bool ReleaseSwapChain();
    // Presents once, waiting for one vertical blank; a removed or reset device only marks the
    // device settings dirty.
    static void Present();
    // Presents so far (counted on the presenting thread).
    static int64_t GetPresentCount();
    // When the device settings are dirty: takes the device (the next submitted frame gives it back)
    // and applies the settings for the game window again.
    static void ReapplySettings();
    // Brings the device in line with the preferences: reads the three window keys; with a device and
    // swap chain, resizes the swap chain to the current mode's size; else remembers the window and
    // creates the device, the graphics platform context and the swap chain, installs the preference
    // callbacks and sizes the back buffer. False when the device or swap chain could not be made, or
    // when asked to refuse (a run that tests the fatal start-up error).
    static bool ApplyDeviceSettings(uintptr_t window);
    static void SetFailDeviceSettings(bool fail);
    // The adapter's description as the swap chain read it ("" before).
    static String GetAdapterDescription();
    // The distinct sizes of the display modes of the swap chain's output, appended in its order.
    static void GetDisplayModes(DCArray<Vector2>& list);

    // ---- window modes (render/RenderWindowModes.cpp) ----------------------------------------------
    // Windowed is a bordered window whose client area is the window size; fullscreen a borderless
    // window over the display whose back buffer (the fullscreen size, 0 x 0: the display's) is
    // stretched to it. The three preferences are "Windowed", "Window Size" and "Fullscreen Size".
    static void SetWindowed(bool storePreference);
    static void ApplyWindowed(bool windowed);
    static bool IsWindowed();
    static void SetWindowSize(const Vector2& size);
    static void SetFullscreenSize(const Vector2& size);
    static Vector2 GetWindowSize();
    static Vector2 GetFullscreenSize();
    static bool EnterWindowed();
    static bool EnterFullscreen();
    // False (nothing changed) without a game window.
    static bool ApplyWindowStyle(bool windowed);
    // Whether fullscreen styles are in force, and how many times styles were applied.
    static bool AreFullscreenStylesApplied();
    static int32_t GetWindowStyleChanges();
    // The three values as the preferences hold them (device settings read them), nothing else done.
    static void SetWindowModeValues(bool windowed, const Vector2& windowSize, const Vector2& fullscreenSize);
    // Back to the start: windowed false, 800 x 450, 0 x 0, nothing saved (tests and a new run).
    static void ResetWindowModes();

    // True on this back end (feature level 8), or when the "Render - Feature Level" preference is
    // above 0.
    static bool IsAtLeastLevel7();
    static bool IsAboveLevel6();
};

// The feature level of this back end's platform.
int32_t GetRenderPlatformLevel();
