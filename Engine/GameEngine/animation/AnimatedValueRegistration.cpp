#include "animation/AnimatedValueRegistration.h"

#include "animation/Guide.h"
#include "animation/KeyframedValueInstantiations.h"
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
    &DescribeAnimatedFamily<Handle<PropertySet>>,
    &DescribeAnimatedFamily<int32_t>,
    &DescribeAnimatedFamily<PhonemeKey>,
    &DescribeAnimatedFamily<Quaternion>,
    &DescribeAnimatedFamily<ScriptEnum>,
    &DescribeAnimatedFamily<String>,
    &DescribeAnimatedFamily<Symbol>,
    &DescribeAnimatedFamily<QXPositionSample>,
    &DescribeAnimatedFamily<uint64_t>,
    &DescribeAnimatedFamily<Vector2>,
    &DescribeAnimatedFamily<Vector3>,
    &DescribeAnimatedFamily<Vector4>,
};

void RunAnimatedValueRegistration()
{
    RegisterAnimatedValueTypes();
}

const MetaRegistrationRow kAnimatedValueGetters[] = {
    {134, &DescribeMetaType<PhonemeKey>},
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
    ContributeMetaRegistrationRows(MetaRegistrationStage::DescriptionGetters, kAnimatedValueGetters);
    ContributeMetaRegistrationRows(MetaRegistrationStage::GroupRegistrars, kAnimatedValueGroups);
}
