// The listener step: what "UpdateListener" carries, when it is sent, and how a long move glides.

#include "SoundFrameStepSupport.h"

#include "sound/SoundListener.h"

#include <cmath>

namespace
{
using framestep::PostedMessage;

class ListenerTestAgent : public WeakPointerID
{
};

// What the test's scene answers.
struct ListenerSceneAnswers
{
    bool mbHasListener = true;
    Vector3 mListenerPosition;
    Quaternion mListenerOrientation;
    ListenerTestAgent* mpOrigin = nullptr;
    Vector3 mOriginPosition;
    float mGlideDistance = 0.0f;
};
ListenerSceneAnswers gListenerScene;

void InstallListenerScene()
{
    gListenerScene = ListenerSceneAnswers();
    SoundSceneLayerHooks& queries = GetSoundSceneHooks().scene;
    queries.getListenerPlacement = [](Scene*, Vector3& position, Quaternion& orientation) {
        position = gListenerScene.mListenerPosition;
        orientation = gListenerScene.mListenerOrientation;
        return gListenerScene.mbHasListener;
    };
    queries.getPlayerOrigin = [](Scene*, Vector3& position) -> WeakPointerID* {
        position = gListenerScene.mOriginPosition;
        return gListenerScene.mpOrigin;
    };
    queries.getListenerGlideDistance = [](Scene*) { return gListenerScene.mGlideDistance; };
}

struct ListenerMessage
{
    Vector3 mPosition;
    Quaternion mOrientation;
    bool mbOrigin = false;
    Vector3 mOrigin;
};

class SoundListenerStep : public framestep::FrameStepTest
{
protected:
    void SetUp() override
    {
        FrameStepTest::SetUp();
        InstallListenerScene();
    }
    // One frame's listener step, `seconds` after the previous one; the messages it posted.
    std::vector<ListenerMessage> Step(double seconds = 0.1, bool withScene = true)
    {
        framestep::AdvanceSeconds(seconds);
        SoundCommandPosting posting = Frame();
        UpdateSoundListener(*mpImpl, withScene ? framestep::TestScene() : nullptr, posting);
        std::vector<ListenerMessage> out;
        for (const PostedMessage& message : Taken())
        {
            EXPECT_EQ(message.mId, Symbol("UpdateListener"));
            EXPECT_EQ(message.mPayload.size(), kUpdateListenerPayloadSize);
            out.push_back({message.Field<Vector3>(0), message.Field<Quaternion>(16), message.Field<uint8_t>(32) != 0,
                           message.Field<Vector3>(36)});
        }
        return out;
    }
};

TEST_F(SoundListenerStep, SendsOnlyMovesAndTurnsAboveTheThresholds)
{
    const float turn = std::sqrt(1.0f - 0.002f * 0.002f);
    const struct
    {
        Vector3 position;
        Quaternion orientation;
        bool sent;
    } cases[] = {
        {Vector3(0.0f, 0.0f, 0.0f), Quaternion(), false},   // where the listener starts
        {Vector3(0.009f, 0.0f, 0.0f), Quaternion(), false}, // squared 0.000081
        {Vector3(0.0f, 0.0f, 0.011f), Quaternion(), true},  // squared 0.000121 from the last one sent
        {Vector3(0.0f, 0.0f, 0.011f), Quaternion(0.0f, 0.0005f, 0.0f, 1.0f), false},
        {Vector3(0.0f, 0.0f, 0.011f), Quaternion(0.0f, 0.002f, 0.0f, turn), true},
        {Vector3(5.0f, 1.0f, 2.0f), Quaternion(0.0f, 0.002f, 0.0f, turn), true},
    };
    for (const auto& c : cases)
    {
        gListenerScene.mListenerPosition = c.position;
        gListenerScene.mListenerOrientation = c.orientation;
        const std::vector<ListenerMessage> sent = Step();
        ASSERT_EQ(sent.size(), c.sent ? 1u : 0u) << c.position.x << " " << c.position.z;
        if (!c.sent)
            continue;
        EXPECT_EQ(sent[0].mPosition.x, c.position.x);
        EXPECT_EQ(sent[0].mPosition.z, c.position.z);
        EXPECT_EQ(sent[0].mOrientation.y, c.orientation.y);
        EXPECT_FALSE(sent[0].mbOrigin);
    }
}

TEST_F(SoundListenerStep, AMoveLongerThanTheGlideDistanceGlidesOverFiveSteps)
{
    gListenerScene.mGlideDistance = 1.0f;
    gListenerScene.mListenerPosition = Vector3(2.0f, 0.0f, 0.0f);
    // Frames of 0.2 s advance the glide by 0.05 s each.
    for (const float fraction : {0.2f, 0.4f, 0.6f, 0.8f, 1.0f})
    {
        const std::vector<ListenerMessage> sent = Step(0.2);
        ASSERT_EQ(sent.size(), 1u) << fraction;
        EXPECT_NEAR(sent[0].mPosition.x, 2.0f * fraction, 1e-5f);
    }
    EXPECT_TRUE(Step(0.2).empty());

    // The first step of the next glide counts the second since the last step as 0.05 s; short frames
    // then advance it by their own length.
    gListenerScene.mListenerPosition = Vector3(4.0f, 0.0f, 0.0f);
    std::vector<ListenerMessage> sent = Step(1.0);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_NEAR(sent[0].mPosition.x, 2.0f + 2.0f * 0.2f, 1e-4f);
    sent = Step(0.01);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_NEAR(sent[0].mPosition.x, 2.0f + 2.0f * 0.24f, 1e-4f);
}

TEST_F(SoundListenerStep, JumpsWithinTheGlideDistanceOrWithoutOne)
{
    const struct
    {
        float glideDistance;
        float to;
        float sentX;
    } cases[] = {
        {5.0f, 4.0f, 4.0f},  // 4 units within 5: at once
        {5.0f, 10.0f, 5.2f}, // 6 units: the first fifth of a glide
        {0.0f, 20.0f, 20.0f},
    };
    for (const auto& c : cases)
    {
        gListenerScene.mGlideDistance = c.glideDistance;
        gListenerScene.mListenerPosition = Vector3(c.to, 0.0f, 0.0f);
        const std::vector<ListenerMessage> sent = Step(0.2);
        ASSERT_EQ(sent.size(), 1u) << c.to;
        EXPECT_NEAR(sent[0].mPosition.x, c.sentX, 1e-4f) << c.to;
        // Let a glide finish before the next case.
        while (!Step(0.2).empty())
        {
        }
    }
}

TEST_F(SoundListenerStep, APlayerOriginArrivingOrLeavingIsSentInTheSameFrameGlideOrNot)
{
    ListenerTestAgent origin;
    gListenerScene.mGlideDistance = 1.0f;
    gListenerScene.mpOrigin = &origin;
    gListenerScene.mOriginPosition = Vector3(0.0f, 0.0f, 3.0f);
    std::vector<ListenerMessage> sent = Step(0.2);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_TRUE(sent[0].mbOrigin);
    EXPECT_NEAR(sent[0].mOrigin.z, 0.6f, 1e-5f); // 3 units: it glides, its presence does not

    gListenerScene.mpOrigin = nullptr;
    sent = Step(0.2);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_FALSE(sent[0].mbOrigin);
    EXPECT_NEAR(sent[0].mOrigin.z, 1.2f, 1e-5f);

    // Another agent at the same place is a change too; it is held weakly.
    while (!Step(0.2).empty())
    {
    }
    {
        ListenerTestAgent other;
        gListenerScene.mpOrigin = &other;
        gListenerScene.mOriginPosition = Vector3(0.0f, 0.0f, 3.0f);
        sent = Step(0.2);
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_TRUE(sent[0].mbOrigin);
        EXPECT_EQ(sent[0].mOrigin.z, 3.0f);
        gListenerScene.mpOrigin = &origin;
        EXPECT_EQ(Step(0.2).size(), 1u);
        gListenerScene.mpOrigin = &other;
        EXPECT_EQ(Step(0.2).size(), 1u);
        EXPECT_EQ(mpImpl->mListener.mpPlayerOrigin.Get(), &other);
    }
    EXPECT_EQ(mpImpl->mListener.mpPlayerOrigin.Get(), nullptr);
    gListenerScene.mpOrigin = nullptr;
    sent = Step(0.2);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_FALSE(sent[0].mbOrigin);
}

TEST_F(SoundListenerStep, WithoutASceneTheListenerStaysAndARunningGlideCompletes)
{
    gListenerScene.mListenerPosition = Vector3(1.0f, 0.0f, 0.0f);
    EXPECT_EQ(Step(0.2, false).size(), 0u);
    gListenerScene.mGlideDistance = 0.5f;
    ASSERT_EQ(Step(0.2).size(), 1u);
    for (const float fraction : {0.4f, 0.6f, 0.8f, 1.0f})
    {
        const std::vector<ListenerMessage> sent = Step(0.2, false);
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_NEAR(sent[0].mPosition.x, fraction, 1e-5f);
    }
    EXPECT_TRUE(Step(0.2, false).empty());
    gListenerScene.mbHasListener = false; // a listener that cannot be found: the placement stays
    EXPECT_TRUE(Step(0.2).empty());
}

TEST_F(SoundListenerStep, AMessageThatDoesNotFitGoesWithTheNextFrame)
{
    SetCapacity(40); // smaller than one message
    gListenerScene.mListenerPosition = Vector3(3.0f, 0.0f, 0.0f);
    EXPECT_TRUE(Step().empty());
    SetCapacity(4096);
    const std::vector<ListenerMessage> sent = Step(); // nothing moved since, the placement still goes
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].mPosition.x, 3.0f);
    EXPECT_TRUE(Step().empty());
}

} // namespace
