#pragma once

// A packed lip-sync track: whole phoneme keys that hold from their time to the next key's, never
// blended. The value stream starts with a 32-bit header (key count, the sizes of the four width
// fields, the size of the block length field, the width of the phoneme index); each block gives
// its four widths, its length and a raw scale, and each key its phoneme index and its fade-in,
// hold, fade-out and target fields.

#include <cstdint>

#include "animation/AnimationValueInterfaceBase.h"
#include "animation/PhonemeKey.h"
#include "animation/compressed/BitBuffer.h"
#include "animation/compressed/CompressedKeyTimes.h"

class CompressedPhonemeKeys final : public AnimationValueInterfaceBase
{
public:
    static constexpr uint32_t kFirstBlockAt = 32;

    CompressedPhonemeKeys() = default;
    // A copy holds its own copy of both streams and its current key (copied as a key is assigned);
    // one that cannot have the bytes has no keys.
    CompressedPhonemeKeys(const CompressedPhonemeKeys& other) : AnimationValueInterfaceBase(other)
    {
        *this = other;
        if (mValues.HasError() || mTimes.HasError())
            mKeyCount = 0;
    }

    MetaClassDescription* GetValueClassDescription() const override;
    // The value stream and key times into the key buffer; fails (0) only when the key buffer
    // cannot hold them. A stream cut short or malformed leaves the track without keys.
    int32_t SerializeInAnimation(AnimationValueSerializeContext& context, int32_t typeVersion) override;
    bool HasPackedStoredForm() const override { return true; }
    // The key whose segment holds the time (at a key's own time, the key before it).
    void ComputeValue(void* pOutput, PlaybackController* pController, float time, const float* pContribution) override;
    // Every key's time plus 1e-6, flat modes, and the keys (PhonemeKey objects constructed in
    // pValues); answers the key count. Decodes from the first key again.
    int32_t GetSampleValues(float* pTimes, int32_t* pModes, void* pValues) const override;
    MetaClassDescription* GetMetaClassDescription() const override;

    // Reads the streams from bytes kept by the caller; false when they are malformed.
    bool AttachStreams(const uint8_t* values, uint32_t valueBytes, const uint8_t* times, uint32_t timeBytes);
    uint32_t GetKeyCount() const { return mKeyCount; }

private:
    CompressedPhonemeKeys& operator=(const CompressedPhonemeKeys&) = default;

    bool CheckStreams();
    void ResetDecoder();
    void ReadBlockHeader();
    void DecodeKey();
    // Decodes forward until key `index` is the current key.
    void DecodeThrough(int32_t index);

    CompressedKeyTimes mTimes;
    BitBuffer mValues;
    int32_t mDecodedKey = -1;
    int32_t mKeysInBlock = 0;
    PhonemeKey mCurrentKey;
    float mBlockScale = 0.0f;
    uint8_t mWidths[4] = {};
    uint8_t mBlockKeyCount = 1;
    uint16_t mKeyCount = 0;
    // From the stream header.
    uint8_t mWidthFieldBits[4] = {};
    uint8_t mBlockCountBits = 1;
    uint8_t mIndexBits = 0;
};

constexpr const char* MetaTypeNameOf(MetaTypeTag<CompressedPhonemeKeys>)
{
    return "CompressedPhonemeKeys";
}
template <>
MetaClassDescription* GetMetaClassDescription<CompressedPhonemeKeys>();
