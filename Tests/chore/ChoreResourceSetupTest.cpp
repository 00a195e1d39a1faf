// A resource given its name: the played object's length and control values, the defaults when the
// object cannot be had, its property keys (enabled rule, clip filter) and its copies.

#include <gtest/gtest.h>

#include "animation/KeyframedValue.h"
#include "chore/ChoreKeys.h"
#include "chore/ChoreTestSupport.h"
#include "chore/ClipResourceFilter.h"
#include "language/LanguageRes.h"
#include "language/LanguageResource.h"
#include "scene/logic/Rules.h"
#include "sound/SoundData.h"
#include "sound/SoundEventData.h"

namespace
{
void ExpectDefaultControlValue(const AnimationValueInterfaceBase* value, Symbol name, int32_t kind)
{
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->mName, name);
    EXPECT_EQ(value->GetValueKind(), kind);
    EXPECT_TRUE(value->mFlags.Test(kChoreControlValueFlag));
    const auto* keyed = dynamic_cast<const KeyframedValue<float>*>(value);
    ASSERT_NE(keyed, nullptr);
    EXPECT_EQ(keyed->mMinVal, 0.0f);
    EXPECT_EQ(keyed->mMaxVal, 1.0f);
    EXPECT_EQ(keyed->mSamples.GetSize(), 0);
}
} // namespace

TEST(ChoreResourceSetupTest, AResourceWithoutAnObjectGetsNoLengthAndTheDefaultValuesAfterItsOwn)
{
    ChoreResource resource;
    resource.AddControlValue(Symbol("other"), 6);
    resource.SetResourceName(Symbol("missing.anm"), GetMetaClassDescription<Animation>(), false);
    EXPECT_EQ(resource.mResName, Symbol("missing.anm"));
    EXPECT_EQ(resource.mResLength, 0.0f);
    const DCArray<Ptr<AnimationValueInterfaceBase>>& values = resource.mControlAnimation.mValues;
    ASSERT_EQ(values.GetSize(), 3);
    EXPECT_EQ(values[0]->mName, Symbol("other"));
    EXPECT_EQ(values[0]->GetValueKind(), 6);
    ExpectDefaultControlValue(values[1].Get(), ChoreKeys::kTime, kChoreTimeValueKind);
    ExpectDefaultControlValue(values[2].Get(), ChoreKeys::kContribution, kChoreContributionValueKind);

    // A second set-up finds both and adds nothing.
    EXPECT_EQ(EnsureTimeAndContributionValues(nullptr, nullptr, nullptr, &resource), eMetaOp_Succeed);
    EXPECT_EQ(values.GetSize(), 3);
}

TEST(ChoreResourceSetupTest, AnExistingTimeValueOfAnyTypeIsKept)
{
    ChoreResource resource;
    auto* time = new KeyframedValue<Vector3>();
    time->mName = ChoreKeys::kTime;
    resource.mControlAnimation.mValues.Push(Ptr<AnimationValueInterfaceBase>(time));
    EnsureTimeAndContributionValues(nullptr, nullptr, nullptr, &resource);
    ASSERT_EQ(resource.mControlAnimation.mValues.GetSize(), 2);
    EXPECT_EQ(resource.GetControlValue(ChoreKeys::kTime, 0), time);
    ExpectDefaultControlValue(resource.mControlAnimation.mValues[1].Get(), ChoreKeys::kContribution,
                              kChoreContributionValueKind);
}

TEST(ChoreResourceSetupTest, NameOnlyAndAgentResourcesLeaveLengthAndValuesAlone)
{
    ChoreResource nameOnly;
    nameOnly.SetResourceName(Symbol("missing.anm"), GetMetaClassDescription<Animation>(), true);
    EXPECT_EQ(nameOnly.mResName, Symbol("missing.anm"));
    EXPECT_EQ(nameOnly.mResLength, 2.0f);
    EXPECT_EQ(nameOnly.mControlAnimation.mValues.GetSize(), 0);

    ChoreResource agent;
    agent.SetAgentResource(true);
    agent.SetResourceName(Symbol("Hero"), nullptr, false);
    EXPECT_EQ(agent.mResLength, 2.0f);
    EXPECT_TRUE(agent.mhObject.IsNull());
    EXPECT_EQ(agent.mControlAnimation.mValues.GetSize(), 0);
}

