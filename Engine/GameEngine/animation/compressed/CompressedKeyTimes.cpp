#include "animation/compressed/CompressedKeyTimes.h"

#include "animation/compressed/Dequantise.h"
#include "animation/compressed/PackedStreamLoad.h"

namespace
{

// Block scales by the header's scale index; index 7 stores a raw float in each block.
constexpr uint32_t kRawScaleIndex = 7;
constexpr float kTimeScaleTable[7] = {0.1f, 1.0f / 6.0f, 1.0f / 3.0f, 0.5f, 2.0f / 3.0f, 1.0f, 2.0f};
// 30 keys a second before the first block says otherwise.
constexpr float kDefaultStep = 1.0f / 30.0f;

} // namespace

bool CompressedKeyTimes::Load(AnimationValueSerializeContext& context)
{
    const bool loaded = LoadPackedStream(context, mBits, PackedCountForm::eByteOrEscape);
    Reset();
    Next(1);
    mCurrentTime = mNextTime;
    return loaded;
}

void CompressedKeyTimes::Attach(const uint8_t* bytes, uint32_t byteCount)
{
    mBits.Attach(bytes, byteCount);
    Reset();
    Next(1);
    mCurrentTime = mNextTime;
}

void CompressedKeyTimes::Reset()
{
    mBits.SetReadPosition(0);
    const uint32_t header = mBits.ReadBits(kHeaderBits);
    mWidthFieldBits = static_cast<uint8_t>(header & 7);
    mLengthFieldBits = static_cast<uint8_t>(((header >> 3) & 7) + 1);
    mScaleFieldBits = static_cast<uint8_t>((header >> 6) & 15);
    mScaleIndex = static_cast<uint8_t>((header >> 10) & 7);
    mKeyIndex = -1;
    mStep = kDefaultStep;
    mBlockKeysLeft = 1;
    mBlockBitWidth = 0;
    mBlockRelative = false;
    mNextTime = -kDefaultStep;
    mCurrentTime = -kDefaultStep;
}

void CompressedKeyTimes::ReadBlockHeader()
{
    mBlockRelative = mBits.ReadBits(1) != 0;
    uint32_t width = mBits.ReadBits(mWidthFieldBits);
    if (width > kMaxStepBits)
    {
        mBits.SetError();
        width = 0;
    }
    mBlockBitWidth = static_cast<uint8_t>(width);
    mBlockMask = static_cast<float>(QuantisationMask(width));
    mBlockKeysLeft = static_cast<uint8_t>(mBits.ReadBits(mLengthFieldBits));
    if (mBlockBitWidth > 0)
    {
        if (mScaleIndex == kRawScaleIndex)
            mBlockScale = mBits.ReadFloat();
        else
            mBlockScale =
                UnpackFixedPoint(mBits.ReadBits(mScaleFieldBits), mScaleFieldBits, kTimeScaleTable[mScaleIndex]);
    }
}

void CompressedKeyTimes::Next(int32_t count)
{
    ++mKeyIndex;
    if (mKeyIndex >= count)
        return;
    if (--mBlockKeysLeft == 0)
        ReadBlockHeader();
    float step = 0.0f;
    if (mBlockBitWidth > 0)
    {
        const uint32_t code = mBits.ReadBits(mBlockBitWidth);
        const float unit = static_cast<float>(code) / mBlockMask;
        step = mBlockRelative ? unit * (2.0f * mBlockScale) - mBlockScale : unit * mBlockScale;
    }
    if (mBlockRelative)
        step += mStep;
    mStep = step;
    mNextTime += step;
    if (mKeyIndex == 0)
        mFirstTime = mNextTime;
}

void CompressedKeyTimes::DecodeAll(float* out, int32_t count)
{
    Reset();
    Next(count);
    mCurrentTime = mNextTime;
    for (int32_t i = 0; i < count; ++i)
    {
        out[i] = mNextTime + 0.000001f;
        mCurrentTime = mNextTime;
        Next(count);
    }
}

bool CompressedKeyTimes::CheckKeys(int32_t count)
{
    Reset();
    for (int32_t i = 0; i < count && !HasError(); ++i)
        Next(count);
    Reset();
    Next(count);
    mCurrentTime = mNextTime;
    return !HasError();
}

PackedKeySegment CompressedKeyTimes::StepTo(float time, int32_t count)
{
    if (mKeyIndex < 0)
    {
        Reset();
        Next(count);
    }
    // NaN fails the comparison and takes the first key.
    if (count <= 1 || !(time > mFirstTime))
        return {0, mFirstTime, mFirstTime};
    if (mKeyIndex < 1 || mKeyIndex >= count || !(time > mCurrentTime))
    {
        if (mKeyIndex != 0)
        {
            Reset();
            Next(count);
        }
        mCurrentTime = mNextTime;
        Next(count);
    }
    while (time > mNextTime && mKeyIndex < count - 1)
    {
        mCurrentTime = mNextTime;
        Next(count);
    }
    if (time > mNextTime)
        return {count - 1, mNextTime, mNextTime};
    return {mKeyIndex - 1, mCurrentTime, mNextTime};
}
