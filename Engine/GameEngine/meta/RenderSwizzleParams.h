#pragma once

// Channel selection of a texture read: output channel i takes input channel mSwizzle[i]. A new
// value is the identity swizzle 0, 1, 2, 3.

#include <cstdint>

struct RenderSwizzleParams
{
    uint8_t mSwizzle[4] = {0, 1, 2, 3};
};
