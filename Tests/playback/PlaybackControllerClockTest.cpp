// The controller clock: playing, the frame update with its pending first frame, the end and the
// end pause, looping, setting the time, the fades, and the frame update's deletions.

#include "PlaybackControllerTestSupport.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

namespace
{
using PC = PlaybackController;

uint32_t BitsOf(float value)
{
    return std::bit_cast<uint32_t>(value);
}
} // namespace

TEST_F(PlaybackControllerTest, PlayingToTheEndFiresEndPlayStateAndStoppedThenCompletes)
{
    PC* c = Make(2.0f);
    Record(c, "c");
    c->Play();
    mLog.clear();
    PC::UpdateAll(0.5f, 0.5f);
    EXPECT_EQ(c->mTime, 0.0f);
    EXPECT_FALSE(c->mFlags.Test(PC::eController_PlayPending));
    PC::UpdateAll(0.5f, 0.5f);
    EXPECT_EQ(c->mTime, 0.5f);
    c->SetTime(1.5f);
    PC::UpdateAll(1.0f, 1.0f);
    EXPECT_EQ(c->mTime, 2.0f);
    EXPECT_EQ(c->mEffectiveTime, 2.0f);
    EXPECT_TRUE(c->mFlags.Test(PC::eController_EndReached));
    EXPECT_TRUE(mLog.empty());
    PC::UpdateAll(0.1f, 0.1f);
    EXPECT_EQ(mLog, (std::vector<std::string>{"c:end", "c:playstate", "c:stopped"}));
    EXPECT_TRUE(c->IsCompleted());
    EXPECT_FALSE(c->IsPlaying());
    EXPECT_FALSE(c->mFlags.Test(PC::eController_EndReached));
}

// A wait on a half-second controller at a thirtieth-of-a-second step: the frame after `Play` only
// clears the pending bit, fifteen steps land on the length itself (not past it, so not the end), a
// sixteenth passes it, and the frame after that fires the end callbacks: eighteen frame updates.
TEST_F(PlaybackControllerTest, AHalfSecondAtAThirtiethStepEndsOnTheEighteenthFrameUpdate)
{
    const struct
    {
        const char* name;
        float delta;
    } cases[] = {
        {"a thirtieth", 1.0f / 30.0f},
        {"seven decimals of it", 0.0333333f},
        {"whole microseconds of it", 0.033333f},
    };
    constexpr int kPendingFrame = 1;
    constexpr int kStepsToTheLength = 15;
    constexpr int kStepPastTheLength = 1;
    constexpr int kEndFrame = 1;
    for (const auto& k : cases)
    {
        SCOPED_TRACE(k.name);
        PC* c = Make(0.5f);
        Record(c, "c");
        c->Play();
        mLog.clear();
        int updates = 0;
        for (; updates < kPendingFrame + kStepsToTheLength; ++updates)
            PC::UpdateAll(k.delta, k.delta);
        EXPECT_LE(c->mTime, 0.5f);
        EXPECT_GT(c->mTime, 0.5f - k.delta);
        EXPECT_FALSE(c->mFlags.Test(PC::eController_EndReached));
        while (mLog.empty() && updates < 100)
        {
            PC::UpdateAll(k.delta, k.delta);
            ++updates;
        }
        EXPECT_EQ(updates, kPendingFrame + kStepsToTheLength + kStepPastTheLength + kEndFrame);
        EXPECT_EQ(c->mTime, 0.5f);
        EXPECT_TRUE(c->IsCompleted());
    }
}

TEST_F(PlaybackControllerTest, AnEndPausedControllerHoldsItsLastTimeAndKeepsPlaying)
{
    PC* c = Make(2.0f, PC::eController_EndPause);
    Record(c, "c");
    c->Play();
    PC::UpdateAll(0.5f, 0.5f);
    c->SetTime(1.5f);
    mLog.clear();
    PC::UpdateAll(1.0f, 1.0f);
    EXPECT_TRUE(c->IsPaused());
    PC::UpdateAll(0.5f, 0.5f);
    EXPECT_EQ(mLog, (std::vector<std::string>{"c:end"}));
    EXPECT_TRUE(c->IsCompleted());
    EXPECT_TRUE(c->IsPlaying());
    EXPECT_EQ(c->mTime, 2.0f);
}

