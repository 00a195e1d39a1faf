#pragma once

// The runtime state of one particle emitter, shared by the emitter and by every particle it
// spawned: each particle entry holds one counted reference (Ptr<ParticleEmitterState>), so a state
// outlives its emitter while particles of it remain. States live in 608-byte blocks of the pool
// that FindPoolForSize gives for that size; the release that takes the count to 0 destroys the
// state and gives its block back there.
//
// The key-backed fields are written through the setters below, which keep the clamps the emitter's
// keys promise; the defaults are those of the emitter's property file. The count is changed only
// atomically (particles of one state may sit in several buckets); every other field is written on
// the main thread while no particle job runs.

#include <atomic>
#include <cstdint>

#include "core/math/Color.h"
#include "core/math/Matrix4.h"
#include "core/math/Vector3.h"
#include "core/object/Ptr.h"
#include "core/object/WeakPtr.h"
#include "meta/MetaFwd.h"

class Agent;
class ParticleEmitter;

enum EnumEmitterConstraintType : int32_t
{
    eEmitterConstraintType_None = 1,
    eEmitterConstraintType_0Point = 2,
    eEmitterConstraintType_1Point = 3,
    eEmitterConstraintType_2Point = 4,
};

// How many particles an emitter makes, how finely it divides strips and how long its particles
// live at one level of detail.
struct ParticleLODKey
{
    float mCountScale = 1.0f;
    float mDivisionScale = 1.0f;
    float mLifeScale = 1.0f;
};

constexpr const char* MetaTypeNameOf(MetaTypeTag<ParticleLODKey>)
{
    return "ParticleLODKey";
}
// Described in ParticleLODKeyDescription.cpp.
template <>
MetaClassDescription* GetMetaClassDescription<ParticleLODKey>();

class ParticleEmitterState
{
public:
    static constexpr size_t kBlockSize = 608;
    static constexpr int32_t kLODLevels = 3;

    // A new state with the emitter defaults and a count of 0, in a block of the 608-byte pool; null
    // when the pool has no block. The first Ptr that takes it holds it.
    static ParticleEmitterState* Create();

    ParticleEmitterState(const ParticleEmitterState&) = delete;
    ParticleEmitterState& operator=(const ParticleEmitterState&) = delete;

    // Adds delta to the count; the change that brings it to 0 destroys the state and frees its block.
    void ModifyRefCount(int32_t delta);
    int32_t GetRefCount() const { return mRefCount.load(std::memory_order_relaxed); }

    // Key setters that store a clamped or derived value.
    void SetLifeUpdate(float value);                // "Emitter - Global Life Update": not above 0 stores 0
    void SetTimeScaleKey(float value);              // "Emitter - Time Scale": not at least 0 stores 0
    void SetGlobalDrag(float value);                // "Emitter - Global Drag": within [0, 10], NaN as 0
    void SetGlobalDragBySpeed(float value);         // "Emitter - Global Drag by Speed": below 0 as 0
    void SetColorIntensityTurbulence(float value);  // above 1 as 1
    void SetColorAlphaTurbulence(float value);      // above 1 as 1
    void SetGeometryRotationPP(bool on);            // stored as 1.0 or 0.0
    void SetGeometryRotationDegrees(float degrees); // stored in radians
    void SetLightingContribution(float value);      // within [0, 1], NaN as 0
    // "Emitter - Fade Near Start", "Near End", "Far Start", "Far End": the four distances and the two
    // inverse ramp lengths 1 / max(near start - near end, 0.001), 1 / max(far end - far start, 0.001).
    void SetFadeDistances(float nearStart, float nearEnd, float farStart, float farEnd);
    // "Emitter - Constraint Length" L (0 or below as 1) and "Emitter - Constraint Randomization" R
    // (within [0, 0.99]) with the uniform draw r in [0, 1): length L x (1 - R x (1 - r)).
    void SetConstraintLength(float length, float randomization, float draw);

    // The LOD factor of strip divisions at a level (levels outside 0..2 read level 0).
    float GetLODDivisionScale(int32_t level) const;

