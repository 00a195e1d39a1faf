// Script files read through the resource locations: plain and enciphered texts and chunks, the rich
// error of a syntax error, files refused before they are read, and the calls that run scripts.

#include "../ScriptTestSupport.h"

#include "address/ResourceConcreteLocation.h"
#include "script/host/ScriptManagerState.h"
#include "streams/Blowfish.h"
#include "streams/DataStream.h"

#include <cstring>
#include <utility>
#include <vector>

namespace
{

// The bytes of a chunk compiled by this build.
std::string CompileChunk(const char* source)
{
    lua_State* L = luaL_newstate();
    std::string bytes;
    if (luaL_loadstring(L, source) == LUA_OK)
    {
        lua_dump(
            L,
            [](lua_State*, const void* p, size_t size, void* out) {
                static_cast<std::string*>(out)->append(static_cast<const char*>(p), size);
                return 0;
            },
            &bytes);
    }
    lua_close(L);
    return bytes;
}

// The signature, then the body enciphered in whole 8-byte blocks with the shared cipher.
std::string Encipher(const char* signature, std::string body)
{
    Blowfish::GetGlobal()->EncryptBuffer(body.data(), static_cast<uint32_t>(body.size() & ~size_t(7)));
    return std::string(signature, 4) + body;
}

class EncipheredScriptTest : public ScriptStateTest
{
protected:
    void SetUp() override
    {
        Blowfish::GetGlobal()->SetKey(Blowfish::kDefaultLegacyKey);
        ScriptStateTest::SetUp();
    }
};

// A stream that claims a size and holds nothing; the test location opens it for every name.
class SizedStream : public DataStream
{
public:
    explicit SizedStream(uint64_t size)
        : DataStream(ResourceAddress(Symbol("sized"), ResourceAddress::eScheme_Memory)), mSize(size)
    {
    }
    bool ReadBlocking(DataStreamOp& op) override
    {
        ++mReads;
        op.mProcessed = 0;
        return false;
    }
    bool WriteBlocking(DataStreamOp&) override { return false; }
    void GetInfo(DataStreamInfo& info, uint32_t) override { info.mSize = mSize; }
    uint64_t mSize;
    int mReads = 0;
};

class SizedLocation : public ResourceConcreteLocation
{
public:
    explicit SizedLocation(uint64_t size)
        : ResourceConcreteLocation(Symbol("sized location")), mpStream(new SizedStream(size))
    {
    }
    ResourceAddress GetAddress() override { return ResourceAddress(Symbol("sized"), ResourceAddress::eScheme_Memory); }
    bool HasResource(const Symbol& name) override { return name == Symbol("huge.lua"); }
    Ptr<DataStream> Open(const Symbol&, ResourceOpenMode, ResourceDisposition) override
    {
        return Ptr<DataStream>(mpStream.Get());
    }
    Ptr<SizedStream> mpStream;
};

struct FileCase
{
    const char* file;
    std::string bytes;
    const char* expected;
};

} // namespace

TEST_F(EncipheredScriptTest, EveryKindOfFileRunsAsItsText)
{
    const std::string source = "result = 'same text' .. string.rep('x', 3)";
    std::string compiled = CompileChunk("result = 'same text' .. string.rep('x', 3)");
    // Enciphered chunks carry their own signature in place of Lua's.
    const std::string compiledBody = compiled.substr(4);
    const FileCase cases[] = {
        {"plain.lua", source, "same textxxx"},
        {"compiled.lua", compiled, "same textxxx"},
        {"source.lua", Encipher("\x1bLEo", source), "same textxxx"},
        {"chunk.lua", Encipher("\x1bLEn", compiledBody), "same textxxx"},
    };
    for (const FileCase& c : cases)
    {
        WriteFile(c.file, c.bytes);
        Run("result = nil");
        EXPECT_TRUE(ScriptManager::RunScriptFile(c.file)) << c.file;
        EXPECT_EQ(Global("result"), c.expected) << c.file;
        EXPECT_EQ(Global("_vhbCollectGlobals"), "false") << c.file;
    }
}

