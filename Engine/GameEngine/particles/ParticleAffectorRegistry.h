#pragma once

// A scene's particle affectors, its named affector groups and its effect groups (VfxGroup), kept
// beside the scene's ParticleManager: one registry per manager, made on first use and destroyed
// with the manager (after its buckets, which point at the groups). The groups live as long as the
// registry, so a bucket's group pointer never dangles. Each frame, before the emitters, the
// manager's update advances the affectors, then the groups that changed, then the effect groups.
// Main thread only.

#include <memory>
#include <utility>
#include <vector>

#include "core/text/Symbol.h"

class ParticleAffector;
class ParticleAffectorGroup;
class ParticleManager;
class VfxGroup;

class ParticleAffectorRegistry
{
public:
    ParticleAffectorRegistry() = default;
    ParticleAffectorRegistry(const ParticleAffectorRegistry&) = delete;
    ParticleAffectorRegistry& operator=(const ParticleAffectorRegistry&) = delete;
    // Tells every affector and effect group still registered that the registry and its groups
    // are gone.
    ~ParticleAffectorRegistry();

    // The group of that name, made on first request; null only when memory runs out.
    ParticleAffectorGroup* GetGroup(const Symbol& name);
    ParticleAffectorGroup* FindGroup(const Symbol& name) const;
    size_t GetGroupCount() const { return mGroups.size(); }

    void AddAffector(ParticleAffector* pAffector);
    void RemoveAffector(ParticleAffector* pAffector);
    void AddVfxGroup(VfxGroup* pGroup);
    void RemoveVfxGroup(VfxGroup* pGroup);

    // Every affector's Update, in registration order, then every group's.
    void UpdateAffectors();
    // Every effect group's Update by the step.
    void UpdateVfxGroups(float step);

    const std::vector<ParticleAffector*>& GetAffectors() const { return mAffectors; }
    const std::vector<VfxGroup*>& GetVfxGroups() const { return mVfxGroups; }

private:
    std::vector<std::pair<Symbol, std::unique_ptr<ParticleAffectorGroup>>> mGroups;
    std::vector<ParticleAffector*> mAffectors;
    std::vector<VfxGroup*> mVfxGroups;
};

// The manager's registry, made on first request (null without a manager or memory), or found.
ParticleAffectorRegistry* GetParticleAffectorRegistry(ParticleManager* pManager);
ParticleAffectorRegistry* FindParticleAffectorRegistry(const ParticleManager* pManager);
// Destroys the manager's registry, if any; the manager's destructor calls it.
void ReleaseParticleAffectorRegistry(const ParticleManager* pManager);

// The manager's group of that name, as a bucket's key names it; null only when memory runs out.
ParticleAffectorGroup* GetParticleAffectorGroup(ParticleManager& manager, const Symbol& name);
// The manager's frame: its affectors and the groups they changed, then its effect groups.
void UpdateParticleAffectors(ParticleManager& manager);
void UpdateParticleVfxGroups(ParticleManager& manager, float step);
