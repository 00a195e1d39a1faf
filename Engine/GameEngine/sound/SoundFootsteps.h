#pragma once

// SoundFootsteps: the footstep sounds of walking agents. So far only its surface materials, which
// walk-box triangles carry (scene/WalkBoxes.h); the footstep player grows here.

#include <cstdint>

#include "meta/MetaFwd.h"
#include "meta/TextAlignmentTypes.h"

struct SoundFootsteps
{
    enum Material : int32_t
    {
        eMaterial_Default = 1,
        eMaterial_Wood = 18,
    };

    // Footstep surface of a walk-box triangle: values 1 ("Default") to 18 ("Wood"); 0 has no name.
    struct EnumMaterial : EnumBase
    {
        int32_t mVal = eMaterial_Default;
    };
};

constexpr const char* MetaTypeNameOf(MetaTypeTag<SoundFootsteps::EnumMaterial>)
{
    return "SoundFootsteps::EnumMaterial";
}
template <>
MetaClassDescription* GetMetaClassDescription<SoundFootsteps::EnumMaterial>();
