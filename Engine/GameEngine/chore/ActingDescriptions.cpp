// Descriptions of the acting data. Members are listed in stored order (which differs from the
// declaration order); 0x21 marks the owned lists that the objects' own operations write.
//
//   type                       operations            notes
//   ActingOverridablePropOwner 74, 75                the override block
//   ActingResource             default               override block, mResource, range
//   ActingPalette              74, 75, 13            resources follow the members
//   ActingAccentPalette        74, 75, 13            resources follow the members
//   ActingPaletteClass         74, 75, 13            palettes, accents and groups follow
//   ActingPaletteGroup         74 (member-wise)
//   the six enums, EnumeTangentModes: enum wrappers

#include <cstddef>

#include "animation/HandleMixer.h"
#include "chore/ActingContainers.h"
#include "chore/ActingSerialization.h"
#include "chore/ActingStartUp.h"
#include "chore/ProjectAgentMap.h"
#include "chore/StyleGuide.h"
#include "chore/StyleGuideMapper.h"
#include "chore/StyleGuideMergeInfo.h"
#include "chore/StyleGuideRef.h"
#include "meta/EnumWrapperSupport.h"
#include "meta/MetaDescriptionTables.h"
#include "meta/MetaOperations.h"
#include "meta/MetaTypeRegistration.h"
#include "resources/HandleTypeSupport.h"
#include "streams/MetaStreamSerializeDefault.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

