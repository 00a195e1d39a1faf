#pragma once

// One entry of a default texture table: what a texture parameter type binds when a draw supplies
// nothing. The table has one entry per texture type (entry i for type 43 + i).

#include "render/effects/EffectParameterTypes.h"

#include <cstdint>

struct DefaultTextureBinding
{
    int32_t mBinding = 0;     // binding kind: 4 a texture, 5 and 6 a frame render target; else none
    uint64_t mViewParams = 0; // texture view parameters
    uint64_t mValue = 0;      // the texture (kind 4) or the render target id (kinds 5 and 6)
};

constexpr int32_t kDefaultTextureTableSize = kEffectTextureTypeCount;
