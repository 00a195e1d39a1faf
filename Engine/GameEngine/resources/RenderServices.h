#pragma once

// What the object cache needs of the render device and its thread, which sit above the resource
// layer: the graphics memory budget and use, flushing, frame submission, the device lock and the
// trim of pooled dynamic draw buffers. The render layer fills the slots when it starts; until then
// (and in tests that set their own) an empty slot answers 0 or does nothing.
//
// The render frame counter itself lives here: renderers stamp it into the records they draw, and
// a record drawn in the current render frame is never unloaded.

#include <cstdint>

struct RenderServiceHooks
{
    uint64_t (*mGetGraphicsBudget)() = nullptr;
    uint64_t (*mGetGraphicsInUse)() = nullptr;
    void (*mFlush)() = nullptr;
    void (*mSubmitFrame)() = nullptr;
    void (*mLockDevice)() = nullptr;
    void (*mUnlockDevice)() = nullptr;
    void (*mTrimDynamicDrawData)(uint64_t bytes) = nullptr;
};

class RenderServices
{
public:
    static void SetHooks(const RenderServiceHooks& hooks);
    // The slots as they are, so that one owner can fill its own slot and keep the others'.
    static const RenderServiceHooks& GetHooks();
    static void ClearHooks();

    // Both 0 while no device exists.
    static uint64_t GetGraphicsBudget();
    static uint64_t GetGraphicsInUse();
    // Waits until the render thread has finished every submitted frame.
    static void Flush();
    // Hands the game thread's frame over and advances the render frame counter.
    static void SubmitFrame();
    static void LockDevice();
    static void UnlockDevice();
    static void TrimDynamicDrawData(uint64_t bytes);

    static int32_t GetRenderFrame();
    static void AdvanceRenderFrame();
};
