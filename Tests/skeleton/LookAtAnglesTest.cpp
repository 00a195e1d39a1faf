// Look-at angles: the window search, limits, offsets and weights on both paths, the rate limit, and
// the fade of "Look-at Active"; bad windows and fade times give finite results.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "LookAtTestSupport.h"
#include "skeleton/LookAtAngles.h"
#include "skeleton/LookAtFade.h"

namespace
{
constexpr float kAngleTolerance = 1e-3f;
const LookAtWindow kDefaultWindow{30.0f, -30.0f, 35.0f, -20.0f, 0.0f, 0.0f};

Vector3 HostDirection(float yaw, float pitch)
{
    return lookattest::DirectionAt(yaw, pitch, 5.0f);
}

LookAtAngles Angles(const std::vector<LookAtWindow>& windows, const Vector3& direction, bool fullPath,
                    const LookAtRateLimit& rate = {}, const LookAtAngles& last = {})
{
    return ComputeLookAtAngles(direction, windows.data(), static_cast<int32_t>(windows.size()), last, rate, fullPath);
}

void ExpectAngles(const LookAtAngles& got, const LookAtAngles& want)
{
    EXPECT_NEAR(got.mLeftRight, want.mLeftRight, kAngleTolerance);
    EXPECT_NEAR(got.mUpDown, want.mUpDown, kAngleTolerance);
    EXPECT_NEAR(got.mLeftRightWeight, want.mLeftRightWeight, 1e-5f);
    EXPECT_NEAR(got.mUpDownWeight, want.mUpDownWeight, 1e-5f);
}

TEST(LookAtAnglesTest, TheDefaultWindowClampsAndWeighsBothAxesOnBothPaths)
{
    const struct
    {
        float yaw, pitch;
        LookAtAngles want;
    } cases[] = {
        {45.0f, 0.0f, {30.0f, 0.0f, 1.0f, 0.0f}},
        {-45.0f, 0.0f, {-30.0f, 0.0f, -1.0f, 0.0f}},
        {15.0f, 10.0f, {15.0f, 10.0f, 0.5f, 10.0f / 35.0f}},
        {-15.0f, -10.0f, {-15.0f, -10.0f, -0.5f, -0.5f}},
        {0.0f, 60.0f, {0.0f, 35.0f, 0.0f, 1.0f}},
        {0.0f, -60.0f, {0.0f, -20.0f, 0.0f, -1.0f}},
    };
    for (bool fullPath : {true, false})
        for (const auto& c : cases)
        {
            SCOPED_TRACE(testing::Message() << "yaw " << c.yaw << " pitch " << c.pitch << " full " << fullPath);
            ExpectAngles(Angles({kDefaultWindow}, HostDirection(c.yaw, c.pitch), fullPath), c.want);
        }
}

TEST(LookAtAnglesTest, NoWindowsOrDegenerateWindowsLeaveBothAnglesAndWeightsAtZero)
{
    const LookAtWindow flat{10.0f, 10.0f, -5.0f, -5.0f, 7.0f, 7.0f};
    for (const std::vector<LookAtWindow>& windows : {std::vector<LookAtWindow>{}, std::vector<LookAtWindow>{flat}})
        for (const Vector3& direction : {HostDirection(70.0f, 20.0f), HostDirection(-120.0f, -40.0f)})
        {
            EXPECT_EQ(ChooseLookAtWindow(windows.data(), static_cast<int32_t>(windows.size()), 70.0f, 20.0f).mWindow,
                      -1);
            ExpectAngles(Angles(windows, direction, true), LookAtAngles{});
        }
}

TEST(LookAtAnglesTest, TheLastWindowThatImprovesAnAxisGivesLimitsAndOffsetsForBoth)
{
    // The first window holds the yaw but not the pitch, the second holds the pitch.
    const std::vector<LookAtWindow> windows{{60.0f, -60.0f, 5.0f, -5.0f, 0.0f, 0.0f},
                                            {10.0f, -10.0f, 60.0f, 20.0f, 2.0f, 3.0f}};
    const LookAtWindowChoice choice = ChooseLookAtWindow(windows.data(), 2, 40.0f, 30.0f);
    EXPECT_EQ(choice.mWindow, 1);
    EXPECT_FLOAT_EQ(choice.mLeftRight, 40.0f);
    EXPECT_FLOAT_EQ(choice.mUpDown, 30.0f);

    // The second window's offsets apply and its narrow left-right limit weighs the yaw: past 1 on the
    // legacy path, clamped on the full one.
    const float leftRight = 40.0f + 2.0f;
    const float upDown = 30.0f + 3.0f;
    ExpectAngles(Angles(windows, HostDirection(40.0f, 30.0f), false),
                 {leftRight, upDown, leftRight / 10.0f, upDown / 60.0f});
    ExpectAngles(Angles(windows, HostDirection(40.0f, 30.0f), true), {leftRight, upDown, 1.0f, upDown / 60.0f});
}

TEST(LookAtAnglesTest, ATieKeepsTheEarlierWindow)
{
    const std::vector<LookAtWindow> windows{{20.0f, 10.0f, 0.0f, 0.0f, 0.0f, 0.0f},
                                            {-10.0f, -20.0f, 0.0f, 0.0f, 0.0f, 0.0f}};
    const LookAtWindowChoice choice = ChooseLookAtWindow(windows.data(), 2, 0.0f, 0.0f);
    EXPECT_EQ(choice.mWindow, 0);
    EXPECT_FLOAT_EQ(choice.mLeftRight, 10.0f);
}

TEST(LookAtAnglesTest, AWindowWithMinAboveMaxIsOrderedFirst)
{
    const LookAtWindow reversed{-30.0f, 30.0f, -20.0f, 35.0f, 0.0f, 0.0f};
    for (bool fullPath : {true, false})
        for (float yaw : {45.0f, -45.0f, 12.0f})
            ExpectAngles(Angles({reversed}, HostDirection(yaw, 50.0f), fullPath),
                         Angles({kDefaultWindow}, HostDirection(yaw, 50.0f), fullPath));
}

TEST(LookAtAnglesTest, ATargetStraightAboveHasNoYawAndAQuarterTurnOfPitch)
{
    const LookAtYawPitch above = ComputeLookAtYawPitch(Vector3(0.0f, 3.0f, 0.0f), true);
    EXPECT_FLOAT_EQ(above.mYaw, 0.0f);
    EXPECT_NEAR(above.mPitch, 90.0f, kAngleTolerance);
    // A direction whose height exceeds its length by rounding still gives a pitch.
    for (bool fullPath : {true, false})
        EXPECT_NEAR(ComputeLookAtYawPitch(Vector3(1e-12f, 1.0f, 0.0f), fullPath).mPitch, 90.0f, kAngleTolerance);
    // Behind the host the yaw is a half turn with the side's sign.
    EXPECT_NEAR(ComputeLookAtYawPitch(HostDirection(170.0f, 0.0f), true).mYaw, 170.0f, kAngleTolerance);
    EXPECT_NEAR(ComputeLookAtYawPitch(HostDirection(-170.0f, 0.0f), true).mYaw, -170.0f, kAngleTolerance);
}

TEST(LookAtAnglesTest, TheRateLimitTurnsAtMostTheBufferSpeedOnTheFullPathOnly)
{
    const std::vector<LookAtWindow> wide{{170.0f, -170.0f, 80.0f, -80.0f, 0.0f, 0.0f}};
    const Vector3 target = HostDirection(30.0f, 0.0f);
    const float step = 0.1f;
    const struct
    {
        float buffer, minBuffer;
        float speed; // degrees per second
    } cases[] = {
        {0.0f, 0.0f, 0.0f},                            // no limit: the angle jumps
        {90.0f, 0.0f, 90.0f},                          // a fixed speed
        {90.0f, 10.0f, 10.0f + 80.0f * 30.0f / 90.0f}, // the speed grows with the change asked for
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "buffer " << c.buffer << " min " << c.minBuffer);
        const LookAtRateLimit rate{c.buffer, c.minBuffer, step};
        const float want = c.speed == 0.0f ? 30.0f : c.speed * step;
        EXPECT_NEAR(Angles(wide, target, true, rate).mLeftRight, want, kAngleTolerance);
        EXPECT_NEAR(Angles(wide, target, false, rate).mLeftRight, 30.0f, kAngleTolerance);
    }
    // From a previous result the step starts there; a paused scene (no time) does not move.
    const LookAtAngles last{20.0f, 0.0f, 0.0f, 0.0f};
    EXPECT_NEAR(Angles(wide, target, true, {90.0f, 0.0f, step}, last).mLeftRight, 29.0f, kAngleTolerance);
    EXPECT_NEAR(Angles(wide, target, true, {90.0f, 0.0f, 0.0f}, last).mLeftRight, 20.0f, kAngleTolerance);
}

