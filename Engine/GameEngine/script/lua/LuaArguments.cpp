#include "script/lua/LuaArguments.h"

#include "script/host/ScriptError.h"
#include "script/lua/LuaTextSymbols.h"

#include "core/math/SaturatingConvert.h"
#include "core/math/Vector3.h"
#include "meta/MetaClassDescription.h"
#include "meta/MetaOperations.h"
#include "meta/MetaTypeDescriber.h"

#include "lua.hpp"

#include <cstring>

namespace
{
const char kSymbolMetatable[] = "SymbolMetaTable";
const char kVector3Metatable[] = "Vector3";

// True when the value at index is a full userdata of exactly size bytes whose metatable is the
// registry's metatable of that name.
bool IsUserdataOf(lua_State* L, int index, const char* metatable, size_t size)
{
    if (lua_type(L, index) != LUA_TUSERDATA || lua_rawlen(L, index) != size)
        return false;
    if (!lua_getmetatable(L, index))
        return false;
    luaL_getmetatable(L, metatable);
    const bool same = lua_rawequal(L, -1, -2) != 0;
    lua_pop(L, 2);
    return same;
}

String MetaText(void* pObj, MetaClassDescription* pType)
{
    String text;
    PerformMetaOperation(pObj, pType, nullptr, eMetaOpId_ToString, nullptr, &text);
    return text;
}

float FieldNumber(lua_State* L, int index, const char* key)
{
    lua_pushstring(L, key);
    lua_gettable(L, index);
    const float value = LuaReadNumber(L, -1);
    lua_pop(L, 1);
    return value;
}

// --- SymbolMetaTable ---------------------------------------------------------------------------

int luaSymbolEq(lua_State* L)
{
    const int top = lua_gettop(L);
    lua_pushboolean(L, GetSymbolFromLua(L, top - 1) == GetSymbolFromLua(L, top));
    return 1;
}

int luaSymbolConcat(lua_State* L)
{
    luaL_checktype(L, 2, LUA_TSTRING);
    Symbol symbol = GetSymbolFromLua(L, 1);
    size_t length = 0;
    const char* text = lua_tolstring(L, 2, &length);
    symbol.Concat(String(text, length).c_str());
    PushSymbol(L, symbol);
    return 1;
}

int luaSymbolMetaToString(lua_State* L)
{
    const Symbol symbol = GetSymbolFromLua(L, 1);
    lua_pushfstring(L, "symbol: \"%s\"", String(symbol.GetCRC()).c_str());
    return 1;
}

// --- Vector3 -----------------------------------------------------------------------------------

// The floats of a Vector3 userdata, or null.
Vector3* VectorAt(lua_State* L, int index)
{
    return IsVector3Userdata(L, index) ? static_cast<Vector3*>(lua_touserdata(L, index)) : nullptr;
}

// The component a one-character key names, or null.
float* Component(Vector3* v, lua_State* L, int keyIndex)
{
    if (v == nullptr || lua_type(L, keyIndex) != LUA_TSTRING)
        return nullptr;
    size_t length = 0;
    const char* key = lua_tolstring(L, keyIndex, &length);
    if (length != 1)
        return nullptr;
    switch (key[0])
    {
    case 'x': return &v->x;
    case 'y': return &v->y;
    case 'z': return &v->z;
    default: return nullptr;
    }
}

int luaVector3Index(lua_State* L)
{
    const float* component = Component(VectorAt(L, 1), L, 2);
    if (component == nullptr)
        lua_pushnil(L);
    else
        lua_pushnumber(L, *component);
    return 1;
}

int luaVector3NewIndex(lua_State* L)
{
    if (float* component = Component(VectorAt(L, 1), L, 2))
        *component = LuaReadNumber(L, 3);
    return 0;
}

// Both operands as vectors, or the Lua argument error for the first one that is not.
void CheckVectors(lua_State* L, Vector3*& a, Vector3*& b)
{
    a = VectorAt(L, 1);
    b = VectorAt(L, 2);
    const int bad = a == nullptr ? 1 : (b == nullptr ? 2 : 0);
    if (bad != 0)
        luaL_argerror(L, bad, lua_pushfstring(L, "%s expected, got %s", kVector3Metatable, luaL_typename(L, bad)));
}

int luaVector3Add(lua_State* L)
{
    Vector3* a = nullptr;
    Vector3* b = nullptr;
    CheckVectors(L, a, b);
    return PushVector3(L, Vector3{a->x + b->x, a->y + b->y, a->z + b->z}) != 0 ? 1 : 0;
}

int luaVector3Sub(lua_State* L)
{
    Vector3* a = nullptr;
    Vector3* b = nullptr;
    CheckVectors(L, a, b);
    return PushVector3(L, Vector3{a->x - b->x, a->y - b->y, a->z - b->z}) != 0 ? 1 : 0;
}

int luaVector3Mul(lua_State* L)
{
    Vector3* a = VectorAt(L, 1);
    Vector3* b = VectorAt(L, 2);
    if (a != nullptr && b != nullptr)
    {
        lua_pushnumber(L, a->x * b->x + a->y * b->y + a->z * b->z);
        return 1;
    }
    if (a != nullptr && lua_type(L, 2) == LUA_TNUMBER)
    {
        const float s = static_cast<float>(lua_tonumber(L, 2));
        PushVector3(L, Vector3{a->x * s, a->y * s, a->z * s});
        return 1;
    }
    if (b != nullptr && lua_type(L, 1) == LUA_TNUMBER)
    {
        const float s = static_cast<float>(lua_tonumber(L, 1));
        PushVector3(L, Vector3{b->x * s, b->y * s, b->z * s});
        return 1;
    }
    const int bad = a == nullptr && lua_type(L, 1) != LUA_TNUMBER ? 1 : 2;
    return luaL_argerror(L, bad, lua_pushfstring(L, "%s expected, got %s", kVector3Metatable, luaL_typename(L, bad)));
}

int luaVector3Unm(lua_State* L)
{
    Vector3* v = VectorAt(L, 1);
    if (v == nullptr)
        return luaL_argerror(L, 1, lua_pushfstring(L, "%s expected, got %s", kVector3Metatable, luaL_typename(L, 1)));
    PushVector3(L, Vector3{-v->x, -v->y, -v->z});
    return 1;
}

int luaVector3Eq(lua_State* L)
{
    const Vector3* a = VectorAt(L, 1);
    const Vector3* b = VectorAt(L, 2);
    bool equal = false;
    if (a != nullptr && b != nullptr)
    {
        const float dx = a->x - b->x;
        const float dy = a->y - b->y;
        const float dz = a->z - b->z;
        equal = dx * dx + dy * dy + dz * dz < 1e-8f;
    }
    lua_pushboolean(L, equal);
    return 1;
}

int luaVector3ToString(lua_State* L)
{
    Vector3* v = VectorAt(L, 1);
    if (v == nullptr)
        return 0;
    const String text = MetaText(v, GetMetaClassDescription<Vector3>());
    lua_pushlstring(L, text.c_str(), text.length());
    return 1;
}

void FillMetatable(lua_State* L, const char* name, const luaL_Reg* functions)
{
    luaL_newmetatable(L, name); // the existing one when the state made it already
    luaL_setfuncs(L, functions, 0);
    lua_pop(L, 1);
}
} // namespace

