#include "animation/TransitionMap.h"

#include "properties/PropertySet.h"
#include "resources/HandleObjectInfo.h"

TransitionRemapper::TransitionRemapper()
{
    mRemapKeys.mName = Symbol("transition map");
    mRemapKeys.SetMixFlags(2);
    mRemapKeys.mMinVal = 0.0f;
    mRemapKeys.mMaxVal = 1.0f;
    mRemapKeys.AddSample(0.0f, 0.0f, eTangentKnot);
    mRemapKeys.AddSample(1.0f, 1.0f, eTangentSmooth);
}

float AnimatedValueHolder::SampleFloat(const KeyframedValue<float>& curve, float time)
{
    ComputedValue<float> sample;
    const float unit = 1.0f;
    const_cast<KeyframedValue<float>&>(curve).ComputeValue(&sample, nullptr, time, &unit);
    return sample.mValue + sample.mAdditiveValue;
}

void AssignGroupPriorities(const Handle<TransitionMap>& hMap)
{
    HandleObjectInfo* info = hMap.GetHandleObjectInfo();
    if (info == nullptr)
        return;
    info->TouchFrame();
    info->EnsureLoaded();
    TransitionMap* map = hMap.GetObject();
    if (map == nullptr)
        return;
    Handle<PropertySet> hGroups = Handle<PropertySet>::HandleFromName(Symbol(kAnimGroupPropertiesName));
    PropertySet* groups = hGroups.GetObject();
    if (groups == nullptr)
        return;
    for (auto& [group, entry] : map->mTransitionRemappers)
    {
        const ResourceGroupInfo* found = groups->GetKeyValue<ResourceGroupInfo>(Symbol(group));
        entry.mPriority = found != nullptr ? found->mPriority : 0;
    }
}
