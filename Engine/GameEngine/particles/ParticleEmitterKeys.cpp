#include "particles/ParticleEmitterKeys.h"

#include "meta/ContainerInstantiations.h"
#include "meta/MetaClassDescription.h"
#include "particles/ParticleEmitter.h"
#include "particles/ParticleEmitterEnumKeys.h"
#include "properties/PropertySet.h"
#include "resources/HandleTypeSupport.h"

namespace
{
using Settings = ParticleEmitterSettings;
using Reaction = void (*)(ParticleEmitter&);

const Settings& EmitterKeyDefaults()
{
    static const Settings sDefaults;
    return sDefaults;
}

template <class M>
struct EmitterMemberType;
template <class T>
struct EmitterMemberType<T Settings::*>
{
    using Type = T;
};

void NoReaction(ParticleEmitter&) {}
void StateReaction(ParticleEmitter& emitter)
{
    emitter.OnStateKeyChanged();
}
void BucketReaction(ParticleEmitter& emitter)
{
    emitter.OnBucketKeyChanged();
}
void ConstraintReaction(ParticleEmitter& emitter)
{
    emitter.OnConstraintKeyChanged();
}
void EnabledReaction(ParticleEmitter& emitter)
{
    emitter.OnEnabledKeyChanged();
}
void TargetReaction(ParticleEmitter& emitter)
{
    emitter.OnTargetKeyChanged();
}

// A key whose value is held as it is.
template <auto Member, Reaction React = &NoReaction>
constexpr ParticleEmitterKeyRow Key(const char* name)
{
    using T = typename EmitterMemberType<decltype(Member)>::Type;
    return {name, &GetMetaClassDescription<T>,
            [](PropertySet& props, const Symbol& key) { props.SetKeyValue<T>(key, EmitterKeyDefaults().*Member); },
            [](ParticleEmitter& emitter, const void* pValue) {
                emitter.mSettings.*Member =
                    pValue != nullptr ? *static_cast<const T*>(pValue) : EmitterKeyDefaults().*Member;
                React(emitter);
            }};
}

// A key holding an enum wrapper, kept as its int32 value.
template <int32_t Settings::*Member, const ParticleEmitterEnumType& Type, Reaction React = &NoReaction>
constexpr ParticleEmitterKeyRow EnumKey(const char* name)
{
    return {name, []() { return GetParticleEmitterEnumDescription(Type); },
            [](PropertySet& props, const Symbol& key) {
                SetParticleEmitterEnumKey(props, key, Type, EmitterKeyDefaults().*Member);
            },
            [](ParticleEmitter& emitter, const void* pValue) {
                emitter.mSettings.*Member =
                    pValue != nullptr ? ReadParticleEmitterEnumValue(pValue) : EmitterKeyDefaults().*Member;
                React(emitter);
            }};
}

const ParticleEmitterKeyRow kParticleEmitterKeys[] = {
    // Spawning (read at each spawn).
    Key<&Settings::mbEnabled, &EnabledReaction>("Emitter - Enabled"),
    Key<&Settings::mSpawnRate>("Emitter - Spawn Rate"),
    Key<&Settings::miMaxParticles, &BucketReaction>("Emitter - Max Particles"),
    Key<&Settings::miBurstCount>("Emitter - Burst Count"),
    Key<&Settings::mPreRoll>("Emitter - Pre-roll"),
    Key<&Settings::mStartDelay>("Emitter - Start Delay"),
    EnumKey<&Settings::mSpawnShape, kEmitterSpawnShapeKeyType>("Emitter - Spawn Shape"),
    Key<&Settings::mSpawnVolume>("Emitter - Spawn Volume"),
    Key<&Settings::mDirection>("Emitter - Direction"),
    Key<&Settings::mSpreadAngle>("Emitter - Spread Angle"),
    Key<&Settings::mSpeedMin>("Emitter - PP Speed Min"),
    Key<&Settings::mSpeedMax>("Emitter - PP Speed Max"),
    Key<&Settings::mLifeMin>("Emitter - PP Life Min"),
    Key<&Settings::mLifeMax>("Emitter - PP Life Max"),
    Key<&Settings::mSizeMin>("Emitter - PP Size Min"),
    Key<&Settings::mSizeMax>("Emitter - PP Size Max"),
    Key<&Settings::mRotationMin>("Emitter - PP Rotation Min"),
    Key<&Settings::mRotationMax>("Emitter - PP Rotation Max"),
    Key<&Settings::mRotationSpeedMin>("Emitter - PP Rotation Speed Min"),
    Key<&Settings::mRotationSpeedMax>("Emitter - PP Rotation Speed Max"),
    EnumKey<&Settings::mColorType, kEmitterColorTypeKeyType>("Emitter - Color Type"),
    Key<&Settings::mColor1>("Emitter - Color 1"),
    Key<&Settings::mColor2>("Emitter - Color 2"),
    Key<&Settings::mBounceMin>("Emitter - PP Bounce Min"),
    Key<&Settings::mBounceMax>("Emitter - PP Bounce Max"),
    // The twist range decides the key's twist byte.
    Key<&Settings::mTwistMin, &BucketReaction>("Emitter - PP Twist Min"),
    Key<&Settings::mTwistMax, &BucketReaction>("Emitter - PP Twist Max"),
    Key<&Settings::mTwistSpeedMin, &BucketReaction>("Emitter - PP Twist Speed Min"),
    Key<&Settings::mTwistSpeedMax, &BucketReaction>("Emitter - PP Twist Speed Max"),
    EnumKey<&Settings::mSpriteAnimationType, kEmitterSpriteAnimationTypeKeyType>("Emitter - Sprite Animation Type"),
    Key<&Settings::mSpriteAnimations>("Emitter - Sprite Animations"),
    Key<&Settings::mSpriteAnimationRate, &StateReaction>("Emitter - Sprite Animation Rate"),

    // The bucket key.
    Key<&Settings::mhSprite, &BucketReaction>("Emitter - Sprite"),
    Key<&Settings::mhProperties, &BucketReaction>("Emitter - Properties"),
    EnumKey<&Settings::mGeometryType, kParticleGeometryTypeKeyType, &BucketReaction>("Emitter - Geometry Type"),
    EnumKey<&Settings::mSortMode, kParticleSortModeKeyType, &BucketReaction>("Emitter - Sort Mode"),
    Key<&Settings::mPivotX, &BucketReaction>("Emitter - Geometry Pivot X"),
    Key<&Settings::mPivotY, &BucketReaction>("Emitter - Geometry Pivot Y"),
    Key<&Settings::miRenderLayer, &BucketReaction>("Emitter - Render Layer"),
    Key<&Settings::mAlphaRef, &BucketReaction>("Emitter - Alpha Ref"),
    Key<&Settings::miAlphaMode, &BucketReaction>("Emitter - Alpha Mode"),
    Key<&Settings::miEnvLightGroup, &BucketReaction>("Emitter - EnvLight Group"),
    Key<&Settings::miMaskTest, &BucketReaction>("Emitter - Mask Test"),
    Key<&Settings::mLightingGroup, &BucketReaction>("Emitter - Lighting Group"),
    Key<&Settings::mParticleGroup, &BucketReaction>("Emitter - Particle Group"),
    Key<&Settings::mbPPFaceDirection, &BucketReaction>("Emitter - PP Face Direction"),
    Key<&Settings::mbFog, &BucketReaction>("Emitter - Fog"),
    Key<&Settings::mbSpriteAnimationSmooth, &BucketReaction>("Emitter - Sprite Animation Smooth"),
    Key<&Settings::mbLowResolution, &BucketReaction>("Emitter - Low Resolution"),
    Key<&Settings::mbSoftDepthTest, &BucketReaction>("Emitter - Soft Depth Test"),
    Key<&Settings::mbForceLinearDepthWrite, &BucketReaction>("Emitter - Force Linear Depth Write"),
    Key<&Settings::mForceLinearDepthAlphaScaleBias, &BucketReaction>("Emitter - Force Linear Depth Alpha Scale Bias"),
    Key<&Settings::mbRenderDepthTest, &BucketReaction>("Emitter - Render Depth Test"),
    Key<&Settings::mbLightingEnable, &BucketReaction>("Emitter - Lighting Enable"),
    Key<&Settings::mbLocalSpace, &BucketReaction>("Emitter - Local Space"),
    Key<&Settings::mbForceUniqueBucket, &BucketReaction>("Emitter - Force Unique Bucket"),

    // Placement and motion.
    Key<&Settings::mLocalPosition, &StateReaction>("Emitter - Local Position"),
    Key<&Settings::mLocalRotation>("Emitter - Local Rotation"),
    Key<&Settings::mTeleportThreshold>("Emitter - Teleport Threshold"),
    Key<&Settings::mVelocityTimescaleModifier>("Emitter - Velocity Timescale Modifier"),
    Key<&Settings::mVelocityTurbulenceForce>("Emitter - Velocity Turbulence Force"),
    Key<&Settings::mVelocityTurbulenceForceRandomization>("Emitter - Velocity Turbulence Force Randomization"),
    Key<&Settings::mVelocityTurbulenceSpeed>("Emitter - Velocity Turbulence Speed"),
    Key<&Settings::mVelocityTurbulenceAngleScale>("Emitter - Velocity Turbulence Angle Scale"),
    Key<&Settings::mbUseAgentVisibility, &StateReaction>("Emitter - Use Agent Visibility"),
    Key<&Settings::mbKillParticlesOnDisable>("Emitter - Kill Particles on disable"),
    Key<&Settings::mTargetAgent, &TargetReaction>("Emitter - Target Agent"),

    // The emitter state's values.
    Key<&Settings::mTimeScale, &StateReaction>("Emitter - Time Scale"),
    Key<&Settings::mGlobalLifeUpdate, &StateReaction>("Emitter - Global Life Update"),
    Key<&Settings::mGlobalForce, &StateReaction>("Emitter - Global Force"),
    Key<&Settings::mGlobalAttraction, &StateReaction>("Emitter - Global Attraction"),
    Key<&Settings::mGlobalAcceleration, &StateReaction>("Emitter - Global Acceleration"),
    Key<&Settings::mGlobalSpeedWeight, &StateReaction>("Emitter - Global Speed Weight"),
    Key<&Settings::mGlobalDrag, &StateReaction>("Emitter - Global Drag"),
    Key<&Settings::mGlobalDragBySpeed, &StateReaction>("Emitter - Global Drag by Speed"),
    Key<&Settings::mGlobalBounce, &StateReaction>("Emitter - Global Bounce"),
    Key<&Settings::mPPScaleBySpeed, &StateReaction>("Emitter - PP Scale By Speed"),
    Key<&Settings::mRenderRadiusBias, &StateReaction>("Emitter - Render Radius Bias"),
    Key<&Settings::mTargetRenderLerp, &BucketReaction>("Emitter - Target Render Lerp"),
    Key<&Settings::mStripUVTileByDistance, &StateReaction>("Emitter - Strip UV Tile by Distance"),
    Key<&Settings::mTexcoordAnimU, &StateReaction>("Emitter - Texcoord Anim U"),
    Key<&Settings::mGeometryTurbulence, &BucketReaction>("Emitter - Geometry Turbulence"),
    Key<&Settings::mGeometryTurbulenceDelay>("Emitter - Geometry Turbulence Delay"),
    Key<&Settings::mColorTurbulenceDelay>("Emitter - Color Turbulence Delay"),
    Key<&Settings::mbStripEndClamp, &StateReaction>("Emitter - Strip End Clamp"),
    Key<&Settings::miStripSubdivisions, &StateReaction>("Emitter - Strip Sub-divisons"),
    Key<&Settings::mGlobalColorCorrection, &StateReaction>("Emitter - Global Color Correction"),
    Key<&Settings::mColorIntensityTurbulence, &BucketReaction>("Emitter - Color Intensity Turbulence"),
    Key<&Settings::mColorAlphaTurbulence, &BucketReaction>("Emitter - Color Alpha Turbulence"),
    Key<&Settings::mGlobalTint, &StateReaction>("Emitter - Global Tint"),
    Key<&Settings::mbGeometryRotationPP, &StateReaction>("Emitter - Geometry Rotation PP"),
    Key<&Settings::mGeometryRotation, &StateReaction>("Emitter - Geometry Rotation"),
    Key<&Settings::mLightingContribution, &StateReaction>("Emitter - Lighting Contribution"),
    Key<&Settings::mGlobalAlpha, &StateReaction>("Emitter - Global Alpha"),
    Key<&Settings::mCameraAngleAlpha, &StateReaction>("Emitter - Global Camera Angle Alpha"),
    Key<&Settings::mCameraAngleAlphaFalloff, &StateReaction>("Emitter - Global Camera Angle Alpha Falloff"),
    Key<&Settings::mFadeNearStart, &StateReaction>("Emitter - Fade Near Start"),
    Key<&Settings::mFadeNearEnd, &StateReaction>("Emitter - Fade Near End"),
    Key<&Settings::mFadeFarStart, &StateReaction>("Emitter - Fade Far Start"),
    Key<&Settings::mFadeFarEnd, &StateReaction>("Emitter - Fade Far End"),
    EnumKey<&Settings::mConstraintType, kEmitterConstraintTypeKeyType, &BucketReaction>("Emitter - Constraint Type"),
    Key<&Settings::mConstraintLength, &ConstraintReaction>("Emitter - Constraint Length"),
    Key<&Settings::mConstraintRandomization, &ConstraintReaction>("Emitter - Constraint Randomization"),
};
} // namespace

const ParticleEmitterKeyRow* GetParticleEmitterKeyRows(size_t& count)
{
    count = sizeof(kParticleEmitterKeys) / sizeof(kParticleEmitterKeys[0]);
    return kParticleEmitterKeys;
}
