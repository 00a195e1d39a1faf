#include "animation/VertexSampleMixer.h"

#include <type_traits>

#include "animation/AnimatedValueDescriber.h"
#include "animation/MixerScratch.h"
#include "animation/MixerTypeRules.h"
#include "meta/MetaDescriptionTables.h"

namespace
{
QXFastTempAllocator sVertexMixerTempAllocator;

constexpr float kVertexShareWeight = 0.999999f;

using VertexPointer = Ptr<QXVertexSampleDataBase>;

// A buffer the arithmetic may read: three floats per sample.
const QXVertexSampleDataBase* ReadableSamples(VertexPointer& pointer)
{
    const QXVertexSampleDataBase* data = QXVertexSampleDataBase::Create(pointer);
    return data != nullptr && data->mVertSize == QXVertexSampleDataBase::kSampleBytes ? data : nullptr;
}

// sum (shared when it is still empty and the weight is full) += weight x source.
void AccumulateSamples(VertexPointer& sum, VertexPointer& source, float weight, IQXAllocator* allocator)
{
    if (weight > kVertexShareWeight && sum.Get() == nullptr)
    {
        sum = source;
        return;
    }
    const QXVertexSampleDataBase* samples = ReadableSamples(source);
    QXVertexSampleDataBase* target = QXVertexSampleDataBase::MakeUnique(sum, allocator);
    if (samples != nullptr && target != nullptr)
        target->AddScaled(*samples, weight);
}

template <class S>
void ReleaseRecord(ComputedValue<S>& record)
{
    record.mValue.Release();
    record.mAdditiveValue.Release();
}

// An entry's record: an empty scratch buffer of the output's sample count, no additive value.
template <class S>
bool PrepareRecord(ComputedValue<S>& record, int32_t vertexCount)
{
    ReleaseRecord(record);
    record.mContribution = 0.0f;
    record.mAdditiveMix = 1.0f;
    QXVertexSampleDataBase* data = QXVertexSampleDataBase::MakeUnique(record.mValue.mpData, &sVertexMixerTempAllocator);
    return data != nullptr && data->Resize(vertexCount);
}

template <class S>
float BlendVertexGroup(ComputedValue<S>* records, int32_t count, ComputedValue<S>& group, float total)
{
    const float d = 1.0f / MixerFloor(total);
    VertexPointer sum;
    float coverage = 0.0f;
    for (int32_t i = 0; i < count; ++i)
    {
        AccumulateSamples(sum, records[i].mValue.mpData, records[i].mContribution * d, &sVertexMixerTempAllocator);
        coverage = records[i].mContribution > coverage ? records[i].mContribution : coverage;
    }
    ReleaseRecord(group);
    group.mValue.mpData = sum;
    group.mContribution = coverage;
    group.mAdditiveMix = 1.0f;
    return coverage;
}

template <class S>
float FoldVertexGroups(ComputedValue<S>& out, ComputedValue<S>* groups, int32_t count, float maxCoverage,
                       uint32_t mixerFlags, bool normals)
{
    MixerFoldWeights weights(groups[count - 1].mContribution, maxCoverage, mixerFlags);
    QXVertexSampleDataBase::CopySamples(out.mValue.mpData, ReadableSamples(groups[count - 1].mValue.mpData));
    ReleaseRecord(groups[count - 1]);
    for (int32_t i = count - 2; i >= 0; --i)
    {
        const float t = weights.Next(groups[i].mContribution);
        const QXVertexSampleDataBase* samples = ReadableSamples(groups[i].mValue.mpData);
        QXVertexSampleDataBase* target =
            QXVertexSampleDataBase::MakeUnique(out.mValue.mpData, QXVertexSampleDataBase::GetHeapAllocator());
        if (samples != nullptr && target != nullptr)
            target->Lerp(*samples, t);
        ReleaseRecord(groups[i]);
    }
    QXVertexSampleDataBase* result =
        QXVertexSampleDataBase::MakeUnique(out.mValue.mpData, QXVertexSampleDataBase::GetHeapAllocator());
    if (normals && result != nullptr)
        result->NormalizeNormals();
    return weights.mReported;
}
} // namespace

template <class Kind>
MetaClassDescription* AnimationMixer<QXVertexBufferSample<Kind, QXHeapAllocator>>::GetMetaClassDescription() const
{
    return ::GetMetaClassDescription<AnimationMixer<ValueType>>();
}

