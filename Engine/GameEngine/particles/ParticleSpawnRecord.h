#pragma once

// What an emitter hands its bucket for each particle it makes in a frame (the bucket only reads
// it; ParticleBucket::SpawnParticles). The record holds no reference to the emitter state: the
// entry the bucket makes from it takes its own.

#include <cstdint>

#include "core/math/Color.h"
#include "core/math/Quaternion.h"
#include "core/math/Vector3.h"

class ParticleEmitterState;

struct ParticleSpawnRecord
{
    ParticleEmitterState* mpEmitterState = nullptr;
    Color mColor;                // may exceed 1; stored halved
    Vector3 mPosition;           // bucket space
    Vector3 mVelocity;           // units per second
    float mRotationSpeed = 0.0f; // "angular speed" of the planar layouts
    float mRotation = 0.0f;      // "angle" of the planar layouts (radians)
    Quaternion mOrientation;     // "rotation" of the oriented layouts
    Vector3 mAngularVelocity;    // rates about x, y and z of the oriented layouts
    Quaternion mBaseOrientation; // "second rotation" of the oriented layouts
    float mScaleX = 0.0f;        // "size", before the sprite size applies
    float mScaleY = 0.0f;
    float mLife = 0.0f; // seconds
    float mSpriteAnimationRate = 0.0f;
    float mBounce = 0.0f;
    float mTwist = 0.0f;
    float mTwistSpeed = 0.0f;
    float mScaleBySpeed = 0.0f;
    float mInitialAge = 0.0f;       // seconds already lived when the batch arrives
    int32_t mPropertyAnimation = 0; // index into the properties' animations
    int32_t mSpriteAnimation = 0;   // as the entry's
};