TEST_F(EncipheredScriptTest, TheTailAfterTheLastWholeBlockStaysAsStored)
{
    // 4 + 8k + 3 bytes: the last three close the string as plain text in the file.
    std::string body = "result = '";
    while (body.size() % 8 != 0)
        body += 'e';
    const std::string expected = body.substr(10) + "ab";
    std::string file = Encipher("\x1bLEo", body) + "ab'";
    ASSERT_EQ((file.size() - 4) % 8, 3u);
    WriteFile("tail.lua", file);
    EXPECT_TRUE(ScriptManager::RunScriptFile("tail.lua"));
    EXPECT_EQ(Global("result"), expected);
}

TEST_F(ScriptStateTest, ASyntaxErrorBecomesARichError)
{
    WriteFile("broken.lua", "\n\n\nx = = 1");
    lua_State* L = GetLuaState();
    ASSERT_EQ(LoadScriptFile(L, "broken.lua"), LUA_ERRSYNTAX);
    String message;
    String file;
    int line = 0;
    ASSERT_TRUE(ScriptManager::ReadRichError(L, -1, message, file, line));
    EXPECT_STREQ(message.c_str(), "unexpected symbol near '='");
    EXPECT_STREQ(file.c_str(), "@broken.lua");
    EXPECT_EQ(line, 4);
    EXPECT_STREQ(luaL_tolstring(L, -1, nullptr), "@broken.lua:4: unexpected symbol near '='");
    lua_settop(L, 0);
    // The failure is logged, and the file's run reports false.
    mLog.Clear();
    EXPECT_FALSE(ScriptManager::RunScriptFile("broken.lua"));
    ASSERT_FALSE(mLog.TextsOf("ScriptError").empty());
    EXPECT_NE(mLog.TextsOf("ScriptError")[0].find("broken.lua:4: unexpected symbol"), std::string::npos);
}

TEST_F(ScriptStateTest, UnreadableFilesGiveStatusSeven)
{
    lua_State* L = GetLuaState();
    EXPECT_EQ(LoadScriptFile(L, "nowhere.lua"), LUA_ERRFILE);
    EXPECT_STREQ(lua_tostring(L, -1), "Couldn't read file: nowhere.lua");
    lua_settop(L, 0);
}

TEST_F(ScriptStateTest, FilesTooLargeForOneChunkAreRefusedUnread)
{
    const uint64_t sizes[] = {uint64_t(1) << 32, (uint64_t(1) << 32) + 5, uint64_t(1) << 31};
    for (uint64_t size : sizes)
    {
        SizedLocation location(size);
        lua_State* L = GetLuaState();
        mLog.Clear();
        EXPECT_EQ(LoadScriptFile(L, "huge.lua"), LUA_ERRFILE) << size;
        EXPECT_STREQ(lua_tostring(L, -1), "Couldn't read file: huge.lua");
        EXPECT_EQ(location.mpStream->mReads, 0) << size;
        EXPECT_FALSE(mLog.TextsOf("ScriptError").empty()) << size;
        lua_settop(L, 0);
    }
}

TEST_F(ScriptStateTest, ChunksCompiledForOtherNumbersFailCleanly)
{
    std::string compiled = CompileChunk("result = 1.5");
    ASSERT_GT(compiled.size(), 12u);
    ASSERT_EQ(compiled[10], static_cast<char>(sizeof(lua_Number)));
    const struct
    {
        int byte;
        char value;
    } patches[] = {{10, 8}, {11, 1}};
    for (const auto& patch : patches)
    {
        std::string foreign = compiled;
        foreign[patch.byte] = patch.value;
        WriteFile("double.lua", foreign);
        lua_State* L = GetLuaState();
        mLog.Clear();
        EXPECT_EQ(LoadScriptFile(L, "double.lua"), LUA_ERRSYNTAX) << patch.byte;
        EXPECT_NE(std::string(lua_tostring(L, -1)).find("precompiled"), std::string::npos);
        EXPECT_FALSE(mLog.TextsOf("ScriptError").empty());
        lua_settop(L, 0);
        EXPECT_FALSE(ScriptManager::RunScriptFile("double.lua"));
    }
}

