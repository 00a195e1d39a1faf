#pragma once

// Dialog texts run as scripts. Dialog data is code from outside, so every text is loaded as a text
// chunk only (never precompiled bytecode). Visibility scripts run at every evaluation of every
// object, so each exact text is compiled once and kept as a registry reference of the script state;
// a new state (a restart) drops them all. Main thread only.

#include "containers/DCArray.h"
#include "core/text/String.h"

// Runs the visibility script (compiled on the first use of its exact text: trimmed, and made
// "return <text>" when it holds no "return ") in a protected call: false when one of its results
// reads "false" or "nil" in any case; true when it passes, returns nothing, is blank, does not
// compile, fails, or there is no script state.
bool RunDlgVisibilityChunk(const String& script);
// How many compiled visibility texts the current script state keeps.
int32_t GetDlgVisibilityChunkCount();
