#include "script/LuaJsonWriter.h"

#include "core/diag/Diagnostics.h"
#include "core/text/Symbol.h"
#include "script/LuaArguments.h"
#include "script/ScriptObject.h"

#include "lua.hpp"

#include <yajl/yajl_gen.h>

#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <new>

namespace
{
// Keys within this distance of the expected position still count as array indexes.
constexpr double kIndexTolerance = 1.1920929e-7;
constexpr const char kScriptObjectText[] = "#scriptObject:1";

const char* GeneratorFailure(yajl_gen_status status)
{
    switch (status)
    {
    case yajl_gen_keys_must_be_strings: return "object key is not a string";
    case yajl_max_depth_exceeded: return "tables nested too deeply";
    case yajl_gen_invalid_number: return "number without a JSON form";
    case yajl_gen_invalid_string: return "string is not UTF-8";
    case yajl_gen_no_buf: return "out of memory";
    default: return "generator refused the value";
    }
}

// "%g" of the value. Whole numbers below 10^6 in magnitude come out as their plain digits under
// "%g" (six significant digits), so they skip the general formatter.
int FormatNumber(double value, char* text, size_t size)
{
    if (value == std::floor(value) && std::fabs(value) < 1e6 && !(value == 0.0 && std::signbit(value)))
    {
        char digits[8];
        int32_t magnitude = static_cast<int32_t>(std::fabs(value));
        int count = 0;
        do
        {
            digits[count++] = static_cast<char>('0' + magnitude % 10);
            magnitude /= 10;
        } while (magnitude);
        int length = 0;
        if (value < 0)
            text[length++] = '-';
        while (count)
            text[length++] = digits[--count];
        text[length] = '\0';
        return length;
    }
    return std::snprintf(text, size, "%g", value);
}

// One conversion: stops at the first refusal, whose reason it keeps.
struct Walk
{
    LuaJsonWriter& writer;
    lua_State* L;
    const char* pFailure = nullptr;

    bool Check(yajl_gen_status status)
    {
        if (status != yajl_gen_status_ok && !pFailure)
            pFailure = GeneratorFailure(status);
        return pFailure == nullptr;
    }

    bool Refuse(const char* reason)
    {
        if (!pFailure)
            pFailure = reason;
        return false;
    }

    bool Text(const char* text, size_t length)
    {
        return Check(yajl_gen_string(writer.mGenerator, reinterpret_cast<const unsigned char*>(text), length));
    }

    bool Number(double value)
    {
        if (!std::isfinite(value))
            return Refuse("number without a JSON form (NaN or infinite)");
        char text[32];
        const int length = FormatNumber(value, text, sizeof(text));
        return Check(yajl_gen_number(writer.mGenerator, text, static_cast<size_t>(length)));
    }

    bool Symbol(const ::Symbol& symbol)
    {
        char text[32];
        const int length = std::snprintf(text, sizeof(text), "#symbol:%016" PRIX64, symbol.GetCRC());
        return Text(text, static_cast<size_t>(length));
    }

    // An object key: text as it is, a number as its text (whole numbers of 32 bits in decimal, so
    // they read back as number keys); other keys have no JSON form.
    bool Key(int index)
    {
        if (lua_type(L, index) == LUA_TSTRING)
        {
            size_t length = 0;
            const char* text = lua_tolstring(L, index, &length);
            return Text(text, length);
        }
        if (lua_type(L, index) != LUA_TNUMBER)
            return Refuse("object key is neither text nor a number");
        const double value = lua_tonumber(L, index);
        char text[32];
        const int length = value == std::floor(value) && std::fabs(value) < 2147483648.0
                               ? std::snprintf(text, sizeof(text), "%" PRId32, static_cast<int32_t>(value))
                               : std::snprintf(text, sizeof(text), "%.9g", value);
        return Text(text, static_cast<size_t>(length));
    }

