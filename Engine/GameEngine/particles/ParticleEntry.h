#pragma once

// One live particle of a bucket, in the layout the bucket's feature mask N chooses: bits 1 (facing)
// and 2 (3D rotation) pick one of four field sets (104, 104, 160 or 176 bytes) and bit 0 (CPU
// property sampling) whether the property animation is an index (int32) or a texture row (float).
// Every layout begins with the same common part, so code that reads only it serves them all.
//
// A default entry is all zero but for an opaque black colour (alpha 1) and identity orientations.
// Copying takes a new counted reference to the emitter state; destroying or overwriting releases
// it. Nothing else in an entry owns memory.
//
// Field names and the words other documents use for them:
//   mScale            the "size": half extents of the quad (x, y)
//   mSize             the "radius": the larger half extent at spawn
//   mRotation         the "angle" of a planar particle (radians)
//   mRotationSpeed    the "angular speed" (radians per second)
//   mOrientation      the "rotation" of an oriented particle (quaternion)
//   mBaseOrientation  the "second rotation" (a quarter turn about x at spawn; only copied)
//   mSpriteAnimationRate  the "frame rate"

#include <cstdint>
#include <type_traits>

#include "core/math/Color.h"
#include "core/math/Quaternion.h"
#include "core/math/Vector2.h"
#include "core/math/Vector3.h"
#include "core/object/Ptr.h"
#include "particles/ParticleEmitterState.h"

// The part every layout shares, in this order.
struct ParticleEntryCommon
{
    Ptr<ParticleEmitterState> mpEmitterState;
    Color mColor;      // half the spawn colour
    Vector3 mPosition; // bucket space
    Vector3 mVelocity; // units per second
    Vector2 mScale;
    float mSize = 0.0f;
    float mBounce = 0.0f;
    float mLife = 0.0f;
    float mSpriteAnimationRate = 0.0f;
    float mAge = 0.0f;
    float mTwist = 0.0f;
    float mTwistSpeed = 0.0f;
    int32_t mSpriteAnimation = 0; // >= 0: animation index; < 0: fixed frame -1 - value
};

// Bit 0 set: the property animation is an index sampled on the CPU; clear: a texture row.
template <bool CpuSampling>
using ParticlePropertyAnimationValue = std::conditional_t<CpuSampling, int32_t, float>;

template <bool CpuSampling>
struct ParticleEntryPlanar : ParticleEntryCommon
{
    ParticlePropertyAnimationValue<CpuSampling> mPropertyAnimation = 0;
    float mRotation = 0.0f;
    float mRotationSpeed = 0.0f;
};

template <bool CpuSampling>
struct ParticleEntryPlanarFacing : ParticleEntryCommon
{
    ParticlePropertyAnimationValue<CpuSampling> mPropertyAnimation = 0;
    float mScaleBySpeed = 0.0f;
    float mRotation = 0.0f;
    float mRotationSpeed = 0.0f;
};

// Oriented layouts keep every tail member on 16 bytes.
template <bool CpuSampling>
struct ParticleEntryOriented : ParticleEntryCommon
{
    alignas(16) ParticlePropertyAnimationValue<CpuSampling> mPropertyAnimation = 0;
    alignas(16) Quaternion mOrientation;
    alignas(16) Quaternion mBaseOrientation;
    alignas(16) Vector3 mAngularVelocity;

    // Orientation times the Euler increment of angular velocity x dt (on the right), normalised.
    void IntegrateRotation(float dt);
};

template <bool CpuSampling>
struct ParticleEntryOrientedFacing : ParticleEntryCommon
{
    alignas(16) ParticlePropertyAnimationValue<CpuSampling> mPropertyAnimation = 0;
    alignas(16) float mScaleBySpeed = 0.0f;
    alignas(16) Quaternion mOrientation;
    alignas(16) Quaternion mBaseOrientation;
    alignas(16) Vector3 mAngularVelocity;

    void IntegrateRotation(float dt);
};

// The entry layout of mask N.
template <int N>
struct ParticleEntryLayoutOf
{
    static constexpr bool kCpu = (N & 1) != 0;
    static constexpr bool kFacing = (N & 2) != 0;
    static constexpr bool kOriented = (N & 4) != 0;
    using Type =
        std::conditional_t<kOriented,
                           std::conditional_t<kFacing, ParticleEntryOrientedFacing<kCpu>, ParticleEntryOriented<kCpu>>,
                           std::conditional_t<kFacing, ParticleEntryPlanarFacing<kCpu>, ParticleEntryPlanar<kCpu>>>;
};

static_assert(sizeof(ParticleEntryPlanar<false>) == 104 && sizeof(ParticleEntryPlanar<true>) == 104);
static_assert(sizeof(ParticleEntryPlanarFacing<false>) == 104 && sizeof(ParticleEntryPlanarFacing<true>) == 104);
static_assert(sizeof(ParticleEntryOriented<false>) == 160 && sizeof(ParticleEntryOriented<true>) == 160);
static_assert(sizeof(ParticleEntryOrientedFacing<false>) == 176 && sizeof(ParticleEntryOrientedFacing<true>) == 176);
static_assert(sizeof(Ptr<ParticleEmitterState>) == 8, "an entry's state reference is one pointer");

extern template struct ParticleEntryOriented<false>;
extern template struct ParticleEntryOriented<true>;
extern template struct ParticleEntryOrientedFacing<false>;
extern template struct ParticleEntryOrientedFacing<true>;
