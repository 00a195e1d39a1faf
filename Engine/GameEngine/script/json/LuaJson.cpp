#include "script/json/LuaJson.h"

#include "core/text/Symbol.h"
#include "script/lua/LuaArguments.h"

#include "lua.hpp"

#include <yajl/yajl_parse.h>

#include <cstdlib>
#include <cstring>
#include <exception>

namespace
{
constexpr char kSymbolPrefix[] = "#symbol:";
constexpr size_t kSymbolPrefixLength = sizeof(kSymbolPrefix) - 1;
constexpr size_t kMaxSymbolDigits = 16;
// A value pushes at most a key, itself and a spare slot for the conversions.
constexpr int kStackPerValue = 3;

// The state of one Parse, handed to the callbacks. A Lua error raised inside a callback (memory)
// must not unwind through the parser's C frames: it is caught here, the parse is stopped, and it
// continues once the parser has been freed.
struct Reader
{
    LuaJson* pJson = nullptr;
    int32_t depth = 0;
    const char* pReason = nullptr; // why we stopped the parse, when we did
    std::exception_ptr luaError;
};

Reader& R(void* context)
{
    return *static_cast<Reader*>(context);
}

int Stop(Reader& reader, const char* reason)
{
    reader.pReason = reason;
    return 0;
}

int32_t TopState(const LuaJson& json)
{
    return json.mStates[json.mStates.GetSize() - 1];
}

// Before a value: an array element's key is the array's length + 1.
bool BeforeValue(Reader& reader)
{
    LuaJson& json = *reader.pJson;
    lua_State* L = json.mpState;
    if (!lua_checkstack(L, kStackPerValue))
        return Stop(reader, "too many values for the Lua stack");
    if (TopState(json) == LuaJson::kInArray)
    {
        lua_pushnumber(L, static_cast<lua_Number>(lua_rawlen(L, -1) + 1));
        if (!json.mStates.Push(LuaJson::kValueExpected))
            return Stop(reader, "out of memory");
    }
    return true;
}

// After a value (or a finished table): it goes into the table below it, if any.
void AfterValue(LuaJson& json)
{
    json.mStates.RemoveLast();
    const int32_t top = TopState(json);
    if (top == LuaJson::kInArray || top == LuaJson::kInObject)
        lua_rawset(json.mpState, -3);
}

// Runs a callback's Lua work, keeping a Lua error from the parser's frames.
template <class Work>
int Guarded(void* context, Work&& work)
{
    Reader& reader = R(context);
    try
    {
        return work(reader) ? 1 : 0;
    }
    catch (...)
    {
        reader.luaError = std::current_exception();
        return Stop(reader, "Lua error");
    }
}

int OnNull(void* context)
{
    return Guarded(context, [](Reader& reader) {
        if (!BeforeValue(reader))
            return false;
        lua_pushnil(reader.pJson->mpState);
        AfterValue(*reader.pJson);
        return true;
    });
}

int OnBoolean(void* context, int value)
{
    return Guarded(context, [value](Reader& reader) {
        if (!BeforeValue(reader))
            return false;
        lua_pushboolean(reader.pJson->mpState, value);
        AfterValue(*reader.pJson);
        return true;
    });
}

// A JSON integer (no fraction, no exponent) must fit in 32 bits.
bool IntegerInRange(const char* text, size_t length)
{
    size_t i = 0;
    const bool negative = length > 0 && text[0] == '-';
    if (negative)
        ++i;
    int64_t value = 0;
    for (; i < length; ++i)
    {
        value = value * 10 + (text[i] - '0');
        if (value > int64_t(INT32_MAX) + 1)
            return false;
    }
    return negative || value <= INT32_MAX;
}

int OnNumber(void* context, const char* text, size_t length)
{
    return Guarded(context, [text, length](Reader& reader) {
        const bool integer = std::memchr(text, '.', length) == nullptr && std::memchr(text, 'e', length) == nullptr &&
                             std::memchr(text, 'E', length) == nullptr;
        if (integer && !IntegerInRange(text, length))
            return Stop(reader, "integer outside the 32-bit range") != 0;
        const String copy(text, length); // strtod needs the terminating zero
        const float value = static_cast<float>(std::strtod(copy.c_str(), nullptr));
        if (!BeforeValue(reader))
            return false;
        lua_pushnumber(reader.pJson->mpState, value);
        AfterValue(*reader.pJson);
        return true;
    });
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// "#symbol:" and up to sixteen hexadecimal digits (none gives the empty symbol).
bool ReadSymbolText(const char* text, size_t length, Symbol* pOut)
{
    if (length < kSymbolPrefixLength || std::memcmp(text, kSymbolPrefix, kSymbolPrefixLength) != 0 ||
        length - kSymbolPrefixLength > kMaxSymbolDigits)
        return false;
    uint64_t value = 0;
    for (size_t i = kSymbolPrefixLength; i < length; ++i)
    {
        const int digit = HexDigit(text[i]);
        if (digit < 0)
            return false;
        value = (value << 4) | static_cast<uint64_t>(digit);
    }
    *pOut = Symbol(value);
    return true;
}

int OnString(void* context, const unsigned char* bytes, size_t length)
{
    return Guarded(context, [bytes, length](Reader& reader) {
        const char* text = reinterpret_cast<const char*>(bytes);
        if (!BeforeValue(reader))
            return false;
        lua_State* L = reader.pJson->mpState;
        Symbol symbol;
        if (ReadSymbolText(text, length, &symbol))
            PushSymbol(L, symbol);
        else
            lua_pushlstring(L, text, length);
        AfterValue(*reader.pJson);
        return true;
    });
}

// A key of decimal digits only that fits in 32 bits is a number (the empty key is 0).
bool ReadDigitKey(const char* text, size_t length, int32_t* pOut)
{
    int64_t value = 0;
    for (size_t i = 0; i < length; ++i)
    {
        if (text[i] < '0' || text[i] > '9')
            return false;
        value = value * 10 + (text[i] - '0');
        if (value > INT32_MAX)
            return false;
    }
    *pOut = static_cast<int32_t>(value);
    return true;
}

int OnMapKey(void* context, const unsigned char* bytes, size_t length)
{
    return Guarded(context, [bytes, length](Reader& reader) {
        const char* text = reinterpret_cast<const char*>(bytes);
        lua_State* L = reader.pJson->mpState;
        if (!lua_checkstack(L, kStackPerValue))
            return Stop(reader, "too many values for the Lua stack") != 0;
        int32_t number = 0;
        if (ReadDigitKey(text, length, &number))
            lua_pushnumber(L, static_cast<lua_Number>(number));
        else
            lua_pushlstring(L, text, length);
        if (!reader.pJson->mStates.Push(LuaJson::kValueExpected))
            return Stop(reader, "out of memory") != 0;
        return true;
    });
}

int OpenTable(void* context, int32_t state)
{
    return Guarded(context, [state](Reader& reader) {
        if (++reader.depth > LuaJson::kMaxDepth)
            return Stop(reader, "nesting too deep") != 0;
        if (!BeforeValue(reader))
            return false;
        lua_newtable(reader.pJson->mpState);
        if (!reader.pJson->mStates.Push(state))
            return Stop(reader, "out of memory") != 0;
        return true;
    });
}

int CloseTable(void* context)
{
    return Guarded(context, [](Reader& reader) {
        --reader.depth;
        reader.pJson->mStates.RemoveLast(); // the table's own state
        AfterValue(*reader.pJson);          // the expected-value state below it; stores the table
        return true;
    });
}

int OnStartMap(void* context)
{
    return OpenTable(context, LuaJson::kInObject);
}

int OnStartArray(void* context)
{
    return OpenTable(context, LuaJson::kInArray);
}

// Every number arrives as text, so that integers can be range-checked and the rest narrowed.
const yajl_callbacks kCallbacks = {
    OnNull, OnBoolean, nullptr, nullptr, OnNumber, OnString, OnStartMap, OnMapKey, CloseTable, OnStartArray, CloseTable,
};

// Frees the parser however Parse is left.
struct ParserOwner
{
    yajl_handle handle;
    ~ParserOwner()
    {
        if (handle)
            yajl_free(handle);
    }
};
} // namespace

bool LuaJson::Parse(const String& text)
{
    return Parse(text.c_str(), text.length());
}

bool LuaJson::Parse(const char* text, size_t length)
{
    mError = String();
    mStates.Truncate(0);
    if (!mStates.Push(kRoot) || !mStates.Push(kValueExpected))
    {
        mError = "out of memory";
        return false;
    }
    Reader reader;
    reader.pJson = this;
    ParserOwner parser{yajl_alloc(&kCallbacks, nullptr, &reader)};
    if (!parser.handle)
    {
        mError = "out of memory";
        return false;
    }
    yajl_config(parser.handle, yajl_allow_comments, 1);
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(text);
    yajl_status status = yajl_parse(parser.handle, bytes, length);
    if (status == yajl_status_ok)
        status = yajl_complete_parse(parser.handle);
    if (reader.luaError)
        std::rethrow_exception(reader.luaError); // the parser is freed on the way out
    if (status == yajl_status_ok)
        return true;
    if (reader.pReason)
    {
        mError = reader.pReason;
    }
    else if (unsigned char* message = yajl_get_error(parser.handle, 1, bytes, length))
    {
        mError = reinterpret_cast<const char*>(message);
        yajl_free_error(parser.handle, message);
    }
    return false;
}
