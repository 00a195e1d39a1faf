#pragma once

// Calls of the asynchronous loader into layers above the resources, grouped by the subsystem that
// fills them: the application shell's message pump (while the main thread waits for loads), the
// sound system's preloads (sound data and sound events are preloaded by the sound system, not by
// the queue) and the renderer's texture residency. Each slot is filled by its owner's start-up; an
// empty slot does nothing.

#include "core/text/Symbol.h"

#include <cstdint>

// Filled by the application shell.
struct AsyncLoadShellHooks
{
    // While the main thread waits for loads to finish (AsyncLoadFinishing); empty: nothing.
    void (*mPumpWindowMessages)() = nullptr;
};

// Filled by the sound system.
struct AsyncLoadSoundHooks
{
    // A preload of sound data (AsyncPreloadQueueing; empty: not preloaded): (preload batch, resource
    // name, name of its concrete location, cache time + time offset, cache time + deadline offset or
    // -1, sound option flag).
    void (*mQueueSoundDataForPreload)(int32_t batch, Symbol name, Symbol locationName, float time, float deadline,
                                      bool option) = nullptr;
    // A preload of sound event data (AsyncPreloadQueueing; empty: not preloaded): (preload batch,
    // resource name, time, deadline or -1, sound option flag).
    void (*mQueueSoundEventDataForPreload)(int32_t batch, Symbol name, float time, float deadline,
                                           bool option) = nullptr;
    // When the loads are waited for, the sound preloads too (AsyncLoadFinishing); empty: nothing.
    void (*mWaitForSoundPreloads)() = nullptr;
};

class HandleBase;

// Filled by the renderer while frames take texture requests.
struct AsyncLoadRenderHooks
{
    // After a wait for handles, for each handle waited for: a texture among them (loaded on demand)
    // is asked to stay resident in the frame being built; other types are left alone.
    void (*mRequestResident)(const HandleBase& handle) = nullptr;
};

struct AsyncLoadHooks
{
    AsyncLoadShellHooks shell;
    AsyncLoadSoundHooks sound;
    AsyncLoadRenderHooks render;
};

AsyncLoadHooks& GetAsyncLoadHooks();
