// Description of the footstep material enum wrapper (sound/SoundFootsteps.h).

#include "sound/SoundFootsteps.h"

#include "meta/EnumWrapperSupport.h"
#include "meta/MetaDescriptionTables.h"

namespace
{
void DescribeFootstepMaterial(MetaClassDescription* d)
{
    static const EnumValueName kNames[] = {
        {"Default", 1},        {"Carpet", 2},        {"Concrete", 3}, {"Concrete (Wet)", 4}, {"Dirt", 5},
        {"Grass", 6},          {"Grass (Tall)", 7},  {"Gravel", 8},   {"Leaves", 9},         {"Linoleum", 10},
        {"Metal (Thick)", 11}, {"Metal (Thin)", 12}, {"Mud", 13},     {"Puddle", 14},        {"Sand", 15},
        {"Snow", 16},          {"Tile (Hard)", 17},  {"Wood", 18},
    };
    DescribeEnumWrapper<SoundFootsteps::EnumMaterial>(d, "SoundFootsteps::EnumMaterial", kNames);
}
} // namespace

META_DESCRIPTION_GETTER(SoundFootsteps::EnumMaterial, &DescribeFootstepMaterial)