TEST_F(ScriptStateTest, EveryScriptFileRunAddsAnAgentSetUpEntry)
{
    WriteFile("with.lua", "function OnSetupAgent() end");
    WriteFile("without.lua", "OnSetupAgent = nil");
    EXPECT_TRUE(ScriptManager::RunScriptFile("with.lua"));
    EXPECT_TRUE(ScriptManager::RunScriptFile("without.lua"));
    lua_State* L = GetLuaState();
    EXPECT_EQ(lua_gettop(L), 0);
    const ScriptManagerState& state = GetScriptManagerState();
    ASSERT_EQ(state.agentSetupCallbacks.GetSize(), 2);
    lua_rawgeti(L, LUA_REGISTRYINDEX, state.agentSetupCallbacks[0]);
    EXPECT_TRUE(lua_isfunction(L, -1));
    lua_pop(L, 1);
    EXPECT_EQ(state.agentSetupCallbacks[1], LUA_NOREF);
    EXPECT_STREQ(state.currentScriptName.c_str(), "without.lua");
    // A failing file adds nothing and keeps the name.
    EXPECT_FALSE(ScriptManager::RunScriptFile("missing.lua"));
    EXPECT_EQ(state.agentSetupCallbacks.GetSize(), 2);
    EXPECT_STREQ(state.currentScriptName.c_str(), "without.lua");
    EXPECT_EQ(lua_gettop(L), 0);
}

TEST_F(ScriptStateTest, ExecuteForResultsAnswersTexts)
{
    const struct
    {
        const char* text;
        std::vector<std::string> expected;
    } cases[] = {
        {"return 1, 'a'", {"1", "a"}},
        {"return", {}},
        {"return 0.1", {"0.10000000149012"}},
        {"this does not compile", {"FAILED"}},
    };
    for (const auto& c : cases)
    {
        DCArray<String> results = ScriptManager::ExecuteForResults(c.text);
        ASSERT_EQ(results.GetSize(), static_cast<int32_t>(c.expected.size())) << c.text;
        for (int32_t i = 0; i < results.GetSize(); ++i)
            EXPECT_EQ(results[i].c_str(), c.expected[i]) << c.text;
    }
    EXPECT_EQ(lua_gettop(GetLuaState()), 0);
}

TEST_F(ScriptStateTest, GlobalFunctionsByName)
{
    Run("function f() called = (called or 0) + 1 end notfunction = 3");
    EXPECT_TRUE(ScriptManager::IsGlobalFunction("f"));
    EXPECT_FALSE(ScriptManager::IsGlobalFunction("notfunction"));
    EXPECT_FALSE(ScriptManager::IsGlobalFunction(""));
    EXPECT_EQ(ScriptManager::RefGlobalFunction("nothing"), 0);
    const int ref = ScriptManager::RefGlobalFunction("f");
    EXPECT_GT(ref, 0);
    ScriptManager::CallGlobalFunction("f");
    ScriptManager::CallGlobalFunctionMultRet("f");
    ScriptManager::CallGlobalFunction("notfunction");
    ScriptManager::CallRefWithString(ref, "text");
    EXPECT_EQ(Global("called"), "3");
    ScriptManager::UnrefRegistry(ref);
    EXPECT_EQ(lua_gettop(GetLuaState()), 0);
}

TEST_F(ScriptStateTest, ProtectedCallsLogTheirErrors)
{
    lua_State* L = GetLuaState();
    mLog.Clear();
    luaL_loadstring(L, "local t = nil return t.field");
    EXPECT_FALSE(ScriptManager::ProtectedCall(L, 0, 0));
    EXPECT_EQ(lua_gettop(L), 0);
    ASSERT_EQ(mLog.TextsOf("ScriptError").size(), 1u);
    EXPECT_NE(mLog.TextsOf("ScriptError")[0].find("attempt to index"), std::string::npos);
    luaL_loadstring(L, "return ...");
    lua_pushinteger(L, 5);
    lua_pushinteger(L, 6);
    EXPECT_TRUE(ScriptManager::ProtectedCallMultRet(L, 1));
    EXPECT_EQ(lua_gettop(L), 2);
    lua_settop(L, 0);
}

