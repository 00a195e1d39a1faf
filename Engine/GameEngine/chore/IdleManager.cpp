#include "chore/IdleManager.h"

#include "address/ResourceConcreteLocation.h"
#include "chore/IdleContainers.h"
#include "containers/DCArray.h"
#include "core/text/String.h"
#include "properties/PropertyFileIO.h"
#include "properties/PropertySet.h"

namespace
{
// Made before the engine starts, which links it into the periodic objects.
IdleManager gIdleManager;

constexpr int32_t kIdleSlotsInProjectFile = 10;
} // namespace

IdleManager& IdleManager::Get()
{
    return gIdleManager;
}

IdleManager::~IdleManager()
{
    RemoveAllIdleGroups();
}

void IdleManager::Update()
{
    DCArray<Symbol> silent;
    for (const auto& entry : mIdleGroups)
        if (!entry.second || entry.second->CountActiveInstances() == 0)
            silent.Push(entry.first);
    for (int32_t i = 0; i < silent.GetSize(); ++i)
        RemoveIdleGroup(silent[i]);
}

IdleGroup* IdleManager::FindIdleGroup(const Symbol& name) const
{
    return FindOwnedIdleEntry(mIdleGroups, name);
}

IdleGroup* IdleManager::GetIdleGroup(const Symbol& name, bool create)
{
    if (IdleGroup* found = FindIdleGroup(name))
        return found;
    return create ? CreateIdleGroup(name) : nullptr;
}

IdleGroup* IdleManager::CreateIdleGroup(const Symbol& name)
{
    if (FindIdleGroup(name) != nullptr)
        return nullptr;
    auto* group = new IdleGroup();
    if (group == nullptr)
        return nullptr;
    mIdleGroups[name] = group;
    return group;
}

bool IdleManager::RemoveIdleGroup(const Symbol& name)
{
    return DeleteOwnedIdleEntry(mIdleGroups, name);
}

void IdleManager::RemoveAllIdleGroups()
{
    DeleteAllOwnedIdleEntries(mIdleGroups);
}

void StopIdles()
{
    IdleManager::Get().RemoveAllIdleGroups();
}

bool IdleManager::CreateProjectIdleProps(const Ptr<ResourceConcreteLocation>& location)
{
    PropertySet set;
    IdleSlotDefaults background;
    background.mBasePriority = kProjectIdleBasePriority;
    background.mSlotFriendlyName = Symbol("Background Slot");
    set.SetKeyValue(Symbol(kIdleBackgroundSlotKey.c_str()), background);
    for (int32_t n = 1; n <= kIdleSlotsInProjectFile; ++n)
    {
        IdleSlotDefaults slot;
        slot.mBasePriority = kProjectIdleBasePriority;
        slot.mSlotFriendlyName = Symbol(String::Format("Idle Slot %d", n).c_str());
        set.SetKeyValue(Symbol(String::Format("%s%d", kIdleSlotKeyPrefix.c_str(), n).c_str()), slot);
    }
    return WritePropertySetToLocation(location, String(kProjectIdlePropsName), set);
}

Symbol DialogContextIdleGroupName(int32_t contextId)
{
    return Symbol(String::Format("DlgContext%d", contextId).c_str());
}

void RegisterIdleTypes()
{
    // Registering from this unit also links the global manager into every program that starts the
    // chore rows.
    RegisterIdleContainers();
}
