#pragma once

#include "os/Event.h"

#include <cstdint>

// A manual-reset event: Set releases every waiter and stays signalled until Reset.
class SyncEvent
{
public:
    explicit SyncEvent(bool initialState = false) : mEvent(initialState) {}
    SyncEvent(const SyncEvent&) = delete;
    SyncEvent& operator=(const SyncEvent&) = delete;

    void Wait() { mEvent.Wait(); }
    // True when signalled within ms milliseconds.
    bool WaitFor(uint32_t ms) { return mEvent.WaitFor(ms); }
    bool IsSignaled() { return mEvent.IsSet(); }
    void Set() { mEvent.Set(); }
    void Reset() { mEvent.Reset(); }

private:
    os::Event mEvent;
};
