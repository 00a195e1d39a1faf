#pragma once

// The material blend mode as a property value: an enum wrapper named "BlendMode" whose value is one
// of the modes of render/states/BlendModes.h (-1 "Default" to 14), the type a material set stores
// its "Material - Blend Mode" key with.

#include <cstdint>

#include "meta/TextAlignmentTypes.h"

struct BlendMode : EnumBase
{
    int32_t mVal;
};

// Described in render/states/RenderStateDescriptions.cpp.
template <>
MetaClassDescription* GetMetaClassDescription<BlendMode>();