TEST(ChoreResourceSetupTest, ALoadableObjectGivesItsLengthAndAChoreItsMasterCutLength)
{
    ListedChore played("played.chore");
    played.chore.mLength = 6.5f;
    ChoreResource resource;
    resource.SetResourceName(Symbol("played.chore"), GetMetaClassDescription<Chore>(), false);
    EXPECT_EQ(resource.mhObject.GetObject(), &played.chore);
    EXPECT_EQ(resource.mResLength, 6.5f);
    EXPECT_NE(resource.GetControlValue(ChoreKeys::kTime, 0), nullptr);
    EXPECT_TRUE(resource.HasNoAudio()); // a chore of no resources plays no audio
}

TEST(ChoreResourceSetupTest, SoundsAndLinesThatCannotBeLoadedCountAsAudio)
{
    // Each name is a record of one type.
    struct Case
    {
        const char* mName;
        MetaClassDescription* mType;
        bool mNoAudio;
    };
    const Case cases[] = {
        {"missing.wav", GetMetaClassDescription<SoundData>(), false},
        {"missing.event", GetMetaClassDescription<SoundEventData>(), false},
        {"missing.lang", GetMetaClassDescription<LanguageRes>(), false},
        {"missing.old.lang", GetMetaClassDescription<LanguageResource>(), false},
        {"missing.anm", GetMetaClassDescription<Animation>(), true},
        {"missing.chore", GetMetaClassDescription<Chore>(), true},
        {"untyped", nullptr, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mName);
        Chore chore;
        chore.AddResource(Symbol(c.mName), c.mType, 0, HandleBase());
        EXPECT_EQ(chore.GetResource(0)->HasNoAudio(), c.mNoAudio);
        EXPECT_EQ(chore.HasNoAudio(), c.mNoAudio);
    }
}

TEST(ChoreResourceSetupTest, TheEnabledRuleKeyIsMadeOnFirstAsk)
{
    ChoreResource resource;
    EXPECT_FALSE(resource.HasEnabledRule());
    Rule* rule = resource.GetEnabledRule();
    ASSERT_NE(rule, nullptr);
    EXPECT_TRUE(rule->mFlags.Test(Rule::eFlag_NoRuntimeProps));
    EXPECT_TRUE(resource.HasEnabledRule());
    EXPECT_EQ(resource.GetEnabledRule(), rule);

    ChoreResource wrongType;
    wrongType.mResourceProperties.SetKeyValue(ChoreKeys::kEnabledRule, 3.0f);
    EXPECT_TRUE(wrongType.HasEnabledRule());
    EXPECT_EQ(wrongType.GetEnabledRule(), nullptr);
}

TEST(ChoreResourceSetupTest, OnlyClipResourcesHandOutTheirClipFilter)
{
    ChoreResource resource;
    PerAgentClipResourceFilter filter;
    filter.mbExclusiveMode = true;
    resource.mResourceProperties.SetKeyValue(ChoreKeys::kClipResourceFilter, filter);
    EXPECT_EQ(resource.GetClipResourceFilter(), nullptr);
    resource.mFlags.Set(ChoreResource::eFlag_Clip);
    PerAgentClipResourceFilter* stored = resource.GetClipResourceFilter();
    ASSERT_NE(stored, nullptr);
    EXPECT_TRUE(stored->mbExclusiveMode);

    ChoreResource wrongType;
    wrongType.mFlags.Set(ChoreResource::eFlag_Clip);
    wrongType.mResourceProperties.SetKeyValue(ChoreKeys::kClipResourceFilter, 1);
    EXPECT_EQ(wrongType.GetClipResourceFilter(), nullptr);
}

TEST(ChoreResourceSetupTest, ACopiedEmbeddedResourceTakesItsOwnLock)
{
    Animation* object = nullptr;
    HandleBase owned = NewOwnedRecord<Animation>("copied.anm", &object);
    HandleObjectInfo* record = owned.GetHandleObjectInfo();
    Chore chore;
    ChoreResource* original =
        chore.GetResource(chore.AddResource(Symbol("copied.anm"), nullptr, Chore::eAdd_Embedded, owned));
    ASSERT_TRUE(original->mbEmbedded);
    EXPECT_EQ(record->GetLockCount(), 1);
    {
        ChoreResource copy(*original);
        EXPECT_EQ(copy.mhObject, original->mhObject);
        EXPECT_EQ(record->GetLockCount(), 2);
    }
    EXPECT_EQ(record->GetLockCount(), 1);
    EXPECT_EQ(record->GetObject(), object); // the copy's release left the original's object alone
    chore.RemoveResource(0);
    EXPECT_EQ(record->GetLockCount(), 0);
    EXPECT_EQ(record->GetObject(), nullptr);
}
