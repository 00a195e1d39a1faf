#include "particles/ParticleBucketKey.h"

ParticleBucketKey& ParticleBucketKey::operator=(const ParticleBucketKey& other)
{
    if (this == &other)
        return *this;
    mpLocalSpaceState = other.mpLocalSpaceState;
    mpEmitterState = other.mpEmitterState;
    miLODLevel = other.miLODLevel;
    mSortMode = other.mSortMode;
    mGeometryType = other.mGeometryType;
    mPivotX = other.mPivotX;
    mPivotY = other.mPivotY;
    miRenderLayer = other.miRenderLayer;
    mAlphaRef = other.mAlphaRef;
    mAlphaMode = other.mAlphaMode;
    mhProperties.Clear();
    mhProperties.SetObject(other.mhProperties.GetHandleObjectInfo());
    mhSprite.Clear();
    mhSprite.SetObject(other.mhSprite.GetHandleObjectInfo());
    miEnvLightGroup = other.miEnvLightGroup;
    miMaskTest = other.miMaskTest;
    mLightingGroup = other.mLightingGroup;
    mParticleGroup = other.mParticleGroup;
    mbUnique = other.mbUnique;
    mbPPFaceDirection = other.mbPPFaceDirection;
    mbFog = other.mbFog;
    mbSpriteAnimationSmooth = other.mbSpriteAnimationSmooth;
    mbLowResolution = other.mbLowResolution;
    mbSoftDepthTest = other.mbSoftDepthTest;
    mbForceLinearDepthWrite = other.mbForceLinearDepthWrite;
    mForceLinearDepthAlphaScaleBias[0] = other.mForceLinearDepthAlphaScaleBias[0];
    mForceLinearDepthAlphaScaleBias[1] = other.mForceLinearDepthAlphaScaleBias[1];
    mbRenderDepthTest = other.mbRenderDepthTest;
    mbTwist = other.mbTwist;
    mbLightingEnable = other.mbLightingEnable;
    return *this;
}

bool ParticleBucketKey::operator==(const ParticleBucketKey& other) const
{
    // In the order that rejects most keys soonest.
    if (miRenderLayer != other.miRenderLayer || mAlphaMode != other.mAlphaMode || miLODLevel != other.miLODLevel ||
        mSortMode != other.mSortMode || mGeometryType != other.mGeometryType)
        return false;
    const float dx = mPivotX - other.mPivotX;
    const float dy = mPivotY - other.mPivotY;
    if (!(dx * dx + dy * dy < 1e-6f))
        return false;
    // Unordered alpha references (a NaN) count as equal.
    if (mAlphaRef < other.mAlphaRef || mAlphaRef > other.mAlphaRef)
        return false;
    if (mbPPFaceDirection != other.mbPPFaceDirection || mbFog != other.mbFog ||
        mbSpriteAnimationSmooth != other.mbSpriteAnimationSmooth || mbLowResolution != other.mbLowResolution ||
        mbSoftDepthTest != other.mbSoftDepthTest)
        return false;
    if (mpLocalSpaceState.Get() != other.mpLocalSpaceState.Get())
        return false;
    if (miEnvLightGroup != other.miEnvLightGroup || miMaskTest != other.miMaskTest)
        return false;
    if (!(mhSprite == other.mhSprite) || !(mhProperties == other.mhProperties))
        return false;
    if (mLightingGroup != other.mLightingGroup || mParticleGroup != other.mParticleGroup)
        return false;
    if (mbForceLinearDepthWrite != other.mbForceLinearDepthWrite)
        return false;
    return mbRenderDepthTest == other.mbRenderDepthTest && mbTwist == other.mbTwist &&
           mbLightingEnable == other.mbLightingEnable;
}
