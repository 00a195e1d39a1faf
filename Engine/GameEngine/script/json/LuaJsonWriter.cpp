#include "script/json/LuaJsonWriter.h"

#include "core/diag/Diagnostics.h"
#include "core/math/SaturatingConvert.h"
#include "core/text/Symbol.h"
#include "script/host/ScriptObject.h"
#include "script/lua/LuaArguments.h"

#include "lua.hpp"

#include "streams/MetaStream_JSONTextWriter.h"

#include <charconv>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

namespace
{
// Keys within this distance of the expected position still count as array indexes.
constexpr double kIndexTolerance = 1.1920929e-7;
constexpr const char kScriptObjectText[] = "#scriptObject:1";
// Containers open at once, as yajl's generator allows (it refuses the 128th).
constexpr int kMaxDepth = 127;

// How each byte goes into a JSON string: 0 as it is, 1 escaped, 2 the lead of a multi-byte
// UTF-8 sequence (checked, then copied), 3 never valid as a lead.
constexpr unsigned char ByteClass(unsigned byte)
{
    if (byte < 0x20 || byte == '"' || byte == '\\')
        return 1;
    if (byte < 0x80)
        return 0;
    if (byte < 0xC0 || byte >= 0xF8)
        return 3;
    return 2;
}

struct ByteClasses
{
    unsigned char of[256];
    constexpr ByteClasses() : of()
    {
        for (unsigned byte = 0; byte < 256; ++byte)
            of[byte] = ByteClass(byte);
    }
};
constexpr ByteClasses kByteClasses;

// The length of the UTF-8 sequence led by text[0] (a byte of class 2), 0 when the text ends
// before its continuation bytes or one of them is not 10xxxxxx. Like yajl, it takes overlong
// forms and surrogates.
size_t SequenceLength(const unsigned char* text, size_t left)
{
    const size_t length = text[0] < 0xE0 ? 2 : text[0] < 0xF0 ? 3 : 4;
    if (left < length)
        return 0;
    for (size_t i = 1; i < length; ++i)
        if ((text[i] >> 6) != 2)
            return 0;
    return length;
}

// The escape of a byte of class 1, into `out` (at least 6 bytes); its length.
size_t Escape(unsigned char byte, char* out)
{
    out[0] = '\\';
    switch (byte)
    {
    case '"': out[1] = '"'; return 2;
    case '\\': out[1] = '\\'; return 2;
    case '\b': out[1] = 'b'; return 2;
    case '\f': out[1] = 'f'; return 2;
    case '\n': out[1] = 'n'; return 2;
    case '\r': out[1] = 'r'; return 2;
    case '\t': out[1] = 't'; return 2;
    default:
    {
        constexpr const char kHex[] = "0123456789ABCDEF";
        std::memcpy(out + 1, "u00", 3);
        out[4] = kHex[byte >> 4];
        out[5] = kHex[byte & 0x0F];
        return 6;
    }
    }
}

uint32_t SlotOf(const void* table, uint32_t capacity)
{
    const uint64_t hash = (static_cast<uint64_t>(reinterpret_cast<uintptr_t>(table)) >> 3) * 0x9E3779B97F4A7C15ull;
    return static_cast<uint32_t>(hash >> 32) & (capacity - 1);
}

// One conversion: stops at the first refusal, whose reason it keeps.
struct Walk
{
    LuaJsonWriter& writer;
    lua_State* L;
    const char* pFailure = nullptr;
    // The text so far is mOutput[0, size); mOutput's length is the room written into.
    size_t size = 0;
    int depth = 0;

    bool Refuse(const char* reason)
    {
        if (!pFailure)
            pFailure = reason;
        return false;
    }

    // Room for `count` more bytes at Out(); false without memory.
    bool Reserve(size_t count)
    {
        const size_t room = writer.mOutput.length();
        if (room - size >= count)
            return true;
        const size_t wanted = size + count > room * 2 ? size + count : room * 2;
        if (wanted > String::kMaxLength || !writer.mOutput.resize(wanted < 256 ? 256 : wanted))
            return Refuse("out of memory");
        return true;
    }
    char* Out() { return writer.mOutput.data() + size; }

    bool Raw(const char* text, size_t length)
    {
        if (!Reserve(length))
            return false;
        std::memcpy(Out(), text, length);
        size += length;
        return true;
    }

    bool Char(char c)
    {
        if (!Reserve(1))
            return false;
        *Out() = c;
        ++size;
        return true;
    }

    bool Null() { return Raw("null", 4); }

    // Whether the table is written here for the first time in this conversion (false when it was
    // written already, or without memory, which is then the refusal).
    bool FirstVisit(const void* table)
    {
        LuaJsonWriter& w = writer;
        if ((w.mVisitedCount + 1) * 2 > w.mVisitedCapacity && !GrowVisited())
            return false;
        uint32_t slot = SlotOf(table, w.mVisitedCapacity);
        while (w.mpVisited[slot])
        {
            if (w.mpVisited[slot] == table)
                return false;
            slot = (slot + 1) & (w.mVisitedCapacity - 1);
        }
        w.mpVisited[slot] = table;
        ++w.mVisitedCount;
        return true;
    }

