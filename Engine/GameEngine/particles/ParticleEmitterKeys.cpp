#include "particles/ParticleEmitterKeys.h"

#include "meta/ContainerInstantiations.h"
#include "meta/MetaClassDescription.h"
#include "particles/ParticleEmitter.h"
#include "particles/ParticleEmitterEnumKeys.h"
#include "properties/PropertySet.h"
#include "resources/HandleTypeSupport.h"

namespace
{
using EmitterKeySettings = ParticleEmitterSettings;
using EmitterKeyReaction = void (*)(ParticleEmitter&);

const EmitterKeySettings& EmitterKeyDefaults()
{
    static const EmitterKeySettings sDefaults;
    return sDefaults;
}

template <class M>
struct EmitterMemberType;
template <class T>
struct EmitterMemberType<T EmitterKeySettings::*>
{
    using Type = T;
};

void EmitterNoReaction(ParticleEmitter&) {}
void EmitterStateReaction(ParticleEmitter& emitter)
{
    emitter.OnStateKeyChanged();
}
void EmitterBucketReaction(ParticleEmitter& emitter)
{
    emitter.OnBucketKeyChanged();
}
void EmitterConstraintReaction(ParticleEmitter& emitter)
{
    emitter.OnConstraintKeyChanged();
}
void EmitterEnabledReaction(ParticleEmitter& emitter)
{
    emitter.OnEnabledKeyChanged();
}
void EmitterTargetReaction(ParticleEmitter& emitter)
{
    emitter.OnTargetKeyChanged();
}

// A key whose value is held as it is.
template <auto Member, EmitterKeyReaction React = &EmitterNoReaction>
constexpr ParticleEmitterKeyRow EmitterKey(const char* name)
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
template <int32_t EmitterKeySettings::*Member, const ParticleEmitterEnumType& Type,
          EmitterKeyReaction React = &EmitterNoReaction>
constexpr ParticleEmitterKeyRow EmitterEnumKey(const char* name)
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
    EmitterKey<&EmitterKeySettings::mbEnabled, &EmitterEnabledReaction>("Emitter - Enabled"),
    EmitterKey<&EmitterKeySettings::mSpawnRate>("Emitter - Spawn Rate"),
    EmitterKey<&EmitterKeySettings::miMaxParticles, &EmitterBucketReaction>("Emitter - Max Particles"),
    EmitterKey<&EmitterKeySettings::miBurstCount>("Emitter - Burst Count"),
    EmitterKey<&EmitterKeySettings::mPreRoll>("Emitter - Pre-roll"),
    EmitterKey<&EmitterKeySettings::mStartDelay>("Emitter - Start Delay"),
    EmitterEnumKey<&EmitterKeySettings::mSpawnShape, kEmitterSpawnShapeKeyType>("Emitter - Spawn Shape"),
    EmitterKey<&EmitterKeySettings::mSpawnVolume>("Emitter - Spawn Volume"),
    EmitterKey<&EmitterKeySettings::mDirection>("Emitter - Direction"),
    EmitterKey<&EmitterKeySettings::mSpreadAngle>("Emitter - Spread Angle"),
    EmitterKey<&EmitterKeySettings::mSpeedMin>("Emitter - PP Speed Min"),
    EmitterKey<&EmitterKeySettings::mSpeedMax>("Emitter - PP Speed Max"),
    EmitterKey<&EmitterKeySettings::mLifeMin>("Emitter - PP Life Min"),
    EmitterKey<&EmitterKeySettings::mLifeMax>("Emitter - PP Life Max"),
    EmitterKey<&EmitterKeySettings::mSizeMin>("Emitter - PP Size Min"),
    EmitterKey<&EmitterKeySettings::mSizeMax>("Emitter - PP Size Max"),
    EmitterKey<&EmitterKeySettings::mRotationMin>("Emitter - PP Rotation Min"),
    EmitterKey<&EmitterKeySettings::mRotationMax>("Emitter - PP Rotation Max"),
    EmitterKey<&EmitterKeySettings::mRotationSpeedMin>("Emitter - PP Rotation Speed Min"),
    EmitterKey<&EmitterKeySettings::mRotationSpeedMax>("Emitter - PP Rotation Speed Max"),
    EmitterEnumKey<&EmitterKeySettings::mColorType, kEmitterColorTypeKeyType>("Emitter - Color Type"),
    EmitterKey<&EmitterKeySettings::mColor1>("Emitter - Color 1"),
    EmitterKey<&EmitterKeySettings::mColor2>("Emitter - Color 2"),
    EmitterKey<&EmitterKeySettings::mBounceMin>("Emitter - PP Bounce Min"),
    EmitterKey<&EmitterKeySettings::mBounceMax>("Emitter - PP Bounce Max"),
    // The twist range decides the key's twist byte.
    EmitterKey<&EmitterKeySettings::mTwistMin, &EmitterBucketReaction>("Emitter - PP Twist Min"),
    EmitterKey<&EmitterKeySettings::mTwistMax, &EmitterBucketReaction>("Emitter - PP Twist Max"),
    EmitterKey<&EmitterKeySettings::mTwistSpeedMin, &EmitterBucketReaction>("Emitter - PP Twist Speed Min"),
    EmitterKey<&EmitterKeySettings::mTwistSpeedMax, &EmitterBucketReaction>("Emitter - PP Twist Speed Max"),
    EmitterEnumKey<&EmitterKeySettings::mSpriteAnimationType, kEmitterSpriteAnimationTypeKeyType>(
        "Emitter - Sprite Animation Type"),
    EmitterKey<&EmitterKeySettings::mSpriteAnimations>("Emitter - Sprite Animations"),
    EmitterKey<&EmitterKeySettings::mSpriteAnimationRate, &EmitterStateReaction>("Emitter - Sprite Animation Rate"),

