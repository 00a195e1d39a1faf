#include "scene/light/ShadowMapSlots.h"

#include "scene/light/EnvLightShadowCache.h"

namespace
{
class ProcessCacheSlots final : public ShadowSlotSource
{
public:
    bool AllocateSlice(ShadowCacheSlot& slot, int32_t slice) override
    {
        return EnvLightShadowCache::Get().AllocateSlice(slot, slice);
    }
    int32_t AllocateSlot(ShadowCacheSlot& slot, int32_t level) override
    {
        return EnvLightShadowCache::Get().AllocateSlot(slot, level);
    }
    void FreeSlot(ShadowCacheSlot& slot) override { EnvLightShadowCache::Get().FreeSlot(slot); }
    int32_t SlotEdge(int32_t level) const override { return EnvLightShadowCache::Get().SlotEdge(level); }
};

ProcessCacheSlots sProcessCache;
ShadowSlotSource* sSource = nullptr;
} // namespace

ShadowSlotSource* GetShadowSlotSource()
{
    return sSource != nullptr ? sSource : &sProcessCache;
}

ShadowSlotSource* SetShadowSlotSource(ShadowSlotSource* source)
{
    ShadowSlotSource* previous = sSource;
    sSource = source;
    return previous;
}
