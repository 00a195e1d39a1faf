// An agent whose chore agent asks to be attached: attached to its target while the chore plays,
// detached (or left attached) when it stops; and which values the agent instance refuses.

#include "ChorePlaybackSupport.h"

#include "animation/AnimationMixerBase.h"
#include "animation/BlockingValue.h"
#include "scene/agent/LocationInfo.h"

namespace choreplaytest
{
namespace
{
const Symbol kCapLocation("Scene: Location Info");

class ChoreAttachmentPlaybackTest : public ChorePlaybackTest
{
protected:
    // The location the agent's runtime set gives (through its parents); null when none.
    static const LocationInfo* LocationOf(Agent* agent)
    {
        return agent->GetRuntimeProps()->GetKeyValue<LocationInfo>(kCapLocation);
    }
};
} // namespace

TEST_F(ChoreAttachmentPlaybackTest, TheAgentIsAttachedWhileTheChorePlays)
{
    struct Case
    {
        const char* mAttachTo;
        bool mLeaveAttached;
        const char* mWhilePlaying;
        const char* mAfterwards;
    };
    const Case cases[] = {
        {"Prop", false, "Prop", ""},
        {"PROP", true, "Prop", "Prop"},
        {"NoThInG", false, "", ""},
        {"Missing", false, "Stand", ""},
    };
    AddAgent("Prop");
    AddAgent("Stand");
    int run = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mAttachTo);
        Agent* hero = AddAgent(("Hero" + std::to_string(++run)).c_str());
        LocationInfo start;
        start.mAttachmentAgent = "Stand";
        hero->GetRuntimeProps()->SetKeyValue<LocationInfo>(kCapLocation, start);
        Chore* chore = AddChore("cap_attach" + std::to_string(run) + ".chore", 1.0f);
        ChoreAgent* choreAgent = chore->GetAgent(chore->AddAgent(hero->GetName()));
        choreAgent->mAttachment.mbDoAttach = true;
        choreAgent->mAttachment.mAttachTo = c.mAttachTo;
        choreAgent->mAttachment.mbAttachPreserveWorldPos = false;
        choreAgent->mAttachment.mAttachPos = Vector3(1.0f, 2.0f, 3.0f);
        choreAgent->mAttachment.mbLeaveAttachedWhenComplete = c.mLeaveAttached;

        Ptr<PlaybackController> controller = Play(*chore);
        ASSERT_NE(LocationOf(hero), nullptr);
        EXPECT_EQ(std::string(LocationOf(hero)->mAttachmentAgent.c_str()), c.mWhilePlaying);
        if (std::string(c.mWhilePlaying) == "Prop")
        {
            EXPECT_EQ(LocationOf(hero)->mInitialLocalTransform.mTrans, Vector3(1.0f, 2.0f, 3.0f));
        }
        controller->Stop();
        controller->Complete();
        const LocationInfo* after = LocationOf(hero);
        EXPECT_EQ(after != nullptr ? std::string(after->mAttachmentAgent.c_str()) : std::string(), c.mAfterwards);
    }
}

TEST_F(ChoreAttachmentPlaybackTest, ControlCurvesAndPlacementValuesNeverReachTheMixers)
{
    AddAgent("Hero");
    AddAnimation("cap_values.anm", "Wave", 1.0f);
    Animation* animation = Handle<Animation>(scenetest::LocatorAddress("cap_values.anm")).GetObject();
    ASSERT_NE(animation, nullptr);
    animmanagertest::AddRootMotionValue(animation, 0);
    auto* curve = new KeyframedValue<float>();
    curve->mName = Symbol("contribution");
    animation->mValues.Push(Ptr<AnimationValueInterfaceBase>(curve));

    struct Case
    {
        uint32_t mAgentFlags;
        std::vector<const char*> mMixed;
    };
    const Case cases[] = {
        {0, {"Wave", "root"}},
        {ChoreAgent::eFlag_NoPlacementValues, {"Wave"}},
    };
    int run = 0;
    for (const Case& c : cases)
    {
        Chore* chore = AddChore("cap_values" + std::to_string(++run) + ".chore", 1.0f);
        AddAnimationResource(*chore, "Hero", "cap_values.anm", {}, {});
        chore->GetAgent(0)->mFlags.Set(c.mAgentFlags);
        Ptr<PlaybackController> controller = Play(*chore);
        const Animation& mixed = GetChoreInst(*controller)->GetAgentInsts().GetHead()->mAnimation;
        std::vector<std::string> names;
        for (int32_t i = 0; i < mixed.mValues.GetSize(); ++i)
            names.push_back(mixed.mValues[i]->mName.AsString());
        std::vector<std::string> expected;
        for (const char* name : c.mMixed)
            expected.push_back(Symbol(name).AsString());
        EXPECT_EQ(names, expected) << run;
    }
}

