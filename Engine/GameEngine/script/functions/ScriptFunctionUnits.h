#pragma once

// The categories of the script-function units that are built, each defined in its unit's file.

struct ScriptFunctionCategory;

extern const ScriptFunctionCategory kTableScriptFunctions;            // 1: fields of the table "table"
extern const ScriptFunctionCategory kMailScriptFunctions;             // 15: mail
extern const ScriptFunctionCategory kEngineScriptFunctions;           // 16: engine and system
extern const ScriptFunctionCategory kPropertyScriptFunctions;         // 18: property sets
extern const ScriptFunctionCategory kResourceScriptFunctions;         // 19: resources (globals)
extern const ScriptFunctionCategory kResourceSetScriptFunctions;      // 20: resource sets
extern const ScriptFunctionCategory kResourceLocationScriptFunctions; // 21: resource locations
extern const ScriptFunctionCategory kThreadScriptFunctions;           // 27: script threads
extern const ScriptFunctionCategory kContainerScriptFunctions;        // 32: engine containers
extern const ScriptFunctionCategory kDebugScriptFunctions;            // 38: debugging
extern const ScriptFunctionCategory kSqlScriptFunctions;              // 39: SQL
extern const ScriptFunctionCategory kMathScriptFunctions;             // 40: vector and quaternion maths
extern const ScriptFunctionCategory kInstallScriptFunctions;          // 41: install information
extern const ScriptFunctionCategory kEngineCallbackScriptFunctions;   // 42: engine callbacks
extern const ScriptFunctionCategory kStringSymbolScriptFunctions;     // 50: strings and symbols
extern const ScriptFunctionCategory kFileScriptFunctions;             // 51: files
extern const ScriptFunctionCategory kMetaObjectScriptFunctions;       // 55: meta-described objects
extern const ScriptFunctionCategory kProfilerScriptFunctions;         // 57: profiler (no effect)