TEST_F(ScriptStateTest, TheWeakTableReusesFreedIndexes)
{
    lua_State* L = GetLuaState();
    lua_pushliteral(L, "first");
    const int first = ScriptManager::WeakTableAdd(L);
    lua_pushliteral(L, "second");
    const int second = ScriptManager::WeakTableAdd(L);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 2);
    lua_pushnil(L);
    EXPECT_EQ(ScriptManager::WeakTableAdd(L), -1);
    ScriptManager::WeakTableRemove(L, first);
    ScriptManager::WeakTableRemove(L, 0); // not an entry: ignored
    lua_pushliteral(L, "third");
    EXPECT_EQ(ScriptManager::WeakTableAdd(L), first);
    lua_pushliteral(L, "fourth");
    EXPECT_EQ(ScriptManager::WeakTableAdd(L), 3);
    ScriptManager::WeakTablePush(L, first);
    EXPECT_STREQ(lua_tostring(L, -1), "third");
    lua_settop(L, 0);
}

TEST_F(ScriptStateTest, StackTraceNamesEachLevel)
{
    static String trace;
    lua_register(GetLuaState(), "Trace", [](lua_State* L) {
        trace = ScriptManager::GetStackTrace(L);
        return 0;
    });
    Run("function outer() Trace() end outer()");
    const std::string text = trace.c_str();
    EXPECT_EQ(text.rfind("stack trace:\n", 0), 0u);
    EXPECT_NE(text.find("in function \"Trace\""), std::string::npos);
    EXPECT_NE(text.find("in function \"outer\""), std::string::npos);
    EXPECT_NE(text.find("in main chunk"), std::string::npos);
}

TEST_F(ScriptStateTest, MalformedPrecompiledChunksAreRefusedBeforeLuaReadsThem)
{
    // After the 18-byte header: two line numbers and three bytes, then the count of instructions,
    // the instructions, then the count of constants and the constants (a kind byte, then for a
    // string its size_t size and bytes).
    const std::string compiled = CompileChunk("local a = 'text' return a");
    constexpr size_t kCodeCount = 18 + 4 + 4 + 3;
    ASSERT_GT(compiled.size(), kCodeCount + 4);
    uint32_t instructions = 0;
    std::memcpy(&instructions, compiled.data() + kCodeCount, 4);
    const size_t constantCount = kCodeCount + 4 + 4 * size_t(instructions);
    const size_t firstConstant = constantCount + 4;
    ASSERT_GT(compiled.size(), firstConstant + 1 + sizeof(size_t));
    ASSERT_EQ(compiled[firstConstant], LUA_TSTRING);

    struct Patch
    {
        size_t offset;
        std::string bytes;
        const char* reason;
    };
    const uint32_t huge = 0x10000000u;
    const uint32_t negative = 0xFFFFFFFFu;
    const size_t emptySize = 0;
    const size_t hugeSize = size_t(1) << 40;
    const Patch patches[] = {
        {kCodeCount, std::string(reinterpret_cast<const char*>(&huge), 4), "count exceeds"},
        {constantCount, std::string(reinterpret_cast<const char*>(&huge), 4), "count exceeds"},
        {constantCount, std::string(reinterpret_cast<const char*>(&negative), 4), "count exceeds"},
        {firstConstant, std::string(1, '\x07'), "unknown kind"},
        {firstConstant + 1, std::string(reinterpret_cast<const char*>(&emptySize), sizeof(size_t)), "string is empty"},
        {firstConstant + 1, std::string(reinterpret_cast<const char*>(&hugeSize), sizeof(size_t)), "string exceeds"},
        {kCodeCount + 2, std::string(), "truncated"},
        {compiled.size() - 3, std::string(), "exceeds the chunk"},
    };
    for (const Patch& patch : patches)
    {
        std::string bad = compiled;
        if (patch.bytes.empty())
            bad.resize(patch.offset);
        else
            bad.replace(patch.offset, patch.bytes.size(), patch.bytes);
        WriteFile("bad.lua", bad);
        lua_State* L = GetLuaState();
        const int64_t heapBefore = ScriptManager::GetHeapByteCount();
        EXPECT_EQ(LoadScriptFile(L, "bad.lua"), LUA_ERRSYNTAX) << patch.reason;
        EXPECT_NE(std::string(lua_tostring(L, -1)).find(patch.reason), std::string::npos) << lua_tostring(L, -1);
        EXPECT_LT(ScriptManager::GetHeapByteCount() - heapBefore, int64_t(1) << 20);
        lua_settop(L, 0);
    }
    // The unpatched chunk, with bytes after it, still loads.
    WriteFile("good.lua", compiled + "trailing");
    EXPECT_TRUE(ScriptManager::RunScriptFile("good.lua"));
}