// Property: whatever the windows (reversed, NaN, infinite, huge, tiny) and the direction, both paths
// answer finite angles and weights, the full path's weights within [-1, 1].
TEST(LookAtAnglesTest, AnyWindowsAndDirectionsGiveFiniteResults)
{
    const float specials[] = {std::numeric_limits<float>::quiet_NaN(),
                              std::numeric_limits<float>::infinity(),
                              -std::numeric_limits<float>::infinity(),
                              3e38f,
                              -3e38f,
                              1e-38f,
                              0.0f};
    std::mt19937 random(47);
    std::uniform_real_distribution<float> angle(-400.0f, 400.0f);
    std::uniform_int_distribution<int> pick(0, 9);
    auto value = [&]() { return pick(random) < 7 ? angle(random) : specials[pick(random) % 7]; };
    for (int round = 0; round < 2000; ++round)
    {
        std::vector<LookAtWindow> windows(static_cast<size_t>(pick(random) % 4));
        for (LookAtWindow& w : windows)
            w = {value(), value(), value(), value(), value(), value()};
        const Vector3 direction(value(), value(), value());
        const LookAtRateLimit rate{value(), value(), std::fabs(angle(random)) / 100.0f};
        const LookAtAngles last{angle(random), angle(random), 0.0f, 0.0f};
        for (bool fullPath : {true, false})
        {
            const LookAtAngles got = Angles(windows, direction, fullPath, rate, last);
            ASSERT_TRUE(std::isfinite(got.mLeftRight) && std::isfinite(got.mUpDown)) << round;
            ASSERT_TRUE(std::isfinite(got.mLeftRightWeight) && std::isfinite(got.mUpDownWeight)) << round;
            if (fullPath)
            {
                ASSERT_LE(std::fabs(got.mLeftRightWeight), 1.0f) << round;
                ASSERT_LE(std::fabs(got.mUpDownWeight), 1.0f) << round;
            }
        }
    }
}

