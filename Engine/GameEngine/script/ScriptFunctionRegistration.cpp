#include "script/ScriptFunctionRegistration.h"

#include "script/ScriptFunctionCategory.h"
#include "script/functions/ScriptFunctionUnits.h"

#include "core/diag/Diagnostics.h"

#include "lua.hpp"

#include <algorithm>

namespace
{
// The built categories, in increasing number: the order in which every boot assigns them. A new
// unit adds its category here when its functions are built.
const ScriptFunctionCategory* const kBuiltCategories[] = {
    &kTableScriptFunctions,
    &kMailScriptFunctions,
    &kEngineScriptFunctions,
    &kPropertyScriptFunctions,
    &kResourceScriptFunctions,
    &kResourceSetScriptFunctions,
    &kResourceLocationScriptFunctions,
    &kThreadScriptFunctions,
    &kContainerScriptFunctions,
    &kDebugScriptFunctions,
    &kSqlScriptFunctions,
    &kMathScriptFunctions,
    &kInstallScriptFunctions,
    &kEngineCallbackScriptFunctions,
    &kStringSymbolScriptFunctions,
    &kFileScriptFunctions,
    &kMetaObjectScriptFunctions,
    &kProfilerScriptFunctions,
};

// The categories contributed by upper layers, in the order they were added. Main thread only, like
// start-up and the boot of the script state.
std::vector<const ScriptFunctionCategory*>& Contributions()
{
    static std::vector<const ScriptFunctionCategory*> sContributions;
    return sContributions;
}

bool IsBuiltCategoryNumber(int32_t number)
{
    return std::any_of(std::begin(kBuiltCategories), std::end(kBuiltCategories),
                       [number](const ScriptFunctionCategory* built) { return built->number == number; });
}
} // namespace

namespace
{
// The category's entries; globals go into the table at globalsIndex (the state's global table).
void RegisterCategoryEntries(lua_State* L, int globalsIndex, const ScriptFunctionCategory& category)
{
    for (int32_t i = 0; i < category.count; ++i)
    {
        const ScriptFunctionEntry& entry = category.entries[i];
        if (category.tableName == nullptr)
        {
            lua_pushcclosure(L, entry.function, 0);
            lua_setfield(L, globalsIndex, entry.name);
            continue;
        }
        lua_getglobal(L, category.tableName);
        if (!lua_istable(L, -1))
        {
            lua_pop(L, 1);
            EngineLog(LogLevel::Ordinary, "ScriptError", "script functions of category %d: no global table \"%s\"\n",
                      category.number, category.tableName);
            return;
        }
        lua_pushcclosure(L, entry.function, 0);
        lua_setfield(L, -2, entry.name);
        lua_pop(L, 1);
    }
}
} // namespace

void RegisterScriptFunctionCategory(lua_State* L, const ScriptFunctionCategory& category)
{
    lua_pushglobaltable(L);
    RegisterCategoryEntries(L, lua_gettop(L), category);
    lua_pop(L, 1);
}

const ScriptFunctionCategory* const* GetScriptFunctionCategories(int32_t* count)
{
    *count = static_cast<int32_t>(sizeof(kBuiltCategories) / sizeof(kBuiltCategories[0]));
    return kBuiltCategories;
}

bool AddScriptFunctionContribution(const ScriptFunctionCategory& category)
{
    std::vector<const ScriptFunctionCategory*>& contributions = Contributions();
    if (IsBuiltCategoryNumber(category.number) ||
        std::find(contributions.begin(), contributions.end(), &category) != contributions.end())
        return false;
    contributions.push_back(&category);
    return true;
}

void RemoveScriptFunctionContribution(const ScriptFunctionCategory& category)
{
    std::vector<const ScriptFunctionCategory*>& contributions = Contributions();
    contributions.erase(std::remove(contributions.begin(), contributions.end(), &category), contributions.end());
}

std::vector<const ScriptFunctionCategory*> GetRegisteredScriptFunctionCategories()
{
    std::vector<const ScriptFunctionCategory*> categories(std::begin(kBuiltCategories), std::end(kBuiltCategories));
    categories.insert(categories.end(), Contributions().begin(), Contributions().end());
    std::stable_sort(
        categories.begin(), categories.end(),
        [](const ScriptFunctionCategory* a, const ScriptFunctionCategory* b) { return a->number < b->number; });
    return categories;
}

int32_t CountGlobalScriptFunctions()
{
    int32_t count = 0;
    for (const ScriptFunctionCategory* category : GetRegisteredScriptFunctionCategories())
        if (category->tableName == nullptr)
            count += category->count;
    return count;
}

void RegisterScriptFunctions(lua_State* L)
{
    // The global table is fetched once for every category rather than once for every function.
    lua_pushglobaltable(L);
    const int globalsIndex = lua_gettop(L);
    for (const ScriptFunctionCategory* category : GetRegisteredScriptFunctionCategories())
        RegisterCategoryEntries(L, globalsIndex, *category);
    lua_settop(L, globalsIndex - 1);
}
