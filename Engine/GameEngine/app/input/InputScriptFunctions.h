#pragma once

// The input and cursor script categories, contributed by the application layer.

struct ScriptFunctionCategory;

extern const ScriptFunctionCategory kInputScriptFunctions;
extern const ScriptFunctionCategory kCursorScriptFunctions;

// Contributes both categories to the script host (before scripting boots), and takes them back.
bool AddInputScriptFunctions();
void RemoveInputScriptFunctions();
