// Rotation, transform and vector tracks decode each key to the very bits of a plain scalar decoder
// (one component at a time, a divide per code, then Quaternion::Normalize for rotations) over a
// generated set of streams (absolute and delta blocks, widths 0 to 32, one-key blocks and long
// ones, scales from tiny to large) and a table of the stream's edges (block boundaries, keys of
// one load and just over, streams that end in the last key's byte or inside a block, jumps back).

#include <algorithm>
#include <bit>
#include <random>

#include <gtest/gtest.h>

#include "PackedTrackSupport.h"
#include "animation/compressed/CompressedQuaternionKeys2.h"
#include "animation/compressed/CompressedTransformKeys.h"
#include "animation/compressed/CompressedVector3Keys2.h"
#include "animation/compressed/Dequantise.h"

namespace
{

// Packed streams written block by block, with their keys as a plain scalar decoder makes them:
// one component at a time, a divide (a multiply by the reciprocal for transforms) per code, and
// Quaternion::Normalize on the rotation of 4 and 7 components (3 are a vector, left as they are).
// Block scales are raw floats; every key is stepped.
struct ScalarPackedStream
{
    BitWriter mBits;
    std::vector<std::vector<float>> mKeys;
    uint32_t mComponents;
    uint32_t mKeyCount;
    std::vector<float> mValue;
    std::vector<float> mRunning;

    ScalarPackedStream(uint32_t components, uint32_t keys)
        : mComponents(components), mKeyCount(keys), mValue(components, 0.0f), mRunning(components, 0.0f)
    {
        if (components >= 4)
            mValue[3] = 1.0f;
        mBits.Bits(keys, 14);
        for (uint32_t c = 0; c < components; ++c)
            mBits.Bits(6, 3);
        mBits.Bits(0, 4).Bits(15, 4).Bits(7, 3).Bits(0, 2).Bits(1, 1);
    }

    bool Full() const { return mKeys.size() >= mKeyCount; }

    // A block of `length` keys (a length of 0 holds one key), cut short where the stream's keys
    // end; `code(key, component)` gives each code, masked to its width.
    template <class Code>
    void Block(bool delta, const std::vector<uint32_t>& widths, uint32_t length, float scale, Code code)
    {
        const bool reciprocal = mComponents == 7;
        uint32_t keyBits = 0;
        for (uint32_t width : widths)
            keyBits += width;
        mBits.Bits(delta, 1);
        for (uint32_t width : widths)
            mBits.Bits(width, 6);
        mBits.Bits(length, 8);
        if (keyBits > 0)
            mBits.Float(scale);
        mBits.Bits(0, 2);
        for (uint32_t k = 0; k < std::max(length, 1u) && !Full(); ++k)
        {
            for (uint32_t c = 0; c < mComponents; ++c)
            {
                const uint32_t width = widths[c];
                float change = 0.0f;
                if (width > 0)
                {
                    const uint32_t bits = static_cast<uint32_t>(code(k, c)) & QuantisationMask(width);
                    mBits.Bits(bits, width);
                    const float mask = static_cast<float>(QuantisationMask(width));
                    change = reciprocal ? static_cast<float>(bits) * (2.0f * scale) * (1.0f / mask) - scale
                                        : static_cast<float>(bits) / mask * (2.0f * scale) - scale;
                }
                if (delta)
                    change += mRunning[c];
                mRunning[c] = change;
                mValue[c] += change;
            }
            if (mComponents >= 4)
            {
                Quaternion rotation(mValue[0], mValue[1], mValue[2], mValue[3]);
                rotation.Normalize();
                std::copy_n(&rotation.x, 4, mValue.begin());
            }
            mKeys.push_back(mValue);
        }
    }

    // Zero bytes after the last key, as a key buffer may hold them (or none: the stream ends in
    // the last key's byte).
    std::vector<uint8_t> Bytes(uint32_t padding) const
    {
        std::vector<uint8_t> bytes = mBits.Bytes();
        bytes.resize(bytes.size() + padding, 0);
        return bytes;
    }
};

// A stream of `components` components with blocks of random rules: absolute and delta blocks,
// widths 0 to 32, one-key blocks and long ones, scales from tiny to large.
struct GeneratedPackedStream
{
    ScalarPackedStream mStream;

