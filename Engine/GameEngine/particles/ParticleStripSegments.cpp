#include "particles/ParticleStripSegments.h"

uint32_t ComputeParticleStripSegments(int32_t subdivisions, float divisionScale)
{
    const float value = static_cast<float>(subdivisions) * divisionScale + 0.5f;
    // Every value below 1 rounds below 1 (the plain strip); NaN fails the test as well.
    if (!(value >= 1.0f))
        return 0;
    if (value >= static_cast<float>(kMaxParticleStripSegments))
        return kMaxParticleStripSegments;
    return static_cast<uint32_t>(value); // positive: truncation is the floor
}

int64_t ParticleStripVertexCount(uint32_t count, uint32_t segments)
{
    if (count < 2)
        return 0;
    if (segments == 0)
        return 2 * static_cast<int64_t>(count);
    return 2 * ((static_cast<int64_t>(count) - 1) * (static_cast<int64_t>(segments) + 1) + 1);
}
