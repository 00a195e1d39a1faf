// Acting data: overridable values through their parents, resource owners, palette classes and
// groups, and the stored form of a palette class.

#include <set>

#include <gtest/gtest.h>

#include "chore/ActingPaletteClass.h"
#include "chore/ActingSerialization.h"
#include "properties/PropertySet.h"
#include "scene/logic/ResourceGroups.h"
#include "script/host/ScriptManagerState.h"
#include "support/MetaStreamTestSupport.h"

namespace
{
TEST(ActingOverridableTest, GettersFallBackThroughParentsToFixedDefaults)
{
    ActingPaletteClass owner;
    ActingPalette* palette = owner.AddPalette();
    ASSERT_NE(palette, nullptr);
    EXPECT_EQ(palette->GetPriority(), -9999);
    EXPECT_FLOAT_EQ(palette->GetFadeTime(), 0.25f);
    EXPECT_FLOAT_EQ(palette->GetPreDelay(), -9999.0f);
    EXPECT_FLOAT_EQ(palette->GetPostDelay(), -9999.0f);
    EXPECT_EQ(palette->GetBlending().mVal, 4);

    owner.SetPriority(5);
    EXPECT_EQ(palette->GetPriority(), 5);
    palette->SetPriority(7);
    EXPECT_EQ(palette->GetPriority(), 7);
    EXPECT_EQ(owner.GetPriority(), 5);
    EXPECT_NE(palette->mpOverridableValues->FindLocalKeyInfo(ActingKeys::Priority()), nullptr);

    // A range held by the parent is the parent's value; none is made locally.
    owner.SetRange(ActingKeys::ScaleRange(), TRange<float>{0.5f, 1.5f});
    const TRange<float>* scale = palette->GetScaleRange();
    ASSERT_NE(scale, nullptr);
    EXPECT_FLOAT_EQ(scale->max, 1.5f);
    EXPECT_EQ(palette->mpOverridableValues->FindLocalKeyInfo(ActingKeys::ScaleRange()), nullptr);
    // A range absent everywhere is made locally.
    ASSERT_NE(palette->GetStartOffsetRange(), nullptr);
    EXPECT_NE(palette->mpOverridableValues->FindLocalKeyInfo(ActingKeys::StartOffsetRange()), nullptr);
    // So are the resource groups, empty; a parent's groups are found through it.
    const ResourceGroups* groups = palette->GetResourceGroups();
    ASSERT_NE(groups, nullptr);
    EXPECT_EQ(groups->mGroups.size(), 0u);
    EXPECT_NE(palette->mpOverridableValues->FindLocalKeyInfo(ActingKeys::ResourceGroups()), nullptr);
    ResourceGroups named;
    named.mGroups[String("crowd")] = 0.5f;
    owner.GetOverridableValues()->SetKeyValue(ActingKeys::ResourceGroups(), named);
    ActingPalette* other = owner.AddPalette();
    const ResourceGroups* inherited = other->GetResourceGroups();
    ASSERT_NE(inherited, nullptr);
    ASSERT_EQ(inherited->mGroups.size(), 1u);
    EXPECT_FLOAT_EQ(inherited->mGroups.begin()->second, 0.5f);
    EXPECT_EQ(other->mpOverridableValues->FindLocalKeyInfo(ActingKeys::ResourceGroups()), nullptr);
}

TEST(ActingOverridableTest, CopyingFromAnOwnerWithoutOverridesDropsTheTargetsSet)
{
    ActingPaletteClass owner;
    ActingPalette* source = owner.AddPalette();
    ActingPalette* target = owner.AddPalette();
    target->SetFadeTime(1.0f);
    source->DeleteOverridableValues();
    ActingOverridablePropOwner::CopyOverridableValues(*source, *target, Handle<PropertySet>());
    EXPECT_EQ(target->mpOverridableValues, nullptr);
    // Its former single parent is kept.
    EXPECT_EQ(target->mhParentProps, owner.GetOverridableValuesHandle());
}

TEST(ActingResourceOwnerTest, ResourcesAreFoundRemovedByNameAndPickedWithoutRepeats)
{
    ActingPaletteClass owner;
    ActingPalette* palette = owner.AddPalette();
    EXPECT_EQ(palette->PickRandomResourceIndex(), -1);
    MetaClassDescription* anim = GetMetaClassDescription<Animation>();
    palette->AddResource(Symbol("wave.anm"), anim);
    EXPECT_EQ(palette->PickRandomResourceIndex(), 0);
    palette->AddResource(Symbol("nod.anm"), anim);
    palette->AddResource(Symbol("wave.anm"), anim);
    EXPECT_TRUE(palette->HasResource(Symbol("nod.anm")));
    EXPECT_EQ(palette->FindResource(Symbol("shrug.anm")), nullptr);
    EXPECT_EQ(palette->mResourcePtrs[0]->mhParentProps, palette->GetOverridableValuesHandle());
    EXPECT_EQ(palette->RemoveResource(Symbol("wave.anm")), 1);
    EXPECT_EQ(palette->mResourcePtrs[0]->mResource.GetName(), Symbol("nod.anm"));

    palette->AddResource(Symbol("a.anm"), anim);
    palette->AddResource(Symbol("b.anm"), anim);
    GetScriptRandomGenerator().Seed(11, 22, 33, 44);
    for (int round = 0; round < 40; ++round)
    {
        palette->ClearResourceMarks();
        palette->miLastResourceIndex = 2;
        EXPECT_NE(palette->PickRandomResourceIndex(), 2);
    }
    // Once every resource is marked the marks clear and all are candidates again.
    std::set<int32_t> picked;
    palette->ClearResourceMarks();
    for (int i = 0; i < 3; ++i)
    {
        const int32_t index = palette->PickRandomResourceIndex();
        palette->MarkResourceChosen(index);
        picked.insert(index);
    }
    EXPECT_EQ(picked.size(), 3u);
    EXPECT_GE(palette->PickRandomResourceIndex(), 0);
}

TEST(ActingPaletteClassTest, NewClassesHaveOneDefaultGroupAndNumberUnnamedGroups)
{
    ActingPaletteClass owner;
    ASSERT_EQ(owner.mPaletteGroupPtrs.GetSize(), 1);
    EXPECT_EQ(owner.mPaletteGroupPtrs[0]->mName, String("Default"));
    EXPECT_EQ(owner.GetDefaultGroup()->miUniqueID, owner.mDefaultPaletteGroupID);
    owner.AddGroup(String("new group 1"));
    EXPECT_EQ(owner.AddGroup(String())->mName, String("New Group 2"));
    EXPECT_EQ(owner.AddGroup(String())->mName, String("New Group 3"));
    EXPECT_NE(owner.FindGroupByName(String("NEW GROUP 3")), nullptr);

    ActingPaletteGroup* extra = owner.FindGroupByName(String("New Group 2"));
    ActingPalette* palette = owner.AddPalette();
    ActingAccentPalette* accent = owner.AddAccentPalette();
    palette->mGroupMembershipUID = extra->miUniqueID;
    accent->mGroupMembershipUID = extra->miUniqueID;
    owner.RemoveGroup(owner.mDefaultPaletteGroupID, true);
    EXPECT_EQ(owner.mPaletteGroupPtrs.GetSize(), 4);
    owner.RemoveGroup(extra->miUniqueID, false);
    EXPECT_EQ(owner.mPaletteGroupPtrs.GetSize(), 3);
    EXPECT_EQ(palette->mGroupMembershipUID, owner.mDefaultPaletteGroupID);
    EXPECT_EQ(accent->mGroupMembershipUID, owner.mDefaultPaletteGroupID);

    owner.mDefaultPaletteGroupID = 999;
    EXPECT_EQ(owner.GetDefaultGroup(), owner.mPaletteGroupPtrs[0].Get());
}

TEST(ActingPaletteClassTest, RandomGroupsFollowTheWeights)
{
    ActingPaletteClass owner;
    ActingPaletteGroup* second = owner.AddGroup(String("second"));
    owner.mPaletteGroupPtrs[0]->mWeight = 0.0f;
    second->mWeight = 0.0f;
    EXPECT_EQ(owner.GetRandomGroup(false), owner.mPaletteGroupPtrs[0].Get());

    owner.mPaletteGroupPtrs[0]->mWeight = 1.0f;
    second->mWeight = 3.0f;
    GetScriptRandomGenerator().Seed(1, 2, 3, 4);
    int first = 0;
    for (int i = 0; i < 4000; ++i)
        first += owner.GetRandomGroup(false) == owner.mPaletteGroupPtrs[0].Get() ? 1 : 0;
    EXPECT_NEAR(first, 1000, 120);

    ActingPaletteGroup* kept = owner.GetRandomGroup(true);
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(owner.GetRandomGroup(true), kept);
    EXPECT_EQ(owner.GetRandomGroup(false), kept);
    EXPECT_EQ(owner.miRandomGroupID, -1);
}

// A class of two groups, a palette with two resources and overrides, and an accent palette.
void BuildActingClass(ActingPaletteClass& owner)
{
    owner.mName = "calm";
    owner.mAlternateNames.Push(String("relaxed"));
    owner.SetFadeTime(0.5f);
    ActingPaletteGroup* angry = owner.AddGroup(String("angry"));
    angry->mWeight = 2.0f;
    ActingPaletteGroup::ActingPaletteTransition transition;
    transition.mTransition = "calm";
    angry->mTransitions.push_back(transition);
    ActingPalette* palette = owner.AddPalette();
    palette->mName = "talk";
    palette->mGroupMembershipUID = angry->miUniqueID;
    palette->SetPriority(12);
    palette->AddResource(Symbol("wave.anm"), GetMetaClassDescription<Animation>());
    palette->AddResource(Symbol("nod.anm"), GetMetaClassDescription<Animation>())->mValidIntensityRange = {0.5f, 1.0f};
    palette->mResourcePtrs[1]->SetPreDelay(0.125f);
    ActingAccentPalette* accent = owner.AddAccentPalette();
    accent->mName = "blink";
    accent->mRandomChance = 0.25f;
}

TEST(ActingPaletteClassStoredFormTest, WritesReadsAndWritesTheSameBytes)
{
    ActingPaletteClass owner;
    BuildActingClass(owner);
    int32_t result = eMetaOp_Fail;
    const Bytes written = WriteObject(owner, &result);
    ASSERT_EQ(result, eMetaOp_Succeed);

    ActingPaletteClass back;
    ASSERT_EQ(ReadObject(written, back), eMetaOp_Succeed);
    EXPECT_EQ(back.mName, String("calm"));
    ASSERT_EQ(back.mPaletteGroupPtrs.GetSize(), 2);
    EXPECT_EQ(back.mPaletteGroupPtrs[1]->mName, String("angry"));
    EXPECT_EQ(back.mPaletteGroupPtrs[1]->mTransitions.size(), 1u);
    ASSERT_EQ(back.mPalettePtrs.GetSize(), 1);
    ActingPalette* palette = back.mPalettePtrs[0];
    EXPECT_EQ(palette->miUniqueID, owner.mPalettePtrs[0]->miUniqueID);
    EXPECT_EQ(palette->mGroupMembershipUID, back.mPaletteGroupPtrs[1]->miUniqueID);
    ASSERT_EQ(palette->mResourcePtrs.GetSize(), 2);
    EXPECT_EQ(palette->mResourcePtrs[1]->mResource.GetName(), Symbol("nod.anm"));
    EXPECT_FLOAT_EQ(palette->mResourcePtrs[1]->mValidIntensityRange.min, 0.5f);
    // Values fall back through the chain rebuilt by the second pass.
    EXPECT_EQ(palette->GetPriority(), 12);
    EXPECT_FLOAT_EQ(palette->mResourcePtrs[1]->GetPreDelay(), 0.125f);
    EXPECT_FLOAT_EQ(palette->mResourcePtrs[0]->GetFadeTime(), 0.5f);
    ASSERT_EQ(back.mAccentPalettePtrs.GetSize(), 1);
    EXPECT_FLOAT_EQ(back.mAccentPalettePtrs[0]->mRandomChance, 0.25f);
    EXPECT_EQ(back.GetNextUniqueID(false), owner.GetNextUniqueID(false));
    EXPECT_EQ(WriteObject(back), written);
}

TEST(ActingPaletteClassStoredFormTest, CopiesAndMovesKeepOneOwnerPerObject)
{
    ActingPaletteClass owner;
    BuildActingClass(owner);
    ActingPaletteClass copy(owner);
    ASSERT_EQ(copy.mPalettePtrs.GetSize(), 1);
    EXPECT_NE(copy.mPalettePtrs[0].Get(), owner.mPalettePtrs[0].Get());
    EXPECT_NE(copy.mPalettePtrs[0]->mResourcePtrs[0], owner.mPalettePtrs[0]->mResourcePtrs[0]);
    EXPECT_EQ(copy.mPalettePtrs[0]->miUniqueID, owner.mPalettePtrs[0]->miUniqueID);
    EXPECT_EQ(copy.mPalettePtrs[0]->GetPriority(), 12);
    EXPECT_EQ(copy.miUniqueID, owner.miUniqueID);

    ActingPalette* held = copy.mPalettePtrs[0];
    ActingPaletteClass moved(std::move(copy));
    EXPECT_EQ(moved.mPalettePtrs[0].Get(), held);
    EXPECT_EQ(copy.mPalettePtrs.GetSize(), 0);
    EXPECT_EQ(copy.mPaletteGroupPtrs.GetSize(), 0);
}

TEST(ActingPaletteClassStoredFormTest, ReadsRepairWhatTheStoredClassLacks)
{
    ActingPaletteClass owner;
    ActingPalette* palette = owner.AddPalette();
    palette->mOverrunAllowed.mVal = 5;
    palette->miUniqueID = 0;
    ActingPalette* twin = owner.AddPalette();
    ActingPalette* third = owner.AddPalette();
    third->miUniqueID = twin->miUniqueID;
    const Bytes written = WriteObject(owner);
    ActingPaletteClass back;
    ReadStreamWith(written, [&](MetaStream& stream) {
        EXPECT_EQ(MetaSerializeObject(&stream, &back, GetMetaClassDescription<ActingPaletteClass>()), eMetaOp_Succeed);
        EXPECT_NE(stream.GetStreamFlags() & eMetaStreamFlag_Converted, 0u);
        return 0;
    });
    ASSERT_EQ(back.mPalettePtrs.GetSize(), 3);
    EXPECT_EQ(back.mPalettePtrs[0]->mOverrunAllowed.mVal, 1);
    EXPECT_GT(back.mPalettePtrs[0]->miUniqueID, 0);
    // A stored id held twice is given to the first only.
    EXPECT_EQ(back.mPalettePtrs[1]->miUniqueID, twin->miUniqueID);
    EXPECT_NE(back.mPalettePtrs[2]->miUniqueID, twin->miUniqueID);
    EXPECT_NE(back.mPalettePtrs[2]->miUniqueID, back.mPalettePtrs[0]->miUniqueID);
}

TEST(ActingPaletteClassStoredFormTest, OverrideBlocksWithoutTheMarkerAreTheOlderLayout)
{
    PropertySet older;
    older.SetKeyValue(ActingKeys::Priority(), int32_t{3});
    const Bytes written = WriteObject(older);
    ActingResource resource;
    ASSERT_EQ(ReadStreamWith(written,
                             [&](MetaStream& stream) {
                                 return ActingOwnerSerialize(&resource,
                                                             GetMetaClassDescription<ActingOverridablePropOwner>(),
                                                             nullptr, &stream);
                             }),
              eMetaOp_Succeed);
    EXPECT_EQ(resource.GetPriority(), 3);
}
} // namespace
