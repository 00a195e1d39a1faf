#include "sound/SoundSystemStartUp.h"

#include "meta/MetaTypeRegistration.h"
#include "resources/patchset/ResourcePatchSetHooks.h"
#include "sound/SoundBusDescription.h"
#include "sound/SoundContainers.h"
#include "sound/SoundEventBankDummy.h"
#include "sound/SoundSystem.h"

void ContributeSoundBusMetaTypes();
void ContributeSoundSceneSettingTypes();

namespace
{
void NotifySoundPatchSetChanged()
{
    SoundSystem::NotifyPatchSetChanged(SoundSystem::Get());
}

void NotifySoundPatchSetDisabled()
{
    SoundSystem::NotifyPatchSetDisabled(SoundSystem::Get());
}

void SynchronizeSoundAfterMount()
{
    SoundSystem::Synchronize(SoundSystem::Get());
}
} // namespace

void RegisterSoundSystemTypes()
{
    RegisterSoundContainers();
    ContributeSoundBusMetaTypes();
    ContributeSoundSceneSettingTypes();
    ContributeSoundEventBankTypes();
    RegisterMetaTypes();
    GetMetaClassDescription<AssetCollection>();
}

bool InstallSoundSystemHooks()
{
    ResourcePatchSetSoundHooks& hooks = GetResourcePatchSetHooks().sound;
    hooks.notifyPatchSetChanged = &NotifySoundPatchSetChanged;
    hooks.notifyPatchSetDisabled = &NotifySoundPatchSetDisabled;
    hooks.synchronizeSound = &SynchronizeSoundAfterMount;
    return true;
}

void RemoveSoundSystemHooks()
{
    GetResourcePatchSetHooks().sound = ResourcePatchSetSoundHooks();
    // A system the shell did not shut down goes with its layer.
    SoundSystem::Shutdown();
}