    // The alpha factor of a particle of this state drawn at a view depth: the near and far ramps,
    // the global alpha and the camera-angle factor. 0 up to the near end and from the far start on.
    // Reads the state only. Inline: every drawn particle asks it.
    static float ComputeFade(float depth, const ParticleEmitterState& state)
    {
        const float nearRamp = FadeRamp((depth - state.mFadeNearEnd) * state.mFadeNearInvRange);
        const float farRamp = FadeRamp((state.mFadeFarStart - depth) * state.mFadeFarInvRange);
        const float angleFactor = state.mCameraAngleAlpha != 0.0f ? ComputeCameraAngleFade(state) : 1.0f;
        return farRamp * nearRamp * state.mGlobalAlpha * angleFactor;
    }
    // The camera-angle factor alone (1 when "Camera Angle Alpha" is 0), the same for every particle.
    static float ComputeCameraAngleFade(const ParticleEmitterState& state);
    // The smaller of a and b: b when a - b >= 0, else a (NaN takes a); the larger likewise.
    static float FadeMin(float a, float b) { return a - b >= 0.0f ? b : a; }
    static float FadeMax(float a, float b) { return a - b >= 0.0f ? a : b; }
    // Within [0, 1]; NaN gives 0 (the larger of NaN and 0 is 0).
    static float FadeRamp(float value) { return FadeMin(FadeMax(value, 0.0f), 1.0f); }

    // --- Fields (first the count, which the counted references change) -------------------------
    std::atomic<int32_t> mRefCount{0};
    ParticleEmitter* mpEmitter = nullptr;
    int32_t miLiveCount = 0;
    bool mbKillAll = false;
    bool mbVisible = true;
    bool mbStripEndClamp = false;

    float mTimeScale = 1.0f;
    float mTimeScaleKey = 1.0f;
    float mLifeUpdate = 1.0f;
    float mGlobalForce = 1.0f;
    float mGlobalAttraction = 1.0f;
    float mGlobalSpeedWeight = 1.0f;
    float mGlobalDrag = 0.0f;
    float mGlobalDragBySpeed = 0.0f;
    float mGlobalBounce = 1.0f;
    Vector3 mGlobalAcceleration;
    Vector3 mTeleportOffset;
    float mPPScaleBySpeed = 0.0f;
    float mRenderRadiusBias = 0.0f;
    WeakPtr<Agent> mTargetAgent;
    float mTargetRenderLerp = 0.0f;
    float mTime = 0.0f;
    float mStripUVTileByDistance = 0.0f;
    float mTexcoordAnimU = 0.0f;
    float mSpriteAnimationRate = 0.0f;
    float mGeometryTurbulence = 0.0f;
    int32_t miStripSubdivisions = 0;
    ParticleLODKey mLOD[kLODLevels];
    uint32_t mGeometrySeed = 0;
    uint32_t mColorSeed = 0;
    float mColorCorrection = 0.0f;
    float mColorIntensityTurbulence = 0.0f;
    float mColorAlphaTurbulence = 0.0f;
    Color mGlobalTint = Color(1.0f, 1.0f, 1.0f, 1.0f);
    float mGeometryRotationPP = 0.0f;
    float mGeometryRotation = 0.0f;
    float mLightingContribution = 1.0f;
    float mGlobalAlpha = 1.0f;
    float mCameraAngleAlpha = 0.0f;
    float mCameraAngleAlphaFalloff = 1.0f;
    float mFadeNearStart = 1.0f;
    float mFadeNearEnd = 0.5f;
    float mFadeFarStart = 299.0f;
    float mFadeFarEnd = 300.0f;
    float mFadeNearInvRange = 2.0f;
    float mFadeFarInvRange = 1.0f;
    EnumEmitterConstraintType mConstraintType = eEmitterConstraintType_None;
    float mConstraintLength = 1.0f;
    Matrix4 mWorldMatrix;
    Matrix4 mPrevSpawnMatrix;
    Vector3 mWorldPosition;
    Vector3 mCameraPosition;
    Vector3 mEmitterVelocity;
    Vector3 mVelocityTurbulence;
    // Taken on the main thread for the particle jobs, which never ask agents: "Emitter - Local
    // Position", and the target agent's world position while the agent exists.
    Vector3 mLocalPosition;
    Vector3 mTargetPosition;
    bool mbHasTargetPosition = false;

    // Main thread: refreshes the target snapshot from mTargetAgent.
    void SnapshotTargetPosition();

private:
    ParticleEmitterState() = default;
    ~ParticleEmitterState() = default;
};

static_assert(sizeof(ParticleEmitterState) <= ParticleEmitterState::kBlockSize,
              "an emitter state fits its 608-byte pool block");

// Counted: Ptr<ParticleEmitterState> takes and drops references atomically.
inline void PtrModifyRefCount(ParticleEmitterState* pState, int delta)
{
    pState->ModifyRefCount(delta);
}
