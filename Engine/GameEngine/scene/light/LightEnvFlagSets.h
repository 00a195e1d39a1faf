#pragma once

// The flag sets of the light environment, each one 32-bit word of named bits:
//   FlagsQXLightEnvGroupSet  the light-environment groups a light or environment belongs to:
//                            "Group0" 0x1 ... "Group5" 0x20, "Ambient" 0x10000
//   QXLightEnvLOD            the render quality levels at which a light is level-of-detailed away:
//                            "LOD on High Quality" 0x10000, "LOD on Medium Quality" 0x20000,
//                            "LOD on Low Quality" 0x40000
// Their descriptions name only these bits; other bits of a stored word are kept as they are.

#include <cstdint>

#include "core/object/Flags.h"
#include "meta/MetaFwd.h"

struct FlagsQXLightEnvGroupSet
{
    enum : uint32_t
    {
        eGroup0 = 0x1,
        eGroup1 = 0x2,
        eGroup2 = 0x4,
        eGroup3 = 0x8,
        eGroup4 = 0x10,
        eGroup5 = 0x20,
        eAmbient = 0x10000,
    };

    FlagsQXLightEnvGroupSet() = default;
    explicit FlagsQXLightEnvGroupSet(uint32_t bits) : mFlags(bits) {}

    Flags mFlags;
};

struct QXLightEnvLOD
{
    enum : uint32_t
    {
        eLODOnHighQuality = 0x10000,
        eLODOnMediumQuality = 0x20000,
        eLODOnLowQuality = 0x40000,
        eAll = eLODOnHighQuality | eLODOnMediumQuality | eLODOnLowQuality,
    };

    QXLightEnvLOD() = default;
    explicit QXLightEnvLOD(uint32_t bits) : mFlags(bits) {}

    // The bit of a render quality level: 0 high, 1 medium, any other level low.
    static uint32_t BitForQuality(int32_t quality)
    {
        return quality == 0 ? eLODOnHighQuality : quality == 1 ? eLODOnMediumQuality : eLODOnLowQuality;
    }

    Flags mFlags;
};

constexpr const char* MetaTypeNameOf(MetaTypeTag<FlagsQXLightEnvGroupSet>)
{
    return "FlagsQXLightEnvGroupSet";
}
constexpr const char* MetaTypeNameOf(MetaTypeTag<QXLightEnvLOD>)
{
    return "QXLightEnvLOD";
}
template <>
MetaClassDescription* GetMetaClassDescription<FlagsQXLightEnvGroupSet>();
template <>
MetaClassDescription* GetMetaClassDescription<QXLightEnvLOD>();

// Start-up: contributes both descriptions to the master type registration and runs it.
void RegisterLightEnvFlagSetTypes();
