#pragma once

// Registers every built script function into a new state (globals and the fields of the "table"
// library). Called once by each boot of the script state, so a restart registers them all again.
//
// Layers above the script layer cannot be named here, so they contribute their categories: a
// layer's start adds each of its categories, its stop removes them, and every registration from then
// on (a boot or a restart of scripting) assigns them with the script layer's own. A state booted
// before a contribution was added sees it from the next restart.

#include <cstdint>
#include <vector>

struct lua_State;
struct ScriptFunctionCategory;

void RegisterScriptFunctions(lua_State* L);

// How many globals RegisterScriptFunctions assigns (functions of categories without a table name).
int32_t CountGlobalScriptFunctions();

// Adds an upper layer's category (kept by address: it must outlive its removal). False when that
// category is already contributed, or when its number is one the script layer builds itself.
bool AddScriptFunctionContribution(const ScriptFunctionCategory& category);
// Removes a contributed category; nothing when it is not contributed.
void RemoveScriptFunctionContribution(const ScriptFunctionCategory& category);

// Every category a registration assigns, in its order: by increasing number, contributions of the
// same number in the order they were added.
std::vector<const ScriptFunctionCategory*> GetRegisteredScriptFunctionCategories();
