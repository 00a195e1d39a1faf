// Symbols, 64-bit numbers as decimal and hexadecimal text, and two digests of texts, for scripts.

#include "script/functions/EngineServiceScriptFunctions.h"

#include "script/lua/LuaArguments.h"

#include "core/hashing/CRC.h"
#include "core/hashing/HMAC.h"
#include "core/text/Base64.h"
#include "core/text/String.h"

#include "lua.hpp"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{
constexpr size_t kHashKeyLength = 64;

// Any 64 hexadecimal digits serve; deployments set their own with SetScriptHashKey.
char sHashKey[kHashKeyLength + 1] = "5be0c1a7d2f4983e6a0b7c1d9e2f40a3b6c8d1e7f0a2b4c6d8e0f1a3b5c7d9e1";

// The bytes of a string argument without copying them; any other value is read through a copy of
// its text. Answers the length; the text stays valid while the argument stays on the stack or in
// `holder`.
size_t ArgumentBytes(lua_State* L, int index, const char*& bytes, String& holder)
{
    size_t length = 0;
    if (lua_type(L, index) == LUA_TSTRING)
    {
        bytes = lua_tolstring(L, index, &length);
        return length;
    }
    LuaReadText(L, index, holder);
    bytes = holder.c_str();
    return holder.length();
}

uint64_t ReadUnsigned(lua_State* L, int index, int radix)
{
    String text;
    LuaReadText(L, index, text);
    return strtoull(text.c_str(), nullptr, radix);
}
} // namespace

bool SetScriptHashKey(const char* text, size_t length)
{
    if (text == nullptr || length != kHashKeyLength)
        return false;
    for (size_t i = 0; i < length; ++i)
        if (!isxdigit(static_cast<unsigned char>(text[i])))
            return false;
    memcpy(sHashKey, text, length);
    return true;
}

int luaStringToSymbol(lua_State* L)
{
    String holder;
    const char* bytes = nullptr;
    ArgumentBytes(L, 1, bytes, holder);
    // As every Symbol of a text: up to its first zero byte.
    const Symbol symbol(bytes);
    lua_settop(L, 0);
    PushSymbol(L, symbol);
    return 1;
}

// Symbols keep no text: the result is always empty.
int luaSymbolToString(lua_State* L)
{
    (void)GetSymbolFromLua(L, 1);
    lua_settop(L, 0);
    lua_pushliteral(L, "");
    return 1;
}

int luaSymbolToCRC(lua_State* L)
{
    const Symbol symbol = GetSymbolFromLua(L, 1);
    lua_settop(L, 0);
    String text;
    String::FromUInt64Radix(text, symbol.GetCRC(), 10);
    lua_pushlstring(L, text.c_str(), text.length());
    return 1;
}

int luaCRCToSymbol(lua_State* L)
{
    const uint64_t value = ReadUnsigned(L, 1, 10);
    lua_settop(L, 0);
    PushSymbol(L, Symbol(value));
    return 1;
}

int luaBase64ToSymbol(lua_State* L)
{
    String holder;
    const char* bytes = nullptr;
    const size_t length = ArgumentBytes(L, 1, bytes, holder);
    // Eight bytes are exactly twelve characters of base64; no other length can give them.
    uint8_t decoded[9];
    uint32_t decodedLength = 0;
    const bool eight = length == 12 && Base64DecodeTo(bytes, 12, decoded, &decodedLength) && decodedLength == 8;
    lua_settop(L, 0);
    if (!eight)
    {
        lua_pushnil(L);
        return 1;
    }
    uint64_t value = 0;
    for (int i = 0; i < 8; ++i)
        value = (value << 8) | decoded[i];
    PushSymbol(L, Symbol(value));
    return 1;
}

int luaHex64ToDec(lua_State* L)
{
    const uint64_t value = ReadUnsigned(L, 1, 16);
    lua_settop(L, 0);
    char text[24];
    snprintf(text, sizeof(text), "%llu", static_cast<unsigned long long>(value));
    lua_pushstring(L, text);
    return 1;
}

int luaKorvathHashString(lua_State* L)
{
    String holder;
    const char* bytes = nullptr;
    const size_t length = ArgumentBytes(L, 1, bytes, holder);
    uint8_t mac[SHA256_DIGEST_SIZE];
    HmacSha256(sHashKey, kHashKeyLength, bytes, static_cast<uint32_t>(length), mac, sizeof(mac));
    lua_settop(L, 0);
    const String text = String::ToHex(mac, sizeof(mac));
    lua_pushlstring(L, text.c_str(), text.length());
    return 1;
}

// The CRC-32 of up to four texts joined, as a signed 32-bit value in a script number.
int luagic(lua_State* L)
{
    uint32_t crc = 0;
    for (int index = 1; index <= 4; ++index)
    {
        String holder;
        const char* bytes = nullptr;
        const size_t length = ArgumentBytes(L, index, bytes, holder);
        crc = CRC32(crc, bytes, static_cast<uint32_t>(length));
    }
    lua_settop(L, 0);
    lua_pushnumber(L, static_cast<lua_Number>(static_cast<int32_t>(crc)));
    return 1;
}
