#pragma once

// The wave map of a dialog sound bank ("bankwavemap"): per wave, keyed by the Symbol of its file
// name, the wave's length and file name. A bank's map is the resource named like the bank with
// "wavemap" appended to the bank's name.

#include <cstdint>

#include "containers/Map.h"
#include "core/text/String.h"
#include "core/text/Symbol.h"
#include "meta/MetaFwd.h"

struct SoundBankWaveMapEntry
{
    float fLengthSeconds = 0.0f;
    String strFileName;
};

class SoundBankWaveMap
{
public:
    // Held by whoever shares the map; not described.
    int32_t mRefCount = 0;
    Map<Symbol, SoundBankWaveMapEntry> mWaveMap;
};

constexpr const char* MetaTypeNameOf(MetaTypeTag<SoundBankWaveMapEntry>)
{
    return "SoundBankWaveMapEntry";
}
constexpr const char* MetaTypeNameOf(MetaTypeTag<SoundBankWaveMap>)
{
    return "SoundBankWaveMap";
}
template <>
MetaClassDescription* GetMetaClassDescription<SoundBankWaveMapEntry>();
// Extension "bankwavemap"; one member, mWaveMap; naming the map changes nothing in it.
template <>
MetaClassDescription* GetMetaClassDescription<SoundBankWaveMap>();

// Start-up: the wave map's description in the master registration's order.
void ContributeSoundBankWaveMapTypes();
