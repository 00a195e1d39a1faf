#include <gtest/gtest.h>

#include "MixerTestSupport.h"
#include "VertexSampleSupport.h"
#include "animation/MixerValueTypes.h"
#include "animation/VertexSampleMixer.h"

namespace
{

// A single sample value holding the samples, owned by its contribution.
template <class S>
SingleValue<S>* SampleValue(const Samples& samples, bool additive = false)
{
    S value;
    value.mpData = MakeSamples(samples);
    auto* single = new SingleValue<S>(value);
    single->mFlags.Set(eAnimValue_OwnedByHolder);
    if (additive)
        single->mFlags.Set(eAnimValue_Additive);
    return single;
}

template <class S>
struct VertexMixerRun
{
    AnimationMixer<S> mMixer;
    std::vector<Ptr<PlaybackController>> mControllers;

    SingleValue<S>* Add(int32_t priority, float contribution, SingleValue<S>* value)
    {
        mControllers.push_back(MakePlayingController(priority, contribution));
        AddMixerChild(mMixer, mControllers.back().Get(), value);
        return value;
    }
    ComputedValue<S> Compute()
    {
        ComputedValue<S> out;
        mMixer.Compute(out);
        return out;
    }
};

TEST(VertexSampleMixerTest, OperationSevenMakesBothMixers)
{
    AnimationMixerBase* positions = CreateAnimationMixer(GetMetaClassDescription<QXPositionSample>());
    AnimationMixerBase* normals = CreateAnimationMixer(GetMetaClassDescription<QXNormalSample>());
    ASSERT_NE(positions, nullptr);
    ASSERT_NE(normals, nullptr);
    EXPECT_EQ(positions->GetValueClassDescription(), GetMetaClassDescription<QXPositionSample>());
    EXPECT_STREQ(normals->GetMetaClassDescription()->GetName().c_str(),
                 "AnimationMixer<QXVertexBufferSample<QXNormalSampleData,QXHeapAllocator>>");
    delete positions;
    delete normals;
}

TEST(VertexSampleMixerTest, NoEntryReportsNoContribution)
{
    VertexMixerRun<QXPositionSample> run;
    ComputedValue<QXPositionSample> out;
    out.mValue.mpData = MakeSamples({{1, 2, 3}});
    out.mContribution = 0.5f;
    run.mMixer.Compute(out);
    EXPECT_EQ(out.mContribution, 0.0f);
    ExpectSamples(out.mValue.mpData.Get(), {{1, 2, 3}});
}

TEST(VertexSampleMixerTest, ASoleFullEntryIsCopiedIntoTheOutputsOwnBuffer)
{
    VertexMixerRun<QXPositionSample> run;
    const Samples samples = {{1, 0, 0}, {0, 2, 0}, {0, 0, 3}, {4, 4, 4}};
    SingleValue<QXPositionSample>* child = run.Add(0, 1.0f, SampleValue<QXPositionSample>(samples));
    ComputedValue<QXPositionSample> out = run.Compute();
    ExpectSamples(out.mValue.mpData.Get(), samples);
    EXPECT_NE(out.mValue.mpData.Get(), child->mValue.mpData.Get());
    EXPECT_EQ(out.mContribution, 1.0f);
}

TEST(VertexSampleMixerTest, EqualPrioritiesSumByContributionOverTheLongerBuffer)
{
    VertexMixerRun<QXPositionSample> run;
    run.Add(0, 0.25f, SampleValue<QXPositionSample>({{4, 0, 0}, {0, 4, 0}, {0, 0, 4}}));
    run.Add(0, 0.75f, SampleValue<QXPositionSample>({{8, 0, 0}, {0, 8, 0}, {0, 0, 8}, {4, 4, 4}, {8, 8, 8}}));
    ComputedValue<QXPositionSample> out = run.Compute();
    ExpectSamples(out.mValue.mpData.Get(), {{7, 0, 0}, {0, 7, 0}, {0, 0, 7}, {3, 3, 3}, {6, 6, 6}});
    EXPECT_EQ(out.mContribution, 0.75f);
}

TEST(VertexSampleMixerTest, NormalsAreRenormalisedExceptWhereTheyCancel)
{
    VertexMixerRun<QXNormalSample> run;
    run.Add(0, 0.5f, SampleValue<QXNormalSample>({{1, 0, 0}, {0, 1, 0}}));
    run.Add(0, 0.5f, SampleValue<QXNormalSample>({{-1, 0, 0}, {1, 0, 0}}));
    ComputedValue<QXNormalSample> out = run.Compute();
    const float h = 1.0f / std::sqrt(2.0f);
    ExpectSamples(out.mValue.mpData.Get(), {{0, 0, 0}, {h, h, 0}});

    // Positions are not normalised.
    VertexMixerRun<QXPositionSample> positions;
    positions.Add(0, 1.0f, SampleValue<QXPositionSample>({{3, 0, 4}}));
    ExpectSamples(positions.Compute().mValue.mpData.Get(), {{3, 0, 4}});
}

TEST(VertexSampleMixerTest, AdditiveSamplesAreSharedAtFullPassAndScaledOtherwise)
{
    VertexMixerRun<QXPositionSample> run;
    SingleValue<QXPositionSample>* additive = run.Add(0, 1.0f, SampleValue<QXPositionSample>({{2, 4, 6}}, true));
    ComputedValue<QXPositionSample> out;
    out.mValue.mpData = MakeSamples({{9, 9, 9}});
    run.mMixer.Compute(out);
    EXPECT_EQ(out.mContribution, 0.0f);
    ExpectSamples(out.mValue.mpData.Get(), {{9, 9, 9}});
    EXPECT_EQ(out.mAdditiveValue.mpData.Get(), additive->mValue.mpData.Get());

    // Below a half-covering group the pass is 0.5.
    VertexMixerRun<QXPositionSample> halved;
    PlaybackController* above = halved.mControllers.emplace_back(MakePlayingController(5, 1.0f)).Get();
    above->SetAdditiveMix(0.5f);
    AddMixerChild(halved.mMixer, above, SampleValue<QXPositionSample>({{1, 1, 1}}));
    SingleValue<QXPositionSample>* below = halved.Add(1, 1.0f, SampleValue<QXPositionSample>({{2, 4, 6}}, true));
    ComputedValue<QXPositionSample> result = halved.Compute();
    EXPECT_NE(result.mAdditiveValue.mpData.Get(), below->mValue.mpData.Get());
    ExpectSamples(result.mAdditiveValue.mpData.Get(), {{1, 2, 3}});
    ExpectSamples(result.mValue.mpData.Get(), {{1, 1, 1}});
}

TEST(VertexSampleMixerTest, BuffersOfAnotherSampleSizeAreRefused)
{
    VertexMixerRun<QXPositionSample> run;
    SingleValue<QXPositionSample>* odd = run.Add(0, 1.0f, SampleValue<QXPositionSample>({{5, 5, 5}}));
    odd->mValue.mpData->mVertSize = 16;
    ComputedValue<QXPositionSample> out = run.Compute();
    EXPECT_EQ(out.mContribution, 0.0f);
    odd->mValue.mpData->mVertSize = 12;
}

} // namespace
