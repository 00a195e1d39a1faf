#include "render/config/RenderFeatures.h"

#include <atomic>

#include "render/config/PostEffectTable.h"
#include "render/config/RenderDevice.h"
#include "render/config/RenderSceneHooks.h"

namespace
{
constexpr const char* kFeatureNames[eRenderFeature_Count] = {
    "normalmap",           "shadows",      "shadowshq",   "dof",         "glow",
    "motionblur",          "brush",        "lowresalpha", "lineardepth", "shadowlineardepth",
    "particlelineardepth", "finalresolve", "bakelit",     "nprlines",    "computecullshadows",
};

constexpr const char* kQualityNames[eRenderQuality_Count] = {"High", "Mid", "Mid2", "Low"};

constexpr uint32_t Bit(int32_t feature)
{
    return 1u << feature;
}

// Level masks before the platform's features add to them.
constexpr uint32_t kHighBase = 0x78FF; // features 0 to 7 and 11 to 14
constexpr uint32_t kMidBase = 0x1897;  // features 0, 1, 2, 4, 7, 11, 12
// Platform feature bits that add features.
constexpr int32_t kPlatformLinearDepth = 2;
constexpr int32_t kPlatformBrush = 18;
constexpr int32_t kPlatformLinearDepthFetch = 19;

// Quality levels each platform allows (bits 0 to 3), by platform id.
constexpr uint32_t kAllLevels = 0xF;
constexpr uint32_t LevelBit(int32_t level)
{
    return 1u << level;
}
constexpr uint32_t kAllowedLevels[] = {
    0,                                                            // None
    0,                                                            // All
    kAllLevels,                                                   // PC
    0,                                                            // Wii
    LevelBit(eRenderQuality_Low),                                 // Xbox
    LevelBit(eRenderQuality_Low),                                 // PS3
    LevelBit(eRenderQuality_Mid),                                 // Mac
    LevelBit(eRenderQuality_Mid) | LevelBit(eRenderQuality_Mid2), // iPhone
    LevelBit(eRenderQuality_Mid2),                                // Android
    LevelBit(eRenderQuality_Low),                                 // Vita
    kAllLevels,                                                   // Linux
    LevelBit(eRenderQuality_High),                                // PS4
    LevelBit(eRenderQuality_High),                                // XBOne
    LevelBit(eRenderQuality_High),                                // WiiU
    kAllLevels,                                                   // Win10
};
constexpr int32_t kPlatformCount = static_cast<int32_t>(sizeof(kAllowedLevels) / sizeof(kAllowedLevels[0]));
static_assert(kPlatformCount == 15);

struct RenderFeatureTable
{
    std::atomic<uint32_t> levelMasks[eRenderQuality_Count] = {};
    std::atomic<uint32_t> disabledMask{0};
    // The current level's mask less the disabled features, kept with every change of either: the
    // frame asks IsEnabled several times.
    std::atomic<uint32_t> enabledMask{0};
    Symbol names[eRenderFeature_Count];
    std::atomic<int32_t> level{eRenderQuality_None};
    std::atomic<float> scale{1.0f};
    std::atomic<int32_t> targetHeight{0};
    uint32_t allowedLevels[kPlatformCount] = {};
};

std::atomic<RenderFeatureTable*> gFeatureTable{nullptr};

RenderFeatureTable* Table()
{
    return gFeatureTable.load(std::memory_order_acquire);
}

bool IsFeatureIndex(int32_t index)
{
    return index >= 0 && index < eRenderFeature_Count;
}

bool IsQualityLevel(int32_t level)
{
    return level >= 0 && level < eRenderQuality_Count;
}

void InitQualityMasks(RenderFeatureTable& table)
{
    uint32_t high = kHighBase;
    if (RenderDevice::HasPlatformFeature(kPlatformLinearDepth))
        high |= Bit(eRenderFeature_LinearDepth);
    uint32_t mid = kMidBase;
    if (RenderDevice::HasPlatformFeature(kPlatformLinearDepthFetch))
        mid |= Bit(eRenderFeature_ShadowLinearDepth) | Bit(eRenderFeature_ParticleLinearDepth);
    if (RenderDevice::HasPlatformFeature(kPlatformBrush))
        mid |= Bit(eRenderFeature_Brush);
    const uint32_t low = (high | Bit(eRenderFeature_ShadowLinearDepth) | Bit(eRenderFeature_ParticleLinearDepth)) &
                         ~(Bit(eRenderFeature_DOF) | Bit(eRenderFeature_MotionBlur));
    table.levelMasks[eRenderQuality_High] = high;
    table.levelMasks[eRenderQuality_Mid] = mid;
    table.levelMasks[eRenderQuality_Mid2] = mid;
    table.levelMasks[eRenderQuality_Low] = low;
    table.disabledMask = Bit(eRenderFeature_ShadowsHQ);
    for (int32_t platform = 0; platform < kPlatformCount; ++platform)
        table.allowedLevels[platform] = kAllowedLevels[platform];
}

// The current level's mask; 0 while the level is -1.
uint32_t CurrentLevelMask(const RenderFeatureTable& table)
{
    const int32_t level = table.level.load(std::memory_order_relaxed);
    return IsQualityLevel(level) ? table.levelMasks[level].load(std::memory_order_relaxed) : 0;
}

void RefreshEnabledMask(RenderFeatureTable& table)
{
    table.enabledMask.store(CurrentLevelMask(table) & ~table.disabledMask.load(std::memory_order_relaxed),
                            std::memory_order_relaxed);
}
} // namespace

