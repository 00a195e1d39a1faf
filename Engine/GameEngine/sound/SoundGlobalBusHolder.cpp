// The global bus holder: a copy of the resource "master.audiobus" made when the sound system starts,
// or none when the resource does not exist or does not load. The audio thread builds its low-level
// bus tree from it.

#include "sound/SoundGlobalBusHolder.h"
#include "resources/Handle.h"
#include "resources/HandleObjectInfo.h"
#include "sound/SoundBusDescription.h"

#include <new>

namespace
{
Ptr<SoundBusSystem::BusHolder> gGlobalBusHolder;
} // namespace

void LoadGlobalBusHolder()
{
    Handle<SoundBusSystem::BusHolder> handle =
        Handle<SoundBusSystem::BusHolder>::HandleFromName(Symbol("master.audiobus"));
    HandleObjectInfo* record = handle.GetHandleObjectInfo();
    if (record == nullptr)
        return;
    if (!record->IsLoaded() && !record->Exists())
        return;
    record->TouchFrame();
    if (!record->IsLoaded())
        record->Load();
    SoundBusSystem::BusHolder* loaded = handle.GetObject();
    if (!record->IsLoaded() || loaded == nullptr)
        return;
    auto* copy = new (std::nothrow) SoundBusSystem::BusHolder(*loaded);
    gGlobalBusHolder = Ptr<SoundBusSystem::BusHolder>(copy);
}

void ReleaseGlobalBusHolder()
{
    gGlobalBusHolder = nullptr;
}

const SoundBusSystem::BusHolder* GetGlobalBusHolder()
{
    return gGlobalBusHolder.Get();
}
