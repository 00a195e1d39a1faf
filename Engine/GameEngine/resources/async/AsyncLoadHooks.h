#pragma once

// Calls of the asynchronous loader into layers above the resources: the application shell's
// message pump (while the main thread waits for loads) and the sound system's preloads (sound data
// and sound events are preloaded by the sound system, not by the queue). Each slot is filled by
// its owner's start-up; an empty slot does nothing.

#include "core/text/Symbol.h"

#include <cstdint>

struct AsyncLoadHooks
{
    void (*mPumpWindowMessages)() = nullptr;
    // (preload batch, resource name, name of its concrete location, cache time + time offset,
    // cache time + deadline offset or -1, sound option flag)
    void (*mQueueSoundDataForPreload)(int32_t batch, Symbol name, Symbol locationName, float time, float deadline,
                                      bool option) = nullptr;
    // (preload batch, resource name, time, deadline or -1, sound option flag)
    void (*mQueueSoundEventDataForPreload)(int32_t batch, Symbol name, float time, float deadline,
                                           bool option) = nullptr;
    void (*mWaitForSoundPreloads)() = nullptr;
};

AsyncLoadHooks& GetAsyncLoadHooks();
