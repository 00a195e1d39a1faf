// The style idle manager on an injected clock: the first idle of a slot at full contribution, cross-
// fades between idles with their priorities, replacements of idles still fading in, emptying a slot,
// the slots of the kinds, and style idle entries of the agent's style idle set.

#include "StyleIdleTestSupport.h"
#include "chore/AgentMap.h"
#include "chore/ProjectAgentMap.h"
#include "chore/StyleIdleManager.h"
#include "core/memory/ObjectPool.h"
#include "core/object/FunctionBase.h"
#include "properties/EnginePropertyKeys.h"

#include <functional>

namespace
{
class StyleIdleManagerTest : public styleidletest::StyleIdleTest
{
protected:
    void TearDown() override
    {
        delete mpManager;
        mpManager = nullptr;
        ResetProjectAgentMap();
        StyleIdleTest::TearDown();
    }

    StyleIdleManager& Manager()
    {
        if (mpManager == nullptr)
            mpManager = new StyleIdleManager();
        return *mpManager;
    }
    bool Play(int32_t kind, size_t idle, float fadeTime = -1.0f)
    {
        return Manager().PlayStyleIdle(kind, String(mIdles[idle].c_str()), mAgent, fadeTime, nullptr);
    }
    PlaybackController* Current(int32_t kind = 1)
    {
        return Manager().GetIdleController(StyleIdleManager::SlotOfKind(kind));
    }
    int32_t OutgoingCount(int32_t kind = 1)
    {
        const auto* list = Manager().GetOutgoingControllers(StyleIdleManager::SlotOfKind(kind));
        return list != nullptr ? list->GetSize() : 0;
    }

    // The agent's style idle set (through a project agent map) with one entry "Happy" playing idle 1.
    PropertySet& MakeStyleIdleEntry()
    {
        mMap.SetActor(String("IDLER"), String("Idler"));
        mMap.AddStyleIdle(String("idler-idles.prop"), String("Idler"));
        Cache("style_test.amap", new AgentMap(mMap));
        Prefs().SetKeyValue(Symbol(kAgentMapKey), String("style_test.amap"));
        mStyleSet = MakeCachedPropertySet("idler-idles.prop");
        PropertySet entry;
        entry.SetKeyValue(PropertyKeys::StyleIdleEntryMoodIdle, IdleAnimation(1));
        mStyleSet.GetObject()->SetKeyValue(Symbol("Happy"), entry);
        return *mStyleSet.GetObject()->GetKeyValue<PropertySet>(Symbol("Happy"));
    }

    StyleIdleManager* mpManager = nullptr;
    AgentMap mMap;
    Handle<PropertySet> mStyleSet;
};

TEST_F(StyleIdleManagerTest, TheSecondIdleCrossFadesOverTheFirstWhichGoesOnceTheNewOneIsIn)
{
    ASSERT_TRUE(Play(1, 0));
    PlaybackController* first = Current();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->mName, Symbol(mIdles[0].c_str()));
    EXPECT_EQ(first->mPriority, -600);
    EXPECT_TRUE(first->mFlags.Test(PlaybackController::eController_Looping));
    Frames(1, 0.1f);
    // The first idle in an empty slot is not faded in.
    EXPECT_FLOAT_EQ(first->mEffectiveContribution, 1.0f);

    ASSERT_TRUE(Play(1, 1));
    PlaybackController* second = Current();
    ASSERT_NE(second, first);
    EXPECT_EQ(second->mPriority, -599);
    EXPECT_EQ(first->mPriority, -600);
    EXPECT_FLOAT_EQ(second->mFadeDuration, 0.5f);
    EXPECT_EQ(OutgoingCount(), 1);
    Frames(3, 0.1f);
    EXPECT_LT(second->mEffectiveContribution, 1.0f);
    EXPECT_FLOAT_EQ(first->mEffectiveContribution, 1.0f);
    Frames(3, 0.1f);
    // Fully in: the first fades out within 0.01 s and leaves the slot; the second returns to -600.
    EXPECT_FLOAT_EQ(second->mEffectiveContribution, 1.0f);
    Frames(2, 0.1f);
    EXPECT_EQ(OutgoingCount(), 0);
    EXPECT_EQ(Current(), second);
    EXPECT_EQ(second->mPriority, -600);
}

