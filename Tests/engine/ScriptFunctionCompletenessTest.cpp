// The completeness of the script interface over the whole engine: with every layer started, the
// categories a boot of scripting registers (the script layer's and those upper layers contribute)
// are the listed interface minus the names still pending, and a new state receives each of them.

#include "script/ScriptFunctionCategory.h"
#include "script/ScriptFunctionRegistration.h"
#include "support/PendingScriptFunctionsSupport.h"
#include "support/ScriptFunctionListSupport.h"

#include "lua.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace
{
using ListedCategory = ListedScriptFunctionCategory;

std::vector<ListedCategory> ListedCategories()
{
    return ListedScriptFunctionCategories();
}

bool IsPending(int32_t category, const std::string& name)
{
    return GetPendingScriptFunctions().IsPending(category, name);
}

} // namespace

TEST(ScriptFunctionCompleteness, RegisteredIsListMinusPending)
{
    // Several units may contribute one category (each its own part of it): they are held together.
    std::map<int32_t, std::vector<const ScriptFunctionCategory*>> built;
    int32_t previous = 0;
    for (const ScriptFunctionCategory* category : GetRegisteredScriptFunctionCategories())
    {
        EXPECT_GE(category->number, previous) << "categories register in increasing number";
        previous = category->number;
        built[category->number].push_back(category);
    }
    std::set<lua_CFunction> functions;
    for (const ListedCategory& listed : ListedCategories())
    {
        std::vector<std::string> expected;
        std::map<std::string, size_t> listPosition;
        for (const std::string& name : listed.names)
        {
            listPosition.emplace(name, listPosition.size());
            if (!IsPending(listed.number, name))
                expected.push_back(name);
        }
        auto it = built.find(listed.number);
        if (it == built.end())
        {
            EXPECT_TRUE(expected.empty()) << "category " << listed.number << " is not pending but not built";
            continue;
        }
        EXPECT_EQ(GetPendingScriptFunctions().categories.count(listed.number), 0u)
            << "category " << listed.number << " is built and pending";
        std::vector<std::string> registered;
        for (const ScriptFunctionCategory* part : it->second)
        {
            const ScriptFunctionCategory& category = *part;
            EXPECT_EQ(category.tableName == nullptr, listed.tableName == nullptr);
            size_t lastPosition = 0;
            for (int32_t i = 0; i < category.count; ++i)
            {
                const std::string name = category.entries[i].name;
                registered.push_back(name);
                EXPECT_NE(category.entries[i].function, nullptr);
                EXPECT_TRUE(functions.insert(category.entries[i].function).second)
                    << name << " shares its C function with another name";
                auto position = listPosition.find(name);
                if (position == listPosition.end())
                    continue; // reported below as a name the list does not expect
                EXPECT_TRUE(i == 0 || position->second > lastPosition)
                    << name << ": category " << listed.number << " entries are in list order";
                lastPosition = position->second;
            }
        }
        // Parts contributed one after the other hold the names in list order within each part.
        std::sort(registered.begin(), registered.end(), [&listPosition](const std::string& a, const std::string& b) {
            const auto pa = listPosition.find(a);
            const auto pb = listPosition.find(b);
            const size_t ia = pa == listPosition.end() ? SIZE_MAX : pa->second;
            const size_t ib = pb == listPosition.end() ? SIZE_MAX : pb->second;
            return ia != ib ? ia < ib : a < b;
        });
        EXPECT_EQ(registered, expected) << "category " << listed.number << " (names in list order)";
        built.erase(it);
    }
    EXPECT_TRUE(built.empty()) << "a built category is not in the list";
}

TEST(ScriptFunctionCompleteness, EveryRegisteredNameReachesANewState)
{
    lua_State* L = luaL_newstate();
    luaL_openlibs(L);
    RegisterScriptFunctions(L);
    for (const ScriptFunctionCategory* category : GetRegisteredScriptFunctionCategories())
        for (int32_t i = 0; i < category->count; ++i)
        {
            if (category->tableName != nullptr)
            {
                lua_getglobal(L, category->tableName);
                lua_getfield(L, -1, category->entries[i].name);
            }
            else
            {
                lua_getglobal(L, category->entries[i].name);
            }
            EXPECT_EQ(lua_tocfunction(L, -1), category->entries[i].function) << category->entries[i].name;
            lua_settop(L, 0);
        }
    lua_close(L);
}