namespace
{
constexpr uint32_t kActingBase = MetaMemberDescription::eFlag_BaseClass;
constexpr uint32_t kActingFlag20 = MetaMemberDescription::eFlag_Flag20;
constexpr uint32_t kActingOwnedList = MetaMemberDescription::eFlag_Flag20 | MetaMemberDescription::eFlag_NotSerialised;

void DescribeActingOwner(MetaClassDescription* d)
{
    using C = ActingOverridablePropOwner;
    static MetaMemberDescription sMembers[1];
    static MetaOperationDescription sOperations[2];
    BeginDescription<C>(d, "ActingOverridablePropOwner");
    AddMemberRows(d, sMembers,
                  {{"mSerializationFlags", offsetof(C, mSerializationFlags), &GetMetaClassDescription<Flags>}});
    AddOperationRows(d, sOperations,
                     {
                         {eMetaOpId_Serialize, &ActingOwnerSerialize, nullptr},
                         {eMetaOpId_SerializeComplete, &ActingOwnerSerializeCompleteOp, nullptr},
                     });
}

void DescribeActingResource(MetaClassDescription* d)
{
    using C = ActingResource;
    static MetaMemberDescription sMembers[3];
    BeginDescription<C>(d, "ActingResource");
    AddMemberRows(
        d, sMembers,
        {
            {"Baseclass_ActingOverridablePropOwner", BaseOffset<C, ActingOverridablePropOwner>(),
             &GetMetaClassDescription<ActingOverridablePropOwner>, kActingBase},
            {"mResource", offsetof(C, mResource), &GetMetaClassDescription<AnimOrChore>, kActingFlag20},
            {"mValidIntensityRange", offsetof(C, mValidIntensityRange), &GetMetaClassDescription<TRange<float>>},
        });
}

void DescribeActingPalette(MetaClassDescription* d)
{
    using C = ActingPalette;
    static MetaMemberDescription sMembers[20];
    static MetaOperationDescription sOperations[3];
    BeginDescription<C>(d, "ActingPalette");
    AddMemberRows(
        d, sMembers,
        {
            {"Baseclass_ActingOverridablePropOwner", BaseOffset<C, ActingOverridablePropOwner>(),
             &GetMetaClassDescription<ActingOverridablePropOwner>, kActingBase},
            {"Baseclass_UID::Owner", BaseOffset<C, UID::Owner>(), &GetMetaClassDescription<UID::Owner>, kActingBase},
            {"mName", offsetof(C, mName), &GetMetaClassDescription<String>, kActingFlag20},
            {"mActiveDuring", offsetof(C, mActiveDuring), &GetMetaClassDescription<C::EnumActiveDuring>},
            {"mTimeBetweenActions", offsetof(C, mTimeBetweenActions), &GetMetaClassDescription<TRange<float>>},
            {"mFirstActionDelayRange", offsetof(C, mFirstActionDelayRange), &GetMetaClassDescription<TRange<float>>},
            {"mSpilloutBufPreRange", offsetof(C, mSpilloutBufPreRange), &GetMetaClassDescription<TRange<float>>,
             kActingFlag20},
            {"mSpilloutBufPostRange", offsetof(C, mSpilloutBufPostRange), &GetMetaClassDescription<TRange<float>>},
            {"mLatestStartOffsetRange", offsetof(C, mLatestStartOffsetRange), &GetMetaClassDescription<TRange<float>>},
            {"mValidIntensityRange", offsetof(C, mValidIntensityRange), &GetMetaClassDescription<TRange<float>>},
            {"mResourcePtrs", offsetof(C, mResourcePtrs), &GetMetaClassDescription<DCArray<ActingResource*>>,
             kActingOwnedList},
            {"mGroupMembershipUID", offsetof(C, mGroupMembershipUID), &GetMetaClassDescription<int32_t>, kActingFlag20},
            {"mFlags", offsetof(C, mFlags), &GetMetaClassDescription<Flags>, kActingFlag20},
            {"mFirstActionEndRel", offsetof(C, mFirstActionEndRel), &GetMetaClassDescription<C::EnumEndRelativeTo>},
            {"mEndOffsetRel", offsetof(C, mEndOffsetRel), &GetMetaClassDescription<C::EnumEndOffsetRelativeTo>},
            {"mLatestStartOffsetRel", offsetof(C, mLatestStartOffsetRel),
             &GetMetaClassDescription<C::EnumEndOffsetRelativeTo>},
            {"mOverrunAllowed", offsetof(C, mOverrunAllowed), &GetMetaClassDescription<C::EnumOverrun>, kActingFlag20},
            {"mMoodOverrunAllowed", offsetof(C, mMoodOverrunAllowed), &GetMetaClassDescription<C::EnumOverrun>},
            {"mDisableAct", offsetof(C, mDisableAct), &GetMetaClassDescription<bool>},
            {"mJunket", offsetof(C, mJunket), &GetMetaClassDescription<int32_t>, kActingFlag20},
        });
    AddOperationRows(d, sOperations,
                     {
                         {eMetaOpId_Serialize, &ActingPaletteSerialize, nullptr},
                         {eMetaOpId_SerializeComplete, &ActingPaletteSerializeComplete, nullptr},
                         {eMetaOpId_Load, &ActingResourceOwnerLoad, nullptr},
                     });
}

void DescribeActingAccentPalette(MetaClassDescription* d)
{
    using C = ActingAccentPalette;
    static MetaMemberDescription sMembers[10];
    static MetaOperationDescription sOperations[3];
    BeginDescription<C>(d, "ActingAccentPalette");
    AddMemberRows(
        d, sMembers,
        {
            {"Baseclass_ActingOverridablePropOwner", BaseOffset<C, ActingOverridablePropOwner>(),
             &GetMetaClassDescription<ActingOverridablePropOwner>, kActingBase},
            {"Baseclass_UID::Owner", BaseOffset<C, UID::Owner>(), &GetMetaClassDescription<UID::Owner>, kActingBase},
            {"mName", offsetof(C, mName), &GetMetaClassDescription<String>, kActingFlag20},
            {"mActiveDuring", offsetof(C, mActiveDuring), &GetMetaClassDescription<C::EnumActiveDuring>},
            {"mStartOffsetRange", offsetof(C, mStartOffsetRange), &GetMetaClassDescription<TRange<float>>},
            {"mValidIntensityRange", offsetof(C, mValidIntensityRange), &GetMetaClassDescription<TRange<float>>},
            {"mRandomChance", offsetof(C, mRandomChance), &GetMetaClassDescription<float>},
            {"mResourcePtrs", offsetof(C, mResourcePtrs), &GetMetaClassDescription<DCArray<ActingResource*>>,
             kActingOwnedList},
            {"mGroupMembershipUID", offsetof(C, mGroupMembershipUID), &GetMetaClassDescription<int32_t>, kActingFlag20},
            {"mFlags", offsetof(C, mFlags), &GetMetaClassDescription<Flags>, kActingFlag20},
        });
    AddOperationRows(d, sOperations,
                     {
                         {eMetaOpId_Serialize, &ActingAccentPaletteSerialize, nullptr},
                         {eMetaOpId_SerializeComplete, &ActingAccentPaletteSerializeComplete, nullptr},
                         {eMetaOpId_Load, &ActingResourceOwnerLoad, nullptr},
                     });
}

void DescribeActingPaletteClass(MetaClassDescription* d)
{
    using C = ActingPaletteClass;
    static MetaMemberDescription sMembers[11];
    static MetaOperationDescription sOperations[3];
    BeginDescription<C>(d, "ActingPaletteClass");
    AddMemberRows(
        d, sMembers,
        {
            {"Baseclass_UID::Generator", BaseOffset<C, UID::Generator>(), &GetMetaClassDescription<UID::Generator>,
             kActingBase},
            {"Baseclass_UID::Owner", BaseOffset<C, UID::Owner>(), &GetMetaClassDescription<UID::Owner>, kActingBase},
            {"Baseclass_ActingOverridablePropOwner", BaseOffset<C, ActingOverridablePropOwner>(),
             &GetMetaClassDescription<ActingOverridablePropOwner>, kActingBase},
            {"mName", offsetof(C, mName), &GetMetaClassDescription<String>, kActingFlag20},
            {"mPalettePtrs", offsetof(C, mPalettePtrs), &GetMetaClassDescription<DCArray<Ptr<ActingPalette>>>,
             kActingOwnedList},
            {"mAccentPalettePtrs", offsetof(C, mAccentPalettePtrs),
             &GetMetaClassDescription<DCArray<Ptr<ActingAccentPalette>>>, kActingOwnedList},
            {"mPaletteGroupPtrs", offsetof(C, mPaletteGroupPtrs),
             &GetMetaClassDescription<DCArray<Ptr<ActingPaletteGroup>>>, kActingOwnedList},
            {"mAlternateNames", offsetof(C, mAlternateNames), &GetMetaClassDescription<DCArray<String>>},
            {"mDefaultPaletteGroupID", offsetof(C, mDefaultPaletteGroupID), &GetMetaClassDescription<int32_t>,
             kActingFlag20},
            {"mFlags", offsetof(C, mFlags), &GetMetaClassDescription<Flags>, kActingFlag20},
            {"mInstantChange", offsetof(C, mInstantChange), &GetMetaClassDescription<bool>, kActingFlag20},
        });
    AddOperationRows(d, sOperations,
                     {
                         {eMetaOpId_Serialize, &ActingPaletteClassSerialize, nullptr},
                         {eMetaOpId_SerializeComplete, &ActingPaletteClassSerializeComplete, nullptr},
                         {eMetaOpId_Load, &ActingPaletteClassLoadDependents, nullptr},
                     });
}

void DescribeActingPaletteGroup(MetaClassDescription* d)
{
    using C = ActingPaletteGroup;
    static MetaMemberDescription sMembers[14];
    static MetaOperationDescription sOperations[1];
    BeginDescription<C>(d, "ActingPaletteGroup");
    AddMemberRows(
        d, sMembers,
        {
            {"Baseclass_UID::Owner", BaseOffset<C, UID::Owner>(), &GetMetaClassDescription<UID::Owner>, kActingBase},
            {"mName", offsetof(C, mName), &GetMetaClassDescription<String>, kActingFlag20},
            {"mIdle", offsetof(C, mIdle), &GetMetaClassDescription<AnimOrChore>},
            {"mTalkingIdle", offsetof(C, mTalkingIdle), &GetMetaClassDescription<AnimOrChore>, kActingFlag20},
            {"mMumbleMouth", offsetof(C, mMumbleMouth), &GetMetaClassDescription<AnimOrChore>, kActingFlag20},
            {"mWeight", offsetof(C, mWeight), &GetMetaClassDescription<float>, kActingFlag20},
            {"mTransitionIn", offsetof(C, mTransitionIn), &GetMetaClassDescription<AnimOrChore>, kActingFlag20},
            {"mTransitionOut", offsetof(C, mTransitionOut), &GetMetaClassDescription<AnimOrChore>, kActingFlag20},
            {"mTransitions", offsetof(C, mTransitions),
             &GetMetaClassDescription<List<ActingPaletteGroup::ActingPaletteTransition>>, kActingFlag20},
            {"mIdleTransitionTimeOverride", offsetof(C, mIdleTransitionTimeOverride), &GetMetaClassDescription<float>},
            {"mhIdleTransitionMap", offsetof(C, mhIdleTransitionMap), &GetMetaClassDescription<Handle<TransitionMap>>},
            {"mIdleTransitionKind", offsetof(C, mIdleTransitionKind), &GetMetaClassDescription<C::EnumIdleTransition>},
            {"mRandomAutoMin", offsetof(C, mRandomAutoMin), &GetMetaClassDescription<float>},
            {"mRandomAutoMax", offsetof(C, mRandomAutoMax), &GetMetaClassDescription<float>},
        });
    AddOperationRows(d, sOperations, {{eMetaOpId_Serialize, &MetaOperation_SerializeDefault, nullptr}});
}

void DescribeActingTransition(MetaClassDescription* d)
{
    using C = ActingPaletteGroup::ActingPaletteTransition;
    static MetaMemberDescription sMembers[6];
    BeginDescription<C>(d, "ActingPaletteGroup::ActingPaletteTransition");
    AddMemberRows(d, sMembers,
                  {
                      {"mTransition", offsetof(C, mTransition), &GetMetaClassDescription<String>},
                      {"mTransitionIn", offsetof(C, mTransitionIn), &GetMetaClassDescription<AnimOrChore>},
                      {"mCenterOffset", offsetof(C, mCenterOffset), &GetMetaClassDescription<float>},
                      {"mPreDelay", offsetof(C, mPreDelay), &GetMetaClassDescription<float>},
                      {"mPostDelay", offsetof(C, mPostDelay), &GetMetaClassDescription<float>},
                      {"mFadeTime", offsetof(C, mFadeTime), &GetMetaClassDescription<float>},
                  });
}

constexpr EnumValueName kActiveDuringNames[] = {{"always", 1}, {"talking", 2}, {"listening", 3}};

void DescribeAccentActiveDuring(MetaClassDescription* d)
{
    DescribeEnumWrapper<ActingAccentPalette::EnumActiveDuring>(d, "ActingAccentPalette::EnumActiveDuring",
                                                               kActiveDuringNames);
}
void DescribePaletteActiveDuring(MetaClassDescription* d)
{
    DescribeEnumWrapper<ActingPalette::EnumActiveDuring>(d, "ActingPalette::EnumActiveDuring", kActiveDuringNames);
}
void DescribePaletteEndRelativeTo(MetaClassDescription* d)
{
    static const EnumValueName kNames[] = {{"beginning", 1}, {"end", 2}, {"transition", 3}};
    DescribeEnumWrapper<ActingPalette::EnumEndRelativeTo>(d, "ActingPalette::EnumEndRelativeTo", kNames);
}
void DescribePaletteEndOffsetRelativeTo(MetaClassDescription* d)
{
    static const EnumValueName kNames[] = {{"langres", 1}, {"mood", 2}, {"both", 3}};
    DescribeEnumWrapper<ActingPalette::EnumEndOffsetRelativeTo>(d, "ActingPalette::EnumEndOffsetRelativeTo", kNames);
}
void DescribePaletteOverrun(MetaClassDescription* d)
{
    static const EnumValueName kNames[] = {{"disallowed", 0}, {"allowed", 1}};
    DescribeEnumWrapper<ActingPalette::EnumOverrun>(d, "ActingPalette::EnumOverrun", kNames);
}
void DescribeGroupIdleTransition(MetaClassDescription* d)
{
    static const EnumValueName kNames[] = {
        {"transitionLinear", 1}, {"transitionEaseInOut", 2}, {"transitionUnused", 3}};
    DescribeEnumWrapper<ActingPaletteGroup::EnumIdleTransition>(d, "ActingPaletteGroup::EnumIdleTransition", kNames);
}
void DescribeTangentModes(MetaClassDescription* d)
{
    static const EnumValueName kNames[] = {{"eTangentUnknown", 0},
                                           {"eTangentStepped", 1},
                                           {"eTangentKnot", 2},
                                           {"eTangentSmooth", 3},
                                           {"eTangentFlat", 4}};
    DescribeEnumWrapper<EnumeTangentModes>(d, "EnumeTangentModes", kNames);
}

const MetaRegistrationRow kActingGetters[] = {
    {1, &DescribeMetaType<ActingOverridablePropOwner>},
    {82, &DescribeMetaType<EnumeTangentModes>},
};

// The style guides' handles are mixed resource handles: operation 7 with the handle types.
void DescribeStyleGuideHandleTypes()
{
    GetMetaClassDescription<Handle<StyleGuide>>();
    RegisterCreateAnimMixerOp<StyleGuide>();
    GetMetaClassDescription<Handle<StyleGuideRef>>();
    RegisterCreateAnimMixerOp<StyleGuideRef>();
}

constexpr int32_t kStyleGuideHandlePosition = 1;
const MetaRegistrationRow kActingGroups[] = {
    {kStyleGuideHandlePosition, &DescribeStyleGuideHandleTypes},
};
} // namespace

