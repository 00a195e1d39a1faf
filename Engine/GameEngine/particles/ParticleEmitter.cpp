#include "particles/ParticleEmitter.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <new>

#include "address/ResourceConcreteLocation.h"
#include "core/memory/PooledAllocation.h"
#include "core/memory/ThreadTempAlloc.h"
#include "core/object/FunctionBase.h"
#include "meta/MetaClassDescription.h"
#include "particles/ParticleBucket.h"
#include "particles/ParticleEmitterKeys.h"
#include "particles/ParticleManager.h"
#include "particles/ParticleSpawnRecord.h"
#include "properties/EnginePropertyKeys.h"
#include "properties/ModulePropertyFiles.h"
#include "properties/PropertyFileIO.h"
#include "properties/PropertySet.h"
#include "scene/Scene.h"
#include "scene/agent/AgentModules.h"
#include "scene/agent/Node.h"
#include "scene/camera/Camera.h"

namespace
{
// One key callback of an emitter: a value of another type than the row's reads as the default.
class ParticleEmitterKeyFunction final : public FunctionBase
{
public:
    ParticleEmitterKeyFunction(ParticleEmitter* pEmitter, const ParticleEmitterKeyRow* pRow) noexcept
        : mpEmitter(pEmitter), mpRow(pRow)
    {
    }

    bool Equals(const FunctionBase* pOther) const override
    {
        const auto* other = dynamic_cast<const ParticleEmitterKeyFunction*>(pOther);
        return other != nullptr && other->mpEmitter == mpEmitter && other->mpRow == mpRow;
    }
    void* GetObject() const override { return mpEmitter; }
    MetaClassDescription* GetArgumentDescription() const override { return mpRow->mpType(); }
    void Call(const void* pArg) override { mpRow->mpApply(*mpEmitter, pArg); }
    void Call(const void* pArg, MetaClassDescription* pArgDescription) override
    {
        const bool sameType = pArgDescription == nullptr || pArgDescription == mpRow->mpType();
        mpRow->mpApply(*mpEmitter, sameType ? pArg : nullptr);
    }

    POOLED_ALLOCATION("ParticleEmitterKeyFunction")

private:
    ParticleEmitter* mpEmitter;
    const ParticleEmitterKeyRow* mpRow;
};

// The agent's "Runtime: Visible", copied into the state while "Use Agent Visibility" is set.
void ApplyEmitterAgentVisible(ParticleEmitter& emitter, const void* pValue)
{
    if (emitter.mSettings.mbUseAgentVisibility && emitter.mpState)
        emitter.mpState->mbVisible = pValue != nullptr ? *static_cast<const bool*>(pValue) : true;
}
const ParticleEmitterKeyRow kEmitterAgentVisibleRow = {nullptr, &GetMetaClassDescription<bool>, nullptr,
                                                       &ApplyEmitterAgentVisible};

// The most particles one update makes: a budget and rate from data as large as a designer's typo
// would otherwise ask for millions of records at once.
constexpr int32_t kEmitterMaxBatch = 16384;
// The most particles one emitter keeps alive (and reserves in its bucket): a budget from data is a
// memory reservation the bucket makes at once, and its draw reserves vertices for as many.
constexpr int32_t kEmitterMaxBudget = 100000;

float EmitterUniform(RandomGenerator& random)
{
    return static_cast<float>(random.Next()) * 2.3283064e-10f;
}

// A count or budget scaled by the LOD count scale, rounded up; 0 for anything not positive.
int32_t ScaledEmitterCount(int32_t count, float scale)
{
    const double scaled = std::ceil(static_cast<double>(count) * static_cast<double>(scale));
    if (!(scaled > 0.0))
        return 0;
    return scaled >= static_cast<double>(std::numeric_limits<int32_t>::max()) ? std::numeric_limits<int32_t>::max()
                                                                              : static_cast<int32_t>(scaled);
}

float EmitterNonNegative(float value)
{
    return value >= 0.0f ? value : 0.0f;
}
} // namespace

ParticleEmitter::ParticleEmitter(Agent* pAgent) : mpAgent(pAgent)
{
    mpState = Ptr<ParticleEmitterState>(ParticleEmitterState::Create());
    Scene* scene = pAgent != nullptr ? pAgent->GetScene() : nullptr;
    mpManager = scene != nullptr ? scene->GetParticleManager() : nullptr;
    if (mpState)
    {
        mpState->mpEmitter = this;
        const uint32_t seed = DrawTurbulenceSeed();
        mpState->mGeometrySeed = seed;
        mpState->mColorSeed = seed;
    }
    if (mpManager != nullptr)
        mpManager->AddEmitter(this);
    Bind();
}

