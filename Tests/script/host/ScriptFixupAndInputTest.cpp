// Older scripts rewritten for Lua 5.2, and the event tables input handlers receive.

#include "../ScriptTestSupport.h"

namespace
{

struct FixupCase
{
    const char* text;
    const char* expected; // null: nothing to change
};

const char kMark[] =
    "--FIXUP 5.1; Please refactor code in this file not to use the arg parameter for var-arg functions\n";

} // namespace

TEST_F(ScriptStateTest, OlderScriptsAreRewritten)
{
    const FixupCase cases[] = {
        {"for k, v in items do end", "for k, v in pairs( items ) do end"},
        {"for _, v in self.list.items do end", "for _, v in pairs( self.list.items ) do end"},
        {"for k, v in pairs(t) do end", nullptr},
        {"for i = 1, 10 do end", nullptr},
        {"function f(...) return arg.n end",
         "function f(...) local arg = {n = select('#', ...), ...} return arg.n end"},
        {"g = function(a, ...) return arg[1] end",
         "g = function(a, ...) local arg = {n = select('#', ...), ...} return arg[1] end"},
        {"function h(... --[[ rest ]]) return arg end",
         "function h(... --[[ rest ]]) local arg = {n = select('#', ...), ...} return arg end"},
        // No use of arg, or already marked: left alone.
        {"function f(...) return select('#', ...) end", nullptr},
        {"--FIXUP 5.1\nfunction f(...) return arg end", nullptr},
        {"local argument = 1 function f(...) end", nullptr},
    };
    lua_State* L = GetLuaState();
    for (const FixupCase& c : cases)
    {
        const int top = lua_gettop(L);
        const bool changed = ScriptManager::FixupLua51Script(L, c.text, std::strlen(c.text));
        EXPECT_EQ(changed, c.expected != nullptr) << c.text;
        if (changed && c.expected != nullptr)
        {
            const bool marked = std::strstr(c.expected, "local arg") != nullptr;
            EXPECT_EQ(lua_tostring(L, -1), (marked ? std::string(kMark) : std::string()) + c.expected) << c.text;
        }
        lua_settop(L, top);
    }
}

TEST_F(ScriptStateTest, RewrittenVarArgFunctionsSeeTheirArguments)
{
    const char text[] = "function count(...) return arg.n, arg[2] end";
    lua_State* L = GetLuaState();
    ASSERT_TRUE(ScriptManager::FixupLua51Script(L, text, sizeof(text) - 1));
    size_t length = 0;
    const char* fixed = lua_tolstring(L, -1, &length);
    ASSERT_TRUE(ScriptManager::LoadChunk(L, fixed, length));
    ASSERT_EQ(lua_pcall(L, 0, 0, 0), LUA_OK);
    lua_settop(L, 0);
    EXPECT_EQ(Run("local n, second = count(1, nil, 3) return n .. tostring(second)"), "3nil");
}

TEST_F(ScriptStateTest, InputHandlersReceiveTheEventTable)
{
    Run("function OnInput(e) got = e.code .. ',' .. e.type .. ',' .. e.x .. ',' .. e.y .. ',' .. e.controller .. ','"
        " .. tostring(e.agent) .. ',[' .. e.agentName .. ']' end"
        " handler = {} function handler:OnKey(e) method = (self == handler) and e.code end");
    const int function = ScriptManager::RefGlobalFunction("OnInput");
    ScriptManager::CallInputEventFunction(function, 65, 2, 0.5f, 0.25f, 1, nullptr);
    EXPECT_EQ(Global("got"), "65,2,0.5,0.25,1,nil,[]");

    lua_getglobal(GetLuaState(), "handler");
    const int table = luaL_ref(GetLuaState(), LUA_REGISTRYINDEX);
    ScriptManager::CallInputEventMethod(66, 1, 0.0f, 0.0f, 0, nullptr, table, "OnKey");
    EXPECT_EQ(Global("method"), "66");
    // A reference that holds no table calls nothing.
    ScriptManager::CallInputEventMethod(67, 1, 0.0f, 0.0f, 0, nullptr, function, "OnKey");
    EXPECT_EQ(Global("method"), "66");
    EXPECT_EQ(lua_gettop(GetLuaState()), 0);
}
