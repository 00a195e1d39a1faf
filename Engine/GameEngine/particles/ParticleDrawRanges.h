#pragma once

// How much vertex space a bucket's view takes and how its draw call is ranged once the view's
// geometry job has written its count. The reservation, the job and the ranges agree on the strip
// segment count (ParticleStripSegments.h): a count below 1 is the plain strip everywhere.

#include <cstdint>

struct DrawCall;
struct ParticleBucketKey;

// One draw call indexes 16-bit vertices and counts primitives and instances in 16 bits: a view never
// reserves more vertices than that, and a job that would need more draws nothing (its vertices do
// not fit).
constexpr int64_t kMostParticleDrawVertices = 0x10000;

// Vertices of one view for `particles` particles: 4 each (1 with the point flag); for strips
// 2(M + s(M - 1)) with s segments, 2M for the plain strip. At most kMostParticleDrawVertices; 0 for
// no particles.
int64_t ParticleViewVertexReservation(bool strip, uint32_t segments, bool pointFlag, int32_t particles);

struct ParticleDrawRange
{
    uint8_t mPrimitiveKind = 0;
    uint16_t mPrimitiveCount = 0;
    uint16_t mInstanceCount = 1;
    uint16_t mMaxVertex = 0;
};

// The range of a view's draw for the written count n (particles for quads, points for strips);
// false (nothing to draw) for n below 1, below 2 for strips, or counts one draw cannot hold.
// Strips: a triangle strip of 2n - 2 primitives, or (2s - 2)(n - 1) + 4n - 4 with s segments. Quads:
// a triangle list of 2n primitives over vertices 0 to 4n - 1; with the point flag 2 primitives over
// vertices 0 to 3, drawn n times. With `quadList` (the render option kRenderOptionParticleQuadList)
// quads are a quad list instead: n primitives, or with the point flag 1 primitive drawn n times.
bool ComputeParticleDrawRange(bool strip, uint32_t segments, bool pointFlag, int32_t n, ParticleDrawRange& range,
                              bool quadList = false);

// What a view's draw needs once the frame's jobs have ended: its draw call, the bucket's key, the
// count the view's geometry job writes (0 until then), the bucket's point flag and the view's
// reserved vertices (null when none are kept here). On the frame heap.
struct ParticleViewDraw
{
    DrawCall* mpDraw = nullptr;
    DrawCall* mpSecondDraw = nullptr; // may be null
    const ParticleBucketKey* mpKey = nullptr;
    int32_t mDrawCount = 0;
    uint32_t mSegments = 0; // the strip segment count the reservation used
    bool mbPointFlag = false;
    void* mpVertices = nullptr;
    uint32_t mReservedVertices = 0;
    uint32_t mVertexStride = 0;
};

// Zeroes the view's reserved vertices that its written count leaves unwritten (all of them for a
// count of 0), so that the whole reservation, which travels to the device, holds only what the
// frame wrote; the vertices drawn are never touched.
void ClearUnwrittenParticleVertices(const ParticleViewDraw& draw);

// The frame batch's callback (data: a ParticleViewDraw): clears the unwritten vertices, then ranges
// the view's draw calls (the second too when there is one) from the written count, quads by the
// device's render options; a count of 0 leaves them drawing nothing.
void SetParticleDrawRanges(void* pViewDraw);
