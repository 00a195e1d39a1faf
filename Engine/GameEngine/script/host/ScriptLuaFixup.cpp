#include "script/host/ScriptManager.h"
#include "script/host/ScriptManagerState.h"

#include "lua.hpp"

namespace
{

// Rewrites the two forms of older Lua that game scripts still use. Rule 1 (Lua 5.0): a generic for
// over a single, possibly dotted, name iterates the table with pairs. Rule 2 (Lua 5.1): var-arg
// functions of a script that uses the word arg get a local arg table (n = the count, then the
// values) right after their header, and the text is marked so the rule runs once.
constexpr const char kFixupChunk[] = R"lua(
function vhFixupLua51Script(text)
  if string.find(text, "--FIXUP 5.1", 1, true) or not string.find(text, "%f[%w_]arg%f[^%w_]") then
    return text, false
  end
  local declaration = " local arg = {n = select('#', ...), ...}"
  local header = "%f[%w_]function%s*[%w_%.:]*%s*%([^%)]-%.%.%.%s*"
  local n1, n2
  text, n1 = string.gsub(text, "(" .. header .. "%))", "%1" .. declaration)
  text, n2 = string.gsub(text, "(" .. header .. "%-%-%[%[.-%]%]%s*%))", "%1" .. declaration)
  if n1 + n2 == 0 then
    return text, false
  end
  return "--FIXUP 5.1; Please refactor code in this file not to use the arg parameter for var-arg functions\n" .. text, true
end

function vhFixupLua50Script(text)
  local rewritten, n = string.gsub(text,
    "%f[%w_]for(%s+[%w_][%w_%s,]-)%s+in%s+([%a_][%w_]*[%w_%.]*)%s+do%f[^%w_]", "for%1 in pairs( %2 ) do")
  local fixed, changed = vhFixupLua51Script(rewritten)
  if n > 0 or changed then
    return fixed
  end
  return false
end

return vhFixupLua50Script
)lua";

} // namespace

bool ScriptManager::FixupLua51Script(lua_State* L, const char* text, size_t length)
{
    if (L == nullptr || text == nullptr || !lua_checkstack(L, 3))
        return false;
    const int top = lua_gettop(L);
    if (luaL_loadbuffer(L, kFixupChunk, sizeof(kFixupChunk) - 1, "=fixup") != LUA_OK || lua_pcall(L, 0, 1, 0) != LUA_OK)
    {
        LogScriptError(L, -1, "script fixup: ");
        lua_settop(L, top);
        return false;
    }
    lua_pushlstring(L, text, length);
    if (lua_pcall(L, 1, 1, 0) != LUA_OK)
    {
        LogScriptError(L, -1, "script fixup: ");
        lua_settop(L, top);
        return false;
    }
    if (lua_type(L, -1) != LUA_TSTRING)
    {
        lua_settop(L, top);
        return false;
    }
    return true;
}
