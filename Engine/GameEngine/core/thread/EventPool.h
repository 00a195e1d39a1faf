#pragma once

#include <cstdint>

// Names one pooled event: block number and event number; 0xFFFF in both when released or invalid.
struct EventPoolHandle
{
    static constexpr uint16_t kReleased = 0xFFFF;
    uint16_t block = kReleased;
    uint16_t event = kReleased;
    bool IsValid() const { return block != kReleased && event != kReleased; }
};

// The process-wide pool of reusable manual-reset events that blocking waits borrow. Blocks of 8
// events are made on demand, at most 128 (1024 events in use at once). Wait, WaitFor, IsSignaled,
// Signal and Reset take no lock; a handle whose block does not exist makes WaitFor and IsSignaled
// answer true and the others do nothing.
class EventPool
{
public:
    static constexpr int32_t kMaxBlocks = 128;
    static constexpr int32_t kEventsPerBlock = 8;

    // Makes the instance (does nothing when it exists); false when there is no memory.
    static bool Create();
    // Removes the instance and closes every event.
    static void Destroy();

    // A non-signalled event, or an invalid handle when the pool does not exist, every one of its
    // 1024 events is in use, or memory ran out.
    static EventPoolHandle Acquire();
    // Resets the event, returns it to the pool and sets handle to the released value. A copy of a
    // handle whose event is already back in the pool changes nothing but the handle.
    static void Release(EventPoolHandle& handle);
    static void Wait(EventPoolHandle handle);
    static bool WaitFor(EventPoolHandle handle, uint32_t ms);
    static bool IsSignaled(EventPoolHandle handle);
    static void Signal(EventPoolHandle handle);
    static void Reset(EventPoolHandle handle);
};