TEST_F(StyleIdleManagerTest, PlayingTheSameIdleAgainChangesNothing)
{
    ASSERT_TRUE(Play(1, 0));
    PlaybackController* first = Current();
    const Ptr<PlaybackController> again =
        Manager().PlayIdle(IdleAnimation(0), -600, mAgent, 0.5f, 0, Handle<TransitionMap>(),
                           StyleIdleManager::SlotOfKind(1), false, nullptr);
    EXPECT_FALSE(again);
    EXPECT_TRUE(Play(1, 0));
    EXPECT_EQ(Current(), first);
    EXPECT_EQ(OutgoingCount(), 0);
}

TEST_F(StyleIdleManagerTest, ReplacingAnIdleStillFadingInFadesOutWhatItReplacedAndFreezesItsOwnFade)
{
    ASSERT_TRUE(Play(1, 0));
    PlaybackController* first = Current();
    ASSERT_TRUE(Play(1, 1));
    PlaybackController* second = Current();
    Frames(2, 0.1f);
    const float frozen = second->mEffectiveContribution;
    ASSERT_GT(frozen, 0.0f);
    ASSERT_LT(frozen, 1.0f);
    ASSERT_TRUE(Play(1, 2));
    PlaybackController* third = Current();
    EXPECT_EQ(third->mPriority, -598);
    EXPECT_TRUE(first->mFlags.Test(PlaybackController::eController_FadingOut));
    EXPECT_FLOAT_EQ(first->mFadeDuration, 0.01f);
    EXPECT_FALSE(second->mFlags.Test(PlaybackController::eController_FadingIn));
    // A fade-out ends at the end of its frame; the controller stops in the next.
    Frames(2, 0.1f);
    EXPECT_FLOAT_EQ(second->mEffectiveContribution, frozen);
    EXPECT_EQ(OutgoingCount(), 1);
    Frames(7, 0.1f);
    EXPECT_EQ(OutgoingCount(), 0);
    EXPECT_EQ(third->mPriority, -600);
}

TEST_F(StyleIdleManagerTest, ASpaceOrAnEmptyNameEmptiesTheSlotAtOnce)
{
    for (const char* empty : {" ", ""})
    {
        SCOPED_TRACE(testing::Message() << "name \"" << empty << "\"");
        ASSERT_TRUE(Play(1, 0));
        ASSERT_TRUE(Play(1, 1));
        Ptr<PlaybackController> current(Current());
        EXPECT_FALSE(Manager().PlayStyleIdle(1, String(empty), mAgent, -1.0f, nullptr));
        EXPECT_EQ(Current(), nullptr);
        EXPECT_EQ(OutgoingCount(), 0);
        EXPECT_FALSE(current->IsPlaying());
        // The next idle in the emptied slot starts at full contribution again.
        ASSERT_TRUE(Play(1, 2));
        EXPECT_FLOAT_EQ(Current()->mFadeDuration, 0.0f);
        EXPECT_FALSE(Manager().PlayStyleIdle(1, String(" "), mAgent, -1.0f, nullptr));
    }
}

TEST_F(StyleIdleManagerTest, KindsThreeToFiveShareTheSlotWithTheEmptyKey)
{
    ASSERT_TRUE(Play(3, 0));
    PlaybackController* three = Current(3);
    ASSERT_TRUE(Play(4, 1));
    EXPECT_NE(Current(5), three);
    EXPECT_EQ(Current(5), Current(4));
    EXPECT_EQ(OutgoingCount(5), 1);
    EXPECT_EQ(Current(1), nullptr);
    // Without a style idle set, only resource names play there, always over 0.5 s.
    EXPECT_FALSE(Manager().PlayStyleIdle(5, String("Happy"), mAgent, -1.0f, nullptr));
    ASSERT_TRUE(Play(3, 2, 0.25f));
    EXPECT_FLOAT_EQ(Current(3)->mFadeDuration, 0.5f);
}

