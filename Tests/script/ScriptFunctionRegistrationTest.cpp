// Registration of script functions: the script layer's categories follow the listed interface,
// every name reaches Lua where its category puts it, a new state (a restart of scripting) gets all of
// them again, and categories contributed from above are registered with them in number order.

#include "ScriptTestState.h"

#include "script/ScriptFunctionCategory.h"
#include "support/ScriptFunctionListSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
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

TEST(ScriptFunctionRegistration, ScriptLayerCategoriesFollowTheList)
{
    // The script layer's own categories: each is listed, puts its functions where the list says, and
    // registers listed names of its category in list order. Which names are still pending is checked
    // over the whole engine (Tests/engine), where upper layers' contributions count too.
    std::map<int32_t, ListedCategory> listed;
    for (const ListedCategory& category : ListedCategories())
        listed.emplace(category.number, category);
    std::set<lua_CFunction> functions;
    int32_t previous = 0;
    for (const ScriptFunctionCategory* category : BuiltCategories())
    {
        EXPECT_GT(category->number, previous) << "categories register in increasing number";
        previous = category->number;
        auto it = listed.find(category->number);
        ASSERT_NE(it, listed.end()) << "category " << category->number << " is not in the list";
        EXPECT_EQ(category->tableName == nullptr, it->second.tableName == nullptr) << category->number;
        const std::vector<std::string>& names = it->second.names;
        auto next = names.begin();
        for (int32_t i = 0; i < category->count; ++i)
        {
            const char* name = category->entries[i].name;
            EXPECT_NE(category->entries[i].function, nullptr) << name;
            EXPECT_TRUE(functions.insert(category->entries[i].function).second)
                << name << " shares its C function with another name";
            next = std::find(next, names.end(), std::string(name));
            EXPECT_NE(next, names.end()) << name << " is not listed in category " << category->number
                                         << " (or not in list order)";
        }
    }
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

namespace
{
int ContributedProbeOne(lua_State* L)
{
    lua_pushinteger(L, 1);
    return 1;
}
int ContributedProbeTwo(lua_State* L)
{
    lua_pushinteger(L, 2);
    return 1;
}
const ScriptFunctionEntry kContributedProbeOneEntries[] = {{"ContributedProbeOne", &ContributedProbeOne}};
const ScriptFunctionEntry kContributedProbeTwoEntries[] = {{"ContributedProbeTwo", &ContributedProbeTwo}};
// Numbers the script layer does not build: one between its categories, two sharing the last one.
const ScriptFunctionCategory kContributedLate = {64, nullptr, kContributedProbeOneEntries, 1};
const ScriptFunctionCategory kContributedEarly = {17, nullptr, kContributedProbeTwoEntries, 1};
const ScriptFunctionCategory kContributedSameNumber = {64, nullptr, kContributedProbeTwoEntries, 1};
// A number the script layer builds itself (maths).
const ScriptFunctionCategory kContributedBuiltNumber = {40, nullptr, kContributedProbeOneEntries, 1};

// Removes what a test contributed however it ends.
struct ContributionsOfTest
{
    ~ContributionsOfTest()
    {
        for (const ScriptFunctionCategory* category :
             {&kContributedLate, &kContributedEarly, &kContributedSameNumber, &kContributedBuiltNumber})
            RemoveScriptFunctionContribution(*category);
    }
};

std::vector<const ScriptFunctionCategory*> WithoutScriptLayer(std::vector<const ScriptFunctionCategory*> categories)
{
    const std::vector<const ScriptFunctionCategory*> own = BuiltCategories();
    categories.erase(std::remove_if(categories.begin(), categories.end(),
                                    [&own](const ScriptFunctionCategory* c) {
                                        return std::find(own.begin(), own.end(), c) != own.end();
                                    }),
                     categories.end());
    return categories;
}
} // namespace

TEST(ScriptFunctionRegistration, ContributionsAreAcceptedOnceAndNeverOverAScriptLayerCategory)
{
    ContributionsOfTest cleanup;
    struct Case
    {
        const ScriptFunctionCategory* category;
        bool accepted;
    };
    const Case cases[] = {
        {&kContributedLate, true},
        {&kContributedLate, false},        // already there
        {&kContributedSameNumber, true},   // another category of a contributed number
        {&kContributedBuiltNumber, false}, // the script layer builds that number
    };
    for (const Case& c : cases)
        EXPECT_EQ(AddScriptFunctionContribution(*c.category), c.accepted) << c.category->number;
    EXPECT_EQ(WithoutScriptLayer(GetRegisteredScriptFunctionCategories()),
              (std::vector<const ScriptFunctionCategory*>{&kContributedLate, &kContributedSameNumber}));
}

TEST(ScriptFunctionRegistration, ContributionsRegisterInNumberOrderUntilRemoved)
{
    ContributionsOfTest cleanup;
    ASSERT_TRUE(AddScriptFunctionContribution(kContributedLate));
    ASSERT_TRUE(AddScriptFunctionContribution(kContributedEarly));

    const std::vector<const ScriptFunctionCategory*> registered = GetRegisteredScriptFunctionCategories();
    EXPECT_EQ(registered.size(), BuiltCategories().size() + 2);
    EXPECT_TRUE(std::is_sorted(
        registered.begin(), registered.end(),
        [](const ScriptFunctionCategory* a, const ScriptFunctionCategory* b) { return a->number < b->number; }));
    EXPECT_EQ(WithoutScriptLayer(registered),
              (std::vector<const ScriptFunctionCategory*>{&kContributedEarly, &kContributedLate}));
    {
        ScriptTestState lua;
        EXPECT_EQ(lua.Run("return ContributedProbeOne() * 10 + ContributedProbeTwo()"), "12");
    }

    // A stopped layer's functions are gone from the next state, the script layer's stay.
    RemoveScriptFunctionContribution(kContributedEarly);
    RemoveScriptFunctionContribution(kContributedEarly); // not contributed any more: nothing
    ScriptTestState restarted;
    EXPECT_EQ(restarted.Run("return type(ContributedProbeTwo)"), "nil");
    EXPECT_EQ(restarted.Run("return ContributedProbeOne()"), "1");
    EXPECT_EQ(restarted.Run("return type(ContainerClear)"), "function");
}