TEST_F(ScriptStateTest, PrecompiledFunctionsMayNestOnlyAsDeepAsTheCompilerNests)
{
    // Deep nesting built by hand: each function holds one nested function and nothing else.
    const std::string compiled = CompileChunk("return");
    const std::string header = compiled.substr(0, 18);
    std::string nested;
    const int32_t zero = 0;
    const int32_t one = 1;
    auto appendInt = [&nested](int32_t value) { nested.append(reinterpret_cast<const char*>(&value), 4); };
    const int depth = 1000;
    for (int i = 0; i < depth; ++i)
    {
        appendInt(zero);
        appendInt(zero);
        nested.append(3, '\0');
        appendInt(zero);                       // instructions
        appendInt(zero);                       // constants
        appendInt(i + 1 < depth ? one : zero); // functions
    }
    std::string tail;
    for (int i = 0; i < depth; ++i)
    {
        tail.append(4, '\0');              // upvalues
        tail.append(sizeof(size_t), '\0'); // source
        tail.append(12, '\0');             // line info, locals, upvalue names
    }
    WriteFile("deep.lua", header + nested + tail);
    lua_State* L = GetLuaState();
    EXPECT_EQ(LoadScriptFile(L, "deep.lua"), LUA_ERRSYNTAX);
    EXPECT_NE(std::string(lua_tostring(L, -1)).find("nested too deeply"), std::string::npos);
    lua_settop(L, 0);
}

TEST_F(ScriptStateTest, TextsFromScriptsLoadAsSourceOnly)
{
    // What string.dump makes is refused wherever a script hands the engine a text to run; source
    // text still loads. Precompiled script files keep their own check (above).
    const std::string compiled = CompileChunk("return 42");
    lua_State* L = GetLuaState();
    const int top = lua_gettop(L);
    EXPECT_FALSE(ScriptManager::LoadChunk(L, compiled.data(), compiled.size()));
    EXPECT_EQ(lua_gettop(L), top);
    ASSERT_TRUE(ScriptManager::LoadChunk(L, "return 42", 9));
    lua_settop(L, top);
    lua_pushlstring(L, compiled.data(), compiled.size());
    lua_setglobal(L, "dumped");
    EXPECT_EQ(Run("local f, why = load(dumped) return tostring(f) .. ' ' .. why"),
              "nil attempt to load a binary chunk (mode is 't')");
    EXPECT_EQ(Run("local f, why = loadstring(dumped, 'x', 'bt') return tostring(f) .. ' ' .. why"),
              "nil attempt to load a binary chunk (mode is 't')");
    EXPECT_EQ(Run("local f = load(function() local d = dumped dumped = nil return d end) return tostring(f)"), "nil");
    EXPECT_EQ(Run("return load('return 40', 'x', 'b', {})() + loadstring('return 2')()"), "42");
}

namespace
{

// A function of a precompiled chunk, written field by field as Lua's dump writes it.
struct HandChunkFunction
{
    uint8_t parameters = 0;
    uint8_t stackSize = 2;
    int32_t instructions = 1; // each a copy of the compiled "return"
    int32_t lines = -1;       // -1: one per instruction
    std::vector<HandChunkFunction> functions;
    std::vector<std::pair<uint8_t, uint8_t>> upvalues; // in stack, index
    int32_t upvalueNames = -1;                         // -1: one per upvalue
};

void AppendHandChunkFunction(std::string& out, const HandChunkFunction& f, uint32_t returnInstruction)
{
    auto appendInt = [&out](int32_t value) { out.append(reinterpret_cast<const char*>(&value), 4); };
    auto appendSize = [&out](size_t value) { out.append(reinterpret_cast<const char*>(&value), sizeof(size_t)); };
    appendInt(0);
    appendInt(0);
    out.push_back(static_cast<char>(f.parameters));
    out.push_back(0);
    out.push_back(static_cast<char>(f.stackSize));
    appendInt(f.instructions);
    for (int32_t i = 0; i < f.instructions; ++i)
        out.append(reinterpret_cast<const char*>(&returnInstruction), 4);
    appendInt(0); // constants
    appendInt(static_cast<int32_t>(f.functions.size()));
    for (const HandChunkFunction& inner : f.functions)
        AppendHandChunkFunction(out, inner, returnInstruction);
    appendInt(static_cast<int32_t>(f.upvalues.size()));
    for (const auto& [inStack, index] : f.upvalues)
    {
        out.push_back(static_cast<char>(inStack));
        out.push_back(static_cast<char>(index));
    }
    appendSize(0); // no source
    const int32_t lines = f.lines < 0 ? f.instructions : f.lines;
    appendInt(lines);
    for (int32_t i = 0; i < lines; ++i)
        appendInt(1);
    appendInt(0); // locals
    const int32_t names = f.upvalueNames < 0 ? static_cast<int32_t>(f.upvalues.size()) : f.upvalueNames;
    appendInt(names);
    for (int32_t i = 0; i < names; ++i)
    {
        appendSize(2);
        out.append("u", 2);
    }
}

} // namespace

