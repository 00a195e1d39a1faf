// Connects the frame update list to the render thread and to textures at the render start, and takes
// the connections away at teardown: every frame gets its list, the render thread applies it, and
// textures queue their requests on the list of the frame being built (or the global request list).

#include "render/RenderSetUpSteps.h"

#include "core/memory/LinearHeap.h"
#include "render/QXTexture.h"
#include "render/RenderFrameUpdateList.h"
#include "render/RenderThread.h"
#include "render/TextureRequestHooks.h"
#include "render/config/RenderDevice.h"
#include "resources/HandleBase.h"
#include "resources/async/AsyncLoadHooks.h"

namespace
{
RenderFrameUpdateList* MakeFrameUpdateList(LinearHeap& heap, UniformBufferPools* pools, int32_t frameNumber,
                                           uint32_t fence)
{
    return heap.New<RenderFrameUpdateList>(alignof(RenderFrameUpdateList), &heap, pools, frameNumber,
                                           static_cast<int32_t>(fence));
}

int32_t ApplyFrameUpdateList(RenderFrameUpdateList& list, int32_t mode, int32_t failed[2], int32_t frameNumber,
                             uint32_t fence)
{
    RenderFrameFailedMemory memory;
    const int32_t result = list.Apply(memory, mode, frameNumber, fence);
    failed[0] += memory.mGeneralBytes;
    failed[1] += memory.mDeviceBytes;
    return result;
}

void ReArmFrameUpdateList(RenderFrameUpdateList& list)
{
    list.ReArmCreations();
}

bool WakeWhenFrameUpdatesReady(RenderFrameUpdateList& list, Job* (*wake)(void* data, int32_t state), void* data)
{
    return list.WakeWhenReady(wake, data);
}

bool UpdateTextureOnCurrentFrame(QXTexture* texture, int32_t mode, float mipValue)
{
    RenderFrameUpdateList* list = RenderThread::GetCurrentUpdateList();
    return list != nullptr && list->UpdateTexture(texture, mode, mipValue);
}

void RemoveTextureFromCurrentFrame(QXTexture* texture)
{
    if (RenderFrameUpdateList* list = RenderThread::GetCurrentUpdateList())
        list->RemoveTexture(texture);
}

void RequestTextureResident(const HandleBase& handle)
{
    if (handle.GetTypeDescription() != GetMetaClassDescription<QXTexture>())
        return;
    if (auto* texture = static_cast<QXTexture*>(handle.GetObject()))
        texture->RequestResident();
}

QXTexture_DX11* DeviceTextureOf(QXTexture* texture)
{
    return texture;
}
} // namespace

void ConnectFrameUpdates()
{
    RenderThreadHooks& frames = GetRenderThreadHooks();
    frames.makeUpdateList = &MakeFrameUpdateList;
    frames.applyUpdateList = &ApplyFrameUpdateList;
    frames.rearmUpdateList = &ReArmFrameUpdateList;
    frames.wakeWhenReady = &WakeWhenFrameUpdatesReady;

    TextureRequestHooks textures;
    textures.updateTexture = &UpdateTextureOnCurrentFrame;
    textures.removeTexture = &RemoveTextureFromCurrentFrame;
    textures.removeGlobalTextureRequests = &RenderFrameUpdateList::RemoveGlobalTextureRequests;
    textures.lockDevice = &RenderThread::LockDevice;
    SetTextureRequestHooks(textures);
    GetAsyncLoadHooks().render.mRequestResident = &RequestTextureResident;
    RenderDevice::SetDeviceTextureResolver(&DeviceTextureOf);
}

void DisconnectFrameUpdates()
{
    RenderFrameUpdateList::ReleaseAllTextureUploads();
    SetTextureRequestHooks(TextureRequestHooks{});
    GetAsyncLoadHooks().render = AsyncLoadRenderHooks{};
    RenderDevice::SetDeviceTextureResolver(nullptr);
    RenderThreadHooks& frames = GetRenderThreadHooks();
    frames.makeUpdateList = nullptr;
    frames.applyUpdateList = nullptr;
    frames.rearmUpdateList = nullptr;
    frames.wakeWhenReady = nullptr;
}
