#include "script/lua/LuaRecords.h"

#include "script/host/ScriptError.h"
#include "script/lua/LuaArguments.h"

#include "core/math/Color.h"
#include "core/math/Quaternion.h"
#include "core/math/TRange.h"
#include "core/math/Vector2.h"
#include "core/math/Vector3.h"
#include "core/object/DlgObjID.h"
#include "core/text/Symbol.h"
#include "meta/MetaClassDescription.h"
#include "meta/MetaOperations.h"
#include "meta/MetaTypeDescriber.h"

#include "lua.hpp"

#include <cstdio>
#include <cstring>

namespace
{
const char kDlgIdPrefix[] = "dlg_id: ";

const char* const kXY[] = {"x", "y"};
const char* const kXYZW[] = {"x", "y", "z", "w"};
const char* const kRGBA[] = {"r", "g", "b", "a"};
const char* const kMinMax[] = {"min", "max"};

// The decimal digits after the prefix as an unsigned 64-bit value; false when there are none, when
// anything else follows, or when they do not fit.
bool ParseId(const char* digits, size_t length, uint64_t& value)
{
    if (length == 0)
        return false;
    value = 0;
    for (size_t i = 0; i < length; ++i)
    {
        const unsigned digit = static_cast<unsigned char>(digits[i]) - '0';
        if (digit > 9 || value > (UINT64_MAX - digit) / 10)
            return false;
        value = value * 10 + digit;
    }
    return true;
}

int ToStringCallback(lua_State* L)
{
    luaL_tolstring(L, 1, nullptr);
    return 1;
}
} // namespace

int PushFloatFields(lua_State* L, const char* const* names, const float* values, int count)
{
    lua_createtable(L, 0, count);
    for (int i = 0; i < count; ++i)
    {
        lua_pushnumber(L, values[i]);
        lua_setfield(L, -2, names[i]);
    }
    return lua_gettop(L);
}

bool ReadFloatFields(lua_State* L, int index, const char* const* names, float* values, int count, const char* what)
{
    index = lua_absindex(L, index);
    if (!lua_istable(L, index))
    {
        LogScriptError(L, "expected a %s table, got %s", what, luaL_typename(L, index));
        return false;
    }
    for (int i = 0; i < count; ++i)
    {
        lua_getfield(L, index, names[i]);
        values[i] = LuaReadNumber(L, -1);
        lua_pop(L, 1);
    }
    return true;
}

int PushVector2(lua_State* L, const Vector2& v)
{
    const float values[] = {v.x, v.y};
    return PushFloatFields(L, kXY, values, 2);
}

int PushQuaternion(lua_State* L, const Quaternion& q)
{
    const float values[] = {q.x, q.y, q.z, q.w};
    return PushFloatFields(L, kXYZW, values, 4);
}

int PushColor(lua_State* L, const Color& c)
{
    const float values[] = {c.r, c.g, c.b, c.a};
    return PushFloatFields(L, kRGBA, values, 4);
}

int PushFloatRange(lua_State* L, const TRange<float>& r)
{
    const float values[] = {r.min, r.max};
    return PushFloatFields(L, kMinMax, values, 2);
}

bool GetVector2FromLua(lua_State* L, int index, Vector2& out)
{
    if (IsVector3Userdata(L, index))
    {
        const Vector3& v = *static_cast<const Vector3*>(lua_touserdata(L, index));
        out = Vector2{v.x, v.y};
        return true;
    }
    float values[2];
    if (!ReadFloatFields(L, index, kXY, values, 2, "Vector2"))
        return false;
    out = Vector2{values[0], values[1]};
    return true;
}

bool GetQuaternionFromLua(lua_State* L, int index, Quaternion& out)
{
    String text;
    if (LuaReadText(L, index, text))
        return PerformMetaOperation(&out, GetMetaClassDescription<Quaternion>(), nullptr, eMetaOpId_FromString, nullptr,
                                    &text) == eMetaOp_Succeed;
    float values[4];
    if (!ReadFloatFields(L, index, kXYZW, values, 4, "Quaternion"))
        return false;
    out = Quaternion{values[0], values[1], values[2], values[3]};
    return true;
}

bool GetColorFromLua(lua_State* L, int index, Color& out)
{
    float values[4];
    if (!ReadFloatFields(L, index, kRGBA, values, 4, "Color"))
        return false;
    out = Color{values[0], values[1], values[2], values[3]};
    return true;
}

bool GetFloatRangeFromLua(lua_State* L, int index, TRange<float>& out)
{
    float values[2];
    if (!ReadFloatFields(L, index, kMinMax, values, 2, "range"))
        return false;
    out.min = values[0];
    out.max = values[1];
    return true;
}

int32_t GetEnumFromLuaNumber(lua_State* L, int index)
{
    if (lua_type(L, index) == LUA_TNUMBER)
    {
        const lua_Number n = lua_tonumber(L, index);
        for (int32_t value = 0; value < 4; ++value)
            if (n == static_cast<lua_Number>(value))
                return value + 1;
    }
    LogScriptError(L, "expected a number from 0 to 3");
    return 0;
}

void PushSymbolText(lua_State* L, const DlgObjID& id)
{
    // Formatted whole on the stack: Lua makes one string of it, and nothing is allocated.
    char text[sizeof(kDlgIdPrefix) + 24];
    const int n =
        std::snprintf(text, sizeof text, "%s%llu", kDlgIdPrefix, static_cast<unsigned long long>(id.mID.GetCRC()));
    lua_pushlstring(L, text, n > 0 ? static_cast<size_t>(n) : 0);
}

int GetSymbolFromLuaExt(lua_State* L, int index, DlgObjID& id, Symbol& symbol)
{
    if (IsLuaSymbol(L, index))
    {
        symbol = GetSymbolFromLua(L, index);
        return 2;
    }
    String text;
    if (!LuaReadText(L, index, text) || text.length() == 0)
        return 0;
    const size_t prefix = sizeof(kDlgIdPrefix) - 1;
    if (text.length() >= prefix && std::memcmp(text.c_str(), kDlgIdPrefix, prefix) == 0)
    {
        uint64_t value = 0;
        if (!ParseId(text.c_str() + prefix, text.length() - prefix, value))
            return 0;
        id = DlgObjID(Symbol(value));
        return 1;
    }
    symbol = Symbol(text);
    return 2;
}

String LuaValueToString(lua_State* L, int index)
{
    String text;
    if (lua_type(L, index) == LUA_TSTRING)
    {
        LuaReadText(L, index, text);
        return text;
    }
    index = lua_absindex(L, index);
    if (!lua_checkstack(L, 3))
        return text;
    lua_pushcfunction(L, &ToStringCallback);
    lua_pushvalue(L, index);
    if (lua_pcall(L, 1, 1, 0) == LUA_OK && lua_type(L, -1) == LUA_TSTRING)
        LuaReadText(L, -1, text);
    lua_pop(L, 1);
    return text;
}
