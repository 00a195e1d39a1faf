#pragma once

// What textures ask of the frame update list and the render thread, which fill these slots when
// they start. Each slot answers its empty result while unfilled: then no texture request is queued
// (streaming starts only when asked directly, or when a texture is made fully resident) and no
// device lock is taken. Filled and read on the thread that starts and stops the renderer.

#include <cstdint>

class QXTexture;

struct TextureRequestHooks
{
    // RenderFrameUpdateList::UpdateTexture on the list of the frame being built (texture, mode,
    // mip value): whether something was queued; empty: false.
    bool (*updateTexture)(QXTexture* texture, int32_t mode, float mipValue) = nullptr;
    // RenderFrameUpdateList::RemoveTexture on the current frame's list; empty: nothing.
    void (*removeTexture)(QXTexture* texture) = nullptr;
    // RenderFrameUpdateList::RemoveGlobalTextureRequests; empty: nothing.
    void (*removeGlobalTextureRequests)(QXTexture* texture) = nullptr;
    // RenderThread::LockDevice, for a thread that cannot use the device; empty: nothing.
    void (*lockDevice)() = nullptr;
};

void SetTextureRequestHooks(const TextureRequestHooks& hooks);
const TextureRequestHooks& GetTextureRequestHooks();
