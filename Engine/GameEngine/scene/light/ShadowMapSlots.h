#pragma once

// Where the shadow maps take their places in the environment-light shadow cache: the slot calls
// the cascades and local shadows make. The shadow-map code reaches the cache only through this, so
// that a test can stand in for it; unless one is installed the calls go to the process's cache
// (EnvLightShadowCache::Get). Main thread.

#include <cstdint>

struct ShadowCacheSlot;

class ShadowSlotSource
{
public:
    virtual ~ShadowSlotSource() = default;
    // The whole slice for the slot; false when a slot used in the current frame holds part of it.
    virtual bool AllocateSlice(ShadowCacheSlot& slot, int32_t slice) = 0;
    // A slot of the level (0 a whole slice, 1 a quarter, 2 a sixteenth); 0 when none can be had.
    virtual int32_t AllocateSlot(ShadowCacheSlot& slot, int32_t level) = 0;
    virtual void FreeSlot(ShadowCacheSlot& slot) = 0;
    // The edge in texels of a slot of the level, and of a whole slice.
    virtual int32_t SlotEdge(int32_t level) const = 0;
};

// The source the shadow maps use: the installed one, else the process's cache. Never null.
ShadowSlotSource* GetShadowSlotSource();
// Installs a source (null goes back to the process's cache); answers the one installed before
// (null: the process's cache).
ShadowSlotSource* SetShadowSlotSource(ShadowSlotSource* source);