TEST_F(PlaybackControllerTest, LoopingWrapsByWholeLengthsAndCountsThem)
{
    const struct
    {
        float start, timeScale, delta;
        float time;
        int32_t loops;
        float fadeStart;
    } cases[] = {
        {1.5f, 1.0f, 1.0f, 0.5f, 1, -2.0f}, // one wrap moves the fade start back by the length
        {1.0f, 1.0f, 6.0f, 1.0f, 3, -6.0f}, // several lengths at once, counted together
        {0.5f, -1.0f, 1.0f, 1.5f, 1, 2.0f}, // running backwards wraps forwards
        {0.5f, -1.0f, 4.5f, 0.0f, 2, 4.0f}, // backwards onto a whole length
    };
    for (const auto& k : cases)
    {
        SCOPED_TRACE(testing::Message() << k.start << " x" << k.timeScale << " +" << k.delta);
        PC* c = Make(2.0f, PC::eController_Looping);
        c->mTimeScale = k.timeScale;
        c->Play();
        PC::UpdateAll(0.1f, 0.1f);
        c->SetTime(k.start);
        PC::UpdateAll(k.delta, k.delta);
        EXPECT_FLOAT_EQ(c->mTime, k.time);
        EXPECT_EQ(c->mLoops, k.loops);
        EXPECT_FLOAT_EQ(c->mFadeStartTime, k.fadeStart);
        EXPECT_TRUE(c->IsPlaying());
    }
}

TEST_F(PlaybackControllerTest, ATimeThatCannotWrapEndsALoopingController)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (float timeScale : {inf, -inf, nan})
    {
        SCOPED_TRACE(timeScale);
        PC* c = Make(2.0f, PC::eController_Looping);
        Record(c, "c");
        c->Play();
        PC::UpdateAll(0.1f, 0.1f);
        c->mTimeScale = timeScale;
        mLog.clear();
        PC::UpdateAll(0.1f, 0.1f);
        EXPECT_EQ(mLog, (std::vector<std::string>{"c:end", "c:playstate", "c:stopped"}));
        EXPECT_TRUE(c->IsCompleted());
        EXPECT_TRUE(std::isfinite(c->mTime));
    }
}

TEST_F(PlaybackControllerTest, ALengthCutByAFadeCallbackEndsTheWrapOfTheSameStep)
{
    PC* c = Make(2.0f, PC::eController_Looping);
    c->FadeTo(0.1f, 0.0f, 1.0f, false, 0);
    c->Play();
    PC::UpdateAll(0.1f, 0.1f);
    c->SetTime(1.95f);
    OnRing(c->GetFadeDoneCallbacks(), [](PC* firing) { firing->mLength = 0.0f; });
    Record(c, "c");
    PC::UpdateAll(0.1f, 0.1f);
    EXPECT_EQ(mLog, (std::vector<std::string>{"c:fadedone", "c:end", "c:playstate", "c:stopped"}));
    EXPECT_TRUE(c->IsCompleted());
}

TEST_F(PlaybackControllerTest, HugeTimesStayFiniteAndTheLoopCountSaturates)
{
    PC* c = Make(2.0f, PC::eController_Looping);
    c->mTimeScale = 1e30f;
    c->Play();
    PC::UpdateAll(0.1f, 0.1f);
    PC::UpdateAll(10.0f, 10.0f);
    EXPECT_TRUE(std::isfinite(c->mTime));
    EXPECT_GE(c->mTime, 0.0f);
    EXPECT_LE(c->mTime, 2.0f);
    EXPECT_EQ(c->mLoops, std::numeric_limits<int32_t>::max());
    PC::UpdateAll(10.0f, 10.0f);
    EXPECT_EQ(c->mLoops, std::numeric_limits<int32_t>::max());
}