    // The bucket key.
    EmitterKey<&EmitterKeySettings::mhSprite, &EmitterBucketReaction>("Emitter - Sprite"),
    EmitterKey<&EmitterKeySettings::mhProperties, &EmitterBucketReaction>("Emitter - Properties"),
    EmitterEnumKey<&EmitterKeySettings::mGeometryType, kParticleGeometryTypeKeyType, &EmitterBucketReaction>(
        "Emitter - Geometry Type"),
    EmitterEnumKey<&EmitterKeySettings::mSortMode, kParticleSortModeKeyType, &EmitterBucketReaction>(
        "Emitter - Sort Mode"),
    EmitterKey<&EmitterKeySettings::mPivotX, &EmitterBucketReaction>("Emitter - Geometry Pivot X"),
    EmitterKey<&EmitterKeySettings::mPivotY, &EmitterBucketReaction>("Emitter - Geometry Pivot Y"),
    EmitterKey<&EmitterKeySettings::miRenderLayer, &EmitterBucketReaction>("Emitter - Render Layer"),
    EmitterKey<&EmitterKeySettings::mAlphaRef, &EmitterBucketReaction>("Emitter - Alpha Ref"),
    EmitterKey<&EmitterKeySettings::miAlphaMode, &EmitterBucketReaction>("Emitter - Alpha Mode"),
    EmitterKey<&EmitterKeySettings::miEnvLightGroup, &EmitterBucketReaction>("Emitter - EnvLight Group"),
    EmitterKey<&EmitterKeySettings::miMaskTest, &EmitterBucketReaction>("Emitter - Mask Test"),
    EmitterKey<&EmitterKeySettings::mLightingGroup, &EmitterBucketReaction>("Emitter - Lighting Group"),
    EmitterKey<&EmitterKeySettings::mParticleGroup, &EmitterBucketReaction>("Emitter - Particle Group"),
    EmitterKey<&EmitterKeySettings::mbPPFaceDirection, &EmitterBucketReaction>("Emitter - PP Face Direction"),
    EmitterKey<&EmitterKeySettings::mbFog, &EmitterBucketReaction>("Emitter - Fog"),
    EmitterKey<&EmitterKeySettings::mbSpriteAnimationSmooth, &EmitterBucketReaction>(
        "Emitter - Sprite Animation Smooth"),
    EmitterKey<&EmitterKeySettings::mbLowResolution, &EmitterBucketReaction>("Emitter - Low Resolution"),
    EmitterKey<&EmitterKeySettings::mbSoftDepthTest, &EmitterBucketReaction>("Emitter - Soft Depth Test"),
    EmitterKey<&EmitterKeySettings::mbForceLinearDepthWrite, &EmitterBucketReaction>(
        "Emitter - Force Linear Depth Write"),
    EmitterKey<&EmitterKeySettings::mForceLinearDepthAlphaScaleBias, &EmitterBucketReaction>(
        "Emitter - Force Linear Depth Alpha Scale Bias"),
    EmitterKey<&EmitterKeySettings::mbRenderDepthTest, &EmitterBucketReaction>("Emitter - Render Depth Test"),
    EmitterKey<&EmitterKeySettings::mbLightingEnable, &EmitterBucketReaction>("Emitter - Lighting Enable"),
    EmitterKey<&EmitterKeySettings::mbLocalSpace, &EmitterBucketReaction>("Emitter - Local Space"),
    EmitterKey<&EmitterKeySettings::mbForceUniqueBucket, &EmitterBucketReaction>("Emitter - Force Unique Bucket"),