void RenderFeatures::Create()
{
    CreateForPlatform(kRenderRunningPlatform);
}

void RenderFeatures::CreateForPlatform(int32_t platform)
{
    if (Table() != nullptr)
        return;
    auto* table = new RenderFeatureTable();
    gFeatureTable.store(table, std::memory_order_release);
    for (int32_t index = 0; index < eRenderFeature_Count; ++index)
        table->names[index] = Symbol(kFeatureNames[index]);
    InitQualityMasks(*table);
    const uint32_t allowed = platform >= 0 && platform < kPlatformCount ? table->allowedLevels[platform] : 0;
    for (int32_t level = 0; level < eRenderQuality_Count; ++level)
    {
        if ((allowed & LevelBit(level)) == 0)
            continue;
        if (level != table->level.load(std::memory_order_relaxed))
        {
            table->level.store(level, std::memory_order_relaxed);
            RefreshEnabledMask(*table);
            BuildPostEffectTable(level);
        }
        break;
    }
    RefreshEnabledMask(*table);
}

void RenderFeatures::Destroy()
{
    delete gFeatureTable.exchange(nullptr, std::memory_order_acq_rel);
}

bool RenderFeatures::Exists()
{
    return Table() != nullptr;
}

int32_t RenderFeatures::GetQualityLevel()
{
    const RenderFeatureTable* table = Table();
    return table != nullptr ? table->level.load(std::memory_order_relaxed) : eRenderQuality_None;
}

void RenderFeatures::SetQualityLevel(int32_t level)
{
    RenderFeatureTable* table = Table();
    // A script reaches this with any number; a level outside the four would index past the masks.
    if (table == nullptr || !IsQualityLevel(level) || level == table->level.load(std::memory_order_relaxed))
        return;
    table->level.store(level, std::memory_order_relaxed);
    RefreshEnabledMask(*table);
    BuildPostEffectTable(level);
}

int32_t RenderFeatures::GetFeatureIndex(Symbol name)
{
    const RenderFeatureTable* table = Table();
    if (table == nullptr)
        return -1;
    for (int32_t index = 0; index < eRenderFeature_Count; ++index)
    {
        if (table->names[index] == name)
            return index;
    }
    return -1;
}

