// Rotation and transform tracks decode each key to the very bits of a plain scalar decoder (one
// component at a time, a divide per code, then Quaternion::Normalize) over a generated set of
// streams: absolute and delta blocks, widths 0 to 32, one-key blocks and long ones, scales from
// tiny to large.

#include <algorithm>
#include <bit>
#include <random>

#include <gtest/gtest.h>

#include "PackedTrackSupport.h"
#include "animation/compressed/CompressedQuaternionKeys2.h"
#include "animation/compressed/CompressedTransformKeys.h"
#include "animation/compressed/Dequantise.h"

namespace
{

// A stream of `components` components (4: a rotation; 7: a rotation then a translation) with raw
// block scales and every block stepped, and its keys as the scalar decoder makes them.
struct GeneratedPackedStream
{
    BitWriter mBits;
    std::vector<std::vector<float>> mKeys;

    GeneratedPackedStream(uint32_t components, uint32_t keys, uint32_t seed)
    {
        constexpr float kScaleChoices[] = {0.01f, 0.05f, 0.3f, 1.0f, 2.5f, 7.0f};
        const bool reciprocal = components == 7;
        std::mt19937 random(seed);
        auto below = [&random](uint32_t n) { return static_cast<uint32_t>(random() % n); };
        mBits.Bits(keys, 14);
        for (uint32_t c = 0; c < components; ++c)
            mBits.Bits(6, 3);
        mBits.Bits(0, 4).Bits(15, 4).Bits(7, 3).Bits(0, 2).Bits(1, 1);
        std::vector<float> value(components, 0.0f);
        value[3] = 1.0f;
        std::vector<float> running(components, 0.0f);
        while (mKeys.size() < keys)
        {
            const bool delta = below(2) == 1;
            std::vector<uint32_t> widths(components);
            uint32_t keyBits = 0;
            for (uint32_t& width : widths)
            {
                // A third of the components carry no codes.
                width = below(3) == 0 ? 0 : 1 + below(32);
                keyBits += width;
            }
            const uint32_t length = below(4) == 0 ? below(2) : below(61);
            const float scale = kScaleChoices[below(std::size(kScaleChoices))];
            mBits.Bits(delta, 1);
            for (uint32_t width : widths)
                mBits.Bits(width, 6);
            mBits.Bits(length, 8);
            if (keyBits > 0)
                mBits.Float(scale);
            mBits.Bits(0, 2);
            for (uint32_t k = 0; k < std::max(length, 1u) && mKeys.size() < keys; ++k)
            {
                for (uint32_t c = 0; c < components; ++c)
                {
                    const uint32_t width = widths[c];
                    float change = 0.0f;
                    if (width > 0)
                    {
                        const uint32_t code = static_cast<uint32_t>(random()) & QuantisationMask(width);
                        mBits.Bits(code, width);
                        const float mask = static_cast<float>(QuantisationMask(width));
                        change = reciprocal ? static_cast<float>(code) * (2.0f * scale) * (1.0f / mask) - scale
                                            : static_cast<float>(code) / mask * (2.0f * scale) - scale;
                    }
                    if (delta)
                        change += running[c];
                    running[c] = change;
                    value[c] += change;
                }
                Quaternion rotation(value[0], value[1], value[2], value[3]);
                rotation.Normalize();
                std::copy_n(&rotation.x, 4, value.begin());
                mKeys.push_back(value);
            }
        }
        for (int i = 0; i < 4; ++i)
            mBits.Bits(0, 32);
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
        const GeneratedPackedStream stream(components, kKeys, seed);
        const std::vector<uint8_t> values = stream.mBits.Bytes();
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

} // namespace
