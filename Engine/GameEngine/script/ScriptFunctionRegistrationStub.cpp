#include "script/ScriptFunctionRegistration.h"

// No script-function table is linked yet: a state boots with the standard libraries only.
void RegisterScriptFunctions(lua_State*)
{
}
