#include "chore/IdleGroup.h"

IdleGroup::~IdleGroup()
{
    RemoveAllInstances();
}

IdleInstance* IdleGroup::FindInstance(int32_t slot) const
{
    return FindOwnedIdleEntry(mInstances, slot);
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
    return DeleteOwnedIdleEntry(mInstances, slot);
}

void IdleGroup::RemoveAllInstances()
{
    DeleteAllOwnedIdleEntries(mInstances);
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
