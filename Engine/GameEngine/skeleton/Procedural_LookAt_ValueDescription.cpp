// The descriptions of the look-at's procedural value (its stored form is nothing: serialising answers
// success without reading) and of the per-controller instance data the value finds through its
// controller.

#include "animation/AnimatedValueDescriber.h"
#include "meta/MetaDescriptionTables.h"
#include "meta/MetaOperations.h"
#include "meta/MetaTypeRegistration.h"
#include "skeleton/Procedural_AnimatedLookAt_Value.h"
#include "skeleton/Procedural_LookAt.h"
#include "skeleton/Procedural_LookAt_Value.h"

namespace
{
int32_t LookAtValueSerialize(void*, MetaClassDescription*, MetaMemberDescription*, void*)
{
    return eMetaOp_Succeed;
}

void DescribeLookAtValue(MetaClassDescription* d)
{
    using C = Procedural_LookAt_Value;
    static MetaMemberDescription sMembers[1];
    static MetaOperationDescription sOperations[1];
    // Reached through its value interface, it casts to itself through it.
    BeginDescription(d, "Procedural_LookAt_Value", 0, static_cast<int32_t>(sizeof(C)),
                     &AnimatedValueDescriberDetail::ValueObjectFunctions<C, AnimationValueInterfaceBase>::kTable);
    AddMemberRows(
        d, sMembers,
        {
            {"Baseclass_AnimatedValueInterface<Transform>", BaseOffset<C, AnimatedValueInterface<Transform>>(),
             &GetMetaClassDescription<AnimatedValueInterface<Transform>>, MetaMemberDescription::eFlag_BaseClass},
        });
    AddOperationRows(d, sOperations,
                     {
                         {eMetaOpId_Serialize, &LookAtValueSerialize, nullptr},
                     });
}

// The axis-chore value is made by the look-at's attach and never stored; reached through its value
// interface, it casts to itself through it.
void DescribeAnimatedLookAtValue(MetaClassDescription* d)
{
    using C = Procedural_AnimatedLookAt_Value;
    static MetaMemberDescription sMembers[1];
    BeginDescription(d, "Procedural_AnimatedLookAt_Value", 0, static_cast<int32_t>(sizeof(C)),
                     &AnimatedValueDescriberDetail::ValueObjectFunctions<C, AnimationValueInterfaceBase>::kTable);
    AddMemberRows(d, sMembers,
                  {
                      {"Baseclass_AnimationValueInterfaceBase", BaseOffset<C, AnimationValueInterfaceBase>(),
                       &GetMetaClassDescription<AnimationValueInterfaceBase>, MetaMemberDescription::eFlag_BaseClass},
                  });
}

void DescribeLookAtInstanceData(MetaClassDescription* d)
{
    BeginDescription<Procedural_LookAt_InstanceData>(d, "Procedural_LookAt_InstanceData");
}

constexpr int32_t kLookAtValueGetterPosition = 146;
const MetaRegistrationRow kLookAtValueGetters[] = {
    {kLookAtValueGetterPosition, &DescribeMetaType<Procedural_LookAt_Value>},
    MetaDescriptionGetterRow<Procedural_AnimatedLookAt_Value>(),
};
} // namespace

META_DESCRIPTION_GETTER(Procedural_LookAt_Value, &DescribeLookAtValue)
META_DESCRIPTION_GETTER(Procedural_LookAt_InstanceData, &DescribeLookAtInstanceData)
META_DESCRIPTION_GETTER(Procedural_AnimatedLookAt_Value, &DescribeAnimatedLookAtValue)

MetaClassDescription* Procedural_AnimatedLookAt_Value::GetMetaClassDescription() const
{
    return ::GetMetaClassDescription<Procedural_AnimatedLookAt_Value>();
}

MetaClassDescription* Procedural_LookAt_Value::GetMetaClassDescription() const
{
    return ::GetMetaClassDescription<Procedural_LookAt_Value>();
}

void ContributeLookAtValueMetaTypes()
{
    ContributeMetaRegistrationRows(MetaRegistrationStage::DescriptionGetters, kLookAtValueGetters);
}
