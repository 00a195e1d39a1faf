// Registration of script functions: the registered set is the listed interface minus the names
// still pending, every name reaches Lua where its category puts it, and a new state (a restart of
// scripting) gets all of them again.

#include "ScriptTestState.h"

#include "script/ScriptFunctionCategory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace
{
struct ListedCategory
{
    int32_t number;
    const char* tableName;
    std::vector<std::string> names;
};

std::vector<ListedCategory> ListedCategories()
{
    std::vector<ListedCategory> categories;
#define SCRIPT_FUNCTION_CATEGORY(number, table, theme) categories.push_back({number, table, {}});
#define SCRIPT_FUNCTION_NAME(number, name) categories.back().names.push_back(#name);
#include "script/ScriptFunctionList.inl"
#undef SCRIPT_FUNCTION_CATEGORY
#undef SCRIPT_FUNCTION_NAME
    return categories;
}

// The categories whose functions are not built yet. Each issue that builds a category removes it
// here (or lists the names of a partly built one below).
const std::set<int32_t> kPendingCategories = {
    2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 17, 22, 23, 24, 25, 26, 28, 29, 30, 31, 33,
    34, 35, 36, 37, 38, 39, 41, 42, 43, 44, 45, 46, 47, 48, 49, 50, 51, 53, 54, 55, 56, 57, 58, 59, 60, 61, 62, 63,
    64,
};
const std::set<std::string> kPendingNames = {};
// Partly built categories, by the few names built so far: every other name of such a category is
// pending. A category moves to kPendingNames once most of it is built.
const std::map<int32_t, std::set<std::string>> kPartlyBuilt = {
    {16,
     {"Hex64ToDec", "KorvathHashString", "SymbolToCRC", "CRCToSymbol", "Base64ToSymbol", "StringToSymbol",
      "SymbolToString", "PerfElapsedAndReset", "PerfElapsed", "PerfReset", "GetTotalTime", "GetAverageFrameTime",
      "GetFrameTime", "GetFrameNumber", "RandomFloat", "RandomInt", "RandomSeed", "Color",
      "EnableControllerTimeCheats", "DbgSetMinFrameTime", "DbgSetFixedTimeStep", "SetTimeScale", "GetTimeScale",
      "GetHeapSizeMB", "gic", "GameEngine_GetBuildVersionInfo", "GameEngine_AddBuildVersionInfo", "GameComm_Send",
      "ToolComm_Connect", "DbgTracePropChanges", "ZymFunc3", "ZymFunc2", "ZymFunc", "DoLoad",
      "RegisterSuspendCallback", "RegisterShutdownCallback", "IsScriptObject", "SendQueuedTaskNotifications",
      "TypeName", "SetDoPostUpdateScriptCall", "GetResetUserBit", "SetResetUserBit", "GetResetCode",
      "ResetSystemHardware", "ResetEngine", "GetNeedResetEngine", "ScriptEnumSetValues", "DoString", "EngineQuit",
      "Print", "LuaSTFU", "LoadScript", "ScriptManagerSetCurrentScriptName", "ScriptManagerGetCurrentScriptName",
      "ValidateQXObject", "ConsoleSetVerbosity", "GarbageCollect", "SetSourceSafeNoToAll", "ResetSourceSafe",
      "DbgSetFakeSlowIOFactors", "DbgSetAssertLevel", "LuaNotTrace", "LuaSetTrace"}},
};

bool IsPending(int32_t category, const std::string& name)
{
    if (kPendingCategories.count(category) != 0 || kPendingNames.count(name) != 0)
        return true;
    auto partly = kPartlyBuilt.find(category);
    return partly != kPartlyBuilt.end() && partly->second.count(name) == 0;
}

std::vector<const ScriptFunctionCategory*> BuiltCategories()
{
    int32_t count = 0;
    const ScriptFunctionCategory* const* categories = GetScriptFunctionCategories(&count);
    return std::vector<const ScriptFunctionCategory*>(categories, categories + count);
}

std::string Lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}
} // namespace

TEST(ScriptFunctionRegistration, ListHoldsTheWholeInterface)
{
    const std::vector<ListedCategory> listed = ListedCategories();
    std::set<std::string> lowered;
    size_t total = 0;
    int32_t previous = 0;
    for (const ListedCategory& category : listed)
    {
        EXPECT_GT(category.number, previous);
        previous = category.number;
        EXPECT_EQ(category.tableName != nullptr, category.number == 1) << category.number;
        for (const std::string& name : category.names)
            EXPECT_TRUE(lowered.insert(Lower(name)).second) << name << " is listed twice (or differs only in case)";
        total += category.names.size();
    }
    EXPECT_EQ(listed.size(), 63u);
    EXPECT_EQ(total, 1309u);
    for (const ListedCategory& category : listed)
    {
        if (category.number == 28 || category.number == 59)
        {
            EXPECT_TRUE(category.names.empty()) << category.number;
        }
    }
    EXPECT_EQ(std::count_if(listed.begin(), listed.end(), [](const ListedCategory& c) { return c.number == 52; }), 0);
}