TEST_F(StyleIdleManagerTest, AnIdleThatCannotLoadLeavesTheSlotAsItWas)
{
    ASSERT_TRUE(Play(1, 0));
    PlaybackController* first = Current();
    EXPECT_TRUE(Manager().PlayStyleIdle(1, String("nowhere.anm"), mAgent, -1.0f, nullptr));
    EXPECT_EQ(Current(), first);
    EXPECT_EQ(OutgoingCount(), 0);
}

struct FadeTimeCase
{
    const char* what;
    bool hasOverride;
    float overrideTime;
    float fadeTime;
    float expected;
};

TEST_F(StyleIdleManagerTest, AStyleIdleEntryTakesItsFadeTimeFromTheArgumentTheOverrideOrThePreference)
{
    Prefs().SetKeyValue(PropertyKeys::StyleIdleTransitionTime, 1.25f);
    const FadeTimeCase cases[] = {
        {"override -1 asks the preference", true, -1.0f, -1.0f, 1.25f},
        {"override 2", true, 2.0f, -1.0f, 2.0f},
        {"no override", false, 0.0f, -1.0f, 0.5f},
        {"a given fade time wins", true, 2.0f, 0.25f, 0.25f},
        {"a NaN override is unset", true, NAN, -1.0f, 0.5f},
    };
    for (const FadeTimeCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        PropertySet& entry = MakeStyleIdleEntry();
        if (c.hasOverride)
            entry.SetKeyValue(PropertyKeys::StyleIdleEntryTransitionTimeOverride, c.overrideTime);
        ASSERT_TRUE(Play(1, 0));
        ASSERT_TRUE(Manager().PlayStyleIdle(1, String("Happy"), mAgent, c.fadeTime, nullptr));
        EXPECT_FLOAT_EQ(Current()->mFadeDuration, c.expected);
        delete mpManager;
        mpManager = nullptr;
        ResetProjectAgentMap();
    }
}

TEST_F(StyleIdleManagerTest, AStyleIdleEntryContinuesAtThePhaseOfTheIdleItReplacesAndSetsTheTalkingIdle)
{
    PropertySet& entry = MakeStyleIdleEntry();
    entry.SetKeyValue(PropertyKeys::StyleIdleEntryTalkingIdle, IdleAnimation(2));
    entry.SetKeyValue(PropertyKeys::StyleIdleEntryTransitionKind, 2);
    ASSERT_TRUE(Play(1, 0));
    Frames(10, 0.1f);
    const float phase = Current()->mEffectiveTime / Current()->mLength;
    ASSERT_TRUE(Manager().PlayStyleIdle(1, String("Happy"), mAgent, -1.0f, nullptr));
    EXPECT_EQ(Current()->mName, Symbol(mIdles[1].c_str()));
    EXPECT_NEAR(Current()->mTime / Current()->mLength, phase, 1e-4f);
    EXPECT_EQ(Current()->mFadeMode, 1);
    PropertySet* props = mAgent->GetAgentProps();
    ASSERT_NE(props->GetKeyValue<AnimOrChore>(PropertyKeys::TalkingIdle), nullptr);
    EXPECT_EQ(props->GetKeyValue<AnimOrChore>(PropertyKeys::TalkingIdle)->GetName(), Symbol(mIdles[2].c_str()));
    // No mumble-mouth value: the key holds an empty clip.
    ASSERT_NE(props->GetKeyValue<AnimOrChore>(PropertyKeys::MumbleMouthAnimation), nullptr);
    EXPECT_TRUE(props->GetKeyValue<AnimOrChore>(PropertyKeys::MumbleMouthAnimation)->GetName().IsEmpty());
    // An entry the set does not have plays nothing.
    EXPECT_FALSE(Manager().PlayStyleIdle(1, String("Sad"), mAgent, -1.0f, nullptr));
}

