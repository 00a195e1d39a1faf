#include <cmath>

#include <gtest/gtest.h>

#include "MixerTestSupport.h"
#include "animation/HandleMixer.h"
#include "animation/MixerValueTypes.h"
#include "chore/AgentMap.h"
#include "language/LanguageRes.h"
#include "meta/MetaOperations.h"
#include "sound/SoundData.h"

namespace
{

using SoundHandle = Handle<SoundData>;

// A handle leaf of its contribution, counting its evaluations.
SingleValue<SoundHandle>* HandleLeaf(const SoundHandle& handle, int32_t* pCalls = nullptr)
{
    SingleValue<SoundHandle>* value =
        pCalls != nullptr ? new CountingValue<SoundHandle>(handle, pCalls) : new SingleValue<SoundHandle>(handle);
    value->mFlags.Set(eAnimValue_OwnedByHolder);
    return value;
}

struct HandleMixerRun
{
    AnimationMixer<SoundHandle> mMixer;
    std::vector<Ptr<PlaybackController>> mControllers;
    std::vector<float> mWeights = std::vector<float>(8);

    void Add(int32_t priority, float weight, SingleValue<SoundHandle>* value)
    {
        mControllers.push_back(MakePlayingController(priority));
        mWeights[mControllers.size() - 1] = weight;
        AddMixerChild(mMixer, mControllers.back().Get(), value, &mWeights[mControllers.size() - 1]);
    }
};

int32_t References(const SoundHandle& handle)
{
    return handle.GetHandleObjectInfo()->GetRefCount();
}

TEST(HandleMixerTest, TheLastCountedEntryOfAGroupAndTheHighestGroupWin)
{
    const SoundHandle a = SoundHandle::HandleFromName(Symbol("mix_a.wav"));
    const SoundHandle b = SoundHandle::HandleFromName(Symbol("mix_b.wav"));
    const int32_t baseA = References(a);
    const int32_t baseB = References(b);
    struct Case
    {
        const char* mName;
        int32_t mPriorityA;
        float mWeightA;
        int32_t mPriorityB;
        float mWeightB;
        uint32_t mFlags;
        bool mExpectA;
        float mContribution;
    } const cases[] = {
        {"same priority, last wins", 3, 0.9f, 3, 0.2f, 0, false, 0.9f},
        {"higher priority wins", 10, 0.3f, 5, 1.0f, 0, true, 1.0f},
        {"normalised sums coverages", 10, 0.3f, 5, 1.0f, eMixer_Normalised, true, 1.3f},
        {"a silent higher group falls through", 10, 0.0f, 5, 0.5f, 0, false, 0.5f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mName);
        {
            HandleMixerRun run;
            run.mMixer.mFlags.Set(c.mFlags);
            // Entries of one priority are listed newest first.
            if (c.mPriorityA == c.mPriorityB)
            {
                run.Add(c.mPriorityB, c.mWeightB, HandleLeaf(b));
                run.Add(c.mPriorityA, c.mWeightA, HandleLeaf(a));
            }
            else
            {
                run.Add(c.mPriorityA, c.mWeightA, HandleLeaf(a));
                run.Add(c.mPriorityB, c.mWeightB, HandleLeaf(b));
            }
            ComputedValue<SoundHandle> out;
            run.mMixer.Compute(out);
            if (c.mPriorityA == c.mPriorityB)
            {
                // A's weight 0.9 first in list order, B's 0.2 last: the mixer lists equal
                // priorities in its own order, so the test follows it.
                const AnimationMixerValueInfo* last = run.mMixer.mActiveValues.mpTail;
                ASSERT_NE(last, nullptr);
                ASSERT_EQ(*last->mpWeights, 0.2f) << "B must come last";
            }
            EXPECT_EQ(out.mValue.GetHandleObjectInfo(), (c.mExpectA ? a : b).GetHandleObjectInfo());
            EXPECT_FLOAT_EQ(out.mContribution, c.mContribution);
            EXPECT_TRUE(out.mAdditiveValue.IsNull());
            EXPECT_EQ(References(c.mExpectA ? a : b), (c.mExpectA ? baseA : baseB) + 2); // the leaf and out
        }
        EXPECT_EQ(References(a), baseA);
        EXPECT_EQ(References(b), baseB);
    }
}

TEST(HandleMixerTest, AFullHigherGroupLeavesLowerChildrenUnevaluated)
{
    const SoundHandle a = SoundHandle::HandleFromName(Symbol("mix_a.wav"));
    const SoundHandle b = SoundHandle::HandleFromName(Symbol("mix_b.wav"));
    int32_t lowCalls = 0;
    HandleMixerRun run;
    run.Add(10, 1.0f, HandleLeaf(a));
    run.Add(5, 1.0f, HandleLeaf(b, &lowCalls));
    ComputedValue<SoundHandle> out;
    out.mAdditiveValue = b;
    run.mMixer.Compute(out);
    EXPECT_EQ(lowCalls, 0);
    EXPECT_EQ(out.mValue.GetHandleObjectInfo(), a.GetHandleObjectInfo());
    EXPECT_EQ(out.mContribution, 1.0f);
    EXPECT_TRUE(out.mAdditiveValue.IsNull());
}

TEST(HandleMixerTest, NothingCountedKeepsTheOutputHandle)
{
    const SoundHandle a = SoundHandle::HandleFromName(Symbol("mix_a.wav"));
    HandleMixerRun run;
    ComputedValue<SoundHandle> out;
    out.mValue = a;
    run.mMixer.Compute(out);
    EXPECT_EQ(out.mContribution, 0.0f);
    run.Add(0, 0.0f, HandleLeaf(SoundHandle()));
    run.mMixer.Compute(out);
    EXPECT_EQ(out.mValue.GetHandleObjectInfo(), a.GetHandleObjectInfo());
    EXPECT_EQ(out.mContribution, 0.0f);
    EXPECT_EQ(out.mAdditiveMix, 1.0f);
}

TEST(HandleMixerTest, OperationSevenMakesMixersOfTheMixedHandlesOnly)
{
    AnimationMixerBase* mixer = CreateAnimationMixer(GetMetaClassDescription<Handle<AgentMap>>());
    ASSERT_NE(mixer, nullptr);
    EXPECT_EQ(mixer->GetValueClassDescription(), GetMetaClassDescription<Handle<AgentMap>>());
    EXPECT_STREQ(mixer->GetMetaClassDescription()->GetName().c_str(), "AnimationMixer<Handle<AgentMap>>");
    delete mixer;
    EXPECT_EQ(CreateAnimationMixer(GetMetaClassDescription<Handle<SoundData>>(), 1), nullptr);
    EXPECT_EQ(CreateAnimationMixer(GetMetaClassDescription<Handle<LanguageRes>>()), nullptr);
    EXPECT_EQ(GetMetaClassDescription<Handle<LanguageRes>>()->GetOperation(eMetaOpId_CreateAnimMixer), nullptr);

    // The described handles keep their computed-value operation; a second walk adds nothing.
    MetaClassDescription* handle = GetMetaClassDescription<Handle<AgentMap>>();
    EXPECT_NE(handle->GetOperation(eMetaOpId_CreateComputedValue), nullptr);
    const MetaOperation seven = handle->GetOperation(eMetaOpId_CreateAnimMixer);
    RegisterHandleTypeMetaOps();
    EXPECT_EQ(handle->GetOperation(eMetaOpId_CreateAnimMixer), seven);
    int32_t sevens = 0;
    for (MetaOperationDescription* op = handle->mMetaOperationsList; op != nullptr; op = op->mpNext)
        sevens += op->id == eMetaOpId_CreateAnimMixer;
    EXPECT_EQ(sevens, 1);
}

TEST(HandleMixerTest, AComputedHandleHoldsItsOwnReferenceAndAppliesWhateverTheWeight)
{
    const SoundHandle a = SoundHandle::HandleFromName(Symbol("computed_a.wav"));
    const int32_t base = References(a);
    {
        const ComputedValue<SoundHandle> made(a, 0.25f);
        EXPECT_EQ(made.mValue.GetHandleObjectInfo(), a.GetHandleObjectInfo());
        EXPECT_EQ(References(a), base + 1);
        EXPECT_TRUE(made.mAdditiveValue.IsNull());
        EXPECT_EQ(made.mContribution, 0.25f);
        EXPECT_EQ(made.mAdditiveMix, 1.0f);
    }
    EXPECT_EQ(References(a), base);

    // Any real, non-zero contribution counts in full; zero and not-a-number count nothing.
    struct Case
    {
        float mContribution;
        float mExpected;
    } const cases[] = {
        {0.0f, 0.0f}, {std::nanf(""), 0.0f}, {-0.5f, 1.0f}, {0.25f, 1.0f}, {3.0f, 1.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mContribution);
        ComputedValueDerived<SoundHandle> computed;
        computed.mContribution = c.mContribution;
        EXPECT_EQ(computed.GetContribution(), c.mExpected);
        EXPECT_EQ(computed.GetValue(), computed.GetComputedValue());
    }

    // A weight of 0 still applies the handle, and a null computed handle clears the target.
    const SoundHandle b = SoundHandle::HandleFromName(Symbol("computed_b.wav"));
    {
        ComputedValueDerived<SoundHandle> computed;
        EXPECT_TRUE(computed.mValue.IsNull());
        EXPECT_EQ(computed.mContribution, 0.0f);
        EXPECT_EQ(computed.mAdditiveMix, 1.0f);
        SoundHandle target = b;
        computed.mValue = a;
        computed.ApplyTo(&target, 0.0f);
        EXPECT_EQ(target.GetHandleObjectInfo(), a.GetHandleObjectInfo());
        EXPECT_EQ(References(a), base + 2);
        computed.mValue = SoundHandle();
        computed.ApplyTo(&target, 1.0f);
        EXPECT_TRUE(target.IsNull());
    }
    EXPECT_EQ(References(a), base);
}

} // namespace
