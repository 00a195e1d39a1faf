#pragma once

#include "core/math/Color.h"

#include <cstdint>

// What binding a target set clears: the colour targets to a colour, the depth target to a depth,
// its stencil plane to a value, each only when its flag is set.
struct RenderClearParams
{
    Color mColor = Color(0.0f, 0.0f, 0.0f, 0.0f);
    float mDepth = 1.0f;
    uint8_t mStencil = 0;
    bool mbClearColor = false;
    bool mbClearDepth = false;
    bool mbClearStencil = false;
};
