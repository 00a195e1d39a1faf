// Style idle transitions: the rewrite of a transition curve's marks against the idle curve, and a
// "trans" resource of a playing chore attached to the agent's style idle manager: its agent keys,
// its marks starting and ending transition idles, and contribution curves driving the idles.

#include <vector>

#include "StyleIdleTestSupport.h"
#include "chore/AttachToControllerInfo.h"
#include "chore/Style.h"
#include "chore/StyleIdleManager.h"
#include "chore/StyleIdleTransitionsRes.h"
#include "chore/StyleIdleTransitionsResInst.h"
#include "chore/StyleSwitches.h"
#include "meta/MetaOperations.h"
#include "properties/EnginePropertyKeys.h"
#include "properties/ModulePropertyFiles.h"
#include "scene/agent/Node.h"
#include "support/ConsoleCapture.h"

namespace
{
struct MarkKey
{
    float time;
    const char* value;
};

KeyframedValue<String> MakeTrack(const std::vector<MarkKey>& keys)
{
    KeyframedValue<String> track;
    for (const MarkKey& key : keys)
        track.AddSample(key.time, String(key.value), eTangentStepped);
    return track;
}

std::vector<std::string> Values(const KeyframedValue<String>& track)
{
    std::vector<std::string> values;
    for (int32_t i = 0; i < track.mSamples.GetSize(); ++i)
        values.emplace_back(track.mSamples[i].mValue.c_str());
    return values;
}

struct RewriteCase
{
    const char* what;
    std::vector<MarkKey> transition;
    std::vector<std::string> expected;
};

TEST(StyleIdleTransitionCurveTest, MarksNameTheIdleTheyLeadToAndASecondRewriteChangesNothing)
{
    const KeyframedValue<String> idle = MakeTrack({{0.0f, "calm"}, {1.0f, "happy"}, {3.0f, "sad"}});
    const RewriteCase cases[] = {
        {"a first key after 0 gains an end mark at 0",
         {{0.5f, ":Start Transition"}, {2.0f, ":End Transition"}},
         {":End Transition", "happy:Start Transition", "happy:End Transition"}},
        {"a first key at 0 becomes the end mark",
         {{0.0f, "anything"}, {0.5f, ":Start Transition"}, {2.0f, ":End Transition"}},
         {":End Transition", "happy:Start Transition", "happy:End Transition"}},
        {"an end mark before 0 moves to 0",
         {{-1.0f, ":End Transition"}, {0.5f, ":Start Transition"}, {2.0f, ":End Transition"}},
         {":End Transition", "happy:Start Transition", "happy:End Transition"}},
        {"a start mark whose next idle comes after the next transition key names the idle in force",
         {{0.0f, ":End Transition"}, {1.5f, ":Start Transition"}, {2.0f, ":End Transition"}},
         {":End Transition", "happy:Start Transition", "happy:End Transition"}},
        {"a start mark on the last key keeps its value",
         {{0.0f, ":End Transition"}, {2.5f, "x:Start Transition"}},
         {":End Transition", "x:Start Transition"}},
        {"other values stay",
         {{0.0f, ":End Transition"}, {3.5f, "plain"}, {4.0f, "old:End Transition"}},
         {":End Transition", "plain", "sad:End Transition"}},
    };
    for (const RewriteCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        KeyframedValue<String> transition = MakeTrack(c.transition);
        RewriteTransitionMarks(idle, transition);
        EXPECT_EQ(Values(transition), c.expected);
        EXPECT_EQ(transition.mSamples[0].mTime, 0.0f);
        RewriteTransitionMarks(idle, transition);
        EXPECT_EQ(Values(transition), c.expected);
    }
    KeyframedValue<String> empty;
    RewriteTransitionMarks(idle, empty);
    EXPECT_EQ(empty.mSamples.GetSize(), 0);
}

class StyleIdleTransitionsTest : public styleidletest::StyleIdleTest
{
protected:
    void SetUp() override
    {
        StyleIdleTest::SetUp();
        ASSERT_NE(InstallStyleModule(), nullptr);
        SetUseNewStyleIdles(true);
        Prefs().SetKeyValue(PropertyKeys::UseNewStyleIdles, true);
        Style::OnSetupAgent(mAgent);
        mpStyle = Style::FindForAgent(mAgent);
        ASSERT_NE(mpStyle, nullptr);
    }

    void TearDown() override
    {
        PlaybackController::KillAll();
        mAgent->GetNode()->RemoveObjData<Style>(Symbol());
        SetUseNewStyleIdles(false);
        StyleIdleTest::TearDown();
        RemoveStyleModule();
    }

