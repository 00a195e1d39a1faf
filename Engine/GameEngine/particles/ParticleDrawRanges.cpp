#include "particles/ParticleDrawRanges.h"

#include "particles/ParticleBucketKey.h"
#include "render/GFXPrimitiveCounts.h"
#include "render/config/RenderOptionFlags.h"
#include "render/frame/RenderGraphRecords.h"

#include <cstring>

int64_t ParticleViewVertexReservation(bool strip, uint32_t segments, bool pointFlag, int32_t particles)
{
    if (particles <= 0)
        return 0;
    const auto m = static_cast<int64_t>(particles);
    int64_t vertices = 0;
    if (strip)
        vertices = segments >= 1 ? 2 * (m + static_cast<int64_t>(segments) * (m - 1)) : 2 * m;
    else
        vertices = pointFlag ? m : 4 * m;
    return vertices < kMostParticleDrawVertices ? vertices : kMostParticleDrawVertices;
}

bool ComputeParticleDrawRange(bool strip, uint32_t segments, bool pointFlag, int32_t n, ParticleDrawRange& range,
                              bool quadList)
{
    range = ParticleDrawRange();
    if (n <= 0)
        return false;
    const auto count = static_cast<int64_t>(n);
    int64_t primitives = 0;
    int64_t instances = 1;
    int64_t maxVertex = 0;
    if (strip)
    {
        if (n < 2)
            return false;
        const auto s = static_cast<int64_t>(segments);
        primitives = segments >= 1 ? (2 * s - 2) * (count - 1) + 4 * count - 4 : 2 * count - 2;
        maxVertex = ParticleViewVertexReservation(true, segments, false, n) - 1;
        range.mPrimitiveKind = ePrimitive_TriangleStrip;
    }
    else if (pointFlag)
    {
        primitives = quadList ? 1 : 2;
        instances = count;
        maxVertex = 3;
        range.mPrimitiveKind = quadList ? ePrimitive_QuadList : ePrimitive_TriangleList;
    }
    else
    {
        primitives = quadList ? count : 2 * count;
        maxVertex = 4 * count - 1;
        range.mPrimitiveKind = quadList ? ePrimitive_QuadList : ePrimitive_TriangleList;
    }
    if (primitives <= 0 || primitives > 0xFFFF || instances > 0xFFFF || maxVertex > 0xFFFF)
    {
        range = ParticleDrawRange();
        return false;
    }
    range.mPrimitiveCount = static_cast<uint16_t>(primitives);
    range.mInstanceCount = static_cast<uint16_t>(instances);
    range.mMaxVertex = static_cast<uint16_t>(maxVertex);
    return true;
}

namespace
{
void ApplyParticleRange(DrawCall* pDraw, const ParticleDrawRange& range)
{
    if (pDraw == nullptr)
        return;
    pDraw->SetPrimitiveRange(range.mPrimitiveKind, 0, range.mPrimitiveCount, range.mInstanceCount);
    pDraw->SetVertexRange(0, range.mMaxVertex);
}
} // namespace

void ClearUnwrittenParticleVertices(const ParticleViewDraw& draw)
{
    if (draw.mpVertices == nullptr || draw.mVertexStride == 0)
        return;
    // The count says how many vertices the job wrote from the start: records (4 vertices each, 1
    // with the point flag) or strip points; a strip of fewer than 2 points writes none.
    int64_t written = 0;
    if (draw.mDrawCount > 0 && draw.mpKey != nullptr && (!draw.mpKey->IsStrip() || draw.mDrawCount >= 2))
        written =
            ParticleViewVertexReservation(draw.mpKey->IsStrip(), draw.mSegments, draw.mbPointFlag, draw.mDrawCount);
    const auto reserved = static_cast<int64_t>(draw.mReservedVertices);
    if (written >= reserved)
        return;
    std::memset(static_cast<unsigned char*>(draw.mpVertices) + static_cast<size_t>(written) * draw.mVertexStride, 0,
                static_cast<size_t>(reserved - written) * draw.mVertexStride);
}

void SetParticleDrawRanges(void* pViewDraw)
{
    auto* draw = static_cast<ParticleViewDraw*>(pViewDraw);
    if (draw == nullptr)
        return;
    ClearUnwrittenParticleVertices(*draw);
    if (draw->mDrawCount == 0 || draw->mpKey == nullptr)
        return;
    ParticleDrawRange range;
    const bool quadList = (GetRenderOptionFlags() & kRenderOptionParticleQuadList) != 0;
    if (!ComputeParticleDrawRange(draw->mpKey->IsStrip(), draw->mSegments, draw->mbPointFlag, draw->mDrawCount, range,
                                  quadList))
        return;
    ApplyParticleRange(draw->mpDraw, range);
    ApplyParticleRange(draw->mpSecondDraw, range);
}
