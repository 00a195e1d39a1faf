// Packed vertex tracks: frames of vertices decoded in order and blended two at a time.

#include <algorithm>
#include <memory>

#include <gtest/gtest.h>

#include "PackedTrackSupport.h"
#include "animation/compressed/CompressedVertexNormalKeys.h"
#include "animation/compressed/CompressedVertexPositionKeys.h"
#include "animation/compressed/PackedVertexKeys.h"
#include "core/math/Spherical.h"
#include "core/math/Vector2.h"
#include "core/math/Vector3.h"

namespace
{

// One frame of two vertices: a run header (range code of no bits, widths of 3 bits, length of 2
// bits, range [0, 1]) and one block of 1-bit codes (each +1 or -1).
BitWriter& VertexFrame(BitWriter& w, bool first, const uint32_t codes[2][3])
{
    w.Bits(0, 4).Bits(3, 3).Bits(3, 3).Bits(3, 3).Bits(2, 4).Float(0.0f).Float(1.0f);
    w.Bits(1, 1).Bits(1, 3).Bits(1, 3).Bits(1, 3).Bits(2, 2);
    for (int v = 0; v < 2; ++v)
    {
        if (first)
            w.Bits(0, 1);
        w.Bits(codes[v][0], 1).Bits(codes[v][1], 1).Bits(codes[v][2], 1);
    }
    return w;
}

// Keys at 0, 1, 2: (1, 1, 1) (2, 0, 2); (2, 2, 2) (1, -1, 1); (3, 3, 3) (2, 0, 2).
BitWriter ThreePositionFrames()
{
    const uint32_t first[2][3] = {{1, 1, 1}, {1, 0, 1}};
    const uint32_t second[2][3] = {{1, 1, 1}, {0, 0, 0}};
    const uint32_t third[2][3] = {{1, 1, 1}, {1, 1, 1}};
    BitWriter w;
    VertexFrame(w, true, first);
    VertexFrame(w, false, second);
    VertexFrame(w, false, third);
    return w;
}

const std::vector<float> kKeys[3] = {{1, 1, 1, 2, 0, 2}, {2, 2, 2, 1, -1, 1}, {3, 3, 3, 2, 0, 2}};

std::vector<float> Blend(const std::vector<float>& a, const std::vector<float>& b, float u)
{
    std::vector<float> out;
    for (size_t i = 0; i < a.size(); ++i)
        out.push_back(a[i] + (b[i] - a[i]) * u);
    return out;
}

struct VertexTrack
{
    VertexTrack(const BitWriter& values, uint16_t keys,
                PackedVertexKeys::Kind kind = PackedVertexKeys::Kind::ePositions)
        : mValues(values.Bytes()), mTimes(WholeSecondTimes(keys)), mTrack(kind)
    {
        mOk = mTrack.Attach(mValues.data(), static_cast<uint32_t>(mValues.size()), keys, 2, mTimes.data(),
                            static_cast<uint32_t>(mTimes.size()));
    }
    std::vector<float> At(float time)
    {
        std::vector<float> out(6, 99.0f);
        EXPECT_TRUE(mTrack.Sample(time, out.data()));
        return out;
    }
    std::vector<uint8_t> mValues;
    Bytes mTimes;
    PackedVertexKeys mTrack;
    bool mOk = false;
};

TEST(PackedVertexKeysTest, KeysDecodeInOrderAndBlendTwoAtATime)
{
    VertexTrack t(ThreePositionFrames(), 3);
    ASSERT_TRUE(t.mOk);
    const struct
    {
        float time;
        std::vector<float> vertices;
    } cases[] = {
        {-1.0f, kKeys[0]},
        {0.0f, kKeys[0]},
        {0.5f, Blend(kKeys[0], kKeys[1], 0.5f)},
        {1.0f, kKeys[1]},
        {1.25f, Blend(kKeys[1], kKeys[2], 0.25f)},
        {2.0f, kKeys[2]},
        {7.0f, kKeys[2]},
        {0.5f, Blend(kKeys[0], kKeys[1], 0.5f)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(t.At(c.time), c.vertices) << c.time;
    // Going back started again from the first key.
    EXPECT_EQ(t.mTrack.GetDecodedKey(), 0);
}

TEST(PackedVertexKeysTest, OneKeyIsConstantAndNoKeysIsEmpty)
{
    const uint32_t codes[2][3] = {{1, 1, 1}, {1, 0, 1}};
    BitWriter one;
    VertexFrame(one, true, codes);
    VertexTrack constant(one, 1);
    ASSERT_TRUE(constant.mOk);
    for (float time : {-1.0f, 0.0f, 3.0f})
        EXPECT_EQ(constant.At(time), kKeys[0]) << time;

    PackedVertexKeys empty(PackedVertexKeys::Kind::ePositions);
    float out[6] = {};
    EXPECT_FALSE(empty.Sample(0.0f, out));
    // Two keys claimed, one stored: no keys.
    VertexTrack cut(one, 2);
    EXPECT_FALSE(cut.mOk);
    EXPECT_EQ(cut.mTrack.GetKeyCount(), 0);
}

TEST(PackedVertexKeysTest, NormalFramesFromAngles)
{
    // One frame of two normals: angle sums (+r, +r) then (0, 2r).
    const float r = 0.5f;
    BitWriter w;
    w.Bits(0, 4).Bits(3, 3).Bits(3, 3).Bits(2, 4).Float(0.0f).Float(r);
    w.Bits(1, 1).Bits(1, 3).Bits(1, 3).Bits(2, 2);
    w.Bits(1, 1).Bits(1, 1).Bits(0, 1).Bits(1, 1);
    VertexTrack normals(w, 1, PackedVertexKeys::Kind::eNormals);
    ASSERT_TRUE(normals.mOk);
    Vector3 a, b;
    SphericalToVector3(a, Vector2(r, r));
    SphericalToVector3(b, Vector2(r + -r, r + r));
    EXPECT_EQ(normals.At(0.0f), (std::vector<float>{a.x, a.y, a.z, b.x, b.y, b.z}));
}

TEST(PackedVertexKeysTest, StoredFormReadsIntoTheKeyBuffer)
{
    const std::vector<uint8_t> values = ThreePositionFrames().Bytes();
    ByteWriter w;
    w.U8(static_cast<uint8_t>(values.size())).U8(static_cast<uint8_t>(values.size() >> 8));
    w.Append(values).U8(3).U8(0).U8(2).U8(0).Append(CountedStream(WholeSecondTimes(3)));
    PackedLoad load(w.mBytes);
    PackedVertexKeys track(PackedVertexKeys::Kind::ePositions);
    ASSERT_TRUE(track.Load(load.mContext));
    EXPECT_EQ(track.GetKeyCount(), 3);
    EXPECT_EQ(track.GetVertexCount(), 2);
    float out[6];
    ASSERT_TRUE(track.Sample(2.0f, out));
    EXPECT_EQ(std::vector<float>(out, out + 6), kKeys[2]);
    PackedLoad small(w.mBytes, 16);
    EXPECT_FALSE(track.Load(small.mContext));
}

std::vector<float> OutputVertices(const AnimatedValueOutput<QXPositionSample>& output)
{
    const QXVertexSampleDataBase* data = output.mValue.mpData.Get();
    if (data == nullptr)
        return {};
    const float* first = data->GetPosition(0);
    return std::vector<float>(first, first + 3 * data->mNumVerts);
}

TEST(PackedVertexKeysTest, PositionTrackGivesEachEvaluationAPrivateBufferInTheValueSlot)
{
    const std::vector<uint8_t> values = ThreePositionFrames().Bytes();
    ByteWriter w;
    w.U8(static_cast<uint8_t>(values.size())).U8(static_cast<uint8_t>(values.size() >> 8));
    w.Append(values).U8(3).U8(0).U8(2).U8(0).Append(CountedStream(WholeSecondTimes(3)));
    PackedLoad load(w.mBytes);
    CompressedVertexPositionKeys track;
    ASSERT_EQ(track.SerializeInAnimation(load.mContext, 0), eMetaOp_Succeed);
    // Additive tracks still fill the value slot.
    track.mFlags.Set(eAnimValue_Additive);
    const struct
    {
        float time;
        std::vector<float> vertices;
    } cases[] = {
        {-1.0f, kKeys[0]},
        {0.5f, Blend(kKeys[0], kKeys[1], 0.5f)},
        {2.0f, kKeys[2]},
        {0.25f, Blend(kKeys[0], kKeys[1], 0.25f)},
    };
    AnimatedValueOutput<QXPositionSample> previous;
    for (const auto& c : cases)
    {
        AnimatedValueOutput<QXPositionSample> output;
        output.mValue.Share(previous.mValue);
        const float contribution = 0.5f;
        track.ComputeValue(&output, nullptr, c.time, &contribution);
        EXPECT_EQ(OutputVertices(output), c.vertices) << c.time;
        EXPECT_EQ(output.mContribution, 0.5f);
        EXPECT_EQ(output.mAdditiveValue.mpData.Get(), nullptr);
        // A buffer shared with another holder is never written: the output got its own.
        if (previous.mValue.mpData)
        {
            EXPECT_NE(output.mValue.mpData.Get(), previous.mValue.mpData.Get());
        }
        previous.mValue.Share(output.mValue);
    }
    EXPECT_EQ(track.GetValueClassDescription(), GetMetaClassDescription<QXPositionSample>());
}

// The stored form of a track of the three position frames, keys at whole seconds.
Bytes StoredThreePositionFrames()
{
    const std::vector<uint8_t> values = ThreePositionFrames().Bytes();
    ByteWriter w;
    w.U8(static_cast<uint8_t>(values.size())).U8(static_cast<uint8_t>(values.size() >> 8));
    w.Append(values).U8(3).U8(0).U8(2).U8(0).Append(CountedStream(WholeSecondTimes(3)));
    return w.mBytes;
}

TEST(PackedVertexKeysTest, ACopyOwnsItsStreamsAndDecodedKeysWhicheverGoesFirst)
{
    const struct
    {
        float time;
        std::vector<float> vertices;
    } cases[] = {
        {1.5f, Blend(kKeys[1], kKeys[2], 0.5f)},
        {2.0f, kKeys[2]},
        {0.25f, Blend(kKeys[0], kKeys[1], 0.25f)},
    };
    for (bool sourceFirst : {true, false})
    {
        SCOPED_TRACE(sourceFirst ? "source destroyed first" : "copy destroyed first");
        auto load = std::make_unique<PackedLoad>(StoredThreePositionFrames());
        auto source = std::make_unique<CompressedVertexPositionKeys>();
        ASSERT_EQ(source->SerializeInAnimation(load->mContext, 0), eMetaOp_Succeed);
        source->mName = Symbol("verts");
        const float contribution = 1.0f;
        AnimatedValueOutput<QXPositionSample> first;
        source->ComputeValue(&first, nullptr, 1.25f, &contribution);
        auto copy = std::make_unique<DescribedTrackCopy<CompressedVertexPositionKeys>>(*source);
        EXPECT_EQ((*copy)->mName, Symbol("verts"));
        EXPECT_EQ((*copy)->GetKeys().GetKeyCount(), 3);
        EXPECT_EQ((*copy)->GetKeys().GetDecodedKey(), source->GetKeys().GetDecodedKey());
        CompressedVertexPositionKeys* survivor = EndSourceOrCopy(sourceFirst, load, source, copy);
        for (const auto& c : cases)
        {
            AnimatedValueOutput<QXPositionSample> output;
            survivor->ComputeValue(&output, nullptr, c.time, &contribution);
            EXPECT_EQ(OutputVertices(output), c.vertices) << c.time;
        }
        EXPECT_EQ(OutputVertices(first), Blend(kKeys[1], kKeys[2], 0.25f)) << "results own their buffers";
    }
    // A track without keys copies as one.
    CompressedVertexNormalKeys empty;
    DescribedTrackCopy<CompressedVertexNormalKeys> emptyCopy(empty);
    EXPECT_TRUE(emptyCopy->IsEmpty());
}

TEST(PackedVertexKeysTest, TrackWithoutKeysGivesNoSamplesAndABufferTooSmallFails)
{
    CompressedVertexNormalKeys empty;
    AnimatedValueOutput<QXNormalSample> output;
    QXVertexSampleDataBase::MakeUniqueNormal(output.mValue.mpData);
    const float contribution = 1.0f;
    empty.ComputeValue(&output, nullptr, 0.0f, &contribution);
    EXPECT_EQ(output.mValue.mpData.Get(), nullptr);
    EXPECT_EQ(output.mContribution, 0.0f);
    EXPECT_TRUE(empty.IsEmpty());

    const std::vector<uint8_t> values = ThreePositionFrames().Bytes();
    ByteWriter w;
    w.U8(static_cast<uint8_t>(values.size())).U8(static_cast<uint8_t>(values.size() >> 8));
    w.Append(values).U8(3).U8(0).U8(2).U8(0).Append(CountedStream(WholeSecondTimes(3)));
    PackedLoad small(w.mBytes, 16);
    CompressedVertexPositionKeys track;
    EXPECT_EQ(track.SerializeInAnimation(small.mContext, 0), eMetaOp_Fail);
    EXPECT_TRUE(track.IsEmpty());
}

} // namespace