ParticleEmitter::~ParticleEmitter()
{
    if (mpManager != nullptr)
    {
        mpManager->RemoveEmitter(this);
        LeaveManager();
    }
    if (mpAgent)
        if (PropertySet* props = mpAgent->GetAgentProps())
            props->RemoveAllCallbacks(this, Symbol());
    if (mpState)
        mpState->mpEmitter = nullptr;
}

void ParticleEmitter::Bind()
{
    PropertySet* props = mpAgent ? mpAgent->GetAgentProps() : nullptr;
    if (props == nullptr)
    {
        PushSettingsToState();
        OnEnabledKeyChanged();
        return;
    }
    size_t count = 0;
    const ParticleEmitterKeyRow* rows = GetParticleEmitterKeyRows(count);
    for (size_t i = 0; i < count; ++i)
        if (FunctionBase* function = new ParticleEmitterKeyFunction(this, &rows[i]))
            props->AddKeyCallback(Symbol(rows[i].mpName), function);
    if (FunctionBase* function = new ParticleEmitterKeyFunction(this, &kEmitterAgentVisibleRow))
        props->AddKeyCallback(Symbol(PropertyKeys::RuntimeVisible), function);
    props->CallAllCallbacks(this);
    PushSettingsToState();
    OnConstraintKeyChanged();
}

void ParticleEmitter::WriteModuleDefaults(PropertySet& props)
{
    size_t count = 0;
    const ParticleEmitterKeyRow* rows = GetParticleEmitterKeyRows(count);
    for (size_t i = 0; i < count; ++i)
        rows[i].mpWriteDefault(props, Symbol(rows[i].mpName));
}

bool ParticleEmitter::CreateModuleProperties(const Ptr<ResourceConcreteLocation>& location)
{
    PropertySet module;
    WriteModuleDefaults(module);
    return WritePropertySetToLocation(location, String(GetModulePropertyFileRow(ModuleId::ParticleEmitter).mpFileName),
                                      module);
}

ParticleEmitter* ParticleEmitter::FindForAgent(Agent* pAgent)
{
    Node* node = pAgent != nullptr ? pAgent->GetNode() : nullptr;
    return node != nullptr ? node->GetObjData<ParticleEmitter>() : nullptr;
}

void ParticleEmitter::SetupModule(Agent* pAgent)
{
    if (pAgent == nullptr || pAgent->GetNode() == nullptr || !AgentHasModule(pAgent, ModuleId::ParticleEmitter) ||
        FindForAgent(pAgent) != nullptr)
        return;
    ParticleEmitter* emitter = new (std::nothrow) ParticleEmitter(pAgent);
    if (emitter == nullptr)
        return;
    if (!pAgent->GetNode()->AddObjData(Symbol(), emitter))
        delete emitter;
}

