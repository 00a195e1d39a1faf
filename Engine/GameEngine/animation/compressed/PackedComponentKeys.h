#pragma once

// The decoder shared by the packed vector, rotation and transform tracks. The value stream starts
// with a header (key count, the size of each component's width field, the scale rule, the size of
// the block length field, the first mode and whether blocks carry modes); blocks follow, each with
// its own widths, length, scale and mode, then its keys as one quantised delta per component.
// Deltas add to the previous key (with delta blocks, to the previous delta first). Decoding moves
// forward and keeps a window of four keys, enough for a spline segment; going back starts over.
//
// What differs by value type (components, scales, blends) is in PackedComponentTraits<T>.

#include <cstdint>

#include "animation/AnimationValueInterfaceBase.h"
#include "animation/compressed/BitBuffer.h"
#include "animation/compressed/CompressedKeyTimes.h"
#include "meta/ComputedValue.h"

template <class T>
struct PackedComponentTraits;

struct Quaternion;
struct Transform;
struct Vector3;

// Floats per key: a vector, a rotation, a rotation then a translation.
template <class T>
inline constexpr uint32_t kPackedComponents = 0;
template <>
inline constexpr uint32_t kPackedComponents<Vector3> = 3;
template <>
inline constexpr uint32_t kPackedComponents<Quaternion> = 4;
template <>
inline constexpr uint32_t kPackedComponents<Transform> = 7;

template <class T>
class PackedComponentKeys : public AnimationValueInterfaceBase
{
public:
    using Traits = PackedComponentTraits<T>;
    static constexpr uint32_t kComponents = kPackedComponents<T>;
    static constexpr uint32_t kMaxKeys = 0x3FFF;
    // Header fields after the key count and the width-field sizes.
    static constexpr uint32_t kScaleBitsAt = 14 + 3 * kComponents;
    static constexpr uint32_t kFirstBlockAt = kScaleBitsAt + 14;
    static constexpr uint32_t kRawScaleIndex = 15;

    PackedComponentKeys() = default;
    // A copy holds its own copy of both streams and carries on decoding where the source stands;
    // one that cannot have the bytes has no keys.
    PackedComponentKeys(const PackedComponentKeys& other) : AnimationValueInterfaceBase(other)
    {
        *this = other;
        if (mValues.HasError() || mTimes.HasError())
            mKeyCount = 0;
    }

    MetaClassDescription* GetValueClassDescription() const override;
    // The value stream and the key times into the key buffer. Fails (0) only when the key buffer
    // cannot hold them; a stream that is cut short or malformed leaves the track empty.
    int32_t SerializeInAnimation(AnimationValueSerializeContext& context, int32_t typeVersion) override;
    bool HasPackedStoredForm() const override { return true; }
    void ComputeValue(void* pOutput, PlaybackController* pController, float time, const float* pContribution) override;

    // Reads the streams from bytes kept by the caller (as SerializeInAnimation does from the key
    // buffer); false when they are malformed, with the track empty.
    bool AttachStreams(const uint8_t* values, uint32_t valueBytes, const uint8_t* times, uint32_t timeBytes);

    uint32_t GetKeyCount() const { return mKeyCount; }
    // Keys decoded since the last start from the first key (for callers that watch the cost).
    int32_t GetDecodedKeyIndex() const { return mDecodedKey; }

private:
    PackedComponentKeys& operator=(const PackedComponentKeys&) = default;

    void ReadStreamHeader();
    bool CheckStreams();
    void ResetDecoder();
    // A block's rules as its header gives them.
    struct BlockRules
    {
        bool mDelta = false;
        uint8_t mWidths[kComponents] = {};
        float mQuantisers[kComponents] = {};
        uint32_t mKeyBits = 0;
        uint8_t mKeyCount = 0;
        float mScale = 0.0f;
        uint8_t mMode = 0;
    };
    // The header fields from `read` (by width; 0 bits give 0). False when a width is over 32 bits
    // (it counts as 0).
    template <class ReadField>
    bool ParseBlockHeader(ReadField read, BlockRules& rules) const;
    void ApplyBlockRules(const BlockRules& rules);
    void ReadBlockHeader();
    // Decodes keys until `key` is the newest in the window.
    void DecodeThrough(int32_t key);
    // One key, whatever comes: a block header, the first key, keys past the last, the end of the
    // stream.
    void DecodeNextKey();
    // When the next key opens a block whose header lies clear of the stream's end and names
    // widths the decoder takes: reads the header and sets `run` to the keys that can follow in one
    // run (at most `keysWanted`, at least 1). False, with nothing read, otherwise.
    bool ReadBlockHeaderInRun(uint32_t keysWanted, uint32_t& run);
    // `count` keys inside the current block whose fields lie in the unchecked part of the stream;
    // the block then holds `keysInBlockAfter` + 1 decoded keys.
    template <bool kDeltaBlock>
    void DecodeRun(uint32_t count, uint32_t keysInBlockAfter);
    void Store(ComputedValue<T>& output, const T& value, float contribution);

    CompressedKeyTimes mTimes;
    BitBuffer mValues;
    uint16_t mKeyCount = 0;
    float mWindow[4][kComponents] = {};
    float mRunningDelta[kComponents] = {};
    uint32_t mModeHistory = 0;
    float mBlockScale = 0.0f;
    int16_t mDecodedKey = -1;
    bool mBlockDelta = false;
    uint8_t mWidths[kComponents] = {};
    // Bits of all codes of one key of the block.
    uint32_t mKeyBits = 0;
    // Per component of the block: the code mask as a float, or its reciprocal for value types
    // that multiply (PackedComponentTraits::kReciprocalWidths); 1 for width 0.
    float mQuantisers[kComponents] = {};
    uint8_t mBlockKeyCount = 1;
    uint8_t mCurrentMode = 0;
    uint8_t mKeysInBlock = 0;
    uint8_t mHead = 0;
    // From the stream header.
    uint8_t mWidthFieldBits[kComponents] = {};
    uint8_t mBlockCountBits = 1;
    uint8_t mScaleBits = 0;
    uint8_t mScaleIndex = 0;
    uint8_t mInitialMode = 0;
    bool mBlockModes = false;
};
