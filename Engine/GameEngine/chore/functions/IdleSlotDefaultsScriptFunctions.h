#pragma once

// The idle slot defaults script functions (category 49, globals): fetch a slot's defaults record
// from the global preferences by key, and edit it in place. Contributed to the script host while
// the chore layer runs.
bool ContributeIdleSlotDefaultsScriptFunctions();
void RemoveIdleSlotDefaultsScriptFunctions();