    template <class T>
    static T* AddControlValue(ChoreResource& resource, const char* name, int32_t kind)
    {
        auto* value = new T();
        value->mName = Symbol(name);
        if (kind != 0)
            value->SetMixFlags(kind);
        resource.GetControlAnimation().mValues.Push(Ptr<AnimationValueInterfaceBase>(value));
        return value;
    }

    // A chore for the agent: its own resource carries the idle curve (calm at 0, happy at 1, sad at
    // 3), the transitions resource the contribution and transition curves of "Style Guide".
    Chore& MakeTransitionChore()
    {
        auto* res = Cache("slot.trans", new StyleIdleTransitionsRes());
        res->mGuideName = "Style Guide";
        Chore* chore = AddChore("style_transitions.chore", 4.0f);
        chore->AddAgent(String("Idler"));
        ChoreResource* own =
            chore->GetResource(chore->AddResource(Symbol("Idler"), nullptr, Chore::eAdd_AgentResource, HandleBase()));
        auto* idleTrack = AddControlValue<KeyframedValue<String>>(*own, "Style Idle", 0);
        idleTrack->AddSample(0.0f, String(mIdles[0].c_str()), eTangentStepped);
        idleTrack->AddSample(1.0f, String(mIdles[1].c_str()), eTangentStepped);
        idleTrack->AddSample(3.0f, String(mIdles[2].c_str()), eTangentStepped);
        const int32_t index = chore->AddResource(Symbol("slot.trans"),
                                                 GetMetaClassDescription<StyleIdleTransitionsRes>(), 0, HandleBase());
        chore->GetAgent(0)->AddResource(index);
        ChoreResource* trans = chore->GetResource(index);
        auto* incoming = AddControlValue<KeyframedValue<float>>(*trans, "Style Guide:Incoming Contribution",
                                                                AnimationManager::kPropertyValueKind);
        incoming->AddSample(0.0f, 0.0f, eTangentKnot);
        incoming->AddSample(2.0f, 1.0f, eTangentKnot);
        mpTransition = AddControlValue<KeyframedValue<String>>(*trans, "Style Guide:Transition",
                                                               AnimationManager::kPropertyValueKind);
        mpTransition->AddSample(0.5f, String(StyleIdleTransitionsResInst::kStartMark), eTangentStepped);
        mpTransition->AddSample(2.5f, String(StyleIdleTransitionsResInst::kEndMark), eTangentStepped);
        return *chore;
    }

    StyleIdleTransitionsResInst* Instance()
    {
        return mpStyle->GetIdleManager().GetTransitions(PropertyKeys::StyleGuide);
    }
    PropertySet& Props() { return *mAgent->GetAgentProps(); }

