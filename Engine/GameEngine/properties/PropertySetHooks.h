#pragma once

// Calls from property sets to the script host, above this layer. Each slot is filled by its owner
// when it starts and emptied when it stops; an empty slot answers the empty result.

class PropertySet;

struct PropertySetHooks
{
    // Removes the script key callbacks bound to the set. Empty: nothing to remove (the set's flag
    // 0x200000 is cleared by the caller either way).
    static void (*spRemoveScriptCallbacks)(PropertySet* pSet);
};