float LuaReadNumber(lua_State* L, int index)
{
    return static_cast<float>(lua_tonumberx(L, index, nullptr));
}

int32_t LuaReadInt(lua_State* L, int index)
{
    return SaturatingFloatToInt32(static_cast<double>(lua_tonumberx(L, index, nullptr)));
}

bool LuaReadBool(lua_State* L, int index)
{
    return lua_toboolean(L, index) != 0;
}

bool LuaIsString(lua_State* L, int index)
{
    return lua_isstring(L, index) != 0;
}

bool LuaReadText(lua_State* L, int index, String& out)
{
    const int type = lua_type(L, index);
    if (type != LUA_TSTRING && type != LUA_TNUMBER)
        return false;
    // A number is converted from a copy, so that it stays a number in its slot; a string is read
    // where it stands.
    const bool bNumber = type == LUA_TNUMBER;
    if (bNumber)
        lua_pushvalue(L, index);
    size_t length = 0;
    const char* text = lua_tolstring(L, bNumber ? -1 : index, &length);
    // Into the String's own block when that is large enough: a String read into again and again
    // takes no allocation. A text that cannot be held leaves it empty, never with its old text.
    if (!out.assign(text, length))
        out.clear();
    if (bNumber)
        lua_pop(L, 1);
    return true;
}

String LuaTextArgument(lua_State* L, int index)
{
    String text;
    if (lua_gettop(L) >= index)
        LuaReadText(L, index, text);
    return text;
}