TEST_F(StyleIdleManagerTest, AKilledIdleLeavesTheSlotAndTheDestructorStopsEveryIdle)
{
    ASSERT_TRUE(Play(1, 0));
    ASSERT_TRUE(Play(1, 1));
    Ptr<PlaybackController> outgoing(Current());
    ASSERT_TRUE(Play(2, 2));
    Ptr<PlaybackController> other(Current(2));
    Ptr<PlaybackController> first = (*Manager().GetOutgoingControllers(StyleIdleManager::SlotOfKind(1)))[0];
    first->Stop();
    first->Kill();
    EXPECT_EQ(OutgoingCount(), 0);
    delete mpManager;
    mpManager = nullptr;
    EXPECT_FALSE(outgoing->IsPlaying());
    EXPECT_FALSE(other->IsPlaying());
    EXPECT_TRUE(outgoing->GetFadeDoneCallbacks().IsEmpty());
}

// The fade record names the idle it replaced without holding it: whatever takes that idle out of the
// outgoing list also clears the record, so the idle can be deleted at once and the record never
// reaches it afterwards.
TEST_F(StyleIdleManagerTest, AFadeRecordLetsGoOfTheReplacedIdleOnceTheOutgoingListDoes)
{
    auto killFirstOutgoing = [this] {
        const auto* outgoing = Manager().GetOutgoingControllers(StyleIdleManager::SlotOfKind(1));
        ASSERT_TRUE(outgoing != nullptr && outgoing->GetSize() == 1);
        PlaybackController* first = (*outgoing)[0].Get();
        first->Stop();
        first->Kill();
    };
    struct Case
    {
        const char* what;
        std::function<void()> leave; // takes the first idle out of the outgoing list
    };
    const Case cases[] = {
        {"the replaced idle killed", killFirstOutgoing},
        {"the slot emptied", [this] { EXPECT_FALSE(Manager().PlayStyleIdle(1, String(" "), mAgent, -1.0f, nullptr)); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(Play(1, 1));
        ASSERT_TRUE(Play(1, 2));
        // Held here as a script would hold it, so that its record outlives the slot.
        const Ptr<PlaybackController> second(Current());
        const auto* record = second->GetObjData<StyleIdleManager::FadeData>(Symbol());
        ASSERT_NE(record, nullptr);
        ASSERT_NE(record->mpPrevController, nullptr);
        const int controllers = PlaybackController::CountControllers();
        c.leave();
        EXPECT_EQ(OutgoingCount(), 0);
        EXPECT_EQ(record->mpPrevController, nullptr);
        // Nothing keeps the first idle now: the next frame deletes it.
        PlaybackController::FlushDeleted();
        EXPECT_LT(PlaybackController::CountControllers(), controllers);
        // The next change reads the record of the idle it replaces.
        ASSERT_TRUE(Play(1, 0));
        Frames(10, 0.1f);
        ASSERT_TRUE(Play(1, 1));
        delete mpManager;
        mpManager = nullptr;
        PlaybackController::FlushDeleted();
    }
}

using ManagerDelegate = MethodOptimizedImpl<StyleIdleManager, PlaybackController*>;

TEST_F(StyleIdleManagerTest, EveryIdleCarriesTheManagersFadeDoneAndStoppedDelegatesThroughManyChanges)
{
    auto killFirstOutgoing = [this] {
        const auto* outgoing = Manager().GetOutgoingControllers(StyleIdleManager::SlotOfKind(1));
        ASSERT_TRUE(outgoing != nullptr && outgoing->GetSize() > 0);
        const Ptr<PlaybackController> first = (*outgoing)[0];
        first->Stop();
        first->Kill();
    };
    struct Step
    {
        const char* what;
        std::function<void()> act;
        bool fadeInPending; // no frame has ended the current idle's fade-in yet
        int32_t outgoing;
    };
    const Step steps[] = {
        {"first idle", [this] { ASSERT_TRUE(Play(1, 0)); }, true, 0},
        {"second idle", [this] { ASSERT_TRUE(Play(1, 1)); }, true, 1},
        {"the replaced idle killed", killFirstOutgoing, true, 0},
        {"third idle", [this] { ASSERT_TRUE(Play(1, 2)); }, true, 1},
        // The quick fade-out of the idle before the replaced one stops it at once.
        {"fourth while the third fades in", [this] { ASSERT_TRUE(Play(1, 0)); }, true, 1},
        {"the replaced idle killed again", killFirstOutgoing, true, 0},
        {"fifth idle", [this] { ASSERT_TRUE(Play(1, 1)); }, true, 1},
        {"the fade-ins done", [] { Frames(10, 0.1f); }, false, 0},
        {"sixth idle", [this] { ASSERT_TRUE(Play(1, 2)); }, true, 1},
    };
    StyleIdleManager& manager = Manager();
    const ManagerDelegate fadeDone(&manager, &StyleIdleManager::OnIdleFadeDone);
    const ManagerDelegate stopped(&manager, &StyleIdleManager::OnIdleStopped);
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.what);
        step.act();
        PlaybackController* current = Current();
        ASSERT_NE(current, nullptr) << step.what;
        EXPECT_EQ(OutgoingCount(), step.outgoing) << step.what;
        EXPECT_EQ(current->GetFadeDoneCallbacks().Contains(&fadeDone), step.fadeInPending) << step.what;
        EXPECT_FALSE(current->GetFadeDoneCallbacks().Contains(&stopped)) << step.what;
        EXPECT_TRUE(current->GetStoppedCallbacks().Contains(&stopped)) << step.what;
        EXPECT_FALSE(current->GetStoppedCallbacks().Contains(&fadeDone)) << step.what;
        const auto* outgoing = manager.GetOutgoingControllers(StyleIdleManager::SlotOfKind(1));
        for (int32_t i = 0; outgoing != nullptr && i < outgoing->GetSize(); ++i)
        {
            PlaybackController* old = (*outgoing)[i].Get();
            EXPECT_TRUE(old->GetFadeDoneCallbacks().IsEmpty()) << step.what << ", outgoing " << i;
            EXPECT_TRUE(old->GetStoppedCallbacks().Contains(&stopped)) << step.what << ", outgoing " << i;
        }
    }
    // A fade-in that ends runs the manager's fade-done delegate: the replaced idle goes, the new one
    // returns to the base priority.
    PlaybackController* last = Current();
    Frames(10, 0.1f);
    EXPECT_EQ(OutgoingCount(), 0);
    EXPECT_EQ(last->mPriority, StyleIdleManager::kBaseIdlePriority);
}

