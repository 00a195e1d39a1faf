#pragma once

// The calls resource patch sets make into systems above the resource layer: the sound system (told
// when the mapping changes, and asked to catch up after a mount), the global preferences (which
// record the enabled and sticky sets) and property sets (whose loaded parents must be released with
// them). Each owner fills its slots when it starts and clears them when it stops; an empty slot does
// nothing. Main thread only.

#include "core/text/Symbol.h"
#include "address/ResourceLogicalLocation.h"

#include <cstdint>

class HandleObjectInfo;

struct ResourcePatchSetHooks
{
    void (*notifyPatchSetChanged)() = nullptr;
    void (*notifyPatchSetDisabled)() = nullptr;
    void (*synchronizeSound)() = nullptr;
    // "Resource Active Sets" and "Resource Sticky Sets": a set was enabled at a priority, or disabled.
    void (*recordSetEnabled)(Symbol name, int32_t priority, bool sticky) = nullptr;
    void (*recordSetDisabled)(Symbol name, bool sticky) = nullptr;
    // For a loaded object that cannot be unloaded: adds the names and addresses of its loaded,
    // located-by-name parents that the map lacks; answers how many it added.
    int32_t (*collectLoadedParents)(HandleObjectInfo* record, ResourceAddressMap& pending) = nullptr;
};

ResourcePatchSetHooks& GetResourcePatchSetHooks();
