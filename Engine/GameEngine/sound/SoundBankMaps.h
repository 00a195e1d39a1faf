#pragma once

// The bank maps of the game data, read again after every change of the mounted data: every bank a
// map asks to load globally is requested for the pseudo-owner "GLOBALLY LOADED BANKS", and the
// banks that owner holds and no map names any more are to be released. The requests go with the
// frame's bank posting (SoundEventBankPosting.h).

#include "address/ResourceLogicalLocation.h"
#include "containers/Set.h"
#include "core/text/String.h"
#include "core/text/Symbol.h"
#include "sound/SoundEventBankPosting.h"
#include "sound/SoundSystem.h"

#include <set>

inline constexpr const char* kGloballyLoadedBanksOwner = "GLOBALLY LOADED BANKS";

// The bank a map's entry names: the entry with ".bank" appended, unless it carries that extension
// already (never "x.bank.bank").
Symbol BankOfBankMapEntry(const String& entry);

class SoundEventBankMap;

// One map's part of a scan, when it asks for global loading: every bank it names joins `named`,
// and each one the owner does not hold yet (the master banks aside, which the audio thread loads
// itself) joins `toLoad`. True when it asked for a load.
bool CollectBankMapBanks(const SoundEventBankMap& map, const std::set<Symbol>& held, std::set<Symbol>& toLoad,
                         std::set<Symbol>& named);

// Scans the bank maps the root location holds ("*.soundeventbankmap", collected into `files`, which
// is emptied first), replaces `mapNames` with what it found, and adds the requests. True when a load
// was asked (the banks are no longer settled).
bool ScanBankMaps(EventBankRequests requests, std::set<Symbol>& mapNames, ResourceFileNameSet& files);

// Frame step 8 (SoundSystem::UpdateBankMaps for a system): when the game data changed since the
// last scan, scans again.
void UpdateSoundBankMaps(SoundSystem::Implementation& impl);
