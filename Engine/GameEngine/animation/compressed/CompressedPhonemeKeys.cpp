#include "animation/compressed/CompressedPhonemeKeys.h"

#include <new>

#include "animation/KeyframedValueInterface.h"
#include "animation/compressed/Dequantise.h"
#include "animation/compressed/PackedResultStore.h"
#include "animation/compressed/PackedStreamLoad.h"
#include "animation/compressed/StandardPhonemes.h"
#include "meta/ComputedValue.h"
#include "meta/MetaClassDescription.h"

namespace
{

constexpr uint32_t kMaxPhonemeFieldBits = 32;

enum PhonemeField : uint32_t
{
    eFadeIn,
    eHold,
    eFadeOut,
    eTarget,
};

} // namespace

MetaClassDescription* CompressedPhonemeKeys::GetValueClassDescription() const
{
    return ::GetMetaClassDescription<PhonemeKey>();
}

MetaClassDescription* CompressedPhonemeKeys::GetMetaClassDescription() const
{
    return ::GetMetaClassDescription<CompressedPhonemeKeys>();
}

void CompressedPhonemeKeys::ResetDecoder()
{
    mDecodedKey = -1;
    mKeysInBlock = 0;
    mBlockKeyCount = 1;
    mValues.SetReadPosition(kFirstBlockAt);
}

void CompressedPhonemeKeys::ReadBlockHeader()
{
    for (uint32_t f = 0; f < 4; ++f)
    {
        uint32_t width = mValues.ReadBits(mWidthFieldBits[f]);
        if (width > kMaxPhonemeFieldBits)
        {
            mValues.SetError();
            width = 0;
        }
        mWidths[f] = static_cast<uint8_t>(width);
    }
    mBlockKeyCount = static_cast<uint8_t>(mValues.ReadBits(mBlockCountBits));
    mBlockScale = mValues.ReadFloat();
    mKeysInBlock = 0;
}

void CompressedPhonemeKeys::DecodeKey()
{
    if (mKeysInBlock >= mBlockKeyCount)
        ReadBlockHeader();
    PhonemeKey key;
    key.mPhoneme = StandardPhonemeName(mIndexBits > 0 ? mValues.ReadBits(mIndexBits) : 0);
    float fields[4];
    for (uint32_t f = 0; f < 4; ++f)
    {
        const uint32_t width = mWidths[f];
        fields[f] = width > 0
                        ? static_cast<float>(mValues.ReadBits(width)) / static_cast<float>(QuantisationMask(width))
                        : -1.0f;
    }
    const float scale = mBlockScale;
    key.mFadeInTime = mWidths[eFadeIn] > 0 ? fields[eFadeIn] * scale : scale;
    key.mHoldTime = mWidths[eHold] > 0 ? fields[eHold] * scale : 0.0f;
    key.mFadeOutTime = mWidths[eFadeOut] > 0 ? fields[eFadeOut] * scale : scale;
    key.mTargetContribution = mWidths[eTarget] > 0 ? fields[eTarget] : 1.0f;
    mCurrentKey = key;
}

void CompressedPhonemeKeys::DecodeThrough(int32_t index)
{
    if (index < mDecodedKey)
        ResetDecoder();
    while (mDecodedKey < index)
    {
        ++mDecodedKey;
        ++mKeysInBlock;
        if (mDecodedKey < mKeyCount)
            DecodeKey();
    }
}

bool CompressedPhonemeKeys::CheckStreams()
{
    mValues.SetReadPosition(0);
    mKeyCount = static_cast<uint16_t>(mValues.ReadBits(14));
    for (uint8_t& bits : mWidthFieldBits)
        bits = static_cast<uint8_t>(mValues.ReadBits(3));
    mBlockCountBits = static_cast<uint8_t>(mValues.ReadBits(3) + 1);
    mIndexBits = static_cast<uint8_t>(mValues.ReadBits(3));
    // Every key once: a stream that ends early leaves no keys.
    ResetDecoder();
    DecodeThrough(static_cast<int32_t>(mKeyCount) - 1);
    const bool good = mTimes.CheckKeys(mKeyCount) && !mValues.HasError();
    if (!good)
        mKeyCount = 0;
    ResetDecoder();
    mCurrentKey = PhonemeKey();
    return good;
}

int32_t CompressedPhonemeKeys::SerializeInAnimation(AnimationValueSerializeContext& context, int32_t)
{
    if (!LoadPackedStream(context, mValues, PackedCountForm::eByteOrEscape) || !mTimes.Load(context))
    {
        mKeyCount = 0;
        return eMetaOp_Fail;
    }
    CheckStreams();
    return eMetaOp_Succeed;
}

bool CompressedPhonemeKeys::AttachStreams(const uint8_t* values, uint32_t valueBytes, const uint8_t* times,
                                          uint32_t timeBytes)
{
    mValues.Attach(values, valueBytes);
    mTimes.Attach(times, timeBytes);
    return CheckStreams();
}

void CompressedPhonemeKeys::ComputeValue(void* pOutput, PlaybackController*, float time, const float* pContribution)
{
    auto& output = *static_cast<ComputedValue<PhonemeKey>*>(pOutput);
    float contribution = 0.0f;
    const PhonemeKey* key = &mCurrentKey;
    static const PhonemeKey kDefaultKey;
    if (mKeyCount == 0)
        key = &kDefaultKey;
    else
    {
        DecodeThrough(mTimes.StepTo(time, mKeyCount).mKey);
        contribution = *pContribution;
    }
    StorePackedResult(*this, output, *key, contribution, [](const PhonemeKey& k, float) { return k; });
}

int32_t CompressedPhonemeKeys::GetSampleValues(float* pTimes, int32_t* pModes, void* pValues) const
{
    // Listing the keys moves the decoders, which sampling restarts from the first key anyway.
    auto* self = const_cast<CompressedPhonemeKeys*>(this);
    const int32_t n = mKeyCount;
    if (pTimes != nullptr)
        self->mTimes.DecodeAll(pTimes, n);
    for (int32_t i = 0; i < n; ++i)
    {
        if (pModes != nullptr)
            pModes[i] = eTangentFlat;
        if (pValues != nullptr)
        {
            self->DecodeThrough(i);
            ::new (static_cast<PhonemeKey*>(pValues) + i) PhonemeKey(mCurrentKey);
        }
    }
    self->ResetDecoder();
    return n;
}