TEST_F(ScriptStateTest, PrecompiledCountsMustAgreeWithWhatTheyGovern)
{
    // The header and the "return" instruction of a chunk this build compiled.
    const std::string compiled = CompileChunk("return");
    ASSERT_GT(compiled.size(), 37u);
    const std::string header = compiled.substr(0, 18);
    uint32_t returnInstruction = 0;
    std::memcpy(&returnInstruction, compiled.data() + 18 + 4 + 4 + 3 + 4, 4);

    HandChunkFunction sound;
    sound.upvalues = {{1, 0}};
    HandChunkFunction inner;
    inner.upvalues = {{1, 1}, {0, 0}};
    sound.functions.push_back(inner);

    struct Case
    {
        const char* name;
        void (*spoil)(HandChunkFunction& main);
        const char* reason; // null: the chunk loads and runs
    };
    const Case cases[] = {
        {"sound", [](HandChunkFunction&) {}, nullptr},
        {"no line information", [](HandChunkFunction& f) { f.lines = 0; }, nullptr},
        {"fewer upvalue names", [](HandChunkFunction& f) { f.upvalueNames = 0; }, nullptr},
        {"more upvalue names", [](HandChunkFunction& f) { f.upvalueNames = 3; }, "more upvalue names than upvalues"},
        {"upvalue names, no upvalues",
         [](HandChunkFunction& f) {
             f.upvalues.clear();
             f.functions.clear();
             f.upvalueNames = 1;
         },
         "more upvalue names than upvalues"},
        {"inner upvalue names", [](HandChunkFunction& f) { f.functions[0].upvalueNames = 5; },
         "more upvalue names than upvalues"},
        {"line information short", [](HandChunkFunction& f) { f.instructions = 3, f.lines = 2; },
         "line information does not match"},
        {"line information long", [](HandChunkFunction& f) { f.lines = 4; }, "line information does not match"},
        {"stack index", [](HandChunkFunction& f) { f.functions[0].upvalues[0].second = 2; },
         "exceeds the enclosing function's stack"},
        {"upvalue index", [](HandChunkFunction& f) { f.functions[0].upvalues[1].second = 1; },
         "exceeds the enclosing function's upvalues"},
        {"parameters", [](HandChunkFunction& f) { f.functions[0].parameters = 3; }, "parameters exceed the stack size"},
    };
    lua_State* L = GetLuaState();
    for (const Case& c : cases)
    {
        HandChunkFunction main = sound;
        c.spoil(main);
        std::string chunk = header;
        AppendHandChunkFunction(chunk, main, returnInstruction);
        WriteFile("hand.lua", chunk);
        const int status = LoadScriptFile(L, "hand.lua");
        if (c.reason == nullptr)
        {
            ASSERT_EQ(status, LUA_OK) << c.name << ": " << lua_tostring(L, -1);
            EXPECT_EQ(lua_pcall(L, 0, 0, 0), LUA_OK) << c.name;
        }
        else
        {
            EXPECT_EQ(status, LUA_ERRSYNTAX) << c.name;
            EXPECT_NE(std::string(lua_tostring(L, -1)).find(c.reason), std::string::npos)
                << c.name << ": " << lua_tostring(L, -1);
        }
        lua_settop(L, 0);
    }
}
