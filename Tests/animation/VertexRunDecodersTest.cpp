// Runs of vertex positions and normals in packed vertex tracks.

#include <cmath>

#include <gtest/gtest.h>

#include "animation/compressed/BitBuffer.h"
#include "animation/compressed/VertexRunDecoders.h"
#include "core/math/Spherical.h"
#include "core/math/Vector2.h"
#include "core/math/Vector3.h"
#include "support/BitWriter.h"

namespace
{

constexpr uint32_t kStride = 12;

// Run header of three components: RB, the three width-field sizes, NB, lo and hi.
BitWriter RunHeader(uint32_t rb, uint32_t widthFields, uint32_t nb, float lo, float hi, uint32_t components = 3)
{
    BitWriter w;
    w.Bits(rb, 4);
    for (uint32_t c = 0; c < components; ++c)
        w.Bits(widthFields, 3);
    w.Bits(nb, 4).Float(lo).Float(hi);
    return w;
}

struct VertexRunBits
{
    explicit VertexRunBits(const BitWriter& w) : mBytes(w.Bytes())
    {
        mBits.Attach(mBytes.data(), static_cast<uint32_t>(mBytes.size()));
    }
    std::vector<uint8_t> mBytes;
    BitBuffer mBits;
};

std::vector<Vector3> Vectors(const std::vector<float>& floats)
{
    std::vector<Vector3> out;
    for (size_t i = 0; i + 2 < floats.size(); i += 3)
        out.emplace_back(floats[i], floats[i + 1], floats[i + 2]);
    return out;
}

TEST(VertexRunDecodersTest, FirstFramePositionsAccumulateAndRepeat)
{
    // Q 1 with a 0-bit range code (the top of [0, 1]), widths x 1, y 1, z 0, two entries: the
    // first codes x 1 (+1) and y 0 (-1), the second repeats.
    BitWriter w = RunHeader(0, 3, 2, 0.0f, 1.0f);
    w.Bits(1, 1).Bits(1, 3).Bits(1, 3).Bits(0, 3).Bits(2, 2);
    w.Bits(0, 1).Bits(1, 1).Bits(0, 1);
    w.Bits(1, 1);
    VertexRunBits run(w);
    std::vector<float> out(6, 9.0f);
    EXPECT_TRUE(DecodeVector3Deltas(reinterpret_cast<uint8_t*>(out.data()), 2, kStride, run.mBits));
    const std::vector<Vector3> expected = {Vector3(1, -1, 0), Vector3(1, -1, 0)};
    EXPECT_EQ(Vectors(out), expected);
    EXPECT_EQ(run.mBits.GetReadPosition(), w.BitCount());
}

TEST(VertexRunDecodersTest, LaterFramesReadNothingForRepeatedBases)
{
    // Raw range 2.0, widths 1 each, one block of 4 entries.
    BitWriter w = RunHeader(0, 3, 3, 0.0f, 1.0f);
    w.Bits(0, 1).Float(2.0f).Bits(1, 3).Bits(1, 3).Bits(1, 3).Bits(4, 3);
    w.Bits(1, 1).Bits(0, 1).Bits(1, 1); // entry 1: (+2, -2, +2)
    w.Bits(0, 1).Bits(0, 1).Bits(0, 1); // entry 3: (-2, -2, -2)
    VertexRunBits run(w);
    // The origin reads nothing; the third base repeats the second within 1e-4.
    const std::vector<float> bases = {0, 0, 0, 1, 1, 1, 1.00005f, 1, 1, 5, 5, 5};
    std::vector<float> out(12, 9.0f);
    EXPECT_TRUE(DecodeVector3Offsets(reinterpret_cast<uint8_t*>(out.data()),
                                     reinterpret_cast<const uint8_t*>(bases.data()), 4, kStride, kStride, run.mBits));
    const std::vector<Vector3> expected = {Vector3(0, 0, 0), Vector3(3, -1, 3), Vector3(3, -1, 3), Vector3(3, 3, 3)};
    EXPECT_EQ(Vectors(out), expected);
    EXPECT_EQ(run.mBits.GetReadPosition(), w.BitCount());
}

TEST(VertexRunDecodersTest, NormalsFromAnglesAndOffsets)
{
    // Angles: raw range pi / 2, 1-bit codes: (+r, +r), then (-r, +r).
    const float r = 1.5707964f;
    BitWriter first = RunHeader(0, 3, 2, 0.0f, 1.0f, 2);
    first.Bits(0, 1).Float(r).Bits(1, 3).Bits(1, 3).Bits(2, 2);
    first.Bits(1, 1).Bits(1, 1).Bits(0, 1).Bits(1, 1);
    VertexRunBits angles(first);
    std::vector<float> normals(6);
    EXPECT_TRUE(DecodeSphericalDeltas(reinterpret_cast<uint8_t*>(normals.data()), 2, kStride, angles.mBits));
    Vector3 a, b;
    SphericalToVector3(a, Vector2(r, r));
    SphericalToVector3(b, Vector2(r + -r, r + r));
    EXPECT_EQ(Vectors(normals), (std::vector<Vector3>{a, b}));

    // Offsets: (0, 0, 0) stays as it is; (3, 0, 0) becomes unit length.
    BitWriter next = RunHeader(0, 3, 2, 0.0f, 1.0f);
    next.Bits(0, 1).Float(1.0f).Bits(1, 3).Bits(1, 3).Bits(1, 3).Bits(2, 2);
    next.Bits(1, 1).Bits(1, 1).Bits(1, 1);
    next.Bits(1, 1).Bits(0, 1).Bits(1, 1);
    VertexRunBits offsets(next);
    const std::vector<float> bases = {-1, -1, -1, 2, 1, -1};
    std::vector<float> out(6, 9.0f);
    EXPECT_TRUE(DecodeNormalOffsets(reinterpret_cast<uint8_t*>(out.data()),
                                    reinterpret_cast<const uint8_t*>(bases.data()), 2, kStride, kStride,
                                    offsets.mBits));
    EXPECT_EQ(Vectors(out), (std::vector<Vector3>{Vector3(0, 0, 0), Vector3(1, 0, 0)}));
}

TEST(VertexRunDecodersTest, DecodersStopAtTheCountAndAtTheEndOfTheBits)
{
    // A block of 5 entries for a run of 2: only 2 are written.
    BitWriter longBlock = RunHeader(0, 3, 3, 0.0f, 1.0f);
    longBlock.Bits(1, 1).Bits(1, 3).Bits(0, 3).Bits(0, 3).Bits(5, 3);
    for (int i = 0; i < 5; ++i)
        longBlock.Bits(0, 1).Bits(1, 1);
    VertexRunBits run(longBlock);
    std::vector<float> out(9, 9.0f);
    EXPECT_TRUE(DecodeVector3Deltas(reinterpret_cast<uint8_t*>(out.data()), 2, kStride, run.mBits));
    EXPECT_EQ(Vectors(out)[1], Vector3(2, 0, 0));
    EXPECT_EQ(Vectors(out)[2], Vector3(9, 9, 9));

    // Blocks without entries forever: no length field, or lengths of 0 until the bits run out.
    for (uint32_t nb : {0u, 2u})
    {
        BitWriter empty = RunHeader(0, 0, nb, 0.0f, 1.0f);
        for (int i = 0; i < 40; ++i)
            empty.Bits(1, 1).Bits(0, nb);
        VertexRunBits stuck(empty);
        std::vector<float> none(3, 9.0f);
        EXPECT_FALSE(DecodeVector3Deltas(reinterpret_cast<uint8_t*>(none.data()), 1, kStride, stuck.mBits)) << nb;
        EXPECT_TRUE(stuck.mBits.HasError());
        EXPECT_EQ(Vectors(none)[0], Vector3(9, 9, 9));
    }

    // A width of 127 bits is refused.
    BitWriter wide = RunHeader(0, 7, 1, 0.0f, 1.0f);
    wide.Bits(1, 1).Bits(127, 7).Bits(0, 7).Bits(0, 7).Bits(1, 1);
    for (int i = 0; i < 6; ++i)
        wide.Bits(0, 32);
    VertexRunBits refused(wide);
    EXPECT_FALSE(DecodeVector3Deltas(reinterpret_cast<uint8_t*>(out.data()), 1, kStride, refused.mBits));
}

} // namespace
