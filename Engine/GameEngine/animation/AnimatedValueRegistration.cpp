#include "animation/AnimatedValueRegistration.h"

#include "animation/Guide.h"
#include "animation/KeyframedValueInstantiations.h"
#include "animation/compressed/CompressedTrackRegistration.h"
#include "meta/MetaTypeRegistration.h"

namespace {

template <class T>
MetaClassDescription* DescribeAnimatedFamily()
{
    GetMetaClassDescription<KeyframedValue<T>>();
    GetMetaClassDescription<CompressedKeys<T>>();
    return GetMetaClassDescription<SingleValue<T>>();
}

// The key types built so far, in the engine's registration order.
MetaClassDescription* (*const kAnimatedFamilies[])() = {
    &DescribeAnimatedFamily<AnimOrChore>,
    &DescribeAnimatedFamily<bool>,
    &DescribeAnimatedFamily<Color>,
    &DescribeAnimatedFamily<float>,
    &DescribeAnimatedFamily<Handle<Font>>,
    &DescribeAnimatedFamily<Handle<PhonemeTable>>,
    &DescribeAnimatedFamily<Handle<PropertySet>>,
    &DescribeAnimatedFamily<int32_t>,
    &DescribeAnimatedFamily<PhonemeKey>,
    &DescribeAnimatedFamily<Quaternion>,
    &DescribeAnimatedFamily<ScriptEnum>,
    &DescribeAnimatedFamily<SoundEventName<0>>,
    &DescribeAnimatedFamily<SoundEventName<2>>,
    &DescribeAnimatedFamily<SoundEventName<1>>,
    &DescribeAnimatedFamily<String>,
    &DescribeAnimatedFamily<Symbol>,
    &DescribeAnimatedFamily<QXPositionSample>,
    &DescribeAnimatedFamily<uint64_t>,
    &DescribeAnimatedFamily<Vector2>,
    &DescribeAnimatedFamily<Vector3>,
    &DescribeAnimatedFamily<Vector4>,
    &DescribeAnimatedFamily<Polar>,
};

void RunAnimatedValueRegistration()
{
    RegisterAnimatedValueTypes();
}

const MetaRegistrationRow kAnimatedValueGetters[] = {
    {134, &DescribeMetaType<PhonemeKey>},
    {135, &DescribeMetaType<PhonemeTable>},
    {137, &DescribeMetaType<Polar>},
    {163, &DescribeMetaType<SoundEventName<2>>},
};

const MetaRegistrationRow kAnimatedValueGroups[] = {
    {2, &RunAnimatedValueRegistration},
};

} // namespace

MetaClassDescription* RegisterAnimatedValueTypes()
{
    MetaClassDescription* last = nullptr;
    for (MetaClassDescription* (*describe)() : kAnimatedFamilies)
        last = describe();
    return last;
}

void ContributeAnimationMetaTypes()
{
    ContributeGuideMetaTypes();
    ContributePackedTrackMetaTypes();
    ContributeMetaRegistrationRows(MetaRegistrationStage::DescriptionGetters, kAnimatedValueGetters);
    ContributeMetaRegistrationRows(MetaRegistrationStage::GroupRegistrars, kAnimatedValueGroups);
}