TEST_F(PlaybackControllerTest, ANonLoopingControllerRunningBackwardsEndsAtZero)
{
    for (float timeScale : {-1.0f, std::numeric_limits<float>::quiet_NaN()})
    {
        SCOPED_TRACE(timeScale);
        PC* c = Make(2.0f, PC::eController_EndPause);
        c->Play();
        PC::UpdateAll(0.1f, 0.1f);
        c->SetTime(0.5f);
        c->mTimeScale = timeScale;
        PC::UpdateAll(1.0f, 1.0f);
        EXPECT_EQ(c->mTime, 0.0f);
        EXPECT_TRUE(c->mFlags.Test(PC::eController_EndReached));
        EXPECT_FALSE(c->IsPaused()); // no end pause at the start
    }
}

TEST_F(PlaybackControllerTest, SetTimeClampsWrapsAndTakesALengthFromNothing)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct
    {
        float length;
        uint32_t flags;
        float set;
        float length_after, time;
    } cases[] = {
        {0.0f, 0, 5.0f, 5.0f, 5.0f},   {2.0f, 0, -0.5f, 2.0f, 1.5f}, {2.0f, PC::eController_Looping, 3.0f, 2.0f, 1.0f},
        {2.0f, 0, 3.0f, 2.0f, 2.0f},   {2.0f, 0, nan, 2.0f, 2.0f},   {2.0f, 0, 1e31f, 2.0f, 2.0f},
        {0.0f, 0, 1e31f, 1e31f, 0.0f},
    };
    for (const auto& k : cases)
    {
        SCOPED_TRACE(testing::Message() << k.length << " " << k.set);
        PC* c = Make(k.length, k.flags);
        c->SetTime(k.set);
        EXPECT_EQ(c->mLength, k.length_after);
        EXPECT_EQ(c->mTime, k.time);
        EXPECT_EQ(c->mEffectiveTime, k.time);
    }
}

TEST_F(PlaybackControllerTest, AFadeInFromPlayRisesLinearlyAndReportsItsEndOnce)
{
    PC* c = Make(10.0f);
    c->SetContribution(0.8f);
    Record(c, "c");
    c->FadeIn(1.0f, 0);
    EXPECT_EQ(c->mEffectiveContribution, 0.0f);
    PC::UpdateAll(0.25f, 0.25f);
    EXPECT_EQ(c->mEffectiveContribution, 0.0f);
    const uint32_t expected[] = {0x3E4CCCCD, 0x3ECCCCCD, 0x3F19999A, 0x3F4CCCCD};
    for (uint32_t bits : expected)
    {
        PC::UpdateAll(0.25f, 0.25f);
        EXPECT_EQ(BitsOf(c->mEffectiveContribution), bits);
    }
    const auto fadeDone = [this] { return std::count(mLog.begin(), mLog.end(), "c:fadedone"); };
    EXPECT_EQ(fadeDone(), 1);
    EXPECT_FALSE(c->mFlags.Test(PC::eController_Fading | PC::eController_FadingIn));
    PC::UpdateAll(0.25f, 0.25f);
    EXPECT_EQ(fadeDone(), 1);
}

TEST_F(PlaybackControllerTest, AnEasedFadeFollowsTheCurveOfItsClock)
{
    PC* c = Make(10.0f);
    c->FadeTo(1.0f, 0.0f, 1.0f, false, 2);
    c->Play();
    PC::UpdateAll(0.25f, 0.25f);
    PC::UpdateAll(0.25f, 0.25f);
    EXPECT_EQ(c->mEffectiveContribution, 0.203125f);
    PC::UpdateAll(0.25f, 0.25f);
    EXPECT_EQ(c->mEffectiveContribution, 0.5f);
}

