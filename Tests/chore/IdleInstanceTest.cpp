// Idle slots: which transition a play or a stop takes, the priorities of fading and promoted idles,
// the controllers' places (fading in, current, fading out) and the fade-done delegates, on frames
// of an injected clock.

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "IdleTestSupport.h"
#include "core/object/FunctionBase.h"

namespace idletest
{
namespace
{
constexpr int32_t kIdleSlot = 2;   // idle slot 1: has a key
constexpr int32_t kNoKeySlot = 20; // no defaults at all
constexpr int32_t kLinearMode = 0;
constexpr int32_t kEasedMode = 1;
// A 0.25 s fade at 0.1 s steps ends in the fourth frame (the first only starts the controller).
constexpr int kFramesBeforeFadeEnds = 3;

class IdleInstanceTest : public IdleTest
{
protected:
    IdleInstance& Slot(int32_t slot = kIdleSlot)
    {
        return *IdleManager::Get().GetIdleGroup(Symbol("idle instance test"), true)->GetInstance(slot);
    }
    static int32_t FadeDoneDelegates(PlaybackController* controller)
    {
        return controller->GetFadeDoneCallbacks().Count();
    }
};

TEST_F(IdleInstanceTest, SlotKeysAndTheirDefaults)
{
    struct KeyCase
    {
        int32_t slot;
        const char* key;
    };
    const KeyCase cases[] = {
        {1, "Idle Defaults: Background Slot"},
        {2, "Idle Defaults: Idle Slot 1"},
        {3, "Idle Defaults: Idle Slot 2"},
        {11, "Idle Defaults: Idle Slot 10"},
        {0, ""},
        {12, ""},
        {-1, ""},
    };
    for (const KeyCase& c : cases)
    {
        SCOPED_TRACE(c.slot);
        EXPECT_EQ(std::string(IdleSlotDefaultsKey(c.slot).c_str()), c.key);
        IdleSlotDefaults defaults;
        defaults.mBasePriority = 40 + c.slot;
        if (*c.key != '\0')
        {
            IdleSlotDefaults* stored = &SetSlotDefaults(c.slot, defaults);
            EXPECT_EQ(Slot(c.slot).GetSlotDefaults(), stored);
            EXPECT_EQ(Slot(c.slot).ResolveBasePriority(), 40 + c.slot);
        }
        else
        {
            EXPECT_EQ(Slot(c.slot).GetSlotDefaults(), nullptr);
            EXPECT_EQ(Slot(c.slot).ResolveBasePriority(), 100);
        }
    }
    // A key holding another type is no record.
    mProject.GetObject()->SetKeyValue(Symbol("Idle Defaults: Idle Slot 4"), 5.0f);
    EXPECT_EQ(Slot(5).GetSlotDefaults(), nullptr);
}

// Overrides first, then the slot's defaults when set, then the built-in values.
TEST_F(IdleInstanceTest, ResolutionTakesOverridesThenDefaultsThenBuiltIns)
{
    struct ResolveCase
    {
        const char* what;
        bool withDefaults;
        IdleTransitionSettings defaultsIn;
        int32_t defaultsPriority;
        IdleTransitionSettings overridesIn;
        int32_t overridesPriority;
        float time;
        int32_t style;
        int32_t priority;
    };
    const ResolveCase cases[] = {
        {"nothing set", false, {}, 0, {-1.0f, 1, 0}, -99999, 0.25f, 4, 100},
        {"defaults", true, {0.5f, 3, 0}, 7, {-1.0f, 1, 0}, -99999, 0.5f, 3, 7},
        {"defaults unset", true, {-1.0f, 1, 0}, -99999, {-1.0f, 1, 0}, -99999, 0.25f, 4, 100},
        {"overrides", true, {0.5f, 3, 0}, 7, {2.0f, 2, 0}, -5, 2.0f, 2, -5},
        {"overrides without defaults", false, {}, 0, {0.0f, 3, 0}, 0, 0.0f, 3, 0},
    };
    for (const ResolveCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        mProject.GetObject()->ClearKeys(false);
        if (c.withDefaults)
        {
            IdleSlotDefaults defaults;
            defaults.mTransitionInDefault = c.defaultsIn;
            defaults.mBasePriority = c.defaultsPriority;
            SetSlotDefaults(kIdleSlot, defaults);
        }
        IdleInstance instance(kIdleSlot);
        instance.mOverrides.mTransitionInDefault = c.overridesIn;
        instance.mOverrides.mBasePriority = c.overridesPriority;
        EXPECT_EQ(instance.ResolveTransitionTime(&IdleSlotDefaults::mTransitionInDefault), c.time);
        EXPECT_EQ(instance.ResolveTransitionStyle(&IdleSlotDefaults::mTransitionInDefault), c.style);
        EXPECT_EQ(instance.ResolveBasePriority(), c.priority);
        // The other transitions stay with their own values.
        EXPECT_EQ(instance.ResolveTransitionTime(&IdleSlotDefaults::mTransitionOutDefault), 0.25f);
    }
    // A new instance's next priority is its resolved base priority.
    SetSlotDefaults(kIdleSlot, IdleSlotDefaults()).mBasePriority = 31;
    EXPECT_EQ(IdleInstance(kIdleSlot).GetNextPriority(), 31);
}

// Without defaults: an eased 0.25 s fade at 100 in a fresh slot, at 101 over a current idle, and
// the promoted idle plays at 100.
TEST_F(IdleInstanceTest, LadderWithoutDefaults)
{
    IdleInstance& slot = Slot(kNoKeySlot);
    EXPECT_EQ(slot.GetNextPriority(), 100);
    slot.Play(A(), 1, -1.0f);
    ASSERT_EQ(slot.GetFadingInControllers().GetSize(), 1);
    PlaybackController* a = slot.GetFadingInControllers()[0].Get();
    EXPECT_EQ(a->mPriority, 100);
    EXPECT_EQ(a->mFadeDuration, 0.25f);
    EXPECT_EQ(a->mFadeMode, kEasedMode);
    EXPECT_TRUE(a->mFlags.Test(PlaybackController::eController_Looping));
    EXPECT_EQ(slot.GetCurrentController(), nullptr);
    EXPECT_TRUE(slot.IsActive());

    Frames(kFramesBeforeFadeEnds);
    EXPECT_EQ(slot.GetCurrentController(), nullptr);
    Frames(1);
    EXPECT_EQ(slot.GetCurrentController(), a);
    EXPECT_EQ(slot.GetFadingInControllers().GetSize(), 0);
    EXPECT_EQ(a->mPriority, 100);
    EXPECT_EQ(slot.GetNextPriority(), 101);
    EXPECT_EQ(FadeDoneDelegates(a), 0);

    slot.Play(B(), 1, -1.0f);
    ASSERT_EQ(slot.GetFadingInControllers().GetSize(), 1);
    PlaybackController* b = slot.GetFadingInControllers()[0].Get();
    EXPECT_EQ(b->mPriority, 101);
    EXPECT_EQ(slot.GetCurrentController(), a);
    Frames(kFramesBeforeFadeEnds + 1);
    EXPECT_EQ(slot.GetCurrentController(), b);
    EXPECT_EQ(b->mPriority, 100);
    EXPECT_TRUE(b->IsPlaying());
    EXPECT_FALSE(a->IsPlaying());
    EXPECT_TRUE(a->IsCompleted());
}

// With the project's file as CreateProjectIdleProps writes it, promoted idles play at -998.
TEST_F(IdleInstanceTest, LadderWithTheProjectFile)
{
    UseWrittenProjectFile();
    IdleInstance& slot = Slot();
    slot.Play(A(), 1, -1.0f);
    EXPECT_EQ(slot.GetFadingInControllers()[0]->mPriority, -998);
    Frames(kFramesBeforeFadeEnds + 1);
    ASSERT_NE(slot.GetCurrentController(), nullptr);
    EXPECT_EQ(slot.GetCurrentController()->mPriority, -998);
    slot.Play(B(), 1, -1.0f);
    EXPECT_EQ(slot.GetFadingInControllers()[0]->mPriority, -997);
    Frames(kFramesBeforeFadeEnds + 1);
    EXPECT_EQ(slot.GetCurrentController()->mName, Symbol(mNameB.c_str()));
    EXPECT_EQ(slot.GetCurrentController()->mPriority, -998);
}

// Where a play lands and how it fades, by style and time, on a silent slot whose in transition is
// linear over 0.5 s.
TEST_F(IdleInstanceTest, PlayStylesAndTimes)
{
    struct PlayCase
    {
        int32_t style;
        float time;
        bool current;
        bool fadingIn;
        float duration;
        int32_t mode;
    };
    const PlayCase cases[] = {
        {1, -1.0f, false, true, 0.5f, kLinearMode},
        {1, -1.0000005f, false, true, 0.5f, kLinearMode},
        {1, 2.0f, false, true, 2.0f, kLinearMode},
        {4, -1.0f, false, true, 0.5f, kEasedMode},
        {3, 0.75f, false, true, 0.75f, kLinearMode},
        {4, 0.0f, true, false, 0.0f, 0},
        {3, 0.0000005f, true, false, 0.0f, 0},
        {4, -0.0000005f, true, false, 0.0f, 0},
        {2, 1.0f, true, false, 0.0f, 0},
        {7, 1.0f, false, false, 0.0f, 0},
        {0, -1.0f, false, false, 0.0f, 0},
        {7, 0.0f, true, false, 0.0f, 0},
    };
    for (const PlayCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "style " << c.style << " time " << c.time);
        IdleInstance slot(kIdleSlot);
        slot.mOverrides.mTransitionInDefault = {0.5f, 3, 0};
        slot.Play(A(), c.style, c.time);
        EXPECT_EQ(slot.GetCurrentController() != nullptr, c.current);
        ASSERT_EQ(slot.GetFadingInControllers().GetSize(), c.fadingIn ? 1 : 0);
        EXPECT_EQ(slot.IsActive(), c.current || c.fadingIn);
        if (c.current)
        {
            EXPECT_TRUE(slot.GetCurrentController()->IsPlaying());
            EXPECT_EQ(slot.GetCurrentController()->mEffectiveContribution, 1.0f);
        }
        if (c.fadingIn)
        {
            PlaybackController* fading = slot.GetFadingInControllers()[0].Get();
            EXPECT_TRUE(Fading(fading));
            EXPECT_EQ(fading->mFadeDuration, c.duration);
            EXPECT_EQ(fading->mFadeMode, c.mode);
            EXPECT_EQ(FadeDoneDelegates(fading), 1);
        }
    }
}

// Style 1 and time -1 take the in transition on a silent slot and the between transition on one
// that plays, fades in or fades out.
TEST_F(IdleInstanceTest, UnsetPlayTakesInOrBetweenByActivity)
{
    enum Before
    {
        kSilent,
        kCurrent,
        kFadingIn,
        kFadingOut,
    };
    for (Before before : {kSilent, kCurrent, kFadingIn, kFadingOut})
    {
        SCOPED_TRACE(before);
        IdleInstance slot(kIdleSlot);
        slot.mOverrides.mTransitionInDefault = {0.5f, 3, 0};
        slot.mOverrides.mTransitionDefault = {0.75f, 4, 0};
        if (before != kSilent)
            slot.Play(C(), before == kFadingIn ? 3 : 2, before == kFadingIn ? 1.0f : 0.0f);
        if (before == kFadingOut)
        {
            Frames(1);
            slot.Stop(3, 1.0f);
            ASSERT_EQ(slot.GetFadingOutControllers().GetSize(), 1);
        }
        slot.Play(A(), 1, -1.0f);
        PlaybackController* a = slot.GetFadingInControllers()[slot.GetFadingInControllers().GetSize() - 1].Get();
        EXPECT_EQ(a->mName, Symbol(mNameA.c_str()));
        EXPECT_EQ(a->mFadeDuration, before == kSilent ? 0.5f : 0.75f);
        EXPECT_EQ(a->mFadeMode, before == kSilent ? kLinearMode : kEasedMode);
    }
}

// Only the newest idle is promoted: an earlier one fading in loses its delegate, goes on fading
// and is killed when the newest is promoted.
TEST_F(IdleInstanceTest, OnlyTheNewestFadingIdleIsPromoted)
{
    IdleInstance& slot = Slot();
    slot.Play(A(), 3, 0.15f);
    Ptr<PlaybackController> a = slot.GetFadingInControllers()[0];
    slot.Play(B(), 3, 0.55f);
    ASSERT_EQ(slot.GetFadingInControllers().GetSize(), 2);
    Ptr<PlaybackController> b = slot.GetFadingInControllers()[1];
    EXPECT_EQ(FadeDoneDelegates(a.Get()), 0);
    EXPECT_EQ(FadeDoneDelegates(b.Get()), 1);
    EXPECT_EQ(a->mPriority, 100);
    EXPECT_EQ(b->mPriority, 101);

    Frames(3); // A's fade has ended, unpromoted
    EXPECT_FALSE(Fading(a.Get()));
    EXPECT_TRUE(a->IsPlaying());
    EXPECT_EQ(slot.GetCurrentController(), nullptr);
    EXPECT_EQ(slot.GetFadingInControllers().GetSize(), 2);

    Frames(4);
    EXPECT_EQ(slot.GetCurrentController(), b.Get());
    EXPECT_EQ(slot.GetFadingInControllers().GetSize(), 0);
    EXPECT_FALSE(a->IsPlaying());
    EXPECT_TRUE(a->IsCompleted());
    EXPECT_EQ(b->mPriority, 100);
    EXPECT_EQ(slot.GetNextPriority(), 101);
}

// A fade time of 0 or less resolved from the defaults with a fading style starts the idle at full
// weight, and it stays fading in beside the current idle until the slot's next play or stop.
TEST_F(IdleInstanceTest, NonPositiveResolvedFadeTimePlaysAtOnceBesideTheCurrent)
{
    IdleInstance& slot = Slot();
    slot.Play(A(), 2, 0.0f);
    slot.mOverrides.mTransitionDefault = {-0.5f, 4, 0};
    slot.Play(B(), 1, -1.0f);
    ASSERT_EQ(slot.GetFadingInControllers().GetSize(), 1);
    Ptr<PlaybackController> b = slot.GetFadingInControllers()[0];
    Frames(10);
    EXPECT_EQ(b->mEffectiveContribution, 1.0f);
    EXPECT_TRUE(b->IsPlaying());
    EXPECT_EQ(slot.GetFadingInControllers().GetSize(), 1);
    ASSERT_NE(slot.GetCurrentController(), nullptr);
    EXPECT_TRUE(slot.GetCurrentController()->IsPlaying());

    slot.Stop(2, 0.0f);
    EXPECT_FALSE(slot.IsActive());
    EXPECT_FALSE(b->IsPlaying());
}

// What a stop does to a slot with a current idle and one fading in, by style and time; the out
// transition is linear over 0.4 s.
TEST_F(IdleInstanceTest, StopStylesAndTimes)
{
    struct StopCase
    {
        int32_t style;
        float time;
        int32_t fadingOut; // -1: ended at once; 0: nothing stopped; 2: both fade out
        float duration;
        int32_t mode;
    };
    const StopCase cases[] = {
        {1, -1.0f, 2, 0.4f, kLinearMode},
        {4, 0.3f, 2, 0.3f, kEasedMode},
        {1, 0.6f, 2, 0.6f, kLinearMode},
        {2, 1.0f, -1, 0.0f, 0},
        {4, -0.5f, -1, 0.0f, 0},
        {3, 0.0000005f, -1, 0.0f, 0},
        {7, 0.5f, 0, 0.0f, 0},
        {7, 0.0f, -1, 0.0f, 0},
    };
    for (const StopCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "style " << c.style << " time " << c.time);
        IdleInstance slot(kIdleSlot);
        slot.mOverrides.mTransitionOutDefault = {0.4f, 3, 0};
        slot.Play(A(), 2, 0.0f);
        slot.Play(B(), 3, 1.0f);
        Frames(2); // both have weight
        Ptr<PlaybackController> a(slot.GetCurrentController());
        Ptr<PlaybackController> b = slot.GetFadingInControllers()[0];
        slot.Stop(c.style, c.time);
        // The fading-in idle is never promoted after a stop.
        const MethodOptimizedImpl<IdleInstance, PlaybackController*> promotion(&slot,
                                                                               &IdleInstance::OnControllerFadeDone);
        EXPECT_FALSE(b->GetFadeDoneCallbacks().Contains(&promotion));
        if (c.fadingOut == 0)
        {
            EXPECT_EQ(slot.GetCurrentController(), a.Get());
            EXPECT_EQ(slot.GetFadingInControllers().GetSize(), 1);
            EXPECT_TRUE(a->IsPlaying());
            continue;
        }
        EXPECT_EQ(slot.GetCurrentController(), nullptr);
        EXPECT_EQ(slot.GetFadingInControllers().GetSize(), 0);
        if (c.fadingOut < 0)
        {
            EXPECT_FALSE(slot.IsActive());
            EXPECT_FALSE(a->IsPlaying());
            EXPECT_FALSE(b->IsPlaying());
            continue;
        }
        // The fading-in idles first, then the one that was current.
        ASSERT_EQ(slot.GetFadingOutControllers().GetSize(), 2);
        EXPECT_EQ(slot.GetFadingOutControllers()[0].Get(), b.Get());
        EXPECT_EQ(slot.GetFadingOutControllers()[1].Get(), a.Get());
        for (PlaybackController* out : {a.Get(), b.Get()})
        {
            EXPECT_TRUE(out->mFlags.Test(PlaybackController::eController_FadingOut));
            EXPECT_EQ(out->mFadeDuration, c.duration);
            EXPECT_EQ(out->mFadeMode, c.mode);
            EXPECT_EQ(FadeDoneDelegates(out), 1);
        }
        EXPECT_TRUE(slot.IsActive());
        Frames(static_cast<int>(std::ceil(c.duration / kStep)) + 2);
        EXPECT_EQ(slot.GetFadingOutControllers().GetSize(), 0);
        EXPECT_FALSE(slot.IsActive());
        EXPECT_EQ(FadeDoneDelegates(a.Get()), 0);
    }
}

