#pragma once

// Channel selection of a texture read: output channel i takes input channel mSwizzle[i]. A new
// value is the identity swizzle 0, 1, 2, 3.

#include <cstdint>

#include "meta/MetaFwd.h"

struct RenderSwizzleParams
{
    uint8_t mSwizzle[4] = {0, 1, 2, 3};
};

constexpr const char* MetaTypeNameOf(MetaTypeTag<RenderSwizzleParams>)
{
    return "RenderSwizzleParams";
}
template <>
MetaClassDescription* GetMetaClassDescription<RenderSwizzleParams>();