#pragma GCC diagnostic pop

META_DESCRIPTION_GETTER(ActingOverridablePropOwner, &DescribeActingOwner)
META_DESCRIPTION_GETTER(ActingResource, &DescribeActingResource)
META_DESCRIPTION_GETTER(ActingPalette, &DescribeActingPalette)
META_DESCRIPTION_GETTER(ActingAccentPalette, &DescribeActingAccentPalette)
META_DESCRIPTION_GETTER(ActingPaletteClass, &DescribeActingPaletteClass)
META_DESCRIPTION_GETTER(ActingPaletteGroup, &DescribeActingPaletteGroup)
META_DESCRIPTION_GETTER(ActingPaletteGroup::ActingPaletteTransition, &DescribeActingTransition)
META_DESCRIPTION_GETTER(ActingAccentPalette::EnumActiveDuring, &DescribeAccentActiveDuring)
META_DESCRIPTION_GETTER(ActingPalette::EnumActiveDuring, &DescribePaletteActiveDuring)
META_DESCRIPTION_GETTER(ActingPalette::EnumEndRelativeTo, &DescribePaletteEndRelativeTo)
META_DESCRIPTION_GETTER(ActingPalette::EnumEndOffsetRelativeTo, &DescribePaletteEndOffsetRelativeTo)
META_DESCRIPTION_GETTER(ActingPalette::EnumOverrun, &DescribePaletteOverrun)
META_DESCRIPTION_GETTER(ActingPaletteGroup::EnumIdleTransition, &DescribeGroupIdleTransition)
META_DESCRIPTION_GETTER(EnumeTangentModes, &DescribeTangentModes)

MetaClassDescription* ActingOverridablePropOwner::GetMetaClassDescription()
{
    return ::GetMetaClassDescription<ActingOverridablePropOwner>();
}

MetaClassDescription* ActingPaletteGroup::GetMetaClassDescription()
{
    return ::GetMetaClassDescription<ActingPaletteGroup>();
}

void RegisterActingTypes()
{
    RegisterActingContainers();
    ContributeMetaRegistrationRows(MetaRegistrationStage::DescriptionGetters, kActingGetters);
    ContributeMetaRegistrationRows(MetaRegistrationStage::GroupRegistrars, kActingGroups);
    GetMetaClassDescription<ActingPaletteClass>();
    GetMetaClassDescription<StyleGuide>();
    GetMetaClassDescription<Handle<StyleGuide>>();
    GetMetaClassDescription<MergeInGuideInfo>();
    GetMetaClassDescription<MergeInMoodInfo>();
    GetMetaClassDescription<StyleGuideMapper>();
    GetMetaClassDescription<StyleGuideRef>();
    GetMetaClassDescription<Handle<StyleGuideRef>>();
    RegisterMetaTypes();
}

void StopActing()
{
    ResetProjectAgentMap();
}
