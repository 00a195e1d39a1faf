#pragma once

// The decoder of packed vertex tracks: each key is a whole frame of vertex positions (or normals),
// the first coded as running deltas, every later one as offsets from the key before it, so keys
// decode in order. The decoder keeps the two keys of the current segment and blends them; going
// back decodes again from the first key. A track of one key is constant; one of none is empty.
//
// Stored form: a 16-bit byte count and the value stream's bytes (into the key buffer), the key
// count and the vertex count (16 bits each), then the key time stream.

#include <cstdint>

#include "animation/compressed/BitBuffer.h"
#include "animation/compressed/CompressedKeyTimes.h"

struct AnimationValueSerializeContext;

class PackedVertexKeys
{
public:
    enum class Kind : uint8_t
    {
        ePositions,
        eNormals,
    };
    static constexpr uint32_t kFloatsPerVertex = 3;

    explicit PackedVertexKeys(Kind kind) : mKind(kind) {}
    // A copy holds its own copy of both streams and of the two decoded keys; one that cannot have
    // them has no keys.
    PackedVertexKeys(const PackedVertexKeys& other);
    PackedVertexKeys& operator=(const PackedVertexKeys&) = delete;
    ~PackedVertexKeys() { ReleaseKeys(); }

    // False when the key buffer cannot hold the stream. A stream cut short or malformed, or keys
    // that cannot be given memory, leave the track without keys.
    bool Load(AnimationValueSerializeContext& context);
    // The same from bytes kept by the caller; false when the streams are malformed (no keys then).
    bool Attach(const uint8_t* values, uint32_t valueBytes, uint16_t keyCount, uint16_t vertexCount,
                const uint8_t* times, uint32_t timeBytes);

    uint16_t GetKeyCount() const { return mKeyCount; }
    uint16_t GetVertexCount() const { return mVertexCount; }
    // The segment's earlier key (the key index the decoder stands on).
    uint16_t GetDecodedKey() const { return mDecodedKey; }

    // The vertices at `time` into out[0 .. 3 * vertex count): the last key from its time on, the
    // first before it, the blend of the two keys around the time between them (normals are not
    // renormalised). False, writing nothing, for a track without keys.
    bool Sample(float time, float* out);

private:
    bool Prepare();
    void ReleaseKeys();
    void ResetDecoder();
    // Decodes the next key into `into`, relative to `previous` (null for the first key).
    void DecodeKey(float* into, const float* previous);

    Kind mKind;
    CompressedKeyTimes mTimes;
    BitBuffer mValues;
    float* mpKeyA = nullptr;
    float* mpKeyB = nullptr;
    uint16_t mKeyCount = 0;
    uint16_t mVertexCount = 0;
    uint16_t mDecodedKey = 0;
};
