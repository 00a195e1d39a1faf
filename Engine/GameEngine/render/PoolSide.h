#pragma once

// The per-frame resource pools (the dynamic draw data and the transient resources) keep what the
// render thread's own passes take apart from what the frames built on the game thread take. Each
// side takes back only what it returned itself, so the order in which the two threads happen to
// reach a pool never decides which buffer either of them gets, nor what a reused buffer held.

#include <cstdint>

enum : uint8_t
{
    ePoolSide_Frame = 0,      // frames built on the game thread (and everything else)
    ePoolSide_RenderPass = 1, // the render thread's own pass
    ePoolSide_Count = 2,
};

// The side the calling thread takes from now.
uint8_t GetCurrentPoolSide();

// While it lives, the calling thread takes from the render pass side (restored after).
class ScopedRenderPassPools
{
public:
    ScopedRenderPassPools();
    ~ScopedRenderPassPools();
    ScopedRenderPassPools(const ScopedRenderPassPools&) = delete;
    ScopedRenderPassPools& operator=(const ScopedRenderPassPools&) = delete;

private:
    uint8_t mPrevious;
};
