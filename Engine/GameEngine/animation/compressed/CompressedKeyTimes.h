#pragma once

// The key time stream of packed tracks. After a 13-bit header (sizes of the block fields and the
// scale rule) come blocks of keys: each block header says whether its codes are steps or changes of
// the previous step, how wide the codes are, how many keys it holds and (for non-zero widths) its
// scale; each key then adds its step to the previous key's time. Decoding only moves forward; a
// reader that must go back resets and decodes from the first key.

#include <cstdint>

#include "animation/compressed/BitBuffer.h"

struct AnimationValueSerializeContext;

// The segment that holds a time: its first key and the times of its two keys (equal before the
// first key and after the last).
struct PackedKeySegment
{
    int32_t mKey = 0;
    float mStartTime = 0.0f;
    float mEndTime = 0.0f;

    // How far `time` lies into the segment: from 0 (before it, or NaN) through 1 at its end; a
    // segment of one instant gives the time past it, at most 1.
    float Parameter(float time) const
    {
        float u = time - mStartTime;
        if (!(u > 0.0f))
            u = 0.0f;
        if (mEndTime != mStartTime)
            return u / (mEndTime - mStartTime);
        return u > 1.0f ? 1.0f : u;
    }
};

class CompressedKeyTimes
{
public:
    static constexpr uint32_t kHeaderBits = 13;
    static constexpr uint32_t kMaxStepBits = 31;

    // Reads the stream (count, bytes into the key buffer) and decodes the first key. False when
    // the key buffer cannot hold the bytes.
    bool Load(AnimationValueSerializeContext& context);
    // Reads the stream from `bytes` kept by the caller and decodes the first key.
    void Attach(const uint8_t* bytes, uint32_t byteCount);
    void Reset();
    // Decodes the time of the next key of `count` into mNextTime; past the last key only the index
    // moves.
    void Next(int32_t count);
    // Every key time plus 1e-6 into out[0 .. count); leaves the decoder past the last key.
    void DecodeAll(float* out, int32_t count);
    // Moves to the segment that holds `time` (at a key's own time, the segment that ends there)
    // among `count` keys (at least 1), decoding forward, or again from the first key when the time
    // lies before the decoded segment.
    PackedKeySegment StepTo(float time, int32_t count);

    // Decodes all `count` keys once and stands on the first again; false when the stream does not
    // hold them (the error below is then set).
    bool CheckKeys(int32_t count);

    // True once a read went past the stored bytes or a width was out of range.
    bool HasError() const { return mBits.HasError(); }
    const BitBuffer& GetBits() const { return mBits; }

    float mCurrentTime = 0.0f;
    float mNextTime = 0.0f;
    float mStep = 0.0f;
    int32_t mKeyIndex = -1;
    float mBlockScale = 0.0f;
    uint8_t mBlockBitWidth = 0;
    uint8_t mBlockKeysLeft = 0;
    bool mBlockRelative = false;

private:
    void ReadBlockHeader();

    BitBuffer mBits;
    float mFirstTime = 0.0f;
    // The block's code mask as a float (the step is code / mask of the scale).
    float mBlockMask = 1.0f;
    // The stream header: bits of the width, length and scale fields, and the scale rule.
    uint8_t mWidthFieldBits = 0;
    uint8_t mLengthFieldBits = 1;
    uint8_t mScaleFieldBits = 0;
    uint8_t mScaleIndex = 0;
};
