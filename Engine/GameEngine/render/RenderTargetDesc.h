#pragma once

// What a render target is made from and matched by: the frame target lists describe their targets
// with it and the render target pool creates and reuses textures by it. Width, height, depth, array
// size and mip count reach the texture as 16-bit values.

#include <cstdint>

struct RenderTargetDesc
{
    int32_t mKind = 1; // the texture's memory category
    int32_t mWidth = 0;
    int32_t mHeight = 0;
    int32_t mDepth = 1;
    int32_t mArraySize = 1;
    // 0 asks for the full chain when the target is added to a frame.
    int32_t mMipCount = 1;
    int32_t mUsage = -1;        // RenderTargetUsage: the pool picks the format from it
    int32_t mTextureLayout = 0; // texture setting A
    int32_t mMultisample = 0;   // texture setting B
    float mClearColor[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    float mClearDepth = 1.0f;
    uint32_t mClearStencil = 0;
    int32_t mResourceUsage = 3;   // texture setting C: render target
    int32_t mTextureSetting = -1; // texture setting D, passed through, not matched by the pool
};