TEST_F(ChoreAttachmentPlaybackTest, AnAbsoluteNodeTrackPlaysInsideTheResourcesOffsetWrapper)
{
    AddAgent("Hero");
    AddAnimation("cap_absolute.anm", "Wave", 1.0f);
    Animation* animation = Handle<Animation>(scenetest::LocatorAddress("cap_absolute.anm")).GetObject();
    ASSERT_NE(animation, nullptr);
    AnimationValueInterfaceBase* track = animmanagertest::AddRootMotionValue(animation, 0);
    track->mName = Symbol("absoluteNode");

    // The offset is the resource's own "absoluteNode" control value (kind 7); without it the track
    // plays bare.
    for (const bool offset : {false, true})
    {
        SCOPED_TRACE(offset);
        Chore* chore = AddChore(offset ? "cap_absolute_offset.chore" : "cap_absolute_bare.chore", 1.0f);
        ChoreResource* resource = AddAnimationResource(*chore, "Hero", "cap_absolute.anm", {}, {});
        if (offset)
        {
            auto* control = new KeyframedValue<Transform>();
            control->mName = Symbol("absoluteNode");
            control->SetMixFlags(7);
            resource->GetControlAnimation().mValues.Push(Ptr<AnimationValueInterfaceBase>(control));
        }
        Ptr<PlaybackController> controller = Play(*chore);
        const Animation& mixed = GetChoreInst(*controller)->GetAgentInsts().GetHead()->mAnimation;
        AnimationValueInterfaceBase* mixer = mixed.FindValue(track->mName, nullptr, 0, 0);
        ASSERT_NE(mixer, nullptr);
        ASSERT_NE(mixer->AsMixerBase(), nullptr);
        const AnimationMixerValueInfo* entry = mixer->AsMixerBase()->mInactiveValues.mpHead != nullptr
                                                   ? mixer->AsMixerBase()->mInactiveValues.mpHead
                                                   : mixer->AsMixerBase()->mActiveValues.mpHead;
        ASSERT_NE(entry, nullptr);
        const bool wrapped = entry->mpValue->GetMetaClassDescription() == GetMetaClassDescription<BlockingValue>();
        EXPECT_EQ(wrapped, offset);
        EXPECT_EQ(wrapped ? static_cast<BlockingValue*>(entry->mpValue)->mpChildValue : entry->mpValue, track);
        Frame(0.1f);
    }
}

TEST_F(ChoreAttachmentPlaybackTest, ResourceGroupsLetNonSkeletonValuesThroughOnlyWhenAsked)
{
    AddAgent("Hero");
    AddAnimation("cap_groups.anm", "Wave", 1.0f);
    struct Case
    {
        bool mGroups;
        uint32_t mAgentFlags;
        int32_t mMixed;
    };
    const Case cases[] = {{false, 0, 1}, {true, 0, 0}, {true, ChoreAgent::eFlag_NonSkeletonInGroups, 1}};
    int run = 0;
    for (const Case& c : cases)
    {
        Chore* chore = AddChore("cap_groups" + std::to_string(++run) + ".chore", 1.0f);
        ChoreResource* resource = AddAnimationResource(*chore, "Hero", "cap_groups.anm", {}, {});
        if (c.mGroups)
            resource->mResourceGroupInclude[String("upper")] = 1.0f;
        chore->GetAgent(0)->mFlags.Set(c.mAgentFlags);
        Ptr<PlaybackController> controller = Play(*chore);
        EXPECT_EQ(GetChoreInst(*controller)->GetAgentInsts().GetHead()->mAnimation.mValues.GetSize(), c.mMixed) << run;
    }
}
} // namespace choreplaytest