TEST(ScriptFunctionRegistration, RegisteredIsListMinusPending)
{
    std::map<int32_t, const ScriptFunctionCategory*> built;
    int32_t previous = 0;
    for (const ScriptFunctionCategory* category : BuiltCategories())
    {
        EXPECT_GT(category->number, previous) << "categories register in increasing number";
        previous = category->number;
        built[category->number] = category;
    }
    std::set<lua_CFunction> functions;
    for (const ListedCategory& listed : ListedCategories())
    {
        std::vector<std::string> expected;
        for (const std::string& name : listed.names)
            if (!IsPending(listed.number, name))
                expected.push_back(name);
        auto it = built.find(listed.number);
        if (it == built.end())
        {
            EXPECT_TRUE(expected.empty()) << "category " << listed.number << " is not pending but not built";
            continue;
        }
        const ScriptFunctionCategory& category = *it->second;
        EXPECT_EQ(kPendingCategories.count(listed.number), 0u) << "category " << listed.number << " is built and pending";
        EXPECT_EQ(category.tableName == nullptr, listed.tableName == nullptr);
        std::vector<std::string> registered;
        for (int32_t i = 0; i < category.count; ++i)
        {
            registered.push_back(category.entries[i].name);
            EXPECT_NE(category.entries[i].function, nullptr);
            EXPECT_TRUE(functions.insert(category.entries[i].function).second)
                << category.entries[i].name << " shares its C function with another name";
        }
        EXPECT_EQ(registered, expected) << "category " << listed.number << " (names in list order)";
        built.erase(it);
    }
    EXPECT_TRUE(built.empty()) << "a built category is not in the list";
}

TEST(ScriptFunctionRegistration, FunctionsLandWhereTheirCategoryPutsThem)
{
    ScriptTestState lua;
    for (const ScriptFunctionCategory* category : BuiltCategories())
        for (int32_t i = 0; i < category->count; ++i)
        {
            const char* name = category->entries[i].name;
            if (category->tableName != nullptr)
            {
                lua_getglobal(lua.L, category->tableName);
                lua_getfield(lua.L, -1, name);
                EXPECT_EQ(lua_tocfunction(lua.L, -1), category->entries[i].function) << name;
                lua_getglobal(lua.L, name);
                EXPECT_TRUE(lua_isnil(lua.L, -1)) << name << " must not be a global";
            }
            else
            {
                lua_getglobal(lua.L, name);
                EXPECT_EQ(lua_tocfunction(lua.L, -1), category->entries[i].function) << name;
            }
            lua_settop(lua.L, 0);
        }
    // The standard functions of the table stay.
    EXPECT_EQ(lua.Run("local t = {} table.insert(t, 5) return t[1]"), "5");
    EXPECT_EQ(lua.Run("return type(ContainerClear)"), "function");
}

TEST(ScriptFunctionRegistration, NoRegisteredGlobalShadowsAStandardOne)
{
    lua_State* L = luaL_newstate();
    luaL_openlibs(L);
    for (const ScriptFunctionCategory* category : BuiltCategories())
        if (category->tableName == nullptr)
            for (int32_t i = 0; i < category->count; ++i)
            {
                lua_getglobal(L, category->entries[i].name);
                EXPECT_TRUE(lua_isnil(L, -1)) << category->entries[i].name;
                lua_pop(L, 1);
            }
    lua_close(L);
}

TEST(ScriptFunctionRegistration, RestartRegistersOverwrittenFunctionsAgain)
{
    {
        ScriptTestState first;
        EXPECT_EQ(first.Run("ContainerClear = 5 table.find = nil return ContainerClear"), "5");
    }
    ScriptTestState second;
    EXPECT_EQ(second.Run("return type(ContainerClear)"), "function");
    EXPECT_EQ(second.Run("return table.find({10, 20}, 20)"), "2");
    // Registering into the same state again changes nothing.
    RegisterScriptFunctions(second.L);
    EXPECT_EQ(second.Run("return table.getn({1, 2, 3})"), "3");
}

TEST(ScriptFunctionRegistration, MissingTableIsReportedNotCreated)
{
    lua_State* L = luaL_newstate(); // no standard libraries: no global "table"
    RegisterScriptFunctions(L);
    lua_getglobal(L, "table");
    EXPECT_TRUE(lua_isnil(L, -1));
    lua_getglobal(L, "ContainerGetNumElements");
    EXPECT_TRUE(lua_iscfunction(L, -1));
    lua_close(L);
}
