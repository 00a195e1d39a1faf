// The transform mixer: separate translation and rotation weights, composed additive transforms,
// mirroring and "absoluteNode" deltas below the additive entries.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "MixerTestSupport.h"
#include "animation/TransformMixerBlend.h"

namespace
{

struct TransformEntry
{
    int32_t mPriority = 0;
    Transform mValue;
    float mTransWeight = 1.0f; // the child's translation contribution is this x its weight
    float mRotWeight = 1.0f;
    bool mAdditive = false;
    bool mMirrored = false;
    bool mDelta = false;
    Transform mDerivative{};
};

// Entries as children that weigh translation and rotation apart; additive ones scale themselves by
// their weight as the leaf values do.
class TransformEntryArray
{
public:
    explicit TransformEntryArray(std::vector<TransformEntry> entries) : mEntries(std::move(entries)) {}

    TransformEntry* First() { return mEntries.empty() ? nullptr : mEntries.data(); }
    TransformEntry* Next(TransformEntry* e) { return e + 1 == mEntries.data() + mEntries.size() ? nullptr : e + 1; }
    static int32_t Priority(const TransformEntry* e) { return e->mPriority; }
    static float Weight(const TransformEntry*) { return 1.0f; }
    static float AdditiveMix(const TransformEntry*) { return 1.0f; }
    static bool TreePaused(const TransformEntry*) { return false; }
    static bool EvaluatesDelta(const TransformEntry* e) { return e->mDelta; }
    static bool Mirrors(const TransformEntry* e) { return e->mMirrored; }
    static void Evaluate(TransformEntry* e, ComputedValue<Transform>& result, const float* pWeight)
    {
        Store(e, e->mValue, result, *pWeight);
    }
    static void EvaluateDelta(TransformEntry* e, ComputedValue<Transform>& result, const float* pWeight)
    {
        Store(e, e->mDerivative, result, *pWeight);
    }

    ComputedValue<Transform> Blend(uint32_t flags = 0)
    {
        int32_t lowest = kMixerNoAdditivePriority;
        for (const TransformEntry& e : mEntries)
            if (e.mAdditive && e.mPriority < lowest)
                lowest = e.mPriority;
        ComputedValue<Transform> out;
        BlendTransformEntries(out, *this, static_cast<int32_t>(mEntries.size()), 1.0f, flags, lowest);
        return out;
    }

    std::vector<TransformEntry> mEntries;

private:
    static void Store(const TransformEntry* e, const Transform& value, ComputedValue<Transform>& result, float w)
    {
        if (e->mAdditive)
        {
            result.mAdditiveValue = value;
            return;
        }
        result.mValue = value;
        result.mTransContribution = e->mTransWeight * w;
        result.mRotContribution = e->mRotWeight * w;
    }
};

void ExpectRotationNear(const Quaternion& actual, const Quaternion& expected, const char* name)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-6f) << name;
    EXPECT_NEAR(actual.y, expected.y, 1e-6f) << name;
    EXPECT_NEAR(actual.z, expected.z, 1e-6f) << name;
    EXPECT_NEAR(actual.w, expected.w, 1e-6f) << name;
}

Quaternion Normalised(Quaternion q)
{
    q.Normalize();
    return q;
}

