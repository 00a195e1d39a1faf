#include "scene/light/ShadowMapSlots.h"

#include "scene/light/EnvLightShadowCache.h"

namespace
{
ShadowSlotSource* sSource = nullptr;
} // namespace

ShadowSlotSource* GetShadowSlotSource()
{
    return sSource != nullptr ? sSource : &EnvLightShadowCache::Get();
}

ShadowSlotSource* SetShadowSlotSource(ShadowSlotSource* source)
{
    ShadowSlotSource* previous = sSource;
    sSource = source;
    return previous;
}
