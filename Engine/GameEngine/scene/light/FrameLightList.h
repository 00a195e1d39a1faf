#pragma once

// The steps of a frame light list that need no scene: culling one light against the frame's views,
// ranking, the light slots of a mode, the lights' position bounds and packing the light table. The
// light manager runs them over its registered lights each frame; pure functions on frame data.

#include <cstdint>

#include "core/math/Vector3.h"

struct EnvLightData;
struct FrameLightRecord;
struct LightFrameView;
struct LightPositionQuantisation;

// The views that see a light and the largest share of a view's screen it covers (0..1).
struct FrameLightCull
{
    uint32_t mViewMask = 0;
    float mCoverage = 0.0f;
};

// Bit v is set when the light's sphere (position, radius) lies on the inner side of, or within the
// radius of, each of view v's six planes. The coverage is the light's screen rectangle in texture
// space (clamped to 0..1), |du| x |dv|, for a point or spot light; other kinds cover nothing.
FrameLightCull CullFrameLight(const EnvLightData& light, const LightFrameView* views, int32_t viewCount);

// Largest sort key first (the order of equal keys is not kept).
void SortFrameLights(FrameLightRecord* records, int32_t count);

// The light slots of the ranked records by light-environment mode. Mode 0: the rank. Mode 1: spot
// lights take slots 0 to 31 and point lights 32 to 63 in rank order; a light of another kind, or one
// whose kind's slots are used up, moves behind the others (which keep their order). Modes 2 and 3
// assign none. Returns how many moved out (they follow the count - returned first records).
int32_t AssignFrameLightSlots(FrameLightRecord* records, int32_t count, int32_t mode);

// The bounds of the lights' positions (none: (0, 0, 0) to 1e-6 each way; every extent at least 1e-6)
// and the mapping p x scale + bias that takes them into 0..1.
void ComputeFrameLightBounds(const FrameLightRecord* records, int32_t count, Vector3& outMin, Vector3& outMax,
                             LightPositionQuantisation& outQuantisation);

// Packs every record into the light table block of the named type at its slot (the light's data,
// and its shadow part without a shadow). Records whose slots lie beyond the table are left out.
// Returns how many were packed; 0 for a block of another type.
int32_t PackFrameLightTable(uint32_t* block, const char* bufferName, const FrameLightRecord* records, int32_t count,
                            int32_t mode, const LightPositionQuantisation& quantisation);
