#pragma once

// The vertex record a particle bucket of mask N writes for one particle (or one strip point), in
// the byte order its vertex declaration reads: 52 bytes every mask shares, then the groups that
// bits 1 to 4 select, in bit order (velocity and scale by speed; orientation; strip coordinate;
// lighting contribution). In vertex memory every record is followed by its corner pair.
//
// Offsets of the shared part: position 0, colour correction 12, axes 16 (row-major 2x2 whose
// columns are the rotated half axes), age ratio 32, property animation 36 (bit copy), frame 40,
// next frame 44, packed colour 48 (red in the low byte).

#include <cstdint>
#include <cstring>
#include <type_traits>

#include "core/math/Quaternion.h"
#include "core/math/Vector3.h"

struct ParticleVertexCommon
{
    Vector3 mPosition;
    float mColorCorrection;
    float mAxes[4];
    float mAgeRatio;
    uint32_t mPropertyAnimation;
    float mFrame;
    float mNextFrame;
    uint32_t mColor;
};

struct ParticleVertexFacingGroup
{
    Vector3 mVelocity;
    float mScaleBySpeed;
};

struct ParticleVertexOrientationGroup
{
    Quaternion mOrientation;
};

struct ParticleVertexStripGroup
{
    float mStripCoord;
};

struct ParticleVertexLightingGroup
{
    float mLightingContribution;
};

// An absent group: empty, and distinct per bit so that each takes no room.
template <int Bit>
struct ParticleVertexNoGroup
{
};

template <int N, int Bit, class Group>
using ParticleVertexGroupOf = std::conditional_t<(N & (1 << Bit)) != 0, Group, ParticleVertexNoGroup<Bit>>;

template <int N>
struct ParticleVertex : ParticleVertexCommon,
                        ParticleVertexGroupOf<N, 1, ParticleVertexFacingGroup>,
                        ParticleVertexGroupOf<N, 2, ParticleVertexOrientationGroup>,
                        ParticleVertexGroupOf<N, 3, ParticleVertexStripGroup>,
                        ParticleVertexGroupOf<N, 4, ParticleVertexLightingGroup>
{
};

// Other documents call the record by this name.
template <int N>
using ParticleVertexRecord = ParticleVertex<N>;

// Bytes of the record of mask N: 52 + 16 (bit 1) + 16 (bit 2) + 4 (bit 3) + 4 (bit 4).
constexpr int32_t ParticleVertexRecordBytes(int32_t mask)
{
    return 52 + ((mask & 2) ? 16 : 0) + ((mask & 4) ? 16 : 0) + ((mask & 8) ? 4 : 0) + ((mask & 16) ? 4 : 0);
}

// One vertex in vertex memory: the record and the corner pair the caller writes.
template <int N>
struct ParticleCornerVertex
{
    ParticleVertex<N> mRecord;
    float mCorner[2];
};

// The cleared record callers fill: every byte zero but the colour, opaque black.
// (A value-made record would carry the quaternion's default w of 1, so the bytes are cleared.)
template <int N>
inline void ClearParticleVertex(ParticleVertex<N>& record)
{
    std::memset(static_cast<void*>(&record), 0, sizeof(record));
    record.mColor = 0xFF000000u;
}

static_assert(sizeof(ParticleVertexCommon) == 52);
static_assert(sizeof(ParticleVertex<0>) == 52 && sizeof(ParticleVertex<1>) == 52);
static_assert(sizeof(ParticleVertex<2>) == 68 && sizeof(ParticleVertex<4>) == 68);
static_assert(sizeof(ParticleVertex<6>) == 84 && sizeof(ParticleVertex<8>) == 56);
static_assert(sizeof(ParticleVertex<14>) == 88 && sizeof(ParticleVertex<24>) == 60);
static_assert(sizeof(ParticleVertex<31>) == 92 && sizeof(ParticleCornerVertex<31>) == 100);
static_assert(sizeof(ParticleCornerVertex<0>) == 60);
