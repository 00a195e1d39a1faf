#pragma once

// A bank map of the game data ("soundeventbankmap"): groups of Studio bank names (each without its
// ".bank" extension). A map that asks for global loading has every bank it names loaded for as long
// as the map is present.

#include "containers/DCArray.h"
#include "containers/Map.h"
#include "core/text/String.h"
#include "meta/MetaFwd.h"

class SoundEventBankMap
{
public:
    Map<String, DCArray<String>> mBankMap;
    bool mbLoadAllBanksGlobally = false;
};

constexpr const char* MetaTypeNameOf(MetaTypeTag<SoundEventBankMap>)
{
    return "SoundEventBankMap";
}
// Extension "soundeventbankmap"; members mBankMap, mbLoadAllBanksGlobally; naming the map changes
// nothing in it.
template <>
MetaClassDescription* GetMetaClassDescription<SoundEventBankMap>();

// Start-up: the bank map's description in the master registration's order.
void ContributeSoundEventBankMapTypes();
