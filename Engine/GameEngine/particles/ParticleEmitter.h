#pragma once

// ParticleEmitter: the agent module of "module_particleemitter.prop". It keeps its keys in its
// settings and its runtime state (ParticleEmitterState, shared with every particle it made), joins
// its scene's particle manager, and once a frame (ParticleManager::Update) takes its agent's
// placement and spawns into the bucket of its render key: one batch of spawn records per update,
// made in the thread's scratch memory. docs/particles-emitter.md gives the spawn policy.
//
// An emitter exists only through the module's set-up: it lives on its agent's node (type
// ParticleEmitter, empty name) until the agent goes. Main thread only.

#include <cstdint>
#include <vector>

#include "core/math/Matrix4.h"
#include "core/math/Vector3.h"
#include "core/object/Ptr.h"
#include "meta/MetaFwd.h"
#include "particles/ParticleBucketKey.h"
#include "particles/ParticleEmitterSettings.h"
#include "particles/ParticleEmitterState.h"
#include "particles/ParticleSpawnRecord.h"
#include "scene/agent/Agent.h"

class LightInstance;
class ParticleBucket;
class ParticleManager;
class PropertySet;
class ResourceConcreteLocation;

class ParticleEmitter
{
public:
    explicit ParticleEmitter(Agent* pAgent);
    // Leaves the manager (detaching from its bucket; the state keeps "Kill Particles on disable")
    // and removes its key callbacks.
    ~ParticleEmitter();
    ParticleEmitter(const ParticleEmitter&) = delete;
    ParticleEmitter& operator=(const ParticleEmitter&) = delete;

    // "module_particleemitter.prop" with every key and its default, written into the location.
    static bool CreateModuleProperties(const Ptr<ResourceConcreteLocation>& location);
    static void WriteModuleDefaults(PropertySet& props);
    // For an agent that has the module and no emitter yet: a new one on its node.
    static void SetupModule(Agent* pAgent);
    static ParticleEmitter* FindForAgent(Agent* pAgent);

    // One frame of dt seconds (the scene's scaled frame time).
    void Update(float dt);
    // Drops this emitter's particles (from every bucket that holds some) and starts over (burst
    // and delay again), switched on; Kill drops them and leaves the emitter as it is.
    void Restart();
    void Kill();
    // Live particles (0 without a state); the particles spawned since the last call, then 0.
    int32_t GetCount() const;
    int32_t GetAndResetSpawnCounter();
    // The index of the light among the emitter's light entries, -1 when it is not there.
    int32_t FindLightIndex(const LightInstance* pLight) const;

    // The manager is going: detach from the bucket, keep the kill setting in the state, forget it.
    void LeaveManager();

    // Key reactions (particles/ParticleEmitterKeys.cpp).
    void OnStateKeyChanged();
    void OnBucketKeyChanged();
    void OnConstraintKeyChanged();
    void OnEnabledKeyChanged();
    void OnTargetKeyChanged();

    // The render key of the current settings and LOD level.
    ParticleBucketKey BuildBucketKey() const;
    bool HasTwist() const;
    // Whether the sprite and properties resources can both be had, loading them on first need (then
    // the emitter spawns).
    bool ResourcesLoaded() const;

    // Fills count records for one update (particles/ParticleEmitterSpawn.cpp): the first
    // burstCount are born at the start of the span, the others spread evenly over it.
    void FillSpawnRecords(ParticleSpawnRecord* pRecords, int32_t count, int32_t burstCount, float span);

    ParticleEmitterSettings mSettings;
    Ptr<ParticleEmitterState> mpState;
    Ptr<Agent> mpAgent;
    ParticleManager* mpManager = nullptr;
    ParticleBucket* mpBucket = nullptr;
    int32_t miReserve = 0;       // what this emitter added to its bucket's reserve count
    int32_t miSpawnCounter = 0;  // read and cleared by GetAndResetSpawnCounter
    int32_t miBurstPosition = 0; // burst particles made since switching on
    float mSpawnAccumulator = 0.0f;
    float mDelayRemaining = 0.0f;
    float mTimeSinceStart = 0.0f;
    bool mbFirstSpawn = true;
    bool mbRunning = false;   // switched on and not switched off since
    int32_t miBatchBurst = 0; // burst particles of the batch CountToSpawn last counted
    bool mbHasPrevious = false;
    Vector3 mPrevWorldPosition;
    Vector3 mWorldPosition;
    Quaternion mWorldRotation;
    Vector3 mWorldForward = Vector3(0.0f, 0.0f, 1.0f);
    float mSpeed = 0.0f;
    float mGeometrySeedTimer = 0.0f;
    float mColorSeedTimer = 0.0f;
    std::vector<const LightInstance*> mLights;
    // Spawn records when the thread has no scratch memory to hold them.
    std::vector<ParticleSpawnRecord> mSpawnScratch;

private:
    void Bind();
    void PushSettingsToState();
    void DetachFromBucket();
    // Drops the state's particles from every bucket of the manager; live count and burst to 0.
    void RemoveOwnParticles();
    bool AttachToBucket();
    void TakePlacement(float dt);
    // A turbulence seed drawn from the manager's generator (a fixed word without a manager).
    uint32_t DrawTurbulenceSeed();
    void AdvanceSeeds(float w);
    void UpdateVelocityTurbulence();
    int32_t CountToSpawn(float w, float& span);
    // The LOD count scale of the manager's level (not below 0) and the budget it gives.
    float CurrentCountScale() const;
    int32_t CurrentBudget() const;
    void Spawn(int32_t count, float span);
};

constexpr const char* MetaTypeNameOf(MetaTypeTag<ParticleEmitter>)
{
    return "ParticleEmitter";
}
template <>
MetaClassDescription* GetMetaClassDescription<ParticleEmitter>();