// A fading play and a fading stop before the first fade step: the idle has no weight to fade, ends
// at once without a fade-done call, and leaves the slot silent.
TEST_F(IdleInstanceTest, FadingStopBeforeTheFirstStepLeavesNothingFading)
{
    IdleInstance& slot = Slot();
    slot.Play(A(), 3, 0.5f);
    Ptr<PlaybackController> a = slot.GetFadingInControllers()[0];
    slot.Stop(4, 0.5f);
    EXPECT_EQ(slot.GetFadingOutControllers().GetSize(), 0);
    EXPECT_EQ(slot.GetFadingInControllers().GetSize(), 0);
    EXPECT_FALSE(slot.IsActive());
    EXPECT_TRUE(a->IsCompleted());
    EXPECT_EQ(FadeDoneDelegates(a.Get()), 0);
    Frames(1);
    EXPECT_EQ(IdleManager::Get().FindIdleGroup(Symbol("idle instance test")), nullptr);
}

TEST_F(IdleInstanceTest, StopAllKillsEveryPlaceAtOnce)
{
    IdleInstance& slot = Slot();
    slot.Play(A(), 2, 0.0f);
    slot.Play(B(), 3, 1.0f);
    Frames(2);
    slot.Stop(3, 1.0f);
    slot.Play(C(), 4, 1.0f);
    slot.Play(A(), 2, 0.0f);
    slot.Play(B(), 4, 1.0f);
    ASSERT_EQ(slot.GetFadingOutControllers().GetSize(), 2);
    ASSERT_NE(slot.GetCurrentController(), nullptr);
    ASSERT_EQ(slot.GetFadingInControllers().GetSize(), 1);
    std::vector<Ptr<PlaybackController>> all{Ptr<PlaybackController>(slot.GetCurrentController()),
                                             slot.GetFadingInControllers()[0], slot.GetFadingOutControllers()[0],
                                             slot.GetFadingOutControllers()[1]};
    slot.StopAll();
    EXPECT_FALSE(slot.IsActive());
    for (const Ptr<PlaybackController>& controller : all)
    {
        EXPECT_FALSE(controller->IsPlaying());
        EXPECT_TRUE(controller->IsCompleted());
        EXPECT_EQ(FadeDoneDelegates(controller.Get()), 0);
    }
}

