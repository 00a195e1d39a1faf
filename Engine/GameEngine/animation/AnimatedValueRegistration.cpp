#include "animation/AnimatedValueRegistration.h"

#include "animation/CompressedPathBlockingValue.h"
#include "animation/Guide.h"
#include "animation/KeyframedValueInstantiations.h"
#include "animation/SingleQuaternionValue.h"
#include "animation/SingleVector3Value.h"
#include "animation/SkeletonPoseValue.h"
#include "animation/TransitionMap.h"
#include "animation/compressed/CompressedTrackRegistration.h"
#include "meta/MetaTypeRegistration.h"
#include "resources/HandleTypeSupport.h"

namespace
{

template <class T>
MetaClassDescription* DescribeAnimatedFamily()
{
    GetMetaClassDescription<KeyframedValue<T>>();
    GetMetaClassDescription<CompressedKeys<T>>();
    return GetMetaClassDescription<SingleValue<T>>();
}

// The key types built so far, in the engine's registration order (the handles between float and
// int).
MetaClassDescription* (*const kAnimatedFamilies[])() = {
    &DescribeAnimatedFamily<AnimOrChore>,
    &DescribeAnimatedFamily<LocationInfo>,
    &DescribeAnimatedFamily<bool>,
    &DescribeAnimatedFamily<Color>,
    &DescribeAnimatedFamily<float>,
#define ANIMATED_HANDLE_FAMILY_ROW(T) &DescribeAnimatedFamily<T>,
    ANIMATED_HANDLE_KEY_TYPES(ANIMATED_HANDLE_FAMILY_ROW)
#undef ANIMATED_HANDLE_FAMILY_ROW
        & DescribeAnimatedFamily<int32_t>,
    &DescribeAnimatedFamily<PhonemeKey>,
    &DescribeAnimatedFamily<Quaternion>,
    &DescribeAnimatedFamily<ScriptEnum>,
    &DescribeAnimatedFamily<SoundEventName<0>>,
    &DescribeAnimatedFamily<SoundEventName<2>>,
    &DescribeAnimatedFamily<SoundEventName<1>>,
    &DescribeAnimatedFamily<String>,
    &DescribeAnimatedFamily<Symbol>,
    &DescribeAnimatedFamily<QXPositionSample>,
    &DescribeAnimatedFamily<QXNormalSample>,
    &DescribeAnimatedFamily<Transform>,
    &DescribeAnimatedFamily<uint64_t>,
    &DescribeAnimatedFamily<Vector2>,
    &DescribeAnimatedFamily<Vector3>,
    &DescribeAnimatedFamily<Vector4>,
    &DescribeAnimatedFamily<Polar>,
    &DescribeAnimatedFamily<CompressedPathInfoKey>,
};

// The transition map resource with its handle, and the handle of the group record it reads.
void DescribeTransitionMapTypes()
{
    GetMetaClassDescription<TransitionMap>();
    GetMetaClassDescription<Handle<TransitionMap>>();
    GetMetaClassDescription<Handle<ResourceGroupInfo>>();
}

void RunAnimatedValueRegistration()
{
    RegisterAnimatedValueTypes();
}

const MetaRegistrationRow kAnimatedValueGetters[] = {
    {31, &DescribeMetaType<CompressedPathBlockingValue>},
    {122, &DescribeMetaType<KeyframedValue<QXNormalSample>>},
    {123, &DescribeMetaType<KeyframedValue<Handle<Chore>>>},
    {134, &DescribeMetaType<PhonemeKey>},
    {135, &DescribeMetaType<PhonemeTable>},
    {137, &DescribeMetaType<Polar>},
    {151, &DescribeMetaType<SingleQuaternionValue>},
    {152, &DescribeMetaType<SingleVector3Value>},
    {153, &DescribeMetaType<SkeletonPoseValue>},
    {163, &DescribeMetaType<SoundEventName<2>>},
    {169, &DescribeTransitionMapTypes},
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
