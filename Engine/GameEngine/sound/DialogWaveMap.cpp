#include "sound/DialogWaveMap.h"

#include <cstdio>

void DialogWaveMap::AddBank(Symbol owner, Symbol bank, const SoundBankWaveMap& waveMap)
{
    std::shared_ptr<const WaveTable> table = FindShared(bank);
    if (!table)
        table = std::make_shared<const WaveTable>(waveMap.mWaveMap);
    mOwners[owner][bank] = std::move(table);
}

bool DialogWaveMap::RemoveBank(Symbol owner, Symbol bank)
{
    auto banks = mOwners.find(owner);
    if (banks == mOwners.end() || banks->second.erase(bank) == 0)
        return false;
    if (banks->second.empty())
        mOwners.erase(banks);
    return true;
}

void DialogWaveMap::RemoveOwner(Symbol owner)
{
    mOwners.erase(owner);
}

const SoundBankWaveMapEntry* DialogWaveMap::FindWave(Symbol owner, Symbol wave) const
{
    if (!owner.IsEmpty())
    {
        auto banks = mOwners.find(owner);
        if (banks != mOwners.end())
        {
            if (const SoundBankWaveMapEntry* entry = FindIn(banks->second, wave))
                return entry;
        }
    }
    for (const auto& [name, banks] : mOwners)
    {
        if (const SoundBankWaveMapEntry* entry = FindIn(banks, wave))
            return entry;
    }
    return nullptr;
}

const DialogWaveMap::WaveTable* DialogWaveMap::GetTable(Symbol owner, Symbol bank) const
{
    auto banks = mOwners.find(owner);
    if (banks == mOwners.end())
        return nullptr;
    auto table = banks->second.find(bank);
    return table != banks->second.end() ? table->second.get() : nullptr;
}

std::shared_ptr<const DialogWaveMap::WaveTable> DialogWaveMap::FindShared(Symbol bank) const
{
    for (const auto& [name, banks] : mOwners)
    {
        auto table = banks.find(bank);
        if (table != banks.end())
            return table->second;
    }
    return nullptr;
}

const SoundBankWaveMapEntry* DialogWaveMap::FindIn(const Banks& banks, Symbol wave)
{
    for (const auto& [bank, table] : banks)
    {
        auto entry = table->find(wave);
        if (entry != table->end())
            return &entry->second;
    }
    return nullptr;
}

Symbol MakeWaveKey(Symbol wave, int32_t lineId)
{
    if (!wave.IsEmpty())
        return wave;
    char text[16];
    std::snprintf(text, sizeof(text), "%d.wav", static_cast<int>(lineId));
    return Symbol(text);
}