    GeneratedPackedStream(uint32_t components, uint32_t keys, uint32_t seed) : mStream(components, keys)
    {
        constexpr float kScaleChoices[] = {0.01f, 0.05f, 0.3f, 1.0f, 2.5f, 7.0f};
        std::mt19937 random(seed);
        auto below = [&random](uint32_t n) { return static_cast<uint32_t>(random() % n); };
        while (!mStream.Full())
        {
            const bool delta = below(2) == 1;
            std::vector<uint32_t> widths(components);
            for (uint32_t& width : widths)
            {
                // A third of the components carry no codes.
                width = below(3) == 0 ? 0 : 1 + below(32);
            }
            const uint32_t length = below(4) == 0 ? below(2) : below(61);
            const float scale = kScaleChoices[below(std::size(kScaleChoices))];
            mStream.Block(delta, widths, length, scale, [&random](uint32_t, uint32_t) { return random(); });
        }
    }
};

void ExpectSameBits(const float* decoded, const std::vector<float>& expected, const char* kind, uint32_t seed,
                    uint32_t key)
{
    for (size_t c = 0; c < expected.size(); ++c)
    {
        EXPECT_EQ(std::bit_cast<uint32_t>(decoded[c]), std::bit_cast<uint32_t>(expected[c]))
            << kind << " stream " << seed << " key " << key << " component " << c;
    }
}

// Every key forward, then every key again after a jump back to the start (a fresh decode).
std::vector<uint32_t> ForwardTwice(uint32_t keys)
{
    std::vector<uint32_t> order;
    for (int pass = 0; pass < 2; ++pass)
    {
        for (uint32_t k = 0; k < keys; ++k)
            order.push_back(k);
    }
    return order;
}

template <class Track, class T>
void CheckGeneratedTracks(uint32_t components, const char* kind, void (*flatten)(const T&, float*))
{
    constexpr uint32_t kKeys = 200;
    constexpr uint32_t kStreams = 24;
    const std::vector<uint8_t> times = WholeSecondTimes(kKeys);
    for (uint32_t seed = 1; seed <= kStreams; ++seed)
    {
        const GeneratedPackedStream generated(components, kKeys, seed);
        const ScalarPackedStream& stream = generated.mStream;
        const std::vector<uint8_t> values = stream.Bytes(16);
        Track track;
        ASSERT_TRUE(track.AttachStreams(values.data(), static_cast<uint32_t>(values.size()), times.data(),
                                        static_cast<uint32_t>(times.size())))
            << kind << " stream " << seed;
        for (uint32_t k : ForwardTwice(kKeys))
        {
            ComputedValue<T> output;
            const float contribution = 1.0f;
            // Stepped keys: inside its segment, a key holds exactly.
            track.ComputeValue(&output, nullptr, static_cast<float>(k) + 0.5f, &contribution);
            float decoded[7];
            flatten(output.mValue, decoded);
            ExpectSameBits(decoded, stream.mKeys[k], kind, seed, k);
        }
    }
}

void FlattenRotation(const Quaternion& q, float* v)
{
    std::copy_n(&q.x, 4, v);
}

void FlattenTransform(const Transform& t, float* v)
{
    FlattenRotation(t.mRot, v);
    v[4] = t.mTrans.x;
    v[5] = t.mTrans.y;
    v[6] = t.mTrans.z;
}

TEST(PackedRotationBitsTest, RotationKeysKeepTheScalarDecodersBits)
{
    CheckGeneratedTracks<CompressedQuaternionKeys2, Quaternion>(4, "rotation", &FlattenRotation);
}

TEST(PackedRotationBitsTest, TransformKeysKeepTheScalarDecodersBits)
{
    CheckGeneratedTracks<CompressedTransformKeys, Transform>(7, "transform", &FlattenTransform);
}

// Edge cases of the stream's shape, each decoded forward, then again after jumps back: to the
// middle, to either side of block boundaries, to the first key and the last.
struct BlockRule
{
    bool mDelta;
    std::vector<uint32_t> mWidths;
    uint32_t mLength;
    float mScale;
};

enum class EdgeCodes
{
    eCounting, // (key * 37 + component * 11) mod 256, as the benchmarks' tracks
    eExtremes, // all ones and zeros in turn
    eAllOnes,
};

struct EdgeCase
{
    const char* mName;
    uint32_t mComponents;
    uint32_t mKeys;
    // Blocks in turn, from the first again until the keys are written.
    std::vector<BlockRule> mBlocks;
    // Zero bytes after the last key's byte.
    uint32_t mPadding;
    EdgeCodes mCodes;
    std::vector<uint32_t> mJumps;
};

const EdgeCase kEdgeCases[] = {
    {"rotation blocks of 30 ending in the last byte",
     4,
     150,
     {{false, {8, 8, 8, 8}, 30, 0.8f}},
     0,
     EdgeCodes::eCounting,
     {75, 29, 30, 31, 119, 120, 0, 149}},
    {"rotation one-key, two-key and long blocks",
     4,
     70,
     {{false, {8, 8, 8, 8}, 1, 0.5f},
      {true, {31, 32, 1, 0}, 2, 0.3f},
      {false, {0, 5, 0, 0}, 0, 1.0f},
      {true, {4, 4, 4, 4}, 31, 0.05f}},
     0,
     EdgeCodes::eExtremes,
     {35, 1, 2, 3, 4, 5, 0, 69}},
    {"rotation widest codes and extreme scales",
     4,
     80,
     {{false, {32, 32, 32, 32}, 9, 1e18f},
      {true, {31, 31, 31, 31}, 7, 1e-20f},
      {false, {14, 14, 14, 14}, 5, 7.0f},
      {true, {32, 0, 16, 9}, 6, 0.5f},
      {false, {0, 32, 0, 0}, 4, 2.0f}},
     3,
     EdgeCodes::eAllOnes,
     {40, 8, 9, 15, 16, 26, 27, 0, 79}},
    {"transform keys of 56, 57 and 58 bits, last block cut short",
     7,
     100,
     {{false, {8, 8, 8, 8, 8, 8, 8}, 20, 2.5f},
      {true, {8, 8, 8, 8, 8, 8, 9}, 20, 0.3f},
      {false, {9, 8, 8, 8, 8, 8, 9}, 20, 1.0f},
      {true, {32, 32, 0, 31, 1, 0, 32}, 60, 0.01f}},
     0,
     EdgeCodes::eCounting,
     {50, 19, 20, 21, 59, 60, 61, 0, 99}},
    {"transform extremes with rotation lanes empty",
     7,
     40,
     {{true, {0, 0, 0, 0, 20, 20, 17}, 13, 5.0f}, {false, {32, 0, 32, 0, 0, 32, 0}, 13, 0.7f}},
     1,
     EdgeCodes::eExtremes,
     {20, 12, 13, 14, 0, 39}},
    {"vector keys of 57 bits, no codes, widest codes",
     3,
     100,
     {{false, {19, 19, 19}, 25, 3.0f},
      {true, {0, 0, 0}, 10, 1.0f},
      {true, {20, 20, 17}, 25, 0.05f},
      {false, {32, 0, 25}, 5, 2.0f},
      {false, {32, 32, 32}, 60, 1e18f}},
     0,
     EdgeCodes::eExtremes,
     {50, 24, 25, 26, 34, 35, 36, 60, 61, 0, 99}},
};

uint32_t EdgeCode(EdgeCodes codes, uint32_t key, uint32_t component)
{
    switch (codes)
    {
    case EdgeCodes::eCounting: return (key * 37 + component * 11) % 256;
    case EdgeCodes::eExtremes: return (key + component) % 2 == 0 ? ~0u : 0u;
    case EdgeCodes::eAllOnes: break;
    }
    return ~0u;
}

std::vector<uint32_t> EdgeVisits(const EdgeCase& edge)
{
    std::vector<uint32_t> visits;
    for (uint32_t k = 0; k < edge.mKeys; ++k)
        visits.push_back(k);
    for (uint32_t k = edge.mKeys / 2; k < edge.mKeys; ++k)
        visits.push_back(k);
    for (uint32_t jump : edge.mJumps)
        visits.push_back(jump);
    return visits;
}

template <class Track, class T>
void CheckEdgeCase(const EdgeCase& edge, void (*flatten)(const T&, float*))
{
    ScalarPackedStream stream(edge.mComponents, edge.mKeys);
    for (size_t b = 0; !stream.Full(); ++b)
    {
        const BlockRule& rule = edge.mBlocks[b % edge.mBlocks.size()];
        ASSERT_EQ(rule.mWidths.size(), edge.mComponents) << edge.mName;
        stream.Block(rule.mDelta, rule.mWidths, rule.mLength, rule.mScale,
                     [&edge](uint32_t key, uint32_t c) { return EdgeCode(edge.mCodes, key, c); });
    }
    const std::vector<uint8_t> values = stream.Bytes(edge.mPadding);
    const std::vector<uint8_t> times = WholeSecondTimes(edge.mKeys);
    Track track;
    ASSERT_TRUE(track.AttachStreams(values.data(), static_cast<uint32_t>(values.size()), times.data(),
                                    static_cast<uint32_t>(times.size())))
        << edge.mName;
    for (uint32_t k : EdgeVisits(edge))
    {
        ComputedValue<T> output;
        const float contribution = 1.0f;
        track.ComputeValue(&output, nullptr, static_cast<float>(k) + 0.5f, &contribution);
        float decoded[7];
        flatten(output.mValue, decoded);
        ExpectSameBits(decoded, stream.mKeys[k], edge.mName, 0, k);
    }
}

void FlattenVector(const Vector3& v, float* out)
{
    out[0] = v.x;
    out[1] = v.y;
    out[2] = v.z;
}

TEST(PackedRotationBitsTest, EdgesOfTheStreamKeepTheScalarDecodersBits)
{
    for (const EdgeCase& edge : kEdgeCases)
    {
        if (edge.mComponents == 3)
            CheckEdgeCase<CompressedVector3Keys2, Vector3>(edge, &FlattenVector);
        else if (edge.mComponents == 4)
            CheckEdgeCase<CompressedQuaternionKeys2, Quaternion>(edge, &FlattenRotation);
        else
            CheckEdgeCase<CompressedTransformKeys, Transform>(edge, &FlattenTransform);
    }
}

} // namespace