template <class Kind>
void AnimationMixer<QXVertexBufferSample<Kind, QXHeapAllocator>>::ComputeValue(void* pOutput, PlaybackController*,
                                                                               float, const float* pContribution)
{
    using S = ValueType;
    constexpr bool kNormals = std::is_same_v<Kind, QXNormalSampleData>;
    if (mFlags.Test(eMixer_Dirty))
        SortValues();
    auto& out = *static_cast<ComputedValue<S>*>(pOutput);
    const int32_t active = mActiveValues.mCount;
    AnimationMixerValueInfo* entry = mActiveValues.mpHead;
    if (active <= 0 || entry == nullptr)
    {
        out.mContribution = 0.0f;
        return;
    }
    const float incoming = pContribution != nullptr ? *pContribution : 1.0f;
    MixerScratch<ComputedValue<S>, 8> scratch(2 * active);
    const QXVertexSampleDataBase* outData = QXVertexSampleDataBase::Create(out.mValue.mpData);
    if (scratch.Data() == nullptr || outData == nullptr)
    {
        out.mContribution = 0.0f;
        return;
    }
    const int32_t vertexCount = outData->mNumVerts;
    ComputedValue<S>* records = scratch.Data();
    ComputedValue<S>* groups = records + active;
    MixerActiveEntries<S> source(*this);
    const bool skipPaused = mFlags.Test(eMixer_SkipPaused);
    MixerWalkPass walk(source.Priority(entry), mMinAdditivePriority);
    VertexPointer additiveSum;
    float maxCoverage = 0.0f;
    int32_t closed = 0;
    int32_t counted = 0;
    float total = 0.0f;
    auto closeGroup = [&]() {
        const float coverage = BlendVertexGroup(records, counted, groups[closed], total);
        ++closed;
        maxCoverage = coverage > maxCoverage ? coverage : maxCoverage;
        for (int32_t i = 0; i < counted; ++i)
            ReleaseRecord(records[i]);
        return coverage;
    };

    for (int32_t seen = 0; entry != nullptr && seen < active; entry = entry->mpNextInMixer, ++seen)
    {
        const int32_t priority = source.Priority(entry);
        if (priority != walk.mPriority)
        {
            walk.LeaveGroup();
            if (counted > 0 && walk.Stops(closeGroup() > kMixerFullCoverage, kMixerCountedContribution))
            {
                counted = 0;
                break;
            }
            counted = 0;
            total = 0.0f;
            walk.EnterGroup(priority);
        }
        float w = source.Weight(entry) * incoming;
        if (skipPaused && source.TreePaused(entry))
            continue;
        ComputedValue<S>& record = records[counted];
        if (!PrepareRecord(record, vertexCount))
            continue;
        source.Evaluate(entry, record, &w);
        const bool kept = record.mContribution > kMixerCountedContribution && record.mValue.mpData.Get() != nullptr &&
                          record.mValue.mpData->mVertSize == QXVertexSampleDataBase::kSampleBytes;
        if (kept)
        {
            total += record.mContribution;
            ++counted;
        }
        if (walk.mAdditiveAware)
        {
            walk.TakeEntry(record.mAdditiveMix, source.AdditiveMix(entry), w);
            if (walk.mPass > kMixerCountedContribution && record.mAdditiveValue.mpData.Get() != nullptr)
                AccumulateSamples(additiveSum, record.mAdditiveValue.mpData, walk.mPass,
                                  QXVertexSampleDataBase::GetHeapAllocator());
        }
        if (!kept)
            ReleaseRecord(record);
    }
    if (counted > 0 && total > 0.0f)
        closeGroup();
    for (int32_t i = 0; i < counted; ++i)
        ReleaseRecord(records[i]);

    if (closed > 0 && maxCoverage > 0.0f)
        out.mContribution = FoldVertexGroups(out, groups, closed, maxCoverage, mFlags.mFlags, kNormals);
    else
        out.mContribution = maxCoverage;
    for (int32_t i = 0; i < closed; ++i)
        ReleaseRecord(groups[i]);
    out.mAdditiveMix = walk.OutputMix();
    out.mAdditiveValue.mpData = additiveSum;
}

template class AnimationMixer<QXPositionSample>;
template class AnimationMixer<QXNormalSample>;

namespace
{
template <class S>
void DescribeVertexSampleMixer(MetaClassDescription* d)
{
    using C = AnimationMixer<S>;
    using namespace AnimatedValueDescriberDetail;
    DescribeValueBaseOnly<C>(d, &ValueObjectFunctions<C, C>::kTable);
}
} // namespace

META_DESCRIPTION_GETTER(AnimationMixer<QXPositionSample>, &DescribeVertexSampleMixer<QXPositionSample>)
META_DESCRIPTION_GETTER(AnimationMixer<QXNormalSample>, &DescribeVertexSampleMixer<QXNormalSample>)