void ParticleEmitter::PushSettingsToState()
{
    ParticleEmitterState* state = mpState.Get();
    if (state == nullptr)
        return;
    const ParticleEmitterSettings& s = mSettings;
    state->SetTimeScaleKey(s.mTimeScale);
    state->SetLifeUpdate(s.mGlobalLifeUpdate);
    state->mGlobalForce = s.mGlobalForce;
    state->mGlobalAttraction = s.mGlobalAttraction;
    state->mGlobalAcceleration = s.mGlobalAcceleration;
    state->mGlobalSpeedWeight = s.mGlobalSpeedWeight;
    state->SetGlobalDrag(s.mGlobalDrag);
    state->SetGlobalDragBySpeed(s.mGlobalDragBySpeed);
    state->mGlobalBounce = s.mGlobalBounce;
    state->mPPScaleBySpeed = s.mPPScaleBySpeed;
    state->mRenderRadiusBias = s.mRenderRadiusBias;
    state->mTargetRenderLerp = s.mTargetRenderLerp;
    state->mStripUVTileByDistance = s.mStripUVTileByDistance;
    state->mTexcoordAnimU = s.mTexcoordAnimU;
    state->mSpriteAnimationRate = s.mSpriteAnimationRate;
    state->mGeometryTurbulence = s.mGeometryTurbulence;
    state->mbStripEndClamp = s.mbStripEndClamp;
    state->miStripSubdivisions = s.miStripSubdivisions;
    state->mColorCorrection = s.mGlobalColorCorrection;
    state->SetColorIntensityTurbulence(s.mColorIntensityTurbulence);
    state->SetColorAlphaTurbulence(s.mColorAlphaTurbulence);
    state->mGlobalTint = s.mGlobalTint;
    state->SetGeometryRotationPP(s.mbGeometryRotationPP);
    state->SetGeometryRotationDegrees(s.mGeometryRotation);
    state->SetLightingContribution(s.mLightingContribution);
    state->mGlobalAlpha = s.mGlobalAlpha;
    state->mCameraAngleAlpha = s.mCameraAngleAlpha;
    state->mCameraAngleAlphaFalloff = s.mCameraAngleAlphaFalloff;
    state->SetFadeDistances(s.mFadeNearStart, s.mFadeNearEnd, s.mFadeFarStart, s.mFadeFarEnd);
    state->mConstraintType = static_cast<EnumEmitterConstraintType>(s.mConstraintType);
    state->mLocalPosition = s.mLocalPosition;
    if (!s.mbUseAgentVisibility)
        state->mbVisible = true;
    else if (PropertySet* props = mpAgent ? mpAgent->GetAgentProps() : nullptr)
        if (const bool* visible = props->GetKeyValue<bool>(Symbol(PropertyKeys::RuntimeVisible)))
            state->mbVisible = *visible;
}

void ParticleEmitter::OnStateKeyChanged()
{
    PushSettingsToState();
}

void ParticleEmitter::OnBucketKeyChanged()
{
    PushSettingsToState();
    if (mpBucket == nullptr)
        return;
    // A new budget is a new reserve: the next update attaches again with it.
    const ParticleBucketKey key = BuildBucketKey();
    if (key.mbUnique != mpBucket->mKey.mbUnique || !(key == mpBucket->mKey) || CurrentBudget() != miReserve)
        DetachFromBucket();
}

void ParticleEmitter::OnConstraintKeyChanged()
{
    if (mpState && mpManager != nullptr)
        mpState->SetConstraintLength(mSettings.mConstraintLength, mSettings.mConstraintRandomization,
                                     EmitterUniform(mpManager->GetRandom()));
    else if (mpState)
        mpState->SetConstraintLength(mSettings.mConstraintLength, mSettings.mConstraintRandomization, 0.0f);
}

void ParticleEmitter::OnEnabledKeyChanged()
{
    // Only a change of state counts: the same value stored again restarts nothing.
    if (mSettings.mbEnabled == mbRunning)
        return;
    if (mSettings.mbEnabled)
    {
        Restart();
        return;
    }
    mbRunning = false;
    if (mSettings.mbKillParticlesOnDisable)
        Kill();
}

void ParticleEmitter::OnTargetKeyChanged()
{
    if (!mpState)
        return;
    Agent* target = nullptr;
    if (mSettings.mTargetAgent.length() != 0)
    {
        const Symbol name(mSettings.mTargetAgent);
        target = FindAgentInScene(name, mpAgent ? mpAgent->GetScene() : nullptr, true);
    }
    mpState->mTargetAgent = WeakPtr<Agent>(target);
}

bool ParticleEmitter::HasTwist() const
{
    return mSettings.mTwistMin != 0.0f || mSettings.mTwistMax != 0.0f || mSettings.mTwistSpeedMin != 0.0f ||
           mSettings.mTwistSpeedMax != 0.0f;
}

