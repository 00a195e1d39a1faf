// The device-wide settings the preferences drive and the render view: the part of the back buffer
// scenes are drawn into.

#include "core/math/Color.h"
#include "core/object/FunctionBase.h"
#include "meta/MetaClassDescription.h"
#include "properties/PropertySet.h"
#include "render/QXTexture.h"
#include "render/config/RenderDevice.h"

#include <atomic>
#include <cmath>
#include <limits>

namespace
{
constexpr float kDefaultAspectRatio = 16.0f / 9.0f;
constexpr float kAspectTolerance = 0.01f;
// Textures have at most 14 mips: dropping more leaves nothing to draw.
constexpr int32_t kMaxTextureQuality = 13;

struct DeviceSettings
{
    std::atomic<bool> dirty{false};
    std::atomic<int32_t> backWidth{0};
    std::atomic<int32_t> backHeight{0};
    std::atomic<bool> forceAspect{false};
    std::atomic<float> aspectRatio{0.0f};
    std::atomic<float> appliedAspectRatio{kDefaultAspectRatio};
    std::atomic<float> background[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    std::atomic<int32_t> textureQuality{0};
    std::atomic<int32_t> textureQualityChanges{0};
    std::atomic<bool> fxAntiAliasing{false};
    std::atomic<int32_t> fxAntiAliasingType{0};
    std::atomic<int32_t> fxBrushQuality{0};
};

DeviceSettings& Settings()
{
    static DeviceSettings sSettings;
    return sSettings;
}

// A preference-key delegate that calls its setter only with a value of the setter's own type: a key
// holding another type (a hand-edited preference file, a script) is ignored rather than read as the
// wrong type.
template <class Arg>
class SettingDelegate final : public FunctionBase
{
public:
    using Function = void (*)(Arg);
    explicit SettingDelegate(Function function) noexcept : mpFunction(function) {}

    bool Equals(const FunctionBase* other) const override
    {
        const SettingDelegate* same = dynamic_cast<const SettingDelegate*>(other);
        return same != nullptr && same->mpFunction == mpFunction;
    }
    MetaClassDescription* GetArgumentDescription() const override { return GetMetaClassDescription<Arg>(); }
    void Call(const void* arg) override { Call(arg, GetMetaClassDescription<Arg>()); }
    void Call(const void* arg, MetaClassDescription* description) override
    {
        if (arg == nullptr || description != GetMetaClassDescription<Arg>())
            return;
        mpFunction(*static_cast<const Arg*>(arg));
    }

