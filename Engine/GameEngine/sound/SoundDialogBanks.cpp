// Dialog sound banks per owner: the main thread keeps each loaded bank's wave table in the dialog
// wave map (so that wave lengths are answered without the audio thread) and tells the audio thread
// to load or unload the bank itself. The map changes only while the audio thread is parked, because
// its dialog channels read it.

#include "sound/SoundSystem.h"

#include "address/ResourceConcreteLocation.h"
#include "resources/Handle.h"
#include "sound/SoundBankWaveMap.h"
#include "sound/SoundSynchronize.h"
#include "sound/SoundSystemImplementation.h"

namespace
{
// Payload of "LoadDialogSoundBank" and "UnloadDialogSoundBank": the bank key.
constexpr uint64_t kDialogBankPayloadSize = 16;

void PostDialogBankMessage(SoundSystem::Implementation& impl, const char* message, Symbol bank, Symbol location)
{
    const uint64_t key[2] = {bank.GetCRC(), location.GetCRC()};
    impl.mpCommandQueue->GetWriteBuffer()->Post(Symbol(message), key, kDialogBankPayloadSize);
}

SoundSystem::Implementation* RunningDialogBankSystem(SoundSystem* system)
{
    if (system == nullptr || system->GetImplementation() == nullptr || system->GetImplementation()->mbDisabled)
        return nullptr;
    return system->GetImplementation();
}

// A bank's wave map is the resource named like the bank with "wavemap" appended ("x.bank" ->
// "x.bankwavemap").
Handle<SoundBankWaveMap> FindDialogBankWaveMap(Symbol bank)
{
    return Handle<SoundBankWaveMap>::HandleFromName(bank + "wavemap");
}
} // namespace

void SoundSystem::LoadDialogSoundBank(SoundSystem* system, Symbol owner, Symbol bank)
{
    Implementation* impl = RunningDialogBankSystem(system);
    if (impl == nullptr)
        return;
    Ptr<ResourceConcreteLocation> location = ResourceFindLocation(bank);
    if (!location)
        return;
    impl->mLoadedBanks[owner].insert(bank);

    // The owner has the bank already, or another owner's table is shared: no wave map to read.
    // Otherwise the wave map is read before the audio thread is parked, so that it waits only for
    // the map's change.
    const bool ownerHasBank = impl->mDialogWaveMap.GetTable(owner, bank) != nullptr;
    const bool shared = !ownerHasBank && impl->mDialogWaveMap.HasBank(bank);
    Handle<SoundBankWaveMap> waveMap;
    const SoundBankWaveMap* read = nullptr;
    if (!ownerHasBank && !shared)
    {
        waveMap = FindDialogBankWaveMap(bank);
        read = waveMap.IsEmpty() ? nullptr : waveMap.GetObject();
    }
    const bool alreadyLoaded = ownerHasBank || (!shared && read == nullptr);
    if (!alreadyLoaded)
    {
        CriticalSection* lock = RequestSynchronize(*impl->mpImmediateQueue, impl->mpWakeEvent);
        if (lock == nullptr)
            return;
        impl->mDialogWaveMap.AddBank(owner, bank, read != nullptr ? *read : SoundBankWaveMap());
        ReleaseSynchronize(lock);
        impl->mbBanksSettled = false;
        PostDialogBankMessage(*impl, "LoadDialogSoundBank", bank, location->mName);
    }
}

void SoundSystem::UnloadDialogSoundBank(SoundSystem* system, Symbol owner, Symbol bank)
{
    Implementation* impl = RunningDialogBankSystem(system);
    if (impl == nullptr || impl->mDialogWaveMap.GetTable(owner, bank) == nullptr)
        return;
    auto loaded = impl->mLoadedBanks.find(owner);
    if (loaded != impl->mLoadedBanks.end())
    {
        loaded->second.erase(bank);
        if (loaded->second.empty())
            impl->mLoadedBanks.erase(loaded);
    }
    CriticalSection* lock = RequestSynchronize(*impl->mpImmediateQueue, impl->mpWakeEvent);
    if (lock == nullptr)
        return;
    impl->mDialogWaveMap.RemoveBank(owner, bank);
    ReleaseSynchronize(lock);
    if (Ptr<ResourceConcreteLocation> location = ResourceFindLocation(bank))
        PostDialogBankMessage(*impl, "UnloadDialogSoundBank", bank, location->mName);
}
