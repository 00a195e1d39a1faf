#include "particles/ParticleAffectorRegistry.h"

#include <algorithm>
#include <new>

#include "particles/ParticleAffector.h"
#include "particles/ParticleAffectorGroup.h"
#include "particles/VfxGroup.h"

namespace ParticleAffectorRegistries
{
// One entry per manager that asked; few scenes are open at once.
std::vector<std::pair<const ParticleManager*, std::unique_ptr<ParticleAffectorRegistry>>>& All()
{
    static std::vector<std::pair<const ParticleManager*, std::unique_ptr<ParticleAffectorRegistry>>> sAll;
    return sAll;
}

template <class T>
void RemoveFrom(std::vector<T*>& list, T* pItem)
{
    const auto found = std::find(list.begin(), list.end(), pItem);
    if (found != list.end())
        list.erase(found);
}
} // namespace ParticleAffectorRegistries

ParticleAffectorRegistry::~ParticleAffectorRegistry()
{
    // Taken first: forgetting cannot reach back into these lists.
    const std::vector<ParticleAffector*> affectors = std::move(mAffectors);
    const std::vector<VfxGroup*> vfxGroups = std::move(mVfxGroups);
    for (ParticleAffector* affector : affectors)
        affector->ForgetRegistry();
    for (VfxGroup* group : vfxGroups)
        group->ForgetRegistry();
}

ParticleAffectorGroup* ParticleAffectorRegistry::GetGroup(const Symbol& name)
{
    if (ParticleAffectorGroup* group = FindGroup(name))
        return group;
    std::unique_ptr<ParticleAffectorGroup> group(new (std::nothrow) ParticleAffectorGroup());
    if (!group)
        return nullptr;
    ParticleAffectorGroup* raw = group.get();
    mGroups.emplace_back(name, std::move(group));
    return raw;
}

ParticleAffectorGroup* ParticleAffectorRegistry::FindGroup(const Symbol& name) const
{
    for (const auto& entry : mGroups)
        if (entry.first == name)
            return entry.second.get();
    return nullptr;
}

void ParticleAffectorRegistry::AddAffector(ParticleAffector* pAffector)
{
    if (pAffector != nullptr && std::find(mAffectors.begin(), mAffectors.end(), pAffector) == mAffectors.end())
        mAffectors.push_back(pAffector);
}

void ParticleAffectorRegistry::RemoveAffector(ParticleAffector* pAffector)
{
    ParticleAffectorRegistries::RemoveFrom(mAffectors, pAffector);
}

void ParticleAffectorRegistry::AddVfxGroup(VfxGroup* pGroup)
{
    if (pGroup != nullptr && std::find(mVfxGroups.begin(), mVfxGroups.end(), pGroup) == mVfxGroups.end())
        mVfxGroups.push_back(pGroup);
}

void ParticleAffectorRegistry::RemoveVfxGroup(VfxGroup* pGroup)
{
    ParticleAffectorRegistries::RemoveFrom(mVfxGroups, pGroup);
}

void ParticleAffectorRegistry::UpdateAffectors()
{
    for (ParticleAffector* affector : mAffectors)
        affector->Update();
    for (const auto& entry : mGroups)
        entry.second->Update();
}

void ParticleAffectorRegistry::UpdateVfxGroups(float step)
{
    // A group's update only writes emitters' keys; it neither joins nor leaves the list.
    for (VfxGroup* group : mVfxGroups)
        group->Update(step);
}

ParticleAffectorRegistry* GetParticleAffectorRegistry(ParticleManager* pManager)
{
    if (pManager == nullptr)
        return nullptr;
    if (ParticleAffectorRegistry* found = FindParticleAffectorRegistry(pManager))
        return found;
    std::unique_ptr<ParticleAffectorRegistry> registry(new (std::nothrow) ParticleAffectorRegistry());
    if (!registry)
        return nullptr;
    ParticleAffectorRegistry* raw = registry.get();
    ParticleAffectorRegistries::All().emplace_back(pManager, std::move(registry));
    return raw;
}

ParticleAffectorRegistry* FindParticleAffectorRegistry(const ParticleManager* pManager)
{
    for (const auto& entry : ParticleAffectorRegistries::All())
        if (entry.first == pManager)
            return entry.second.get();
    return nullptr;
}

void ReleaseParticleAffectorRegistry(const ParticleManager* pManager)
{
    auto& all = ParticleAffectorRegistries::All();
    for (auto it = all.begin(); it != all.end(); ++it)
        if (it->first == pManager)
        {
            // Out of the table before it is destroyed, so nothing finds it half gone.
            std::unique_ptr<ParticleAffectorRegistry> registry = std::move(it->second);
            all.erase(it);
            return;
        }
}

ParticleAffectorGroup* GetParticleAffectorGroup(ParticleManager& manager, const Symbol& name)
{
    ParticleAffectorRegistry* registry = GetParticleAffectorRegistry(&manager);
    return registry != nullptr ? registry->GetGroup(name) : nullptr;
}

void UpdateParticleAffectors(ParticleManager& manager)
{
    if (ParticleAffectorRegistry* registry = FindParticleAffectorRegistry(&manager))
        registry->UpdateAffectors();
}

void UpdateParticleVfxGroups(ParticleManager& manager, float step)
{
    if (ParticleAffectorRegistry* registry = FindParticleAffectorRegistry(&manager))
        registry->UpdateVfxGroups(step);
}
