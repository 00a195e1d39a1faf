#pragma once

// A Lua state set up as scripts see script functions: the standard libraries, the value metatables
// and every registered script function. Run() executes a chunk and answers the text of its first
// result ("(nil)" for nil, "error: ..." for a Lua error). Script objects made through BindContainer()
// are deleted before the state closes.

#include "support/ContainerGlobal.h"

#include "script/ScriptFunctionRegistration.h"
#include "script/host/ScriptObject.h"
#include "script/lua/ContainerMetatable.h"
#include "script/lua/LuaArguments.h"

#include "lua.hpp"

#include <string>
#include <vector>

class ScriptTestState
{
public:
    ScriptTestState() : L(luaL_newstate())
    {
        luaL_openlibs(L);
        InstallValueMetatables(L);
        InstallContainerMetatable(L);
        RegisterScriptFunctions(L);
    }
    ~ScriptTestState()
    {
        EndContainerGlobals(mBound);
        ForgetScriptObjectTables(L);
        lua_close(L);
    }
    ScriptTestState(const ScriptTestState&) = delete;
    ScriptTestState& operator=(const ScriptTestState&) = delete;

    std::string Run(const char* chunk)
    {
        lua_settop(L, 0);
        if (luaL_dostring(L, chunk) != 0)
        {
            std::string error = std::string("error: ") + lua_tostring(L, -1);
            lua_settop(L, 0);
            return error;
        }
        std::string result = "(nil)";
        if (lua_gettop(L) > 0 && !lua_isnil(L, 1))
            result = luaL_tolstring(L, 1, nullptr);
        lua_settop(L, 0);
        return result;
    }

    // Makes an engine object a script global through its script object.
    template <class Container>
    void BindContainer(const char* global, Container& container)
    {
        mBound.push_back(BindContainerGlobal(L, global, container));
    }

    lua_State* L;

private:
    std::vector<void*> mBound;
};