ParticleBucketKey ParticleEmitter::BuildBucketKey() const
{
    const ParticleEmitterSettings& s = mSettings;
    ParticleBucketKey key;
    key.miLODLevel = mpManager != nullptr ? mpManager->GetLODLevel() : 0;
    key.mSortMode = s.mSortMode;
    key.mGeometryType = s.mGeometryType;
    key.mPivotX = s.mPivotX;
    key.mPivotY = s.mPivotY;
    key.miRenderLayer = s.miRenderLayer;
    key.mAlphaRef = s.mAlphaRef;
    key.mAlphaMode = s.miAlphaMode;
    key.mhProperties = s.mhProperties;
    key.mhSprite = s.mhSprite;
    key.miEnvLightGroup = s.miEnvLightGroup;
    key.miMaskTest = s.miMaskTest;
    key.mLightingGroup = s.mLightingGroup;
    key.mParticleGroup = s.mParticleGroup;
    key.mbPPFaceDirection = s.mbPPFaceDirection;
    key.mbFog = s.mbFog;
    key.mbSpriteAnimationSmooth = s.mbSpriteAnimationSmooth;
    key.mbLowResolution = s.mbLowResolution;
    key.mbSoftDepthTest = s.mbSoftDepthTest;
    key.mbForceLinearDepthWrite = s.mbForceLinearDepthWrite;
    key.mForceLinearDepthAlphaScaleBias[0] = s.mForceLinearDepthAlphaScaleBias.x;
    key.mForceLinearDepthAlphaScaleBias[1] = s.mForceLinearDepthAlphaScaleBias.y;
    key.mbRenderDepthTest = s.mbRenderDepthTest;
    key.mbTwist = HasTwist();
    key.mbLightingEnable = s.mbLightingEnable;
    key.mbUnique = s.mbLocalSpace || s.mbForceUniqueBucket || s.mConstraintType != eEmitterConstraintType_None ||
                   key.IsStrip() || s.mGeometryTurbulence != 0.0f || s.mColorIntensityTurbulence > 0.0f ||
                   s.mColorAlphaTurbulence > 0.0f || s.mTargetRenderLerp != 0.0f;
    if (s.mbLocalSpace)
        key.mpLocalSpaceState = mpState;
    if (key.mbUnique)
        key.mpEmitterState = mpState;
    return key;
}

bool ParticleEmitter::ResourcesLoaded() const
{
    // Obtaining the objects loads them on first use: nothing else loads an emitter's resources, so
    // asking only whether they are loaded would keep a scene's emitter from ever spawning.
    return mSettings.mhSprite.GetObject() != nullptr && mSettings.mhProperties.GetObject() != nullptr;
}

float ParticleEmitter::CurrentCountScale() const
{
    if (!mpState)
        return 0.0f;
    const int32_t level = mpManager != nullptr ? mpManager->GetLODLevel() : 0;
    return EmitterNonNegative(
        mpState->mLOD[level >= 0 && level < ParticleEmitterState::kLODLevels ? level : 0].mCountScale);
}

int32_t ParticleEmitter::CurrentBudget() const
{
    return std::min(ScaledEmitterCount(mSettings.miMaxParticles, CurrentCountScale()), kEmitterMaxBudget);
}

void ParticleEmitter::DetachFromBucket()
{
    if (mpBucket == nullptr)
        return;
    const int64_t reserve = static_cast<int64_t>(mpBucket->mReserveCount) - miReserve;
    mpBucket->mReserveCount = reserve > 0 ? static_cast<int32_t>(reserve) : 0;
    --mpBucket->mEmitterCount;
    mpBucket = nullptr;
    miReserve = 0;
}

bool ParticleEmitter::AttachToBucket()
{
    if (mpBucket != nullptr)
    {
        if (mpManager != nullptr && mpBucket->mKey.miLODLevel == mpManager->GetLODLevel())
            return true;
        DetachFromBucket();
    }
    if (mpManager == nullptr || !mpState)
        return false;
    ParticleBucket* bucket = mpManager->GetBucket(BuildBucketKey());
    if (bucket == nullptr)
        return false;
    mpBucket = bucket;
    ++bucket->mEmitterCount;
    miReserve = CurrentBudget();
    const int64_t reserve = static_cast<int64_t>(bucket->mReserveCount) + miReserve;
    bucket->mReserveCount = reserve < std::numeric_limits<int32_t>::max() ? static_cast<int32_t>(reserve)
                                                                          : std::numeric_limits<int32_t>::max();
    return true;
}

void ParticleEmitter::LeaveManager()
{
    if (mpState)
        mpState->mbKillAll = mSettings.mbKillParticlesOnDisable;
    DetachFromBucket();
    mpManager = nullptr;
}

void ParticleEmitter::RemoveOwnParticles()
{
    // Every bucket: after a key change the emitter's older particles live on in its former bucket,
    // and a live count of 0 with particles left would go below 0 as they die.
    if (mpManager != nullptr && mpState)
        for (ParticleBucket* bucket = mpManager->GetFirstBucket(); bucket; bucket = ParticleManager::NextBucket(bucket))
            bucket->RemoveEmitterParticles(mpState.Get());
    if (mpState)
        std::atomic_ref<int32_t>(mpState->miLiveCount).store(0, std::memory_order_relaxed);
    miBurstPosition = 0;
    DetachFromBucket();
}

