#pragma once

// The bus description records that shape the low-level bus tree: a bus's volume, reverb send,
// filters and child buses (SoundBusSystem::BusDescription), the asset masks that assign assets to a
// bus (AssetCollection), and the resource that holds a whole tree with its asset map
// (SoundBusSystem::BusHolder, "audiobus").

#include "containers/DCArray.h"
#include "containers/Map.h"
#include "core/text/String.h"
#include "core/text/Symbol.h"
#include "meta/MetaFwd.h"

#include <atomic>
#include <cstdint>

class AssetCollection
{
public:
    DCArray<String> mIncludeMasks;
    DCArray<String> mExcludeMasks;
    String mPreFilter;
    // Not described; starts empty and is copied with the object.
    void* mpExtra = nullptr;
};

namespace SoundBusSystem
{

class BusDescription
{
public:
    // In memory the children come first and the masks last; the description lists the floats
    // first (its order is the stored order).
    Map<String, BusDescription> children;
    float fVolumedB = 0.0f;
    float fReverbWetLeveldB = 0.0f;
    float fLowPassFrequencyCutoff = 22000.0f;
    float fHighPassFrequencyCutoff = 0.0f;
    bool bEnableLowPass = false;
    bool bEnableHighPass = false;
    AssetCollection autoAssignPatternCollection;
};

class BusHolder
{
public:
    BusHolder() = default;
    BusHolder(const BusHolder& other) : masterBus(other.masterBus), assetMap(other.assetMap) {}
    BusHolder& operator=(const BusHolder&) = delete;

    std::atomic<int32_t> mRefCount{0};
    BusDescription masterBus;
    Map<Symbol, Symbol> assetMap;
};

// Counted: the last reference deletes the holder.
void PtrModifyRefCount(BusHolder* holder, int delta);

} // namespace SoundBusSystem

constexpr const char* MetaTypeNameOf(MetaTypeTag<AssetCollection>)
{
    return "AssetCollection";
}
constexpr const char* MetaTypeNameOf(MetaTypeTag<SoundBusSystem::BusDescription>)
{
    return "SoundBusSystem::BusDescription";
}
constexpr const char* MetaTypeNameOf(MetaTypeTag<SoundBusSystem::BusHolder>)
{
    return "SoundBusSystem::BusHolder";
}
template <>
MetaClassDescription* GetMetaClassDescription<AssetCollection>();
template <>
MetaClassDescription* GetMetaClassDescription<SoundBusSystem::BusDescription>();
template <>
MetaClassDescription* GetMetaClassDescription<SoundBusSystem::BusHolder>();
