#pragma once

// The calls resource patch sets make into systems above the resource layer, grouped by the layer
// that fills them: the sound system (told when the mapping changes, and asked to catch up after a
// mount), the renderer (asked for the shader packs of newly mounted game data), and the properties
// layer, for the global preferences (which record the enabled and sticky sets) and property sets
// (whose loaded parents must be released with them). Each owner fills its
// group when it starts and clears it when it stops; an empty slot does nothing. Main thread only.

#include "address/ResourceLogicalLocation.h"
#include "core/text/Symbol.h"

#include <cstdint>

class HandleObjectInfo;

// Filled by the sound system.
struct ResourcePatchSetSoundHooks
{
    // After a set is enabled, and after one is disabled (ResourcePatchSet::Enable, Disable); empty:
    // nothing.
    void (*notifyPatchSetChanged)() = nullptr;
    // After a set is disabled, after the change (ResourcePatchSet::Disable); empty: nothing.
    void (*notifyPatchSetDisabled)() = nullptr;
    // After the framer has mounted and enabled new sets, so that sound catches up (ResourceFramer);
    // empty: nothing.
    void (*synchronizeSound)() = nullptr;
};

// Filled by the effect system's start (render/effects/EffectStartUp.cpp).
struct ResourcePatchSetRenderHooks
{
    // After the framer has mounted game data, last: the shader packs of the new locations load
    // (QXEffectCache::LoadNewPackages); empty: nothing.
    void (*loadNewShaderPackages)() = nullptr;
};

// Filled by the properties layer (properties/PatchSetPreferences.cpp).
struct ResourcePatchSetPropertiesHooks
{
    // "Resource Active Sets" and "Resource Sticky Sets": a set was enabled at a priority, or
    // disabled (ResourcePatchSet::Enable, Disable); empty: nothing recorded.
    void (*recordSetEnabled)(Symbol name, int32_t priority, bool sticky) = nullptr;
    void (*recordSetDisabled)(Symbol name, bool sticky) = nullptr;
    // For a loaded object that cannot be unloaded: adds the names and addresses of its loaded,
    // located-by-name parents that the map lacks; answers how many it added (ResourcePatchSet,
    // releasing a set's objects); empty: no parents added.
    int32_t (*collectLoadedParents)(HandleObjectInfo* record, ResourceAddressMap& pending) = nullptr;
};

struct ResourcePatchSetHooks
{
    ResourcePatchSetSoundHooks sound;
    ResourcePatchSetPropertiesHooks properties;
    ResourcePatchSetRenderHooks render;
};

ResourcePatchSetHooks& GetResourcePatchSetHooks();
