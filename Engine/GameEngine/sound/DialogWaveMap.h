#pragma once

// The wave tables of the loaded dialog sound banks, per owner (the Symbol a bank was loaded under:
// the speaking agent's name for voice speakers) and per bank. A table is copied once from the bank's
// wave map and shared: when two owners load the same bank they point at one table, freed when the
// last owner's entry goes. The main thread changes the map only while the audio thread is parked;
// the audio thread reads it through a pointer.

#include <cstdint>
#include <map>
#include <memory>

#include "containers/Map.h"
#include "core/text/Symbol.h"
#include "sound/SoundBankWaveMap.h"

class DialogWaveMap
{
public:
    using WaveTable = Map<Symbol, SoundBankWaveMapEntry>;

    // The owner's entry for the bank points at the bank's shared table: another owner's table of that
    // bank when there is one, else a copy of the wave map's entries.
    void AddBank(Symbol owner, Symbol bank, const SoundBankWaveMap& waveMap);
    // False when the owner has no entry for the bank.
    bool RemoveBank(Symbol owner, Symbol bank);
    void RemoveOwner(Symbol owner);

    // With an owner, that owner's banks first (in bank key order); then every owner in key order and
    // each of its banks in key order, until a table holds the wave. Null when none does.
    const SoundBankWaveMapEntry* FindWave(Symbol owner, Symbol wave) const;

    // The shared table of the owner's bank, or null.
    const WaveTable* GetTable(Symbol owner, Symbol bank) const;
    bool IsEmpty() const { return mOwners.empty(); }
    // Whether any owner has the bank's table.
    bool HasBank(Symbol bank) const { return FindShared(bank) != nullptr; }

private:
    using Banks = std::map<Symbol, std::shared_ptr<const WaveTable>>;
    std::shared_ptr<const WaveTable> FindShared(Symbol bank) const;
    static const SoundBankWaveMapEntry* FindIn(const Banks& banks, Symbol wave);

    std::map<Symbol, Banks> mOwners;
};

// The key of a voice line's wave: the wave's own Symbol when it is not empty, else the Symbol of the
// line id in decimal followed by ".wav" (line 1234: "1234.wav").
Symbol MakeWaveKey(Symbol wave, int32_t lineId);