Symbol RenderFeatures::GetFeatureName(int32_t index)
{
    const RenderFeatureTable* table = Table();
    return table != nullptr && IsFeatureIndex(index) ? table->names[index] : Symbol();
}

bool RenderFeatures::IsEnabled(int32_t index)
{
    const RenderFeatureTable* table = Table();
    if (table == nullptr || !IsFeatureIndex(index))
        return false;
    return (table->enabledMask.load(std::memory_order_relaxed) & Bit(index)) != 0;
}

bool RenderFeatures::IsSupported(int32_t index)
{
    const RenderFeatureTable* table = Table();
    return table != nullptr && IsFeatureIndex(index) && (CurrentLevelMask(*table) & Bit(index)) != 0;
}

void RenderFeatures::SetFeatureEnabled(int32_t index, bool enable)
{
    RenderFeatureTable* table = Table();
    if (table == nullptr || !IsFeatureIndex(index))
        return;
    const uint32_t disabled = table->disabledMask.load(std::memory_order_relaxed);
    const bool isEnabledNow = (disabled & Bit(index)) == 0;
    if (isEnabledNow == enable)
        return;
    table->disabledMask.store(enable ? disabled & ~Bit(index) : disabled | Bit(index), std::memory_order_relaxed);
    RefreshEnabledMask(*table);
    RefreshSceneRenderFlags(0x1FF);
}

bool RenderFeatures::AreShadowsEnabled()
{
    return IsEnabled(eRenderFeature_Shadows);
}

bool RenderFeatures::GetCapability7AtLevel0()
{
    return GetQualityLevel() == eRenderQuality_High && RenderDevice::HasCapability(7);
}

bool RenderFeatures::GetCapability9AtLevel0()
{
    return GetQualityLevel() == eRenderQuality_High && RenderDevice::HasCapability(9);
}

float RenderFeatures::GetResolutionScale()
{
    const RenderFeatureTable* table = Table();
    if (table == nullptr)
        return 1.0f;
    const int32_t targetHeight = table->targetHeight.load(std::memory_order_relaxed);
    if (targetHeight == 0)
        return table->scale.load(std::memory_order_relaxed);
    int32_t width = 0;
    int32_t height = 0;
    RenderDevice::GetRenderViewSize(width, height);
    if (height <= 0)
        return 1.0f; // no render view yet: any target height is above it
    const float scale = static_cast<float>(targetHeight) / static_cast<float>(height);
    return scale < 1.0f ? scale : 1.0f;
}

void RenderFeatures::SetResolutionScale(float scale)
{
    if (RenderFeatureTable* table = Table())
    {
        table->scale.store(scale, std::memory_order_relaxed);
        table->targetHeight.store(0, std::memory_order_relaxed);
    }
}

void RenderFeatures::SetTargetHeight(int32_t height)
{
    if (RenderFeatureTable* table = Table())
    {
        table->scale.store(1.0f, std::memory_order_relaxed);
        table->targetHeight.store(height, std::memory_order_relaxed);
    }
}

bool RenderFeatures::IsResolutionScaled()
{
    const RenderFeatureTable* table = Table();
    return table != nullptr && (table->scale.load(std::memory_order_relaxed) < 1.0f ||
                                table->targetHeight.load(std::memory_order_relaxed) != 0);
}

uint32_t RenderFeatures::GetLevelMask(int32_t level)
{
    const RenderFeatureTable* table = Table();
    return table != nullptr && IsQualityLevel(level) ? table->levelMasks[level].load(std::memory_order_relaxed) : 0;
}

uint32_t RenderFeatures::GetDisabledMask()
{
    const RenderFeatureTable* table = Table();
    return table != nullptr ? table->disabledMask.load(std::memory_order_relaxed) : 0;
}

const char* GetRenderQualityName(int32_t level)
{
    return IsQualityLevel(level) ? kQualityNames[level] : "None";
}

bool IsLightEnvQualityMode3(int32_t mode)
{
    return mode == 3;
}
