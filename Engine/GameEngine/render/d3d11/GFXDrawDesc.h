#pragma once

// One draw and one dispatch, as the effect cache hands them to the platform context.

#include "render/states/RenderStateBlock.h"

#include <cstdint>

struct GFXPlatformBuffer;
struct GFXPlatformInputLayout;

// x, y, width, height in pixels.
struct GFXScissorRect
{
    uint16_t mX = 0;
    uint16_t mY = 0;
    uint16_t mWidth = 0;
    uint16_t mHeight = 0;

    friend bool operator==(const GFXScissorRect& a, const GFXScissorRect& b)
    {
        return a.mX == b.mX && a.mY == b.mY && a.mWidth == b.mWidth && a.mHeight == b.mHeight;
    }
};

struct GFXDrawDesc
{
    const GFXPlatformInputLayout* mpVertexBinding = nullptr;
    QXRenderStateBlock mRenderState;
    const GFXPlatformBuffer* mpIndirectArguments = nullptr;
    uint32_t mIndirectOffset = 0;
    uint32_t mPrimitiveKind = 0;
    GFXScissorRect mScissor;
    uint32_t mStartIndex = 0; // start vertex for a draw without indices
    uint32_t mPrimitiveCount = 0;
    uint32_t mInstanceCount = 0;
};

struct GFXDispatchDesc
{
    const GFXPlatformBuffer* mpIndirectArguments = nullptr;
    uint32_t mIndirectOffset = 0;
    uint32_t mGroupsX = 0;
    uint32_t mGroupsY = 0;
    uint32_t mGroupsZ = 0;
};

// Thread groups for `threads` threads in groups of `groupSize` (rounded up; 0 for a group size of 0).
constexpr uint32_t GetDispatchGroupCount(uint32_t threads, uint32_t groupSize)
{
    return groupSize == 0 ? 0 : threads / groupSize + (threads % groupSize != 0 ? 1 : 0);
}
