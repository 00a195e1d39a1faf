// Category 16, engine and system: the functions built so far, in the order of the script interface.

#include "script/HeapScriptFunctions.h"
#include "script/ScriptFunctionCategory.h"
#include "script/ScriptFunctionUnits.h"

namespace
{
const ScriptFunctionEntry kEngineEntries[] = {
    {"GetHeapSizeMB", &luaGetHeapSizeMB},
};
} // namespace

extern const ScriptFunctionCategory kEngineScriptFunctions = {16, nullptr, kEngineEntries,
                                                              sizeof(kEngineEntries) / sizeof(kEngineEntries[0])};