void ParticleEmitter::Restart()
{
    RemoveOwnParticles();
    mSettings.mbEnabled = true;
    mbRunning = true;
    if (mpState && mpManager != nullptr)
        mpState->mTime = EmitterUniform(mpManager->GetRandom());
    mSpawnAccumulator = 0.0f;
    mDelayRemaining = EmitterNonNegative(mSettings.mStartDelay);
    mTimeSinceStart = 0.0f;
    mbFirstSpawn = true;
}

void ParticleEmitter::Kill()
{
    RemoveOwnParticles();
}

int32_t ParticleEmitter::GetCount() const
{
    return mpState ? std::atomic_ref<int32_t>(mpState->miLiveCount).load(std::memory_order_relaxed) : 0;
}

int32_t ParticleEmitter::GetAndResetSpawnCounter()
{
    const int32_t count = miSpawnCounter;
    miSpawnCounter = 0;
    return count;
}

int32_t ParticleEmitter::FindLightIndex(const LightInstance* pLight) const
{
    const auto found = std::find(mLights.begin(), mLights.end(), pLight);
    return found != mLights.end() ? static_cast<int32_t>(found - mLights.begin()) : -1;
}

void ParticleEmitter::TakePlacement(float dt)
{
    ParticleEmitterState& state = *mpState;
    Node* node = mpAgent ? mpAgent->GetNode() : nullptr;
    if (node == nullptr)
        return;
    const Transform& world = node->GetGlobalTransform();
    mWorldPosition = world.mTrans;
    mWorldRotation = world.mRot;
    mWorldForward = RotateVector(Vector3(0.0f, 0.0f, 1.0f), world.mRot);
    state.mWorldMatrix.FromRotationTranslation(world.mRot, world.mTrans);
    state.mWorldPosition = world.mTrans;

    state.mEmitterVelocity = Vector3();
    const Vector3 movement = mbHasPrevious ? mWorldPosition - mPrevWorldPosition : Vector3();
    if (mbHasPrevious && dt > 0.0f)
        state.mEmitterVelocity = movement / dt;
    mSpeed = state.mEmitterVelocity.Length();
    const float threshold = mSettings.mTeleportThreshold;
    state.mTeleportOffset = threshold >= 0.0f && mSpeed > threshold ? movement : Vector3();
    const float modifier = mSettings.mVelocityTimescaleModifier > 0.0f ? mSettings.mVelocityTimescaleModifier : 0.0f;
    state.mTimeScale = state.mTimeScaleKey + mSpeed * modifier;

    if (Scene* scene = mpAgent->GetScene())
        if (Camera* camera = scene->GetCamera())
            if (Agent* eye = camera->GetAgent())
                if (eye->GetNode() != nullptr)
                    state.mCameraPosition = eye->GetWorldPosition();
    if (!state.mTargetAgent.Get() && mSettings.mTargetAgent.length() != 0)
        OnTargetKeyChanged();
    state.SnapshotTargetPosition();
}

uint32_t ParticleEmitter::DrawTurbulenceSeed()
{
    // From the manager's generator, not the clock: a scene's turbulence then repeats run after run.
    return mpManager != nullptr ? mpManager->GetRandom().Next() : 1u;
}

void ParticleEmitter::AdvanceSeeds(float w)
{
    ParticleEmitterState& state = *mpState;
    if (mSettings.mGeometryTurbulence != 0.0f)
    {
        mGeometrySeedTimer += w;
        if (mGeometrySeedTimer > std::max(mSettings.mGeometryTurbulenceDelay, 0.01f))
        {
            state.mGeometrySeed = DrawTurbulenceSeed();
            mGeometrySeedTimer = 0.0f;
        }
    }
    if (mSettings.mColorIntensityTurbulence > 0.0f || mSettings.mColorAlphaTurbulence > 0.0f)
    {
        mColorSeedTimer += w;
        if (mColorSeedTimer > std::max(mSettings.mColorTurbulenceDelay, 0.01f))
        {
            state.mColorSeed = DrawTurbulenceSeed();
            mColorSeedTimer = 0.0f;
        }
    }
}

