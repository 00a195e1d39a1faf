#include "render/states/RenderFrameHeap.h"

#include "core/memory/LinearHeap.h"

#include <new>

namespace
{
LinearHeap* gpRenderFrameHeap = nullptr;
} // namespace

bool CreateRenderFrameHeap()
{
    if (gpRenderFrameHeap == nullptr)
        gpRenderFrameHeap = new (std::nothrow) LinearHeap(kRenderFrameHeapPageSize, -1, eMiscAlloc);
    return gpRenderFrameHeap != nullptr;
}

LinearHeap* GetRenderFrameHeap()
{
    return gpRenderFrameHeap;
}

void DestroyRenderFrameHeap()
{
    LinearHeap* heap = gpRenderFrameHeap;
    gpRenderFrameHeap = nullptr;
    if (heap == nullptr)
        return;
    heap->FreeAllPages();
    delete heap;
}
