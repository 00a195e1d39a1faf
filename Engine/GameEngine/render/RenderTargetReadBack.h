#pragma once

// A request to take render target textures out of a frame: each target added with it raises the
// counter; at the end of the frame the render thread hands the target's pool entry over (appended to
// the list) and lowers the counter, so the waiting thread owns every entry once the counter is back
// where it started. Deleting an entry deletes its texture.

#include "core/object/ListNode.h"
#include "render/RenderTargetPool.h"

#include <atomic>
#include <cstdint>

struct RenderTargetReadBack
{
    std::atomic<int32_t> mCounter{0};
    LinkedList<RenderTargetPoolEntry, 0> mEntries;
};
