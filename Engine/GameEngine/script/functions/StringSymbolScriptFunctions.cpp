// The strings-and-symbols category: path parts of a text, Symbol comparison, and the length and
// truncation of UTF-8 text by code points. The UTF-8 walk trusts no lead byte: a sequence that
// claims more bytes than remain ends at the end of the text.

#include "script/ScriptFunctionCategory.h"
#include "script/functions/ScriptFunctionUnits.h"
#include "script/lua/LuaArguments.h"

#include "core/text/String.h"
#include "core/text/Symbol.h"

#include "lua.hpp"

#include <cstddef>

namespace
{
// Bytes of the code point whose lead byte this is: stray continuation bytes and 0xF8..0xFF count
// as one-byte code points.
size_t Utf8SequenceBytes(unsigned char lead)
{
    if ((lead & 0xE0) == 0xC0)
        return 2;
    if ((lead & 0xF0) == 0xE0)
        return 3;
    if ((lead & 0xF8) == 0xF0)
        return 4;
    return 1;
}

// Where the code point starting at `at` ends, never past `length`.
size_t NextCodePoint(const char* text, size_t length, size_t at)
{
    const size_t bytes = Utf8SequenceBytes(static_cast<unsigned char>(text[at]));
    return length - at < bytes ? length : at + bytes;
}

int64_t CountUtf8CodePoints(const char* text, size_t length)
{
    int64_t count = 0;
    for (size_t at = 0; at < length; at = NextCodePoint(text, length, at))
        ++count;
    return count;
}

const char* TextArgumentOf(lua_State* L, int index, size_t& length)
{
    length = 0;
    if (lua_type(L, index) != LUA_TSTRING && lua_type(L, index) != LUA_TNUMBER)
        return "";
    return lua_tolstring(L, index, &length);
}

void PushText(lua_State* L, const String& text)
{
    lua_pushlstring(L, text.c_str(), text.size());
}

int luaUTF8Truncate(lua_State* L)
{
    size_t length = 0;
    const char* text = TextArgumentOf(L, 1, length);
    const lua_Integer limit = lua_tointeger(L, 2);
    size_t end = length;
    if (limit < CountUtf8CodePoints(text, length))
    {
        end = 0;
        for (lua_Integer i = 0; i < limit && end < length; ++i)
            end = NextCodePoint(text, length, end);
    }
    // The pushed text is copied before the arguments it points into go.
    lua_pushlstring(L, text, end);
    lua_replace(L, 1);
    lua_settop(L, 1);
    return 1;
}

int luaUTF8Length(lua_State* L)
{
    size_t length = 0;
    const char* text = TextArgumentOf(L, 1, length);
    const int64_t count = CountUtf8CodePoints(text, length);
    lua_settop(L, 0);
    lua_pushinteger(L, static_cast<lua_Integer>(count));
    return 1;
}

int luaSymbolCompare(lua_State* L)
{
    const Symbol a = GetSymbolFromLua(L, 1);
    const Symbol b = GetSymbolFromLua(L, 2);
    lua_settop(L, 0);
    lua_pushboolean(L, a == b);
    return 1;
}

int luaSymbolStringCompare(lua_State* L)
{
    const Symbol a = GetSymbolFromLua(L, 1);
    String text;
    LuaReadText(L, 2, text);
    lua_settop(L, 0);
    lua_pushboolean(L, a == Symbol(text));
    return 1;
}

int luaStringFilename(lua_State* L)
{
    String text;
    LuaReadText(L, 1, text);
    lua_settop(L, 0);
    PushText(L, text.FileName());
    return 1;
}

int luaStringPath(lua_State* L)
{
    String text;
    LuaReadText(L, 1, text);
    lua_settop(L, 0);
    PushText(L, text.Directory());
    return 1;
}

// In the order of the interface's list of the category.
const ScriptFunctionEntry kStringSymbolEntries[] = {
    {"UTF8Truncate", &luaUTF8Truncate},     {"UTF8Length", &luaUTF8Length},
    {"SymbolCompare", &luaSymbolCompare},   {"SymbolStringCompare", &luaSymbolStringCompare},
    {"StringFilename", &luaStringFilename}, {"StringPath", &luaStringPath},
};
} // namespace

extern const ScriptFunctionCategory kStringSymbolScriptFunctions = {
    50, nullptr, kStringSymbolEntries,
    static_cast<int32_t>(sizeof(kStringSymbolEntries) / sizeof(kStringSymbolEntries[0]))};
