#pragma once

// DialogManager: the legacy dialogs' manager. Until the legacy dialogs' run time is built no dialog
// is ever active, so the id of the active main dialog is always -1 (what the style idles record as
// "made outside any dialog"), and the chore agent remap, which scripts fill through the manager, is
// the empty map.

#include <cstdint>

#include "containers/Map.h"
#include "core/text/String.h"

class DialogManager
{
public:
    static int32_t GetActiveMainID() { return -1; }
    // The agent names that chores made for dialog items, and timed text, use in place of the
    // speakers' (agent name to agent name).
    static const Map<String, String>& GetChoreAgentRemap();
};
