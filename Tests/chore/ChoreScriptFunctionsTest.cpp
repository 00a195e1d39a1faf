// Chores from scripts: playing with priorities and per-play renaming, the global remap, the
// queries and edits of chore resources, attachments and their keys, blocking keys, and edits
// refused while an instance of the chore is alive.

#include "ChorePlaybackSupport.h"

#include <cmath>

#include "animation/AnimOrChore.h"
#include "core/math/Quaternion.h"
#include "properties/EnginePropertyKeys.h"
#include "properties/PropertySet.h"
#include "scene/agent/LocationInfo.h"
#include "script/host/ScriptManager.h"
#include "support/ConsoleCapture.h"

namespace choreplaytest
{
namespace
{
class ChoreScriptFunctionsTest : public ChorePlaybackTest
{
protected:
    void SetUp() override
    {
        ChorePlaybackTest::SetUp();
        BootScripting(false, false);
        mHero = AddAgent("Hero");
        AddAnimation("csf_wave.anm", "Wave", 1.0f);
        mChore = AddChore("csf.chore", 2.0f);
        AddAnimationResource(*mChore, "Hero", "csf_wave.anm", {}, {});
        mChore->AddAgent(String("Sidekick"));
    }

    void TearDown() override
    {
        ClearChoreAgentRemap();
        ShutdownScripting();
        ChorePlaybackTest::TearDown();
    }

    static std::string Run(const std::string& chunk) { return scenetest::FirstScriptResult(chunk.c_str()); }

    // The chore controller made last (its resources' controllers come after it).
    static PlaybackController* NewestController()
    {
        PlaybackController* last = nullptr;
        for (PlaybackController* c = PlaybackController::GetFirstController(); c != nullptr;
             c = PlaybackController::NextController(c))
            if (HasChoreInst(*c))
                last = c;
        return last;
    }

    ChoreAgent* Agent(const char* name) const { return mChore->GetAgent(mChore->FindAgentIndex(Symbol(name))); }