    POOLED_ALLOCATION("FunctionImpl")

private:
    Function mpFunction;
};

template <class Arg>
void AddSettingCallback(PropertySet& prefs, const char* key, void (*function)(Arg))
{
    SettingDelegate<Arg> pattern(function);
    // Installed once: a second installation finds the first.
    if (prefs.HasKeyCallback(Symbol(key), &pattern))
        return;
    if (FunctionBase* delegate = new SettingDelegate<Arg>(function))
        prefs.AddKeyCallback(Symbol(key), delegate);
}
} // namespace

void RenderDevice::SetBackBufferSize(int32_t width, int32_t height)
{
    DeviceSettings& settings = Settings();
    const float aspect = settings.aspectRatio.load(std::memory_order_relaxed);
    settings.appliedAspectRatio.store(aspect, std::memory_order_relaxed);
    settings.backWidth.store(width, std::memory_order_relaxed);
    settings.backHeight.store(height, std::memory_order_relaxed);
    int32_t viewWidth = width;
    int32_t viewHeight = height;
    // A ratio of 0 or less, or a buffer without height, has no letterbox to compute.
    if (settings.forceAspect.load(std::memory_order_relaxed) && aspect > 0.0f && width > 0 && height > 0)
    {
        const float ratio = static_cast<float>(width) / static_cast<float>(height);
        if (std::fabs(ratio - aspect) >= kAspectTolerance)
        {
            if (ratio > aspect)
                viewWidth = static_cast<int32_t>(static_cast<float>(height) * aspect);
            else
                viewHeight = static_cast<int32_t>(static_cast<float>(width) / aspect);
        }
    }
    SetRenderViewSize(viewWidth, viewHeight);
}

void RenderDevice::GetBackBufferSize(int32_t& width, int32_t& height)
{
    width = Settings().backWidth.load(std::memory_order_relaxed);
    height = Settings().backHeight.load(std::memory_order_relaxed);
}

void RenderDevice::GetRenderViewOffset(int32_t& x, int32_t& y)
{
    int32_t backWidth = 0;
    int32_t backHeight = 0;
    int32_t viewWidth = 0;
    int32_t viewHeight = 0;
    GetBackBufferSize(backWidth, backHeight);
    GetRenderViewSize(viewWidth, viewHeight);
    x = (backWidth - viewWidth) / 2;
    y = (backHeight - viewHeight) / 2;
}

void RenderDevice::GetRenderViewRect(float& width, float& height, float& x, float& y)
{
    int32_t backWidth = 0;
    int32_t backHeight = 0;
    int32_t viewWidth = 0;
    int32_t viewHeight = 0;
    int32_t offsetX = 0;
    int32_t offsetY = 0;
    GetBackBufferSize(backWidth, backHeight);
    GetRenderViewSize(viewWidth, viewHeight);
    GetRenderViewOffset(offsetX, offsetY);
    width = height = x = y = 0.0f;
    if (backWidth > 0)
    {
        width = static_cast<float>(viewWidth) / static_cast<float>(backWidth);
        x = static_cast<float>(offsetX) / static_cast<float>(backWidth);
    }
    if (backHeight > 0)
    {
        height = static_cast<float>(viewHeight) / static_cast<float>(backHeight);
        y = static_cast<float>(offsetY) / static_cast<float>(backHeight);
    }
}

float RenderDevice::GetRenderViewAspect()
{
    int32_t width = 0;
    int32_t height = 0;
    GetRenderViewSize(width, height);
    return height != 0 ? static_cast<float>(width) / static_cast<float>(height) : 0.0f;
}

float RenderDevice::GetDefaultAspectRatio()
{
    return kDefaultAspectRatio;
}

void RenderDevice::SetForce16By9AspectRatio(bool force)
{
    if (Settings().forceAspect.exchange(force, std::memory_order_relaxed) != force)
        SetDeviceSettingsDirty(true);
}

bool RenderDevice::GetForce16By9AspectRatio()
{
    return Settings().forceAspect.load(std::memory_order_relaxed);
}

void RenderDevice::SetAspectRatio(float ratio)
{
    DeviceSettings& settings = Settings();
    settings.aspectRatio.store(ratio, std::memory_order_relaxed);
    if (ratio != settings.appliedAspectRatio.load(std::memory_order_relaxed))
        SetDeviceSettingsDirty(true);
}

float RenderDevice::GetAspectRatio()
{
    return Settings().aspectRatio.load(std::memory_order_relaxed);
}

bool RenderDevice::AreDeviceSettingsDirty()
{
    return Settings().dirty.load(std::memory_order_acquire);
}

void RenderDevice::SetDeviceSettingsDirty(bool dirty)
{
    Settings().dirty.store(dirty, std::memory_order_release);
}

Color RenderDevice::GetBackgroundColor()
{
    const DeviceSettings& settings = Settings();
    Color color(
        settings.background[0].load(std::memory_order_relaxed), settings.background[1].load(std::memory_order_relaxed),
        settings.background[2].load(std::memory_order_relaxed), settings.background[3].load(std::memory_order_relaxed));
    if (!IsAboveLevel6())
        return color;
    // Three powers a call, and the render thread asks for the same colour every frame: each thread
    // keeps the last colour it converted. NaN never compares equal: nothing matches before the first
    // conversion, and a NaN channel is converted anew.
    struct Converted
    {
        float raw[4];
        Color linear;
    };
    constexpr float kNone = std::numeric_limits<float>::quiet_NaN();
    thread_local Converted tLast = {{kNone, kNone, kNone, kNone}, Color()};
    if (color.r == tLast.raw[0] && color.g == tLast.raw[1] && color.b == tLast.raw[2] && color.a == tLast.raw[3])
        return tLast.linear;
    tLast.raw[0] = color.r;
    tLast.raw[1] = color.g;
    tLast.raw[2] = color.b;
    tLast.raw[3] = color.a;
    color.GammaToLinear();
    tLast.linear = color;
    return color;
}

void RenderDevice::SetBackgroundColor(Color color)
{
    // Red, green and blue only: the preference never sets the alpha.
    DeviceSettings& settings = Settings();
    settings.background[0].store(color.r, std::memory_order_relaxed);
    settings.background[1].store(color.g, std::memory_order_relaxed);
    settings.background[2].store(color.b, std::memory_order_relaxed);
}

void RenderDevice::SetTextureQuality(int32_t quality)
{
    if (quality < 0)
        quality = 0;
    if (quality > kMaxTextureQuality)
        quality = kMaxTextureQuality;
    DeviceSettings& settings = Settings();
    if (settings.textureQuality.exchange(quality, std::memory_order_relaxed) == quality)
        return;
    // Textures pick the new quality up when they next stream.
    ::SetTextureQuality(quality);
    settings.textureQualityChanges.fetch_add(1, std::memory_order_relaxed);
}

int32_t RenderDevice::GetTextureQuality()
{
    return Settings().textureQuality.load(std::memory_order_relaxed);
}

int32_t RenderDevice::GetTextureQualityChanges()
{
    return Settings().textureQualityChanges.load(std::memory_order_relaxed);
}

void RenderDevice::SetFXAntiAliasing(bool on)
{
    Settings().fxAntiAliasing.store(on, std::memory_order_relaxed);
}

bool RenderDevice::GetFXAntiAliasing()
{
    return Settings().fxAntiAliasing.load(std::memory_order_relaxed);
}

void RenderDevice::SetFXAntiAliasingType(int32_t type)
{
    Settings().fxAntiAliasingType.store(type, std::memory_order_relaxed);
}

int32_t RenderDevice::GetFXAntiAliasingType()
{
    return Settings().fxAntiAliasingType.load(std::memory_order_relaxed);
}

void RenderDevice::SetFXBrushQuality(int32_t quality)
{
    Settings().fxBrushQuality.store(quality, std::memory_order_relaxed);
}

int32_t RenderDevice::GetFXBrushQuality()
{
    return Settings().fxBrushQuality.load(std::memory_order_relaxed);
}

void RenderDevice::InstallSettingCallbacks(PropertySet& prefs)
{
    AddSettingCallback<bool>(prefs, "FX anti-aliasing", &RenderDevice::SetFXAntiAliasing);
    AddSettingCallback<int32_t>(prefs, "FX anti-aliasing Type", &RenderDevice::SetFXAntiAliasingType);
    AddSettingCallback<int32_t>(prefs, "FX Brush Quality", &RenderDevice::SetFXBrushQuality);
    AddSettingCallback<Color>(prefs, "Background Color", &RenderDevice::SetBackgroundColor);
    AddSettingCallback<int32_t>(prefs, "Texture Quality", &RenderDevice::SetTextureQuality);
    // Every key callback runs with the current values, so they take effect at once.
    prefs.CallAllCallbacks(nullptr);
}
