#pragma once

// The input, cursor and rollover script categories, contributed by the application layer.

struct ScriptFunctionCategory;

extern const ScriptFunctionCategory kInputScriptFunctions;
extern const ScriptFunctionCategory kCursorScriptFunctions;
extern const ScriptFunctionCategory kRolloverScriptFunctions;

// Contributes the three categories to the script host (before scripting boots), and takes them back.
bool AddInputScriptFunctions();
void RemoveInputScriptFunctions();
