#include "scene/light/LightViewBindings.h"

#include "core/memory/LinearHeap.h"
#include "render/effects/DrawParameters.h"
#include "render/effects/EffectParameterGroup.h"
#include "render/frame/RenderGraphRecords.h"

EffectParameterGroup* AddViewLightingGroup(RenderView& view, const EffectParameterMask& mask)
{
    LinearHeap& heap = *view.mpHeap;
    EffectParameterGroup* group = view.mParameters.AddGroup(heap, mask);
    if (group == nullptr)
        return nullptr;
    // A pass copies its view's parameters when it is made: those made before see the group only
    // through their own list.
    for (RenderViewEntry* entry = view.mEntries.mpHead; entry != nullptr; entry = entry->mpNext)
    {
        if (entry->mEntryKind != RenderViewEntry::eKind_Pass)
            continue;
        if (!static_cast<RenderPass*>(entry)->mParameters.AddGroup2(heap, group))
            return nullptr;
    }
    return group;
}
