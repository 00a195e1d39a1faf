#pragma once

// The value face of a packed vertex track: the decoder of PackedVertexKeys behind the animated
// value interface, giving each evaluation a private buffer of the vertices at the time. The result
// always goes to the value slot with the caller's contribution (also for a track marked additive;
// no refresh); a track without keys gives no samples and no contribution.

#include "animation/AnimatedValueInterface.h"
#include "animation/QXVertexBufferSample.h"
#include "animation/compressed/PackedVertexKeys.h"

template <class S, PackedVertexKeys::Kind kKind>
class PackedVertexTrack : public AnimationValueInterfaceBase
{
public:
    PackedVertexTrack() = default;
    // A copy decodes from its own copy of the keys.
    PackedVertexTrack(const PackedVertexTrack&) = default;
    PackedVertexTrack& operator=(const PackedVertexTrack&) = delete;

    MetaClassDescription* GetValueClassDescription() const override { return ::GetMetaClassDescription<S>(); }
    // The stored form into the key buffer; fails (0) when the key buffer cannot hold the stream. A
    // stream cut short or malformed leaves the track without keys.
    int32_t SerializeInAnimation(AnimationValueSerializeContext& context, int32_t) override
    {
        return mKeys.Load(context) ? eMetaOp_Succeed : eMetaOp_Fail;
    }
    bool HasPackedStoredForm() const override { return true; }
    void ComputeValue(void* pOutput, PlaybackController*, float time, const float* pContribution) override
    {
        auto& output = *static_cast<AnimatedValueOutput<S>*>(pOutput);
        if (mKeys.GetKeyCount() == 0)
        {
            output.mValue.Release();
            output.mContribution = 0.0f;
            return;
        }
        QXVertexSampleDataBase* data =
            QXVertexSampleDataBase::MakeUnique(output.mValue.mpData, QXVertexSampleDataBase::GetHeapAllocator());
        if (data == nullptr || !data->Resize(mKeys.GetVertexCount()) || data->mVertSize != kVertexBytes)
        {
            output.mContribution = 0.0f;
            return;
        }
        mKeys.Sample(time, data->GetPosition(0));
        output.mContribution = *pContribution;
    }
    bool IsEmpty() const override { return mKeys.GetKeyCount() == 0; }

    // Reads the streams from bytes kept by the caller; false when they are malformed.
    bool Attach(const uint8_t* values, uint32_t valueBytes, uint16_t keyCount, uint16_t vertexCount,
                const uint8_t* times, uint32_t timeBytes)
    {
        return mKeys.Attach(values, valueBytes, keyCount, vertexCount, times, timeBytes);
    }
    const PackedVertexKeys& GetKeys() const { return mKeys; }

private:
    static constexpr int32_t kVertexBytes = PackedVertexKeys::kFloatsPerVertex * sizeof(float);
    static_assert(kVertexBytes == QXVertexSampleDataBase::kSampleBytes);

    PackedVertexKeys mKeys{kKind};
};
