#include "script/ScriptFunctionRegistration.h"

#include "script/ScriptFunctionCategory.h"
#include "script/ScriptFunctionUnits.h"

#include "core/diag/Diagnostics.h"

#include "lua.hpp"

namespace
{
// The built categories, in increasing number: the order in which every boot assigns them. A new
// unit adds its category here when its functions are built.
const ScriptFunctionCategory* const kBuiltCategories[] = {
    &kTableScriptFunctions,
    &kEngineScriptFunctions,
    &kPropertyScriptFunctions,
    &kResourceScriptFunctions,
    &kResourceSetScriptFunctions,
    &kResourceLocationScriptFunctions,
    &kThreadScriptFunctions,
    &kContainerScriptFunctions,
    &kMathScriptFunctions,
};
} // namespace

void RegisterScriptFunctionCategory(lua_State* L, const ScriptFunctionCategory& category)
{
    for (int32_t i = 0; i < category.count; ++i)
    {
        const ScriptFunctionEntry& entry = category.entries[i];
        if (category.tableName == nullptr)
        {
            lua_pushcclosure(L, entry.function, 0);
            lua_setglobal(L, entry.name);
            continue;
        }
        lua_getglobal(L, category.tableName);
        if (!lua_istable(L, -1))
        {
            lua_pop(L, 1);
            EngineLog(0, "ScriptError", "script functions of category %d: no global table \"%s\"\n", category.number,
                      category.tableName);
            return;
        }
        const luaL_Reg reg[2] = {{entry.name, entry.function}, {nullptr, nullptr}};
        luaL_setfuncs(L, reg, 0);
        lua_settop(L, -2);
    }
}

const ScriptFunctionCategory* const* GetScriptFunctionCategories(int32_t* count)
{
    *count = static_cast<int32_t>(sizeof(kBuiltCategories) / sizeof(kBuiltCategories[0]));
    return kBuiltCategories;
}

void RegisterScriptFunctions(lua_State* L)
{
    int32_t count = 0;
    const ScriptFunctionCategory* const* categories = GetScriptFunctionCategories(&count);
    for (int32_t i = 0; i < count; ++i)
        RegisterScriptFunctionCategory(L, *categories[i]);
}
