#pragma once

// The key values of one particle emitter as its key callbacks last stored them. The member
// initialisers are the defaults of "module_particleemitter.prop": the module file is written from a
// default-constructed record, and a key that holds a value of another type reads as its default.
// Enum-valued keys are held as their int32 values (particles/ParticleEmitterEnumKeys.h).

#include <cstdint>

#include "containers/DCArray.h"
#include "core/math/Color.h"
#include "core/math/Quaternion.h"
#include "core/math/Vector2.h"
#include "core/math/Vector3.h"
#include "core/text/String.h"
#include "core/text/Symbol.h"
#include "particles/ParticleProperties.h"
#include "render/ParticleSprite.h"
#include "resources/Handle.h"

struct ParticleEmitterSettings
{
    // Spawning.
    bool mbEnabled = true;
    float mSpawnRate = 10.0f;
    int32_t miMaxParticles = 100;
    int32_t miBurstCount = 0;
    float mPreRoll = 0.0f;
    float mStartDelay = 0.0f;
    int32_t mSpawnShape = 1; // EnumEmitterSpawnShape: Box
    Vector3 mSpawnVolume;
    Vector3 mDirection = Vector3(0.0f, 0.0f, 1.0f);
    float mSpreadAngle = 0.0f; // degrees
    float mSpeedMin = 1.0f;
    float mSpeedMax = 1.0f;
    float mLifeMin = 1.0f;
    float mLifeMax = 1.0f;
    float mSizeMin = 0.1f;
    float mSizeMax = 0.1f;
    float mRotationMin = 0.0f;      // degrees
    float mRotationMax = 0.0f;      // degrees
    float mRotationSpeedMin = 0.0f; // degrees per lifespan
    float mRotationSpeedMax = 0.0f;
    int32_t mColorType = 1; // EnumEmitterColorType: Constant
    Color mColor1 = Color(1.0f, 1.0f, 1.0f, 1.0f);
    Color mColor2 = Color(1.0f, 1.0f, 1.0f, 1.0f);
    float mBounceMin = 1.0f;
    float mBounceMax = 1.0f;
    float mTwistMin = 0.0f;
    float mTwistMax = 0.0f;
    float mTwistSpeedMin = 0.0f;
    float mTwistSpeedMax = 0.0f;
    int32_t mSpriteAnimationType = 1; // EnumEmitterSpriteAnimationType: Linear
    DCArray<Symbol> mSpriteAnimations;
    float mSpriteAnimationRate = 0.0f;

    // Resources and the render settings of the bucket key.
    Handle<ParticleSprite> mhSprite;
    Handle<ParticleProperties> mhProperties;
    int32_t mGeometryType = 1; // EnumParticleGeometryType: Sprite
    int32_t mSortMode = 2;     // EnumParticleSortMode: ByDistance
    float mPivotX = 0.0f;
    float mPivotY = 0.0f;
    int32_t miRenderLayer = 0;
    float mAlphaRef = 0.0f;
    int32_t miAlphaMode = -1;
    int32_t miEnvLightGroup = -2;
    int32_t miMaskTest = 0;
    Symbol mLightingGroup;
    Symbol mParticleGroup;
    bool mbPPFaceDirection = false;
    bool mbFog = false;
    bool mbSpriteAnimationSmooth = false;
    bool mbLowResolution = false;
    bool mbSoftDepthTest = false;
    bool mbForceLinearDepthWrite = false;
    Vector2 mForceLinearDepthAlphaScaleBias;
    bool mbRenderDepthTest = false;
    bool mbLightingEnable = false;
    bool mbLocalSpace = false;
    bool mbForceUniqueBucket = false;

    // Placement and motion.
    Vector3 mLocalPosition;
    Quaternion mLocalRotation;
    float mTeleportThreshold = -1.0f;
    float mVelocityTimescaleModifier = 0.0f;
    float mVelocityTurbulenceForce = 0.0f;
    float mVelocityTurbulenceForceRandomization = 0.0f;
    float mVelocityTurbulenceSpeed = 0.0f;
    float mVelocityTurbulenceAngleScale = 0.0f;
    bool mbUseAgentVisibility = true;
    bool mbKillParticlesOnDisable = false;
    String mTargetAgent;

    // Values the emitter state keeps (clamped by its setters).
    float mTimeScale = 1.0f;
    float mGlobalLifeUpdate = 1.0f;
    float mGlobalForce = 1.0f;
    float mGlobalAttraction = 1.0f;
    Vector3 mGlobalAcceleration;
    float mGlobalSpeedWeight = 1.0f;
    float mGlobalDrag = 0.0f;
    float mGlobalDragBySpeed = 0.0f;
    float mGlobalBounce = 1.0f;
    float mPPScaleBySpeed = 0.0f;
    float mRenderRadiusBias = 0.0f;
    float mTargetRenderLerp = 0.0f;
    float mStripUVTileByDistance = 0.0f;
    float mTexcoordAnimU = 0.0f;
    float mGeometryTurbulence = 0.0f;
    float mGeometryTurbulenceDelay = 0.01f;
    float mColorTurbulenceDelay = 0.01f;
    bool mbStripEndClamp = false;
    int32_t miStripSubdivisions = 0;
    float mGlobalColorCorrection = 0.0f;
    float mColorIntensityTurbulence = 0.0f;
    float mColorAlphaTurbulence = 0.0f;
    Color mGlobalTint = Color(1.0f, 1.0f, 1.0f, 1.0f);
    bool mbGeometryRotationPP = false;
    float mGeometryRotation = 0.0f; // degrees
    float mLightingContribution = 1.0f;
    float mGlobalAlpha = 1.0f;
    float mCameraAngleAlpha = 0.0f;
    float mCameraAngleAlphaFalloff = 1.0f;
    float mFadeNearStart = 1.0f;
    float mFadeNearEnd = 0.5f;
    float mFadeFarStart = 299.0f;
    float mFadeFarEnd = 300.0f;
    int32_t mConstraintType = 1; // EnumEmitterConstraintType: None
    float mConstraintLength = 1.0f;
    float mConstraintRandomization = 0.0f;
};