    Style* mpStyle = nullptr;
    KeyframedValue<String>* mpTransition = nullptr;
};

TEST_F(StyleIdleTransitionsTest, AttachingMakesTheAgentKeysAndRegistersWithTheSlotsManager)
{
    Chore& chore = MakeTransitionChore();
    Ptr<PlaybackController> controller = Play(chore);
    StyleIdleTransitionsResInst* inst = Instance();
    ASSERT_NE(inst, nullptr);
    EXPECT_EQ(inst->GetManager(), &mpStyle->GetIdleManager());
    EXPECT_EQ(inst->GetTransitionProperties(), &Props());
    EXPECT_EQ(inst->GetKeyName("Transition"), String("Style Guide:Transition"));
    ASSERT_NE(Props().GetKeyValue<float>(Symbol("Style Guide:Outgoing Contribution")), nullptr);
    EXPECT_EQ(*Props().GetKeyValue<float>(Symbol("Style Guide:Outgoing Contribution")), 1.0f);
    EXPECT_EQ(*Props().GetKeyValue<String>(Symbol("Style Guide:Owning Agent")), String("Idler"));
    EXPECT_EQ(*Props().GetKeyValue<String>(Symbol("Style Guide:Style Guide Type")), String("Style Guide"));
    // The transition curve was rewritten against the chore's idle curve (happy is in force at 2.5 s).
    EXPECT_EQ(Values(*mpTransition), (std::vector<std::string>{":End Transition", mIdles[1] + ":Start Transition",
                                                               mIdles[1] + ":End Transition"}));
    // The key callbacks are there once; the contribution keys follow into the instance.
    Props().SetKeyValue(Symbol("Style Guide:Outgoing Contribution"), 0.25f);
    Frames(1, 0.01f);
    EXPECT_FLOAT_EQ(inst->mfOutgoingContribution, 0.25f);
    EXPECT_GT(inst->mpIncomingSyncValue != nullptr ? 1 : 0, 0);
    EXPECT_EQ(inst->mpOutgoingSyncValue, nullptr);
}

TEST_F(StyleIdleTransitionsTest, AStartMarkPlaysTheNextIdleUnderTheIncomingCurveAndTheEndMarkEndsIt)
{
    Style& style = *mpStyle;
    StyleIdleManager& manager = style.GetIdleManager();
    ASSERT_TRUE(manager.PlayStyleIdle(1, String(mIdles[0].c_str()), mAgent, -1.0f, nullptr));
    PlaybackController* first = manager.GetIdleController(PropertyKeys::StyleGuide);
    Chore& chore = MakeTransitionChore();
    Ptr<PlaybackController> controller = Play(chore);
    StyleIdleTransitionsResInst* inst = Instance();
    ASSERT_NE(inst, nullptr);
    Frames(60, 0.01f);
    // Past the start mark: the next idle plays, driven by the incoming curve, the first one outgoing.
    EXPECT_TRUE(inst->mTransitioning);
    PlaybackController* incoming = manager.GetIdleController(PropertyKeys::StyleGuide);
    ASSERT_NE(incoming, first);
    EXPECT_EQ(incoming->mName, Symbol(mIdles[1].c_str()));
    EXPECT_EQ(inst->mpIncomingSyncValue->mpController.Get(), incoming);
    EXPECT_NEAR(incoming->mContribution, 0.3f, 0.02f);
    // While it runs the slot takes no other idle.
    EXPECT_FALSE(manager.PlayStyleIdle(1, String(mIdles[2].c_str()), mAgent, -1.0f, inst));
    Frames(200, 0.01f);
    // The end mark ends the transition: full contribution, the outgoing idles gone.
    EXPECT_FALSE(inst->mTransitioning);
    EXPECT_FLOAT_EQ(incoming->mContribution, 1.0f);
    EXPECT_EQ(manager.GetOutgoingControllers(PropertyKeys::StyleGuide)->GetSize(), 0);
}

TEST_F(StyleIdleTransitionsTest, ATransitionValueThatIsNotAStringCurveIsRefused)
{
    Chore& chore = MakeTransitionChore();
    ChoreResource* trans = chore.GetResource(1);
    Animation& control = trans->GetControlAnimation();
    Ptr<AnimationValueInterfaceBase> stringCurve(mpTransition);
    control.RemoveValue(stringCurve);
    AddControlValue<KeyframedValue<float>>(*trans, "Style Guide:Transition", AnimationManager::kPropertyValueKind);
    ConsoleCapture console;
    Ptr<PlaybackController> controller = Play(chore);
    StyleIdleTransitionsResInst* inst = Instance();
    ASSERT_NE(inst, nullptr);
    EXPECT_EQ(inst->mpTransitionTrack, nullptr);
    EXPECT_EQ(console.Lines().size(), 1u);
    // The key is still made and watched.
    ASSERT_NE(Props().GetKeyValue<String>(Symbol("Style Guide:Transition")), nullptr);
}

TEST_F(StyleIdleTransitionsTest, AResourceOnAChoreAgentWithoutAnAgentIsRefused)
{
    StyleIdleTransitionsRes res;
    AttachToControllerInfo record;
    ConsoleCapture console;
    EXPECT_FALSE(res.AttachToController(record));
    ASSERT_EQ(console.Lines().size(), 1u);
    EXPECT_NE(console.Lines()[0].text.find("Invalid Chore Agent!"), std::string::npos);
}

TEST_F(StyleIdleTransitionsTest, TheResourceLengthFollowsThePreference)
{
    EXPECT_FLOAT_EQ(StyleIdleTransitionsRes::GetLength(), 0.5f);
    Prefs().SetKeyValue(PropertyKeys::StyleIdleBaseTransitionTime, 1.5f);
    EXPECT_FLOAT_EQ(StyleIdleTransitionsRes::GetLength(), 1.5f);
    float length = 0.0f;
    StyleIdleTransitionsRes res;
    PerformMetaOperation(&res, GetMetaClassDescription<StyleIdleTransitionsRes>(), nullptr, eMetaOpId_GetLength,
                         nullptr, &length);
    EXPECT_FLOAT_EQ(length, 1.5f);
}
} // namespace
