#pragma once

// The reserved names among a chore resource's control values: what the sound code leaves out when it
// collects the values of a resource's control animation for a played sound.

#include "core/text/Symbol.h"

// "Stop Trigger" and "LangRes Trigger", the two sound event keys a chore uses as triggers.
bool IsSoundTriggerKey(const Symbol& key);

// The chore's own control keys the sound code reserves ("time", "contribution", "voice time",
// "voice contribution", "LangRes Volume") and the sound trigger keys; "additive" is not among them.
bool IsChoreSyncKey(const Symbol& key);
