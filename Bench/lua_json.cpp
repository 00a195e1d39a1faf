// The JSON bridge for script tables against RapidJSON: reading 20,000 objects (about 1.3 MB) into
// Lua tables (RapidJSON's DOM parse plus building the same tables from the DOM), and writing those
// tables as JSON (the engine's writer against walking them into a RapidJSON writer).

#include "resources/ResourcesStartUp.h"
#include "script/json/LuaJson.h"
#include "script/json/LuaJsonWriter.h"

#include "lua.hpp"

#include <benchmark/benchmark.h>
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cmath>
#include <cstdio>
#include <string>

namespace
{
constexpr int kObjects = 20000;

const std::string& Document()
{
    static const std::string sText = [] {
        std::string text = "[";
        char entry[256];
        for (int i = 0; i < kObjects; ++i)
        {
            std::snprintf(entry, sizeof(entry),
                          "%s{\"id\":%d,\"name\":\"item %d\",\"score\":%g,\"on\":%s,\"at\":[%g,%g]}", i ? "," : "", i,
                          i, i * 0.25, i % 2 ? "true" : "false", i * 1.5, -i * 0.5);
            text += entry;
        }
        return text + "]";
    }();
    return sText;
}

struct LuaJsonBenchState
{
    LuaJsonBenchState() : L(luaL_newstate())
    {
        StartUpToResources();
        luaL_openlibs(L);
    }
    ~LuaJsonBenchState() { lua_close(L); }
    lua_State* L;
};

// The tables LuaJson builds, from a RapidJSON value: numbers narrowed to floats, null array
// elements skipped, digit keys as numbers are not needed for this document.
void PushValue(lua_State* L, const rapidjson::Value& value)
{
    lua_checkstack(L, 4);
    switch (value.GetType())
    {
    case rapidjson::kNullType: lua_pushnil(L); break;
    case rapidjson::kFalseType: lua_pushboolean(L, 0); break;
    case rapidjson::kTrueType: lua_pushboolean(L, 1); break;
    case rapidjson::kNumberType: lua_pushnumber(L, static_cast<float>(value.GetDouble())); break;
    case rapidjson::kStringType: lua_pushlstring(L, value.GetString(), value.GetStringLength()); break;
    case rapidjson::kArrayType:
    {
        lua_newtable(L);
        int index = 0;
        for (const rapidjson::Value& element : value.GetArray())
        {
            if (element.IsNull())
                continue;
            PushValue(L, element);
            lua_rawseti(L, -2, ++index);
        }
        break;
    }
    case rapidjson::kObjectType:
        lua_newtable(L);
        for (const auto& member : value.GetObject())
        {
            lua_pushlstring(L, member.name.GetString(), member.name.GetStringLength());
            PushValue(L, member.value);
            lua_rawset(L, -3);
        }
        break;
    }
}

void BM_LuaJsonParse_Engine(benchmark::State& state)
{
    LuaJsonBenchState bench;
    const std::string& text = Document();
    LuaJson json(bench.L);
    for (auto _ : state)
    {
        if (!json.Parse(text.data(), text.size()))
            state.SkipWithError("parse failed");
        lua_settop(bench.L, 0);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_LuaJsonParse_Engine)->Unit(benchmark::kMillisecond);

void BM_LuaJsonParse_RapidJson(benchmark::State& state)
{
    LuaJsonBenchState bench;
    const std::string& text = Document();
    for (auto _ : state)
    {
        rapidjson::Document document;
        if (document.Parse(text.data(), text.size()).HasParseError())
            state.SkipWithError("parse failed");
        PushValue(bench.L, document);
        lua_settop(bench.L, 0);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_LuaJsonParse_RapidJson)->Unit(benchmark::kMillisecond);

// Writes the value at `index` as LuaJsonWriter decides arrays and objects.
void WriteValue(lua_State* L, int index, rapidjson::Writer<rapidjson::StringBuffer>& writer)
{
    switch (lua_type(L, index))
    {
    case LUA_TBOOLEAN: writer.Bool(lua_toboolean(L, index) != 0); break;
    case LUA_TNUMBER: writer.Double(lua_tonumber(L, index)); break;
    case LUA_TSTRING:
    {
        size_t length = 0;
        const char* text = lua_tolstring(L, index, &length);
        writer.String(text, static_cast<rapidjson::SizeType>(length));
        break;
    }
    case LUA_TTABLE:
    {
        lua_checkstack(L, 4);
        bool array = true;
        double expected = 1.0;
        lua_pushnil(L);
        while (lua_next(L, index))
        {
            lua_pop(L, 1);
            if (lua_type(L, -1) != LUA_TNUMBER || std::fabs(lua_tonumber(L, -1) - expected) > 1.1920929e-7)
            {
                lua_pop(L, 1);
                array = false;
                break;
            }
            expected += 1.0;
        }
        array ? writer.StartArray() : writer.StartObject();
        lua_pushnil(L);
        while (lua_next(L, index))
        {
            const int top = lua_gettop(L);
            if (!array)
            {
                size_t length = 0;
                const char* key = lua_tolstring(L, top - 1, &length);
                writer.Key(key, static_cast<rapidjson::SizeType>(length));
            }
            WriteValue(L, top, writer);
            lua_pop(L, 1);
        }
        array ? writer.EndArray() : writer.EndObject();
        break;
    }
    default: writer.Null(); break;
    }
}

void BM_LuaJsonWrite_Engine(benchmark::State& state)
{
    LuaJsonBenchState bench;
    LuaJson json(bench.L);
    json.Parse(Document().data(), Document().size());
    LuaJsonWriter writer;
    size_t bytes = 0;
    for (auto _ : state)
    {
        const String& text = writer.Write(bench.L, 1);
        bytes += text.length();
        if (text.empty())
            state.SkipWithError("write failed");
    }
    state.SetBytesProcessed(static_cast<int64_t>(bytes));
}
BENCHMARK(BM_LuaJsonWrite_Engine)->Unit(benchmark::kMillisecond);

void BM_LuaJsonWrite_RapidJson(benchmark::State& state)
{
    LuaJsonBenchState bench;
    LuaJson json(bench.L);
    json.Parse(Document().data(), Document().size());
    size_t bytes = 0;
    for (auto _ : state)
    {
        rapidjson::StringBuffer buffer;
        rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
        WriteValue(bench.L, 1, writer);
        bytes += buffer.GetSize();
        benchmark::DoNotOptimize(buffer.GetString());
    }
    state.SetBytesProcessed(static_cast<int64_t>(bytes));
}
BENCHMARK(BM_LuaJsonWrite_RapidJson)->Unit(benchmark::kMillisecond);
} // namespace
