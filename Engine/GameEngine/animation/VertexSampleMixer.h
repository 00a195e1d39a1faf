#pragma once

// The mixers of vertex animation samples (positions and normals): the priority-group walk of every
// typed mixer over shared sample buffers. Each evaluated child fills a buffer of the thread's
// scratch; a group is the weighted sum of its children's buffers (a sole full-weight child is
// shared, not copied), the fold moves the output buffer, always the output's own, from the lowest
// group reached toward the higher ones, and normals are renormalised at the end. Additive samples
// are summed apart, scaled by the pass the groups above leave them. Buffers whose samples are not
// three floats are refused, as the vertex tracks refuse them.

#include "animation/AnimationMixer.h"
#include "animation/QXVertexBufferSample.h"

template <class Kind>
class AnimationMixer<QXVertexBufferSample<Kind, QXHeapAllocator>> final : public AnimationMixerBase
{
public:
    using ValueType = QXVertexBufferSample<Kind, QXHeapAllocator>;

    AnimationMixer() = default;
    AnimationMixer(const AnimationMixer& other) = default;

    MetaClassDescription* GetValueClassDescription() const override { return ::GetMetaClassDescription<ValueType>(); }
    MetaClassDescription* GetMetaClassDescription() const override;
    // pOutput is the ComputedValue of the sample type; pContribution the incoming weight.
    void ComputeValue(void* pOutput, PlaybackController* pController, float time, const float* pContribution) override;

    // The typed entry.
    void Compute(ComputedValue<ValueType>& output, float contribution = 1.0f)
    {
        ComputeValue(&output, nullptr, 0.0f, &contribution);
    }
};

extern template class AnimationMixer<QXPositionSample>;
extern template class AnimationMixer<QXNormalSample>;

template <>
MetaClassDescription* GetMetaClassDescription<AnimationMixer<QXPositionSample>>();
template <>
MetaClassDescription* GetMetaClassDescription<AnimationMixer<QXNormalSample>>();
