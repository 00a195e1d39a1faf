#pragma once

#include <cstdint>

#include "resources/ResourceStandIn.h"

// The texture resource, as far as the core runtime reads it: the size of mip level 0. The render
// back end's texture grows this record; the render-target records only look at its size.
//
// Its description is a stand-in until the render back end is built: the described name, extension
// ("d3dtx") and render-resource flag, so that handles and animated texture values can name
// textures, and no members or object functions, so no texture is created or loaded yet.
class QXTexture
{
public:
    uint32_t mWidth = 0;
    uint32_t mHeight = 0;
};

RESOURCE_STAND_IN_DECLARATIONS(QXTexture, "QXTexture")
