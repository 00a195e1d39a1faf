#include <cmath>

#include "chore/ActingPaletteGroup.h"
#include "chore/StyleIdlePrefs.h"
#include "properties/EnginePropertyKeys.h"

namespace
{
constexpr float kDefaultStyleIdleTransitionTime = 0.5f;

float DefaultStyleIdleTransitionTime()
{
    const float time = StyleIdlePrefFloat(PropertyKeys::StyleIdleTransitionTime, kDefaultStyleIdleTransitionTime);
    return std::isnan(time) ? kDefaultStyleIdleTransitionTime : time;
}
} // namespace

float ActingPaletteGroup::GetIdleTransitionTime(bool& usedDefault) const
{
    const float own = mIdleTransitionTimeOverride;
    if (!IsUnsetStyleIdleTime(own) && own >= 0.0f)
    {
        usedDefault = false;
        return own;
    }
    usedDefault = true;
    return DefaultStyleIdleTransitionTime();
}

float ActingPaletteGroup::FindTransitionTime(const ActingPaletteGroup* from, const ActingPaletteGroup* to)
{
    bool usedDefault = true;
    if (to != nullptr)
    {
        const float time = to->GetIdleTransitionTime(usedDefault);
        if (!usedDefault || from == nullptr)
            return time;
    }
    if (from != nullptr)
        return from->GetIdleTransitionTime(usedDefault);
    return DefaultStyleIdleTransitionTime();
}