    // Placement and motion.
    EmitterKey<&EmitterKeySettings::mLocalPosition, &EmitterStateReaction>("Emitter - Local Position"),
    EmitterKey<&EmitterKeySettings::mLocalRotation>("Emitter - Local Rotation"),
    EmitterKey<&EmitterKeySettings::mTeleportThreshold>("Emitter - Teleport Threshold"),
    EmitterKey<&EmitterKeySettings::mVelocityTimescaleModifier>("Emitter - Velocity Timescale Modifier"),
    EmitterKey<&EmitterKeySettings::mVelocityTurbulenceForce>("Emitter - Velocity Turbulence Force"),
    EmitterKey<&EmitterKeySettings::mVelocityTurbulenceForceRandomization>(
        "Emitter - Velocity Turbulence Force Randomization"),
    EmitterKey<&EmitterKeySettings::mVelocityTurbulenceSpeed>("Emitter - Velocity Turbulence Speed"),
    EmitterKey<&EmitterKeySettings::mVelocityTurbulenceAngleScale>("Emitter - Velocity Turbulence Angle Scale"),
    EmitterKey<&EmitterKeySettings::mbUseAgentVisibility, &EmitterStateReaction>("Emitter - Use Agent Visibility"),
    EmitterKey<&EmitterKeySettings::mbKillParticlesOnDisable>("Emitter - Kill Particles on disable"),
    EmitterKey<&EmitterKeySettings::mTargetAgent, &EmitterTargetReaction>("Emitter - Target Agent"),