    Chore* mChore = nullptr;
    ::Agent* mHero = nullptr;
};
} // namespace

TEST_F(ChoreScriptFunctionsTest, ChorePlayReadsItsPriorityAndRemapPairs)
{
    struct Case
    {
        const char* mArguments;
        int32_t mPriority;
        std::vector<std::pair<std::string, std::string>> mRemapped;
    };
    const std::vector<Case> cases = {
        {"", 100, {}},
        {", 5.9", 5, {}},
        {", 0, 'Sidekick', 'Hero', 'x'", 0, {{"Sidekick", "Hero"}}},
        {", 1, 'Sidekick', 'Nobody', 'Sidekick', 'Hero'", 1, {{"Sidekick", "Hero"}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mArguments);
        EXPECT_EQ(Run(std::string("return type(ChorePlay('csf'") + c.mArguments + "))"), "table");
        PlaybackController* controller = NewestController();
        ASSERT_NE(controller, nullptr);
        EXPECT_EQ(controller->mPriority, c.mPriority);
        EXPECT_TRUE(controller->IsPlaying());
        EXPECT_FALSE(controller->mFlags.Test(PlaybackController::eController_Looping));
        EXPECT_EQ(controller->mName, Symbol("csf.chore"));
        ChoreInst* inst = GetChoreInst(*controller);
        ASSERT_NE(inst, nullptr);
        for (const auto& [from, to] : c.mRemapped)
            EXPECT_EQ(inst->RemapAgentName(String(from.c_str()), false), String(to.c_str()));
        EXPECT_EQ(inst->RemapAgentName(String("x"), false), String("x"));
    }
    EXPECT_EQ(Run("return tostring(ChorePlay('no_such'))"), "nil");
}

TEST_F(ChoreScriptFunctionsTest, TheGlobalRemapTakesEvenPairsOnly)
{
    Run("ChoreSetAgentRemap('Sidekick', 'Hero')");
    EXPECT_EQ(GetChoreAgentRemap().size(), 1u);
    Run("ChoreSetAgentRemap('a', 'b', 'c')");
    EXPECT_TRUE(GetChoreAgentRemap().empty());
    Run("ChoreSetAgentRemap('Sidekick', 'Hero')");
    Run("ChoreSetAgentRemap()");
    EXPECT_TRUE(GetChoreAgentRemap().empty());
}

TEST_F(ChoreScriptFunctionsTest, QueriesReadTheChore)
{
    mChore->mFlags.mFlags = Chore::eFlag_ResetNavCamsOnExit | Chore::eFlag_EndPause;
    struct Case
    {
        const char* mChunk;
        const char* mResult;
    };
    const Case cases[] = {
        {"local t = ChoreGetAgents('csf') return t[0] .. ',' .. t[1] .. ',' .. tostring(t[2])", "Hero,Sidekick,nil"},
        {"local t = ChoreGetAgentNames('csf') return #t .. ',' .. t[1] .. ',' .. t[2]", "2,Hero,Sidekick"},
        {"return ChoreGetLength('csf')", "2"},
        {"return tostring(ChoreGetResetNavCamsOnExit('csf'))", "true"},
        {"return tostring(ChoreGetBackgroundFade('csf'))", "false"},
        {"return tostring(ChoreGetBackgroundLoop('csf'))", "false"},
        {"return tostring(ChoreGetEndPause('csf'))", "true"},
        {"return tostring(ChoreGetCut('csf', 'any'))", "nil"},
        {"return type(ChoreGetMasterCut('csf'))", "table"},
        {"return tostring(ChoreGetAgents('no_such'))", "nil"},
        {"return ChoreGetLength('no_such')", "0"},
        {"return tostring(ChoreGetEndPause('no_such'))", "false"},
        {"return tostring(ChoreSetLength('no_such', 3))", "false"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Run(c.mChunk), c.mResult) << c.mChunk;
    EXPECT_EQ(Run("return tostring(ChoreSetLength('csf', 3.5))"), "true");
    EXPECT_FLOAT_EQ(mChore->mLength, 3.5f);
}

TEST_F(ChoreScriptFunctionsTest, AttachmentsAreReadAndWritten)
{
    Run("ChoreSetAttachmentAgent('csf', 'hero', 'Prop', 'hand')");
    const ChoreAgent::Attachment& attachment = Agent("Hero")->mAttachment;
    EXPECT_TRUE(attachment.mbDoAttach);
    EXPECT_EQ(Run("local t = ChoreGetAgentAttachment('csf', 'Hero') return t[1] .. ':' .. t[2]"), "Prop:hand");
    Run("ChoreSetAttachmentAgent('csf', 'Hero', '', 'node')");
    EXPECT_FALSE(attachment.mbDoAttach);
    EXPECT_EQ(attachment.mAttachToNode, String("node"));
    EXPECT_EQ(Run("return tostring(ChoreGetAgentAttachment('csf', 'Hero'))"), "nil");
    // Attached to an empty name: no attachment to report.
    Agent("Hero")->mAttachment.mbDoAttach = true;
    EXPECT_EQ(Run("return tostring(ChoreGetAgentAttachment('csf', 'Hero'))"), "nil");

    Run("ChoreSetAttachmentPosition('csf', 'Hero', 1, 2, 3)");
    EXPECT_EQ(attachment.mAttachPos, Vector3(1.0f, 2.0f, 3.0f));
    Run("ChoreSetAttachmentRotation('csf', 'Hero', 0, 90, 0)");
    const Vector3 turned = RotateVector(Vector3(1.0f, 0.0f, 0.0f), attachment.mAttachQuat);
    EXPECT_NEAR(turned.x, 0.0f, 1e-5f);
    EXPECT_NEAR(std::fabs(turned.z), 1.0f, 1e-5f);
    Run("ChoreSetAttachmentQuaternion('csf', 'Hero', 0, 0, 0, 0)");
    EXPECT_EQ(attachment.mAttachQuat.w, 1.0f);
    Run("ChoreSetAttachmentQuaternion('csf', 'Hero', 0, 0, 2, 0)");
    EXPECT_FLOAT_EQ(attachment.mAttachQuat.z, 1.0f);
    Run("ChoreSetAttachmentPreserveWorldPos('csf', 'Hero', false)");
    Run("ChoreSetAttachmentLeaveAttached('csf', 'Hero', true)");
    EXPECT_FALSE(attachment.mbAttachPreserveWorldPos);
    EXPECT_TRUE(attachment.mbLeaveAttachedWhenComplete);
}

TEST_F(ChoreScriptFunctionsTest, AttachmentKeysAreSortedAndKeptAtEqualTimes)
{
    // The agent's own resource holds its attachment keys.
    const int32_t own = mChore->AddResource(Symbol("Hero"), nullptr, Chore::eAdd_AgentResource, HandleBase());
    Agent("Hero")->AddResource(own);
    Run("ChoreAddAttachmentKey('csf', 'Hero', 1.0, '', '')");
    Run("ChoreAddAttachmentKey('csf', 'Hero', 1.0, '', '', 2)");
    Run("ChoreAddAttachmentKey('csf', 'Hero', 0.5, '', '', 0, true, Vector(1, 2, 3), {x = 0, y = 0, z = 0, w = 1})");
    ChoreResource* resource = Agent("Hero")->GetAgentResource();
    ASSERT_EQ(resource, mChore->GetResource(own));
    auto* track = dynamic_cast<KeyframedValue<LocationInfo>*>(
        resource->GetControlAnimation().FindValue(Symbol("Scene: Location Info"), nullptr, 0, 0));
    ASSERT_NE(track, nullptr);
    EXPECT_EQ(track->GetValueKind(), 5);
    EXPECT_TRUE(track->mFlags.Test(0x400000));
    ASSERT_EQ(track->mSamples.GetSize(), 3);
    EXPECT_EQ(track->mSamples[0].mTime, 0.5f);
    EXPECT_EQ(track->mSamples[0].mTangentMode, eTangentStepped);
    EXPECT_EQ(track->mSamples[0].mValue.mInitialLocalTransform.mTrans, Vector3(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(track->mSamples[1].mTime, 1.0f);
    EXPECT_EQ(track->mSamples[2].mTime, 1.0f);
}

TEST_F(ChoreScriptFunctionsTest, BlockingKeysMakeTheBlockingResourceWhenMissing)
{
    const int32_t before = mChore->GetNumResources();
    EXPECT_EQ(Run("return tostring(ChoreGetBlockingKeysTable('csf', 'Sidekick'))"), "nil");
    ASSERT_EQ(mChore->GetNumResources(), before + 1);
    EXPECT_EQ(mChore->GetResource(before)->mResName, Symbol("Sidekick blocking"));

    auto* track = new KeyframedValue<Transform>();
    track->SetMixFlags(4);
    track->AddSample(0.0f, Transform(Quaternion(), Vector3(1.0f, 2.0f, 3.0f)), eTangentKnot);
    mChore->GetResource(before)->GetControlAnimation().mValues.Push(Ptr<AnimationValueInterfaceBase>(track));
    EXPECT_EQ(Run("local t = ChoreGetBlockingKeysTable('csf', 'Sidekick') return table.concat(t, ',')"),
              "0,2,1,2,3,0,0,0,1");
}

TEST_F(ChoreScriptFunctionsTest, PropertyKeysAreListedAsTimeModeAndTextFromTheAgentsOwnResource)
{
    // Without the agent's own resource, or the agent, or a keyed value: nil.
    EXPECT_EQ(Run("return tostring(ChoreGetPropertyKeysAsStrings('csf', 'Sidekick', 'Volume'))"), "nil");
    EXPECT_EQ(Run("return tostring(ChoreGetPropertyKeysAsStrings('csf', 'Nobody', 'Volume'))"), "nil");
    ChoreResource* own =
        mChore->GetResource(mChore->AddResource(Symbol("Sidekick"), nullptr, Chore::eAdd_AgentResource, HandleBase()));
    Agent("Sidekick")->AddResource(mChore->GetNumResources() - 1);
    auto* volume = new KeyframedValue<float>();
    volume->mName = Symbol("Volume");
    own->GetControlAnimation().mValues.Push(Ptr<AnimationValueInterfaceBase>(volume));
    EXPECT_EQ(Run("return tostring(ChoreGetPropertyKeysAsStrings('csf', 'Sidekick', 'Volume'))"), "nil");

    // Tangent modes as stored (1 stepped, 2 knot); values in the float type's text form.
    volume->AddSample(0.5f, 0.25f, eTangentStepped);
    volume->AddSample(1.5f, 2.0f, eTangentKnot);
    EXPECT_EQ(Run("local t = ChoreGetPropertyKeysAsStrings('csf', 'Sidekick', 'volume') "
                  "return #t .. ':' .. t[1] .. ',' .. t[2] .. ',' .. type(t[3]) .. t[3] .. ',' .. t[4] .. ',' .. "
                  "t[5] .. ',' .. type(t[6]) .. t[6]"),
              "6:0.5,1,string0.250000,1.5,2,string2.000000");
    EXPECT_EQ(Run("return tostring(ChoreGetPropertyKeysAsStrings('csf', 'Sidekick', 'Pitch'))"), "nil");
}

TEST_F(ChoreScriptFunctionsTest, EditsAreRefusedWhileAnInstanceLives)
{
    ConsoleCapture console;
    ASSERT_EQ(Run("c = ChorePlay('csf') return type(c)"), "table");
    const int32_t resources = mChore->GetNumResources();
    const int32_t values = mChore->GetResource(0)->GetControlAnimation().mValues.GetSize();
    auto* extra = new KeyframedValue<float>();
    extra->mName = Symbol("Extra");
    mChore->GetResource(0)->GetControlAnimation().mValues.Push(Ptr<AnimationValueInterfaceBase>(extra));

    EXPECT_EQ(Run("return tostring(ChoreRemoveAgent('csf', 'Sidekick'))"), "false");
    Run("ChoreResourceRemoveAnimatedValue('csf', 0, 'Extra')");
    EXPECT_EQ(mChore->GetNumAgents(), 2);
    EXPECT_EQ(mChore->GetResource(0)->GetControlAnimation().mValues.GetSize(), values + 1);
    EXPECT_EQ(console.TextsOf("ScriptError").size(), 2u);

    // Once the instance is gone the same edits go through.
    PlaybackController* controller = NewestController();
    ASSERT_TRUE(RemoveChoreInst(*controller));
    EXPECT_EQ(Run("return tostring(ChoreRemoveAgent('csf', 'Sidekick'))"), "true");
    EXPECT_EQ(mChore->GetNumAgents(), 1);
    Run("ChoreResourceRemoveAnimatedValue('csf', 0, 'Extra')");
    EXPECT_EQ(mChore->GetResource(0)->GetControlAnimation().mValues.GetSize(), values);
    // Outside the resources and without the agent: nothing.
    Run("ChoreResourceRemoveAnimatedValue('csf', 7, 'Extra')");
    EXPECT_EQ(Run("return tostring(ChoreRemoveAgent('csf', 'Sidekick'))"), "false");
    EXPECT_EQ(mChore->GetNumResources(), resources);
    EXPECT_EQ(console.TextsOf("ScriptError").size(), 2u);
}

TEST_F(ChoreScriptFunctionsTest, GoToPauseAndKillShowsOneMomentAtTopPriority)
{
    EXPECT_EQ(Run("return select('#', ChoreGoToPauseAndKill('csf', 10))"), "0");
    PlaybackController* controller = NewestController();
    ASSERT_NE(controller, nullptr);
    EXPECT_EQ(controller->mPriority, 9999999);
    EXPECT_FLOAT_EQ(controller->mTime, 2.0f);
    EXPECT_TRUE(controller->mFlags.Test(PlaybackController::eController_EndReached));
    EXPECT_TRUE(HasChoreInst(*controller));
}
} // namespace choreplaytest

namespace choreplaytest
{
TEST_F(ChoreScriptFunctionsTest, CameraSetNavChoreWritesTheNavigationAnimation)
{
    ASSERT_NE(mHero, nullptr);
    PropertySet* props = mHero->GetAgentProps();
    ASSERT_NE(props, nullptr);

    // An unusable chore argument writes an empty clip.
    Run("CameraSetNavChore('Hero', nil)");
    const AnimOrChore* clip = props->GetKeyValue<AnimOrChore>(PropertyKeys::NavCamAnimation);
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->mhChore.GetObject(), nullptr);
    EXPECT_EQ(clip->mhAnim.GetObject(), nullptr);

    Run("CameraSetNavChore('Hero', 'csf')");
    clip = props->GetKeyValue<AnimOrChore>(PropertyKeys::NavCamAnimation);
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->mhChore.GetObject(), mChore);
    EXPECT_EQ(clip->mhAnim.GetObject(), nullptr);

    // No agent: nothing is written anywhere, and the call does not fail.
    EXPECT_EQ(Run("CameraSetNavChore('Nobody', 'csf') return 'done'"), "done");
}
} // namespace choreplaytest
