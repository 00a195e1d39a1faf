#include "sound/SoundBankMaps.h"

#include "address/ResourceRootLocation.h"
#include "resources/Handle.h"
#include "sound/SoundEventBankMap.h"
#include "sound/SoundSystemImplementation.h"

#include <cstring>

namespace
{
constexpr const char kBankExtension[] = ".bank";

bool IsMasterBank(Symbol bank)
{
    static const Symbol kMaster("Master Bank.bank");
    static const Symbol kStrings("Master Bank.strings.bank");
    return bank == kMaster || bank == kStrings;
}

bool EndsWithBankExtension(const String& text)
{
    const size_t length = std::strlen(text.c_str());
    const size_t extension = sizeof(kBankExtension) - 1;
    if (length < extension)
        return false;
    const char* tail = text.c_str() + length - extension;
    for (size_t i = 0; i < extension; ++i)
    {
        const char c = tail[i] >= 'A' && tail[i] <= 'Z' ? static_cast<char>(tail[i] - 'A' + 'a') : tail[i];
        if (c != kBankExtension[i])
            return false;
    }
    return true;
}
} // namespace

Symbol BankOfBankMapEntry(const String& entry)
{
    Symbol bank(entry);
    if (!EndsWithBankExtension(entry))
        bank.Concat(kBankExtension);
    return bank;
}

bool CollectBankMapBanks(const SoundEventBankMap& map, const std::set<Symbol>& held, std::set<Symbol>& toLoad,
                         std::set<Symbol>& named)
{
    if (!map.mbLoadAllBanksGlobally)
        return false;
    bool askedLoad = false;
    for (const auto& [group, entries] : map.mBankMap)
    {
        for (int32_t i = 0; i < entries.GetSize(); ++i)
        {
            const Symbol bank = BankOfBankMapEntry(entries[i]);
            named.insert(bank);
            if (IsMasterBank(bank) || held.count(bank) != 0)
                continue;
            toLoad.insert(bank);
            askedLoad = true;
        }
    }
    return askedLoad;
}

bool ScanBankMaps(EventBankRequests requests, std::set<Symbol>& mapNames, ResourceFileNameSet& files)
{
    files.clear();
    const String pattern("*.soundeventbankmap");
    GetRootResourceNames(files, &pattern);
    mapNames.clear();
    for (const String& file : files)
        mapNames.insert(Symbol(file));

    const Symbol global(kGloballyLoadedBanksOwner);
    std::set<Symbol>& held = requests.mLoaded[global];
    std::set<Symbol>& toLoad = requests.mToLoad[global];
    std::set<Symbol> named;
    bool askedLoad = false;
    for (Symbol mapName : mapNames)
    {
        Handle<SoundEventBankMap> map = Handle<SoundEventBankMap>::HandleFromName(mapName);
        const SoundEventBankMap* loaded = map.IsEmpty() ? nullptr : map.GetObject();
        if (loaded == nullptr)
            continue;
        askedLoad = CollectBankMapBanks(*loaded, held, toLoad, named) || askedLoad;
    }
    // Created above as the algorithm keeps them; an empty request set leaves no entry behind.
    if (toLoad.empty())
        requests.mToLoad.erase(global);
    for (Symbol bank : held)
    {
        if (named.count(bank) == 0)
            requests.mToUnload[global].insert(bank);
    }
    return askedLoad;
}

void SoundSystem::UpdateBankMaps(SoundSystem* system)
{
    if (system != nullptr && system->GetImplementation() != nullptr)
        UpdateSoundBankMaps(*system->GetImplementation());
}

void UpdateSoundBankMaps(SoundSystem::Implementation& impl)
{
    if (!impl.mbResourcesChanged)
        return;
    impl.mbResourcesChanged = false;
    if (ScanBankMaps({impl.mLoadedBanks, impl.mBanksToLoad, impl.mBanksToUnload}, impl.mBankMapNames,
                     impl.mBankMapFiles))
        impl.mbBanksSettled = false;
}