    // The emitter state's values.
    EmitterKey<&EmitterKeySettings::mTimeScale, &EmitterStateReaction>("Emitter - Time Scale"),
    EmitterKey<&EmitterKeySettings::mGlobalLifeUpdate, &EmitterStateReaction>("Emitter - Global Life Update"),
    EmitterKey<&EmitterKeySettings::mGlobalForce, &EmitterStateReaction>("Emitter - Global Force"),
    EmitterKey<&EmitterKeySettings::mGlobalAttraction, &EmitterStateReaction>("Emitter - Global Attraction"),
    EmitterKey<&EmitterKeySettings::mGlobalAcceleration, &EmitterStateReaction>("Emitter - Global Acceleration"),
    EmitterKey<&EmitterKeySettings::mGlobalSpeedWeight, &EmitterStateReaction>("Emitter - Global Speed Weight"),
    EmitterKey<&EmitterKeySettings::mGlobalDrag, &EmitterStateReaction>("Emitter - Global Drag"),
    EmitterKey<&EmitterKeySettings::mGlobalDragBySpeed, &EmitterStateReaction>("Emitter - Global Drag by Speed"),
    EmitterKey<&EmitterKeySettings::mGlobalBounce, &EmitterStateReaction>("Emitter - Global Bounce"),
    EmitterKey<&EmitterKeySettings::mPPScaleBySpeed, &EmitterStateReaction>("Emitter - PP Scale By Speed"),
    EmitterKey<&EmitterKeySettings::mRenderRadiusBias, &EmitterStateReaction>("Emitter - Render Radius Bias"),
    EmitterKey<&EmitterKeySettings::mTargetRenderLerp, &EmitterBucketReaction>("Emitter - Target Render Lerp"),
    EmitterKey<&EmitterKeySettings::mStripUVTileByDistance, &EmitterStateReaction>(
        "Emitter - Strip UV Tile by Distance"),
    EmitterKey<&EmitterKeySettings::mTexcoordAnimU, &EmitterStateReaction>("Emitter - Texcoord Anim U"),
    EmitterKey<&EmitterKeySettings::mGeometryTurbulence, &EmitterBucketReaction>("Emitter - Geometry Turbulence"),
    EmitterKey<&EmitterKeySettings::mGeometryTurbulenceDelay>("Emitter - Geometry Turbulence Delay"),
    EmitterKey<&EmitterKeySettings::mColorTurbulenceDelay>("Emitter - Color Turbulence Delay"),
    EmitterKey<&EmitterKeySettings::mbStripEndClamp, &EmitterStateReaction>("Emitter - Strip End Clamp"),
    EmitterKey<&EmitterKeySettings::miStripSubdivisions, &EmitterStateReaction>("Emitter - Strip Sub-divisons"),
    EmitterKey<&EmitterKeySettings::mGlobalColorCorrection, &EmitterStateReaction>("Emitter - Global Color Correction"),
    EmitterKey<&EmitterKeySettings::mColorIntensityTurbulence, &EmitterBucketReaction>(
        "Emitter - Color Intensity Turbulence"),
    EmitterKey<&EmitterKeySettings::mColorAlphaTurbulence, &EmitterBucketReaction>("Emitter - Color Alpha Turbulence"),
    EmitterKey<&EmitterKeySettings::mGlobalTint, &EmitterStateReaction>("Emitter - Global Tint"),
    EmitterKey<&EmitterKeySettings::mbGeometryRotationPP, &EmitterStateReaction>("Emitter - Geometry Rotation PP"),
    EmitterKey<&EmitterKeySettings::mGeometryRotation, &EmitterStateReaction>("Emitter - Geometry Rotation"),
    EmitterKey<&EmitterKeySettings::mLightingContribution, &EmitterStateReaction>("Emitter - Lighting Contribution"),
    EmitterKey<&EmitterKeySettings::mGlobalAlpha, &EmitterStateReaction>("Emitter - Global Alpha"),
    EmitterKey<&EmitterKeySettings::mCameraAngleAlpha, &EmitterStateReaction>("Emitter - Global Camera Angle Alpha"),
    EmitterKey<&EmitterKeySettings::mCameraAngleAlphaFalloff, &EmitterStateReaction>(
        "Emitter - Global Camera Angle Alpha Falloff"),
    EmitterKey<&EmitterKeySettings::mFadeNearStart, &EmitterStateReaction>("Emitter - Fade Near Start"),
    EmitterKey<&EmitterKeySettings::mFadeNearEnd, &EmitterStateReaction>("Emitter - Fade Near End"),
    EmitterKey<&EmitterKeySettings::mFadeFarStart, &EmitterStateReaction>("Emitter - Fade Far Start"),
    EmitterKey<&EmitterKeySettings::mFadeFarEnd, &EmitterStateReaction>("Emitter - Fade Far End"),
    EmitterEnumKey<&EmitterKeySettings::mConstraintType, kEmitterConstraintTypeKeyType, &EmitterBucketReaction>(
        "Emitter - Constraint Type"),
    EmitterKey<&EmitterKeySettings::mConstraintLength, &EmitterConstraintReaction>("Emitter - Constraint Length"),
    EmitterKey<&EmitterKeySettings::mConstraintRandomization, &EmitterConstraintReaction>(
        "Emitter - Constraint Randomization"),
};
} // namespace

const ParticleEmitterKeyRow* GetParticleEmitterKeyRows(size_t& count)
{
    count = sizeof(kParticleEmitterKeys) / sizeof(kParticleEmitterKeys[0]);
    return kParticleEmitterKeys;
}
