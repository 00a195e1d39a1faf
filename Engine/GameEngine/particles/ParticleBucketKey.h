#pragma once

// The render settings of an emitter that decide which particle bucket holds its particles: emitters
// whose keys are equal share one bucket, unless the key's unique byte gives the emitter a bucket of
// its own. The fields keep their stored order (two counted states, the LOD level, sort mode and
// geometry type, the pivot, render layer, alpha settings, the two resource handles, light and
// mask settings, the two group names, seven flag bytes, the linear-depth alpha bias and three
// more flag bytes).

#include <cstdint>

#include "core/object/Ptr.h"
#include "core/text/Symbol.h"
#include "particles/ParticleEmitterState.h"
#include "resources/Handle.h"

class ParticleProperties;
class ParticleSprite;

enum EnumParticleGeometryType : int32_t
{
    eParticleGeometry_Sprite = 1,
    eParticleGeometry_Quad = 2,
    eParticleGeometry_Streak = 3,
    eParticleGeometry_Strip = 4,
    eParticleGeometry_StripFacing = 5,
};

enum EnumParticleSortMode : int32_t
{
    eParticleSortMode_None = 1,
    eParticleSortMode_ByDistance = 2,
    eParticleSortMode_YoungestFirst = 3,
    eParticleSortMode_OldestFirst = 4,
};

struct ParticleBucketKey
{
    ParticleBucketKey() = default;
    ParticleBucketKey(const ParticleBucketKey& other) { *this = other; }
    // Field by field: the states by counted assignment (the new count rises before the old falls),
    // the handles cleared and then set from the source's records, everything else by value.
    ParticleBucketKey& operator=(const ParticleBucketKey& other);

    // Whether two emitters may share a bucket; ignores the unique state, the unique byte and the
    // linear-depth alpha bias.
    bool operator==(const ParticleBucketKey& other) const;
    bool operator!=(const ParticleBucketKey& other) const { return !(*this == other); }

    bool IsStrip() const
    {
        return mGeometryType == eParticleGeometry_Strip || mGeometryType == eParticleGeometry_StripFacing;
    }

    Ptr<ParticleEmitterState> mpLocalSpaceState; // "Emitter - Local Space" on: the emitter's state
    Ptr<ParticleEmitterState> mpEmitterState;    // the unique byte set: the emitter's state
    int32_t miLODLevel = 0;
    int32_t mSortMode = eParticleSortMode_ByDistance;
    int32_t mGeometryType = eParticleGeometry_Sprite;
    float mPivotX = 0.0f;
    float mPivotY = 0.0f;
    int32_t miRenderLayer = 0;
    float mAlphaRef = 0.0f;
    int32_t mAlphaMode = -1; // -1: the sprite's mode
    Handle<ParticleProperties> mhProperties;
    Handle<ParticleSprite> mhSprite;
    int32_t miEnvLightGroup = -2; // -2: none
    int32_t miMaskTest = 0;
    Symbol mLightingGroup;
    Symbol mParticleGroup; // names the affector group
    // The seven flag bytes.
    bool mbUnique = false;
    bool mbPPFaceDirection = false;
    bool mbFog = false;
    bool mbSpriteAnimationSmooth = false;
    bool mbLowResolution = false;
    bool mbSoftDepthTest = false;
    bool mbForceLinearDepthWrite = false;
    float mForceLinearDepthAlphaScaleBias[2] = {0.0f, 0.0f};
    // The last three bytes.
    bool mbRenderDepthTest = false;
    bool mbTwist = false;
    bool mbLightingEnable = false;
};
