#include "animation/compressed/VertexRunDecoders.h"

#include <cstring>

#include "animation/compressed/BitBuffer.h"
#include "animation/compressed/Dequantise.h"
#include "core/math/Spherical.h"
#include "core/math/Vector2.h"
#include "core/math/Vector3.h"

namespace
{

constexpr uint32_t kMaxComponentBits = 32;
// Bases closer than this (squared) are the same vertex split for the renderer.
constexpr float kSameBaseDistanceSquared = 1e-8f;

// One run: its header, then blocks until `count` entries have been given to `entry`, which reads
// the entry's codes through the block's `code` reader.
struct VertexRun
{
    BitBuffer& mBits;
    uint32_t mComponents;
    uint32_t mRangeBits = 0;
    uint32_t mCountBits = 0;
    uint32_t mWidthFieldBits[3] = {};
    float mLo = 0.0f;
    float mHi = 0.0f;
    // The current block.
    float mRange = 0.0f;
    uint32_t mWidths[3] = {};

    VertexRun(BitBuffer& bits, uint32_t components) : mBits(bits), mComponents(components)
    {
        mRangeBits = mBits.ReadBits(4);
        for (uint32_t c = 0; c < mComponents; ++c)
            mWidthFieldBits[c] = mBits.ReadBits(3);
        mCountBits = mBits.ReadBits(4);
        mLo = mBits.ReadFloat();
        mHi = mBits.ReadFloat();
    }

    // The block's range, widths and length; 0 on a malformed block.
    uint32_t ReadBlockHeader()
    {
        const bool quantised = mBits.ReadBits(1) != 0;
        mRange = quantised ? DequantiseRange(mBits.ReadBits(mRangeBits), mRangeBits, mLo, mHi) : mBits.ReadFloat();
        for (uint32_t c = 0; c < mComponents; ++c)
        {
            mWidths[c] = mBits.ReadBits(mWidthFieldBits[c]);
            if (mWidths[c] > kMaxComponentBits)
            {
                mBits.SetError();
                mWidths[c] = 0;
            }
        }
        return mBits.ReadBits(mCountBits);
    }

    float Code(uint32_t component)
    {
        return Dequantise(mBits.ReadBits(mWidths[component]), mWidths[component], mRange, true);
    }

    template <class Entry>
    bool Decode(uint32_t count, Entry entry)
    {
        // Without a length field every block is empty and the run could never end.
        if (count > 0 && mCountBits == 0)
            mBits.SetError();
        uint32_t done = 0;
        while (done < count && !mBits.HasError())
        {
            const uint32_t length = ReadBlockHeader();
            for (uint32_t k = 0; k < length && done < count && !mBits.HasError(); ++k)
                entry(done++);
        }
        return !mBits.HasError();
    }
};

void StoreVector(uint8_t* pOut, uint32_t stride, uint32_t index, const Vector3& v)
{
    const float xyz[3] = {v.x, v.y, v.z};
    std::memcpy(pOut + static_cast<size_t>(index) * stride, xyz, sizeof(xyz));
}

Vector3 LoadVector(const uint8_t* pIn, uint32_t stride, uint32_t index)
{
    float xyz[3];
    std::memcpy(xyz, pIn + static_cast<size_t>(index) * stride, sizeof(xyz));
    return Vector3(xyz[0], xyz[1], xyz[2]);
}

} // namespace

bool DecodeVector3Deltas(uint8_t* pOut, uint32_t count, uint32_t outStride, BitBuffer& bits)
{
    VertexRun run(bits, 3);
    Vector3 sum;
    return run.Decode(count, [&](uint32_t i) {
        if (bits.ReadBits(1) == 0)
        {
            const float x = run.Code(0);
            const float y = run.Code(1);
            sum = sum + Vector3(x, y, run.Code(2));
        }
        StoreVector(pOut, outStride, i, sum);
    });
}

bool DecodeVector3Offsets(uint8_t* pOut, const uint8_t* pBases, uint32_t count, uint32_t outStride, uint32_t baseStride,
                          BitBuffer& bits)
{
    VertexRun run(bits, 3);
    Vector3 lastBase;
    Vector3 lastOut;
    return run.Decode(count, [&](uint32_t i) {
        const Vector3 base = LoadVector(pBases, baseStride, i);
        if ((base - lastBase).LengthSquared() >= kSameBaseDistanceSquared)
        {
            const float x = run.Code(0);
            const float y = run.Code(1);
            lastOut = base + Vector3(x, y, run.Code(2));
            lastBase = base;
        }
        StoreVector(pOut, outStride, i, lastOut);
    });
}

bool DecodeSphericalDeltas(uint8_t* pOut, uint32_t count, uint32_t outStride, BitBuffer& bits)
{
    VertexRun run(bits, 2);
    float azimuth = 0.0f;
    float polar = 0.0f;
    return run.Decode(count, [&](uint32_t i) {
        azimuth += run.Code(0);
        polar += run.Code(1);
        Vector3 normal;
        SphericalToVector3(normal, Vector2(azimuth, polar));
        StoreVector(pOut, outStride, i, normal);
    });
}

bool DecodeNormalOffsets(uint8_t* pOut, const uint8_t* pBases, uint32_t count, uint32_t outStride, uint32_t baseStride,
                         BitBuffer& bits)
{
    VertexRun run(bits, 3);
    return run.Decode(count, [&](uint32_t i) {
        const float x = run.Code(0);
        const float y = run.Code(1);
        Vector3 v = LoadVector(pBases, baseStride, i) + Vector3(x, y, run.Code(2));
        const float lengthSquared = v.LengthSquared();
        if (lengthSquared - 1e-20f >= 0.0f)
            v = v / v.Length();
        StoreVector(pOut, outStride, i, v);
    });
}