// An idle that cannot be loaded stops the slot with the same style and time.
TEST_F(IdleInstanceTest, UnloadableIdleStopsTheSlot)
{
    const Handle<Chore> missing = ChoreHandle("idle_missing.chore");
    for (const Handle<Chore>& idle : {Handle<Chore>(), missing})
    {
        IdleInstance slot(kIdleSlot);
        slot.Play(A(), 2, 0.0f);
        Ptr<PlaybackController> a(slot.GetCurrentController());
        Frames(1);
        slot.Play(idle, 3, 0.5f);
        ASSERT_EQ(slot.GetFadingOutControllers().GetSize(), 1);
        EXPECT_EQ(a->mFadeDuration, 0.5f);
        EXPECT_EQ(slot.GetCurrentController(), nullptr);
        slot.Play(B(), 2, 0.0f);
        Ptr<PlaybackController> b(slot.GetCurrentController());
        slot.Play(idle, 2, 1.0f);
        EXPECT_EQ(slot.GetCurrentController(), nullptr);
        EXPECT_FALSE(b->IsPlaying());
        EXPECT_EQ(slot.GetFadingOutControllers().GetSize(), 1); // the fade-out goes on
        EXPECT_TRUE(a->mFlags.Test(PlaybackController::eController_FadingOut));
    }
}

// The idle's chore plays on the controller: its instance is the controller's.
TEST_F(IdleInstanceTest, IdleControllersCarryTheChoreInstance)
{
    IdleInstance& slot = Slot();
    slot.Play(A(), 2, 0.0f);
    ASSERT_NE(slot.GetCurrentController(), nullptr);
    EXPECT_TRUE(HasChoreInst(*slot.GetCurrentController()));
    EXPECT_EQ(slot.GetCurrentController()->mLength, 4.0f);
    EXPECT_TRUE(slot.GetCurrentController()->GetFadeDoneCallbacks().IsEmpty());
}
} // namespace
} // namespace idletest
