#pragma once

// SoundFootsteps: the surface materials of footsteps, which walk-box triangles carry
// (scene/WalkBoxes.h) and which key the footstep modules' sound maps (movement/FootSteps.h,
// movement/Footsteps2.h).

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

        // Maps keyed by material sort by the value.
        friend bool operator<(const EnumMaterial& a, const EnumMaterial& b) { return a.mVal < b.mVal; }
        friend bool operator==(const EnumMaterial& a, const EnumMaterial& b) { return a.mVal == b.mVal; }
    };
};

constexpr const char* MetaTypeNameOf(MetaTypeTag<SoundFootsteps::EnumMaterial>)
{
    return "SoundFootsteps::EnumMaterial";
}
template <>
MetaClassDescription* GetMetaClassDescription<SoundFootsteps::EnumMaterial>();