    bool GrowVisited()
    {
        LuaJsonWriter& w = writer;
        const uint32_t capacity = w.mVisitedCapacity ? w.mVisitedCapacity * 2 : 64;
        if (capacity == 0 || capacity > (1u << 30))
            return Refuse("out of memory");
        const void** slots = new (std::nothrow) const void*[capacity]();
        if (!slots)
            return Refuse("out of memory");
        for (uint32_t i = 0; i < w.mVisitedCapacity; ++i)
        {
            if (const void* table = w.mpVisited[i])
            {
                uint32_t slot = SlotOf(table, capacity);
                while (slots[slot])
                    slot = (slot + 1) & (capacity - 1);
                slots[slot] = table;
            }
        }
        delete[] w.mpVisited;
        w.mpVisited = slots;
        w.mVisitedCapacity = capacity;
        return true;
    }

    // A JSON string: runs that need no escape are copied whole.
    bool Text(const char* text, size_t length)
    {
        const unsigned char* bytes = reinterpret_cast<const unsigned char*>(text);
        if (!Reserve(length + 2))
            return false;
        *Out() = '"';
        ++size;
        size_t run = 0; // start of the bytes not copied yet
        size_t at = 0;
        while (at < length)
        {
            switch (kByteClasses.of[bytes[at]])
            {
            case 0: ++at; continue;
            case 2:
            {
                const size_t sequence = SequenceLength(bytes + at, length - at);
                if (!sequence)
                    return Refuse("string is not UTF-8");
                at += sequence;
                continue;
            }
            case 3: return Refuse("string is not UTF-8");
            default: break;
            }
            // Room for the run, the escape (at most 6) and what is left with its closing quote.
            if (!Reserve(at - run + 6 + (length - at) + 1))
                return false;
            std::memcpy(Out(), text + run, at - run);
            size += at - run;
            size += Escape(bytes[at], Out());
            run = ++at;
        }
        std::memcpy(Out(), text + run, length - run);
        size += length - run;
        *Out() = '"';
        ++size;
        return true;
    }

    bool Number(double value)
    {
        if (!std::isfinite(value))
            return Refuse("number without a JSON form (NaN or infinite)");
        if (!Reserve(JSONTextWriter::kMaxDoubleText))
            return false;
        const size_t length = JSONTextWriter::FormatDouble(value, Out());
        if (!length)
            return Refuse("number without a JSON form");
        size += length;
        return true;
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
        size_t length = 0;
        if (value == std::floor(value) && std::fabs(value) < 2147483648.0)
            length =
                static_cast<size_t>(std::to_chars(text, text + sizeof(text), SaturatingFloatToInt32(value)).ptr - text);
        else
            length = static_cast<size_t>(std::snprintf(text, sizeof(text), "%.9g", value));
        return Text(text, length);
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
            return Null();
        }
        if (!FirstVisit(lua_topointer(L, index)))
            return !pFailure && Null();
        if (!lua_checkstack(L, 4))
            return Refuse("tables nested too deeply");
        const bool array = IsArray(index);
        if (++depth > kMaxDepth)
            return Refuse("tables nested too deeply");
        if (!Char(array ? '[' : '{'))
            return false;
        bool first = true;
        lua_pushnil(L);
        while (lua_next(L, index))
        {
            const int top = lua_gettop(L);
            if ((!first && !Char(',')) || (!array && (!Key(top - 1) || !Char(':'))) || !Value(top))
            {
                lua_pop(L, 2);
                return false;
            }
            first = false;
            lua_pop(L, 1);
        }
        --depth;
        return Char(array ? ']' : '}');
    }

    bool Value(int index)
    {
        switch (lua_type(L, index))
        {
        case LUA_TBOOLEAN: return lua_toboolean(L, index) ? Raw("true", 4) : Raw("false", 5);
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
            return Null();
        default: return Null();
        }
    }
};
} // namespace

LuaJsonWriter::LuaJsonWriter() = default;

LuaJsonWriter::~LuaJsonWriter()
{
    delete[] mpVisited;
}

const String& LuaJsonWriter::Write(lua_State* L, int index)
{
    mOutput.clear();
    mError = String();
    index = lua_absindex(L, index);
    if (!lua_checkstack(L, 8))
    {
        mError = "too many values for the Lua stack";
        return mOutput;
    }
    const int top = lua_gettop(L);
    if (mVisitedCount)
        std::memset(mpVisited, 0, sizeof(*mpVisited) * mVisitedCapacity);
    mVisitedCount = 0;
    // The text is written into the whole block kept from the last conversion, cut to size after.
    mOutput.resize(mOutput.capacity());
    Walk walk{*this, L};
    const bool written = walk.Value(index);
    lua_settop(L, top);
    if (written)
        mOutput.resize(walk.size);
    else
    {
        mOutput.clear();
        mError = walk.pFailure;
        EngineLog(LogLevel::Ordinary, "ScriptError", "JSON not written: %s\n", walk.pFailure);
    }
    return mOutput;
}