void PushSymbol(lua_State* L, Symbol symbol)
{
    const uint64_t crc = symbol.GetCRC();
    void* block = lua_newuserdata(L, sizeof(crc));
    std::memcpy(block, &crc, sizeof(crc));
    luaL_setmetatable(L, kSymbolMetatable);
}

bool IsLuaSymbol(lua_State* L, int index)
{
    return IsUserdataOf(L, index, kSymbolMetatable, sizeof(uint64_t));
}

Symbol GetSymbolFromLua(lua_State* L, int index)
{
    // A string is hashed where it stands (nothing is converted); numbers go through their text.
    if (lua_type(L, index) == LUA_TSTRING)
    {
        size_t length = 0;
        const char* text = lua_tolstring(L, index, &length);
        return SymbolOfLuaText(text, length);
    }
    String text;
    if (LuaReadText(L, index, text))
        return Symbol(text);
    if (IsLuaSymbol(L, index))
    {
        uint64_t crc = 0;
        std::memcpy(&crc, lua_touserdata(L, index), sizeof(crc));
        return Symbol(crc);
    }
    LogScriptError(L, "expected a name, got %s", luaL_typename(L, index));
    return Symbol();
}

String LuaNameText(lua_State* L, int index)
{
    String text;
    if (LuaReadText(L, index, text))
        return text;
    if (IsLuaSymbol(L, index))
    {
        uint64_t crc = 0;
        std::memcpy(&crc, lua_touserdata(L, index), sizeof(crc));
        return String(Symbol(crc).AsString());
    }
    return String();
}

int PushVector3(lua_State* L, const Vector3& v)
{
    float* block = static_cast<float*>(lua_newuserdata(L, 3 * sizeof(float)));
    block[0] = v.x;
    block[1] = v.y;
    block[2] = v.z;
    luaL_setmetatable(L, kVector3Metatable);
    return lua_gettop(L);
}

bool IsVector3Userdata(lua_State* L, int index)
{
    return IsUserdataOf(L, index, kVector3Metatable, 3 * sizeof(float));
}

Vector3* GetVector3FromLua(lua_State* L, int index)
{
    const int slot = lua_absindex(L, index);
    const int type = lua_type(L, slot);
    if (type == LUA_TSTRING || type == LUA_TNUMBER || type == LUA_TTABLE)
    {
        Vector3 v;
        if (type == LUA_TTABLE)
        {
            v.x = FieldNumber(L, slot, "x");
            v.y = FieldNumber(L, slot, "y");
            v.z = FieldNumber(L, slot, "z");
        }
        else
        {
            String text;
            LuaReadText(L, slot, text);
            PerformMetaOperation(&v, GetMetaClassDescription<Vector3>(), nullptr, eMetaOpId_FromString, nullptr, &text);
        }
        PushVector3(L, v);
        lua_replace(L, slot);
    }
    if (Vector3* v = VectorAt(L, slot))
        return v;
    LogScriptError(L, "expected a Vector3, got %s", luaL_typename(L, slot));
    return nullptr;
}

bool GetVector3FromLuaCopy(lua_State* L, int index, Vector3& out)
{
    const Vector3* v = GetVector3FromLua(L, index);
    if (v == nullptr)
        return false;
    out = *v;
    return true;
}

const luaL_Reg* GetSymbolMetatableFields()
{
    static const luaL_Reg kSymbolFunctions[] = {{"__eq", &luaSymbolEq},
                                                {"__concat", &luaSymbolConcat},
                                                {"__tostring", &luaSymbolMetaToString},
                                                {nullptr, nullptr}};
    return kSymbolFunctions;
}

const luaL_Reg* GetVector3MetatableFields()
{
    static const luaL_Reg kVector3Functions[] = {
        {"__index", &luaVector3Index}, {"__newindex", &luaVector3NewIndex}, {"__add", &luaVector3Add},
        {"__sub", &luaVector3Sub},     {"__mul", &luaVector3Mul},           {"__unm", &luaVector3Unm},
        {"__eq", &luaVector3Eq},       {"__tostring", &luaVector3ToString}, {nullptr, nullptr}};
    return kVector3Functions;
}

void InstallValueMetatables(lua_State* L)
{
    FillMetatable(L, kSymbolMetatable, GetSymbolMetatableFields());
    FillMetatable(L, kVector3Metatable, GetVector3MetatableFields());
}
