#pragma once

// Which lightmap textures each mesh of a mesh scene uses, per light quality, and the stationary
// lights baked into them.

#include <cstdint>

#include "containers/DCArray.h"
#include "core/object/Flags.h"
#include "core/text/Symbol.h"
#include "render/QXTexture.h"
#include "resources/Handle.h"

struct MeshSceneLightmapData
{
    struct Entry
    {
        Symbol mMeshName;
        int32_t mLightQuality = 2; // stored as a plain 32-bit value
        Handle<QXTexture> mhTexture[3];
    };

    DCArray<Entry> mEntries;
    DCArray<unsigned short> mStationaryLightIndices;
    Flags mFlags;
};

constexpr const char* MetaTypeNameOf(MetaTypeTag<MeshSceneLightmapData>)
{
    return "MeshSceneLightmapData";
}
constexpr const char* MetaTypeNameOf(MetaTypeTag<MeshSceneLightmapData::Entry>)
{
    return "MeshSceneLightmapData::Entry";
}
template <>
MetaClassDescription* GetMetaClassDescription<MeshSceneLightmapData>();
template <>
MetaClassDescription* GetMetaClassDescription<MeshSceneLightmapData::Entry>();
