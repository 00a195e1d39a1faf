#include "fmod/FmodStudioBusTree.h"

#include "fmod/FmodStudioState.h"

#include <string>

namespace fmodstandin
{

namespace
{
constexpr const char* kMasterBusPath = "bus:/";

StudioBusState* FindStudioBusByPath(StudioSystemState& studio, const std::string& path)
{
    for (const auto& [guid, handle] : studio.buses)
        if (StudioBusState* bus = Find<StudioBusState>(handle); bus != nullptr && bus->path == path)
            return bus;
    return nullptr;
}

// The bus directly above: the nearest listed bus whose path leads to this one's, the master bus at
// the top; none for the master bus itself or a path outside "bus:/".
StudioBusState* ParentStudioBus(StudioSystemState& studio, const StudioBusState& bus)
{
    const std::string master = kMasterBusPath;
    if (bus.path == master || bus.path.compare(0, master.size(), master) != 0)
        return nullptr;
    std::string path = bus.path;
    while (path != master)
    {
        const size_t slash = path.find_last_of('/');
        path = slash < master.size() ? master : path.substr(0, slash);
        if (StudioBusState* parent = FindStudioBusByPath(studio, path); parent != nullptr && parent != &bus)
            return parent;
    }
    return nullptr;
}

bool HasGroupBelow(StudioSystemState& studio, const StudioBusState& bus)
{
    for (const auto& [guid, handle] : studio.buses)
        if (StudioBusState* below = Find<StudioBusState>(handle);
            below != nullptr && below->group != nullptr && ParentStudioBus(studio, *below) == &bus)
            return true;
    return false;
}
} // namespace

void ApplyStudioBusToGroup(StudioBusState& bus)
{
    if (bus.group == nullptr)
        return;
    bus.group->setVolume(bus.fader);
    bus.group->setPaused(bus.paused);
    bus.group->setMute(bus.mute);
}

FMOD_RESULT AcquireStudioBusGroup(StudioSystemState& studio, StudioBusState& bus)
{
    if (bus.group != nullptr)
        return FMOD_OK;
    if (studio.lowLevel == nullptr)
        return FMOD_ERR_UNINITIALIZED;
    StudioBusState* parent = ParentStudioBus(studio, bus);
    if (parent != nullptr)
        if (const FMOD_RESULT above = AcquireStudioBusGroup(studio, *parent); above != FMOD_OK)
            return above;
    const FMOD_RESULT created = studio.lowLevel->createChannelGroup(bus.path.c_str(), &bus.group);
    if (created != FMOD_OK)
    {
        bus.group = nullptr;
        if (parent != nullptr)
            ReleaseUnneededStudioBusGroups(studio, *parent);
        return created;
    }
    if (parent != nullptr)
        parent->group->addGroup(bus.group, true);
    for (const auto& [guid, handle] : studio.buses)
    {
        StudioBusState* below = Find<StudioBusState>(handle);
        if (below == nullptr || below->group == nullptr || ParentStudioBus(studio, *below) != &bus)
            continue;
        FMOD::ChannelGroup* above = nullptr;
        if (below->group->getParentGroup(&above) == FMOD_OK && above != bus.group)
            bus.group->addGroup(below->group, true);
    }
    ApplyStudioBusToGroup(bus);
    return FMOD_OK;
}

void ReleaseUnneededStudioBusGroups(StudioSystemState& studio, StudioBusState& bus)
{
    if (bus.group == nullptr || bus.lockCount > 0 || HasGroupBelow(studio, bus))
        return;
    ReleaseStudioBusGroup(bus);
    if (StudioBusState* parent = ParentStudioBus(studio, bus))
        ReleaseUnneededStudioBusGroups(studio, *parent);
}

void ReleaseStudioBusGroup(StudioBusState& bus)
{
    if (bus.group != nullptr)
        bus.group->release();
    bus.group = nullptr;
}

} // namespace fmodstandin