TEST(TransformMixerTest, GroupsBlendTranslationAndRotationApart)
{
    const Quaternion turn(0.0f, 0.0f, std::sqrt(0.5f), std::sqrt(0.5f));
    const Quaternion lowRot = Normalised(Quaternion(0.3f, 0.0f, 0.0f, 1.0f));
    Quaternion towardTurn;
    Quaternion::Nlerp(towardTurn, lowRot, turn, 0.3f / 1.0f);
    struct Case
    {
        const char* mName;
        std::vector<TransformEntry> mEntries;
        Transform mValue;
        float mTrans;
        float mRot;
    };
    const Case cases[] = {
        {"one unnormalised entry",
         {{0, Transform(Quaternion(0, 0, 0, 2), Vector3(1, 2, 3)), 0.4f, 0.4f}},
         Transform(Quaternion(), Vector3(1, 2, 3)),
         0.4f,
         0.4f},
        // The rotation weight stays at the floor of the running largest coverage.
        {"translation only",
         {{0, Transform(Quaternion(0, 0, 0, 0), Vector3(4, 0, 0)), 1.0f, 0.0f}},
         Transform(Quaternion(), Vector3(4, 0, 0)),
         1.0f,
         1e-6f},
        // The higher group covers the translation but not the rotation: the walk goes on.
        {"rotation not covered",
         {{10, Transform(turn, Vector3(5, 0, 0)), 1.0f, 0.3f}, {5, Transform(lowRot, Vector3(1, 0, 0)), 1.0f, 1.0f}},
         Transform(towardTurn, Vector3(5, 0, 0)),
         1.0f,
         1.0f},
    };
    for (const Case& c : cases)
    {
        TransformEntryArray entries(c.mEntries);
        const ComputedValue<Transform> out = entries.Blend();
        ExpectRotationNear(out.mValue.mRot, c.mValue.mRot, c.mName);
        EXPECT_EQ(out.mValue.mTrans, c.mValue.mTrans) << c.mName;
        EXPECT_FLOAT_EQ(out.mTransContribution, c.mTrans) << c.mName;
        EXPECT_FLOAT_EQ(out.mRotContribution, c.mRot) << c.mName;
        EXPECT_EQ(out.mAdditiveValue, Transform()) << c.mName;
    }
}

TEST(TransformMixerTest, NormalisedFoldSumsBothCoverages)
{
    TransformEntryArray entries({{10, Transform(Quaternion(), Vector3(2, 0, 0)), 0.5f, 0.5f},
                                 {5, Transform(Quaternion(), Vector3(10, 0, 0)), 1.0f, 1.0f}});
    const ComputedValue<Transform> out = entries.Blend(eMixer_Normalised);
    EXPECT_NEAR(out.mValue.mTrans.x, 10.0f + (2.0f - 10.0f) * (0.5f / 1.5f), 1e-5f);
    EXPECT_FLOAT_EQ(out.mTransContribution, 1.5f);
    EXPECT_FLOAT_EQ(out.mRotContribution, 1.5f);
}

TEST(TransformMixerTest, MirroredEntriesFlipBeforeTheyBlend)
{
    TransformEntry mirrored{0, Transform(Quaternion(0.1f, 0.2f, 0.3f, 0.927f), Vector3(1, 2, 3))};
    mirrored.mMirrored = true;
    TransformEntryArray entries({mirrored});
    const ComputedValue<Transform> out = entries.Blend();
    ExpectRotationNear(out.mValue.mRot, Normalised(Quaternion(0.1f, -0.2f, -0.3f, 0.927f)), "mirrored");
    EXPECT_EQ(out.mValue.mTrans, Vector3(-1, 2, 3));
}

TEST(TransformMixerTest, DeltaEntriesMixTheirRateOfChange)
{
    TransformEntry delta{0, Transform(Quaternion(), Vector3(1, 0, 0))};
    delta.mDelta = true;
    delta.mDerivative = Transform(Quaternion(), Vector3(0, 0, 7));
    TransformEntryArray entries({delta});
    EXPECT_EQ(entries.Blend().mValue.mTrans, Vector3(0, 0, 7));
}