std::vector<float> FadeWeights(LookAtFade& fade, float step, int frames, int32_t& frame)
{
    std::vector<float> weights;
    for (int i = 0; i < frames; ++i)
    {
        const std::optional<float> weight = fade.StepFrame(step, ++frame);
        weights.push_back(weight ? *weight : -1.0f);
    }
    return weights;
}

TEST(LookAtFadeTest, SwitchingOffFadesOutAndSwitchingOnFadesIn)
{
    LookAtFade fade;
    int32_t frame = 0;
    EXPECT_EQ(FadeWeights(fade, 0.25f, 2, frame), (std::vector<float>{1.0f, 1.0f}));
    fade.SetActive(false);
    // -1 marks "off and the fade is over".
    EXPECT_EQ(FadeWeights(fade, 0.25f, 6, frame), (std::vector<float>{1.0f, 0.75f, 0.5f, 0.25f, -1.0f, -1.0f}));
    fade.SetActive(true);
    EXPECT_EQ(FadeWeights(fade, 0.25f, 6, frame), (std::vector<float>{0.0f, 0.25f, 0.5f, 0.75f, 1.0f, 1.0f}));
}

TEST(LookAtFadeTest, TheSameValueDoesNotRestartAndAPausedSceneFreezesTheFade)
{
    LookAtFade fade;
    int32_t frame = 0;
    fade.SetActive(false);
    EXPECT_EQ(FadeWeights(fade, 0.25f, 2, frame), (std::vector<float>{1.0f, 0.75f}));
    fade.SetActive(false);
    EXPECT_EQ(FadeWeights(fade, 0.0f, 3, frame), (std::vector<float>{0.5f, 0.5f, 0.5f}));
    EXPECT_EQ(FadeWeights(fade, 0.25f, 2, frame), (std::vector<float>{0.5f, 0.25f}));
}

TEST(LookAtFadeTest, EveryValueOfAFrameGetsOneWeightAndTheTimerStepsOnce)
{
    LookAtFade fade;
    fade.SetActive(false);
    for (int32_t frame = 1; frame <= 4; ++frame)
    {
        const std::optional<float> first = fade.StepFrame(0.25f, frame);
        const std::optional<float> second = fade.StepFrame(0.25f, frame);
        ASSERT_TRUE(first && second);
        EXPECT_EQ(*first, *second);
        EXPECT_FLOAT_EQ(*first, 1.0f - 0.25f * static_cast<float>(frame - 1));
    }
    EXPECT_FALSE(fade.StepFrame(0.25f, 5).has_value());
}

TEST(LookAtFadeTest, AFadeTimeNotAboveZeroJumps)
{
    for (float fadeTime : {0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN()})
    {
        LookAtFade fade;
        fade.SetFadeTime(fadeTime);
        int32_t frame = 0;
        fade.SetActive(false);
        EXPECT_EQ(FadeWeights(fade, 0.25f, 1, frame), std::vector<float>{-1.0f});
        fade.SetActive(true);
        EXPECT_EQ(FadeWeights(fade, 0.25f, 1, frame), std::vector<float>{1.0f});
    }
}

// Property: any fade time and time step give weights within [0, 1] or "over".
TEST(LookAtFadeTest, AnyFadeTimesAndStepsGiveWeightsWithinZeroAndOne)
{
    std::mt19937 random(25);
    std::uniform_real_distribution<float> seconds(-2.0f, 4.0f);
    std::bernoulli_distribution toggle(0.2);
    LookAtFade fade;
    for (int32_t frame = 1; frame < 5000; ++frame)
    {
        if (toggle(random))
            fade.SetFadeTime(frame % 97 == 0 ? std::numeric_limits<float>::infinity() : seconds(random));
        if (toggle(random))
            fade.SetActive(!fade.IsActive());
        const std::optional<float> weight = fade.StepFrame(std::fabs(seconds(random)) / 10.0f, frame);
        if (weight)
        {
            ASSERT_GE(*weight, 0.0f) << frame;
            ASSERT_LE(*weight, 1.0f) << frame;
        }
    }
}
} // namespace