TEST_F(StyleIdleManagerTest, AManagerGivesBackEveryDelegateAndFadeRecordItTook)
{
    ObjectPool* delegates = FindPoolForSize(sizeof(ManagerDelegate));
    ObjectPool* records = FindPoolForSize(sizeof(StyleIdleManager::FadeData));
    ASSERT_NE(delegates, nullptr);
    ASSERT_NE(records, nullptr);
    // A first round makes what lives on with the agent (its animation manager and its entries).
    auto round = [this] {
        for (size_t i = 0; i < 7; ++i)
        {
            ASSERT_TRUE(Play(1, i % 3));
            const auto* outgoing = Manager().GetOutgoingControllers(StyleIdleManager::SlotOfKind(1));
            if (i % 2 == 1 && outgoing != nullptr && outgoing->GetSize() > 0)
            {
                const Ptr<PlaybackController> old = (*outgoing)[0];
                old->Stop();
                old->Kill();
            }
            Frames(1, 0.1f);
        }
        delete mpManager;
        mpManager = nullptr;
        PlaybackController::FlushDeleted();
    };
    round();
    const uint64_t delegateBytes = delegates->GetUsedBytes();
    const uint64_t recordBytes = records->GetUsedBytes();
    round();
    EXPECT_EQ(delegates->GetUsedBytes(), delegateBytes);
    EXPECT_EQ(records->GetUsedBytes(), recordBytes);
}

} // namespace