TEST_F(PlaybackControllerTest, AFadeOutEndsTheControllerAtTheNextFrame)
{
    PC* c = Make(10.0f);
    Record(c, "c");
    c->Play();
    PC::UpdateAll(0.1f, 0.1f);
    c->FadeOut(0.2f, 0);
    mLog.clear();
    PC::UpdateAll(0.1f, 0.1f);
    PC::UpdateAll(0.1f, 0.1f);
    EXPECT_EQ(c->mEffectiveContribution, 0.0f);
    EXPECT_EQ(mLog, (std::vector<std::string>{"c:fadedone"}));
    PC::UpdateAll(0.1f, 0.1f);
    EXPECT_EQ(mLog, (std::vector<std::string>{"c:fadedone", "c:end", "c:playstate", "c:stopped"}));

    // Nothing to fade: completed at once.
    PC* silent = Make(10.0f);
    silent->Play();
    silent->SetContribution(0.0f);
    silent->FadeOut(1.0f, 0);
    EXPECT_TRUE(silent->IsCompleted());
    EXPECT_FALSE(silent->IsPlaying());
}

TEST_F(PlaybackControllerTest, ACrossFadeAimsTheIncomingAtTheOutgoingContribution)
{
    PC* out = Make(10.0f);
    PC* in = Make(10.0f);
    out->SetContribution(0.6f);
    in->SetContribution(0.1f);
    PC::CrossFade(Ptr<PC>(out), Ptr<PC>(in), 1.0f, -1.0f, 0);
    EXPECT_TRUE(out->mFlags.Test(PC::eController_FadingOut));
    EXPECT_EQ(in->mFadeFrom, 0.1f);
    EXPECT_EQ(in->mFadeTo, 0.6f);
    PC::CrossFade(nullptr, Ptr<PC>(in), 1.0f, -1.0f, 1);
    EXPECT_EQ(in->mFadeTo, 1.0f);
    EXPECT_TRUE(in->mFlags.Test(PC::eController_PauseAtFadeEnd));
}

TEST_F(PlaybackControllerTest, AFrameWithoutTimeOnlyDeletesUnlessTheControllerRunsOnRealTime)
{
    PC* held = Make(10.0f);
    held->Play();
    PC* realTime = Make(10.0f, PC::eController_TimeSyncDisabled);
    realTime->Play();
    const int before = PC::CountControllers();
    PC::New(); // nothing holds it
    PC::UpdateAll(0.0f, 0.5f);
    EXPECT_EQ(PC::CountControllers(), before);
    EXPECT_TRUE(held->mFlags.Test(PC::eController_PlayPending));
    EXPECT_FALSE(realTime->mFlags.Test(PC::eController_PlayPending));
    PC::UpdateAll(0.0f, 0.5f);
    EXPECT_EQ(held->mTime, 0.0f);
    EXPECT_EQ(realTime->mTime, 0.0f); // its own time is held at 0
}

TEST_F(PlaybackControllerTest, ATooShortControllerEndsAtItsFirstStep)
{
    PC* c = Make(5e-5f);
    Record(c, "c");
    c->Play();
    PC::UpdateAll(0.1f, 0.1f);
    mLog.clear();
    PC::UpdateAll(0.1f, 0.1f);
    EXPECT_EQ(mLog, (std::vector<std::string>{"c:end", "c:playstate", "c:stopped"}));
}

TEST_F(PlaybackControllerTest, TheWalkSurvivesCallbacksThatKillReleaseAndFlush)
{
    // a's end callback kills b, lets go of b and c and asks for a nested flush; every controller
    // after a is still visited or deleted safely.
    PC* a = Make(1.0f);
    PC* b = PC::New();
    PC* c = PC::New();
    Ptr<PC> holdB(b);
    Ptr<PC> holdC(c);
    b->mLength = 5.0f;
    c->mLength = 5.0f;
    b->Play();
    c->Play();
    a->Play();
    PC::UpdateAll(0.1f, 0.1f);
    a->SetTime(1.0f);
    a->mFlags.Set(PC::eController_EndReached);
    OnRing(a->GetEndCallbacks(), [&](PC*) {
        b->Kill();
        holdB = nullptr;
        holdC = nullptr;
        PC::FlushDeleted();
        PC* fresh = PC::New();
        fresh->Play();
    });
    const int before = PC::CountControllers();
    PC::UpdateAll(0.1f, 0.1f);
    // b and c went, the new one too (nothing holds it).
    EXPECT_EQ(PC::CountControllers(), before - 2);
    EXPECT_TRUE(a->IsCompleted());
    a->GetEndCallbacks().Clear(); // the callback refers to this test's locals
}