void ParticleEmitter::UpdateVelocityTurbulence()
{
    ParticleEmitterState& state = *mpState;
    const float force = mSettings.mVelocityTurbulenceForce;
    if (force == 0.0f || mpManager == nullptr)
    {
        state.mVelocityTurbulence = Vector3();
        return;
    }
    const float strength =
        force * (1.0f - mSettings.mVelocityTurbulenceForceRandomization * EmitterUniform(mpManager->GetRandom()));
    const float angle = state.mTime * mSettings.mVelocityTurbulenceSpeed;
    state.mVelocityTurbulence =
        Vector3(std::sin(angle), std::cos(angle), std::sin(angle * mSettings.mVelocityTurbulenceAngleScale)) * strength;
}

int32_t ParticleEmitter::CountToSpawn(float w, float& span)
{
    span = 0.0f;
    if (!mSettings.mbEnabled || mpManager == nullptr || !(w >= 0.0f))
        return 0;
    if (mDelayRemaining > 0.0f)
    {
        mDelayRemaining -= w;
        if (mDelayRemaining > 0.0f)
            return 0;
        w = -mDelayRemaining;
        mDelayRemaining = 0.0f;
    }
    span = w;
    if (mbFirstSpawn)
        span += EmitterNonNegative(mSettings.mPreRoll);
    mbFirstSpawn = false;

    const float countScale = CurrentCountScale();
    const int32_t budget = CurrentBudget();
    const int32_t room = budget - GetCount();
    if (room <= 0)
    {
        mSpawnAccumulator = 0.0f;
        return 0;
    }
    mSpawnAccumulator += EmitterNonNegative(mSettings.mSpawnRate) * countScale * span;
    if (!(mSpawnAccumulator >= 0.0f))
        mSpawnAccumulator = 0.0f;
    const float whole = std::floor(mSpawnAccumulator);
    mSpawnAccumulator -= whole;
    const int32_t fromRate = whole >= static_cast<float>(room) ? room : static_cast<int32_t>(whole);
    const int32_t burst = std::max(ScaledEmitterCount(mSettings.miBurstCount, countScale) - miBurstPosition, 0);
    const int32_t fromBurst = std::min(burst, room);
    miBurstPosition += burst; // a burst clipped by the budget is not made up later
    miBatchBurst = std::min(fromBurst, kEmitterMaxBatch);
    return std::min(fromBurst + std::min(fromRate, room - fromBurst), kEmitterMaxBatch);
}

void ParticleEmitter::Spawn(int32_t count, float span)
{
    const uint32_t mark = ThreadTempGetMark();
    auto* records = static_cast<ParticleSpawnRecord*>(
        ThreadTempAlloc(sizeof(ParticleSpawnRecord) * static_cast<size_t>(count), alignof(ParticleSpawnRecord)));
    if (records == nullptr)
    {
        std::vector<ParticleSpawnRecord>& fallback = mSpawnScratch;
        fallback.resize(static_cast<size_t>(count));
        records = fallback.data();
    }
    else
    {
        for (int32_t i = 0; i < count; ++i)
            new (&records[i]) ParticleSpawnRecord();
    }
    FillSpawnRecords(records, count, miBatchBurst, span);
    miSpawnCounter += count;
    std::atomic_ref<int32_t> live(mpState->miLiveCount);
    live.fetch_add(count, std::memory_order_relaxed);
    const int32_t before = mpBucket->GetParticleCount();
    mpBucket->SpawnParticles(records, count);
    // A bucket without storage for the whole batch drops the rest: only what it took lives.
    const int32_t dropped = count - (mpBucket->GetParticleCount() - before);
    if (dropped > 0)
    {
        miSpawnCounter -= dropped;
        live.fetch_sub(dropped, std::memory_order_relaxed);
    }
    mpState->mPrevSpawnMatrix = mpState->mWorldMatrix;
    ThreadTempSetMark(mark);
}

void ParticleEmitter::Update(float dt)
{
    if (!mpState || !mpAgent || mpAgent->GetNode() == nullptr)
        return;
    if (!(dt >= 0.0f))
        dt = 0.0f;
    TakePlacement(dt);
    ParticleEmitterState& state = *mpState;
    const float w = dt * state.mTimeScale;
    state.mTime += w;
    mTimeSinceStart += w;
    AdvanceSeeds(w);
    UpdateVelocityTurbulence();

    if (mSettings.mbEnabled && ResourcesLoaded() && AttachToBucket())
    {
        float span = 0.0f;
        const int32_t count = CountToSpawn(w, span);
        if (count > 0)
            Spawn(count, span);
    }
    mPrevWorldPosition = mWorldPosition;
    mbHasPrevious = true;
}
