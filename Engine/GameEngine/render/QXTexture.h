#pragma once

#include <cstdint>

// The texture resource, as far as the core runtime reads it: the size of mip level 0. The render
// back end's texture grows this record; the render-target records only look at its size.
class QXTexture
{
public:
    uint32_t mWidth = 0;
    uint32_t mHeight = 0;
};