    // Whether the table at `index` has keys 1, 2, 3, ... in traversal order (or none).
    bool IsArray(int index)
    {
        double expected = 1.0;
        lua_pushnil(L);
        while (lua_next(L, index))
        {
            lua_pop(L, 1);
            if (lua_type(L, -1) != LUA_TNUMBER || std::fabs(lua_tonumber(L, -1) - expected) > kIndexTolerance)
            {
                lua_pop(L, 1);
                return false;
            }
            expected += 1.0;
        }
        return true;
    }

    bool Table(int index)
    {
        if (IsScriptObjectTable(L, index))
        {
            // A proxy whose script object is gone (or whose userdata is no script object) writes null.
            if (GetScriptObjectFromLua(L, index, true))
                return Text(kScriptObjectText, sizeof(kScriptObjectText) - 1);
            return Check(yajl_gen_null(writer.mGenerator));
        }
        bool first = false;
        try
        {
            first = writer.mVisited.insert(lua_topointer(L, index)).second;
        }
        catch (const std::bad_alloc&)
        {
            return Refuse("out of memory");
        }
        if (!first)
            return Check(yajl_gen_null(writer.mGenerator));
        if (!lua_checkstack(L, 4))
            return Refuse("tables nested too deeply");
        const bool array = IsArray(index);
        if (!Check(array ? yajl_gen_array_open(writer.mGenerator) : yajl_gen_map_open(writer.mGenerator)))
            return false;
        lua_pushnil(L);
        while (lua_next(L, index))
        {
            const int top = lua_gettop(L);
            if ((!array && !Key(top - 1)) || !Value(top))
            {
                lua_pop(L, 2);
                return false;
            }
            lua_pop(L, 1);
        }
        return Check(array ? yajl_gen_array_close(writer.mGenerator) : yajl_gen_map_close(writer.mGenerator));
    }

    bool Value(int index)
    {
        switch (lua_type(L, index))
        {
        case LUA_TBOOLEAN: return Check(yajl_gen_bool(writer.mGenerator, lua_toboolean(L, index)));
        case LUA_TNUMBER: return Number(lua_tonumber(L, index));
        case LUA_TSTRING:
        {
            size_t length = 0;
            const char* text = lua_tolstring(L, index, &length);
            return Text(text, length);
        }
        case LUA_TTABLE: return Table(index);
        case LUA_TUSERDATA:
            if (IsLuaSymbol(L, index))
                return Symbol(GetSymbolFromLua(L, index));
            return Check(yajl_gen_null(writer.mGenerator));
        default: return Check(yajl_gen_null(writer.mGenerator));
        }
    }
};
} // namespace

LuaJsonWriter::LuaJsonWriter() : mGenerator(yajl_gen_alloc(nullptr))
{
    if (mGenerator)
    {
        yajl_gen_config(mGenerator, yajl_gen_beautify, 0);
        yajl_gen_config(mGenerator, yajl_gen_validate_utf8, 1);
    }
}

LuaJsonWriter::~LuaJsonWriter()
{
    if (mGenerator)
        yajl_gen_free(mGenerator);
}

const String& LuaJsonWriter::Write(lua_State* L, int index)
{
    mOutput.resize(0); // keeps the block for the next conversion
    mError = String();
    if (!mGenerator)
    {
        mError = "out of memory";
        return mOutput;
    }
    index = lua_absindex(L, index);
    // A conversion cut short (a refusal, or a Lua error) leaves the generator mid-document.
    yajl_gen_reset(mGenerator, nullptr);
    yajl_gen_clear(mGenerator);
    if (!lua_checkstack(L, 8))
    {
        mError = "too many values for the Lua stack";
        return mOutput;
    }
    const int top = lua_gettop(L);
    mVisited.clear();
    Walk walk{*this, L};
    if (walk.Value(index))
    {
        const unsigned char* buffer = nullptr;
        size_t length = 0;
        yajl_gen_get_buf(mGenerator, &buffer, &length);
        if (!mOutput.assign(reinterpret_cast<const char*>(buffer), length))
            mError = "out of memory";
    }
    else
    {
        mError = walk.pFailure;
        EngineLog(0, "ScriptError", "JSON not written: %s\n", walk.pFailure);
    }
    lua_settop(L, top);
    mVisited.clear();
    yajl_gen_clear(mGenerator);
    return mOutput;
}