TEST(TransformMixerTest, AdditiveTransformsCompose)
{
    const Quaternion turn(0.0f, 0.0f, std::sqrt(0.5f), std::sqrt(0.5f));
    TransformEntry first{5, Transform(turn, Vector3(1, 0, 0))};
    first.mAdditive = true;
    first.mMirrored = true; // entries of the additive side are not mirrored
    TransformEntry second{5, Transform(Quaternion(), Vector3(0, 1, 0))};
    second.mAdditive = true;
    TransformEntryArray entries({first, second});
    const ComputedValue<Transform> out = entries.Blend();
    const Vector3 expected = Vector3(1, 0, 0) + RotateVector(Vector3(0, 1, 0), turn);
    EXPECT_NEAR(out.mAdditiveValue.mTrans.x, expected.x, 1e-6f);
    EXPECT_NEAR(out.mAdditiveValue.mTrans.y, expected.y, 1e-6f);
    EXPECT_NEAR(out.mAdditiveValue.mTrans.z, expected.z, 1e-6f);
    ExpectRotationNear(out.mAdditiveValue.mRot, turn, "additive rotation");
    EXPECT_EQ(out.mTransContribution, 0.0f);
    EXPECT_EQ(out.mRotContribution, 0.0f);
}

// A transform child that answers its rate of change with a value of its own.
class DeltaTransformValue final : public AnimationValueInterfaceBase
{
public:
    MetaClassDescription* GetValueClassDescription() const override { return ::GetMetaClassDescription<Transform>(); }
    void ComputeValue(void* pOutput, PlaybackController*, float, const float* pContribution) override
    {
        Store(pOutput, Vector3(1, 0, 0), *pContribution);
    }
    void ComputeDerivativeValue(void* pOutput, PlaybackController*, float, const float* pContribution) override
    {
        Store(pOutput, Vector3(0, 0, 7), *pContribution);
    }

private:
    static void Store(void* pOutput, const Vector3& trans, float contribution)
    {
        auto& out = *static_cast<ComputedValue<Transform>*>(pOutput);
        out.mValue = Transform(Quaternion(), trans);
        SetComputedContribution(out, contribution);
    }
};

TEST(TransformMixerTest, ControllerFlagsChooseDeltaAndMirror)
{
    struct Case
    {
        const char* mName;
        uint32_t mControllerFlags;
        const char* mTrackName;
        bool mMirrorPreference;
        Vector3 mTrans;
    };
    const Case cases[] = {
        {"plain", 0, "absoluteNode", true, Vector3(1, 0, 0)},
        {"relative mover", PlaybackController::eController_RelativeMover, "absoluteNode", false, Vector3(0, 0, 7)},
        {"relative mover, other track", PlaybackController::eController_RelativeMover, "root", false, Vector3(1, 0, 0)},
        {"mirrored", PlaybackController::eController_Mirrored, "root", true, Vector3(-1, 0, 0)},
        {"mirrored, preference off", PlaybackController::eController_Mirrored, "root", false, Vector3(1, 0, 0)},
    };
    for (const Case& c : cases)
    {
        gMirrorNonSkeletalAnimations = c.mMirrorPreference;
        Ptr<PlaybackController> controller = MakePlayingController(1);
        controller->mFlags.Set(c.mControllerFlags);
        DeltaTransformValue value;
        value.mName = Symbol(c.mTrackName);
        AnimationMixer<Transform> mixer;
        AddMixerChild(mixer, controller.Get(), &value);
        ComputedValue<Transform> out;
        mixer.Compute(out);
        EXPECT_EQ(out.mValue.mTrans, c.mTrans) << c.mName;
        EXPECT_EQ(out.mTransContribution, 1.0f) << c.mName;
        mixer.RemoveValuesOfController(controller.Get());
    }
    gMirrorNonSkeletalAnimations = false;
    PlaybackController::FlushDeleted();
}

TEST(TransformMixerTest, EmptyMixerClearsBothWeights)
{
    AnimationMixer<Transform> mixer;
    ComputedValue<Transform> out;
    out.mTransContribution = 0.5f;
    out.mRotContribution = 0.5f;
    mixer.Compute(out);
    EXPECT_EQ(out.mTransContribution, 0.0f);
    EXPECT_EQ(out.mRotContribution, 0.0f);
}

} // namespace
