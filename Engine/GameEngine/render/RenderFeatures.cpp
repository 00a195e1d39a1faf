#include "render/RenderFeatures.h"

#include <set>
#include <utility>

namespace
{
struct RenderFeatureState
{
    int32_t mLevel = -1;
    std::set<std::pair<int32_t, int32_t>> mSetForLevel; // (feature, level)
    std::set<int32_t> mDisabled;
};

RenderFeatureState& Features()
{
    static RenderFeatureState sState;
    return sState;
}
} // namespace

int32_t GetRenderQualityLevelIndex()
{
    return Features().mLevel;
}

void SetRenderQualityLevelIndex(int32_t level)
{
    Features().mLevel = level;
}

bool IsRenderFeatureSetForLevel(int32_t feature, int32_t level)
{
    return Features().mSetForLevel.count({feature, level}) != 0;
}

void SetRenderFeatureForLevel(int32_t feature, int32_t level, bool bSet)
{
    if (bSet)
        Features().mSetForLevel.insert({feature, level});
    else
        Features().mSetForLevel.erase({feature, level});
}

bool IsRenderFeatureDisabled(int32_t feature)
{
    return Features().mDisabled.count(feature) != 0;
}

void SetRenderFeatureDisabled(int32_t feature, bool bDisabled)
{
    if (bDisabled)
        Features().mDisabled.insert(feature);
    else
        Features().mDisabled.erase(feature);
}

bool IsRenderFeatureEnabled(int32_t feature)
{
    return IsRenderFeatureSetForLevel(feature, GetRenderQualityLevelIndex()) && !IsRenderFeatureDisabled(feature);
}

void ResetRenderFeatures()
{
    Features() = RenderFeatureState();
}
