#include "chore/IdleGroup.h"

#include <vector>

IdleGroup::~IdleGroup()
{
    RemoveAllInstances();
}

IdleInstance* IdleGroup::FindInstance(int32_t slot) const
{
    const auto found = mInstances.find(slot);
    return found != mInstances.end() ? found->second.Get() : nullptr;
}

IdleInstance* IdleGroup::GetInstance(int32_t slot)
{
    if (IdleInstance* found = FindInstance(slot))
        return found;
    return CreateInstance(slot);
}

IdleInstance* IdleGroup::CreateInstance(int32_t slot)
{
    if (FindInstance(slot) != nullptr)
        return nullptr;
    auto* instance = new IdleInstance(slot);
    if (instance == nullptr)
        return nullptr;
    mInstances[slot] = instance;
    return instance;
}

bool IdleGroup::RemoveInstance(int32_t slot)
{
    const auto found = mInstances.find(slot);
    if (found == mInstances.end())
        return false;
    IdleInstance* instance = found->second.Get();
    mInstances.erase(found);
    delete instance;
    return true;
}

void IdleGroup::RemoveAllInstances()
{
    std::vector<int32_t> slots;
    slots.reserve(mInstances.size());
    for (const auto& entry : mInstances)
        slots.push_back(entry.first);
    for (const int32_t slot : slots)
        RemoveInstance(slot);
}

void IdleGroup::StopAllInstances(int32_t style, float time)
{
    for (const auto& entry : mInstances)
        if (IdleInstance* instance = entry.second.Get())
            instance->Stop(style, time);
}

int32_t IdleGroup::CountActiveInstances() const
{
    int32_t active = 0;
    for (const auto& entry : mInstances)
        if (entry.second && entry.second->IsActive())
            ++active;
    return active;
}
