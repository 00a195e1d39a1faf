// The script state as every boot builds it: numbers, the replaced and removed library functions, the
// compatibility names, the engine's random generator, registry references and metatables, and the
// allocator's split between the small-block pool and the engine heap.

#include "../ScriptTestSupport.h"

#include "core/math/RandomGenerator.h"
#include "core/memory/MainHeap.h"
#include "script/host/LuaSmallBlockPool.h"
#include "script/lua/EngineMetatables.h"

#include <cmath>

namespace
{

struct StateSetupCase
{
    const char* chunk;
    const char* expected;
};

} // namespace

TEST_F(ScriptStateTest, ChunksGiveTheEngineResults)
{
    const StateSetupCase cases[] = {
        {"return tostring(0.1)", "0.10000000149012"},
        // 5.1 names made by the host.
        {"local t = {} for w in string.gfind('a b c', '%a') do t[#t+1] = w end return table.concat(t)", "abc"},
        {"return math.mod(7, 3)", "1"},
        {"return select('#', unpack({1, 2, 3}))", "3"},
        {"return loadstring('return 4')()", "4"},
        {"return math.log10(1000)", "3"},
        // Replaced functions: print is silent, error returns, traceback is empty.
        {"return select('#', print('x'))", "0"},
        {"error('first') return 'went on'", "went on"},
        {"return debug.traceback('m')", ""},
        // Removed: they run commands or native code.
        {"return type(os.execute)", "nil"},
        {"return type(io.popen)", "nil"},
        {"return type(package.loadlib)", "nil"},
        {"return type(io.open)", "function"},
        {"return #package.searchers", "1"},
        // Removed: they reach the registry and the engine's references, metatables, upvalues and
        // locals of engine functions, or the interrupt hook.
        {"local n = 0 for name in pairs(debug) do n = n + 1 end return n", "4"},
        {"return type(debug.getinfo) .. type(debug.gethook) .. type(debug.upvalueid) .. type(debug.traceback)",
         "functionfunctionfunctionfunction"},
        {"return type(debug.getregistry) .. type(debug.getupvalue) .. type(debug.sethook) .. type(debug.getlocal)",
         "nilnilnilnil"},
        {"return type(debug.setmetatable) .. type(debug.setuservalue) .. type(debug.upvaluejoin) .. type(debug.debug)",
         "nilnilnilnil"},
        // Boot chunks.
        {"return tostring(_vhbCollectGlobals)", "true"},
        {"vhSetErrorOnGlobalCreation() return tostring(_vhbCollectGlobals)", "false"},
        {"return tostring(loaded) .. tostring(sceneOpenedFromTool)", "falsefalse"},
        // The collector runs when scripts do, with the engine's pause and step multiplier.
        {"return tostring(collectgarbage('isrunning'))", "true"},
        {"return collectgarbage('setpause', 100) .. ' ' .. collectgarbage('setstepmul', 400)", "100 400"},
    };
    for (const StateSetupCase& c : cases)
        EXPECT_EQ(Run(c.chunk), c.expected) << c.chunk;
}

TEST_F(ScriptStateTest, ErrorLogsEveryStringArgumentAndPrintLogsNothing)
{
    mLog.Clear();
    EXPECT_EQ(Run("print('quiet') error('one', 2, 'two') return 'after'"), "after");
    const std::vector<std::string> errors = mLog.TextsOf("ScriptError");
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_NE(errors[0].find("one"), std::string::npos);
    EXPECT_NE(errors[1].find("two"), std::string::npos);
    for (const ConsoleCapture::Line& line : mLog.Lines())
        EXPECT_EQ(line.text.find("quiet"), std::string::npos);
}

TEST_F(ScriptStateTest, RandomFollowsTheEngineGenerator)
{
    // Seeded: the engine generator's own draws.
    RandomGenerator expected;
    expected.Seed(7, 0, 0, 0);
    const uint32_t first = expected.Next();
    const uint32_t second = expected.Next();
    EXPECT_EQ(Run("math.randomseed(7) return math.random(1000)"), std::to_string(first % 1000 + 1));
    EXPECT_EQ(Run("return math.random(10, 20)"), std::to_string(10 + second % 11));
    // Same seed, same sequence; seed 0 restores the initial state.
    EXPECT_EQ(Run("math.randomseed(9) local a = math.random(1e6) math.randomseed(9) return a == math.random(1e6)"),
              "true");
    RandomGenerator initial;
    EXPECT_EQ(Run("math.randomseed(0) return math.random(100)"), std::to_string(initial.Next() % 100 + 1));

    const StateSetupCase errors[] = {
        {"return math.random(0)", "interval is empty"},
        {"return math.random(5, 4)", "interval is empty"},
        {"return math.random(1, 2, 3)", "wrong number of arguments"},
    };
    for (const StateSetupCase& c : errors)
        EXPECT_NE(Run(c.chunk).find(c.expected), std::string::npos) << c.chunk;
}

TEST_F(ScriptStateTest, RandomWithoutArgumentsStaysBelowOne)
{
    // Draws near 2^32 round up to 2^32 as floats; the result must still be below 1.
    EXPECT_EQ(Run("for i = 1, 20000 do local r = math.random() if r < 0 or r >= 1 then return r end end return 'ok'"),
              "ok");
}

TEST_F(ScriptStateTest, FileFunctionsLoadThroughTheResourceLocations)
{
    WriteFile("mod.lua", "return (...) or 'module', 2");
    WriteFile("env.lua", "return value");
    const StateSetupCase cases[] = {
        {"return select(2, dofile('mod.lua'))", "2"},
        {"return require('mod.lua')", "mod.lua"},
        {"return loadfile('env.lua', {value = 'from env'})()", "from env"},
        {"return select(2, loadfile('missing.lua'))", "Couldn't read file: missing.lua"},
    };
    for (const StateSetupCase& c : cases)
        EXPECT_EQ(Run(c.chunk), c.expected) << c.chunk;
    // A missing module fails at once, with the loader's message.
    EXPECT_NE(Run("return require('absent')").find("Couldn't read file: absent"), std::string::npos);
    EXPECT_NE(Run("dofile('absent.lua')").find("Couldn't read file: absent.lua"), std::string::npos);
}

TEST_F(ScriptStateTest, RegistryReferencesAndMetatablesExist)
{
    lua_State* L = GetLuaState();
    const int keys[] = {GetLuaKeyX(), GetLuaKeyY(), GetLuaKeyZ(), GetLuaKeyRef(LuaKey::AgentName),
                        GetLuaKeyRef(LuaKey::Max)};
    const char* names[] = {"x", "y", "z", "agentName", "max"};
    for (size_t i = 0; i < std::size(keys); ++i)
    {
        lua_rawgeti(L, LUA_REGISTRYINDEX, keys[i]);
        EXPECT_STREQ(lua_tostring(L, -1), names[i]);
        lua_pop(L, 1);
    }
    for (int i = 0; i < static_cast<int>(EngineMetatable::Count); ++i)
    {
        const auto table = static_cast<EngineMetatable>(i);
        lua_rawgeti(L, LUA_REGISTRYINDEX, GetEngineMetatableRef(table));
        luaL_getmetatable(L, GetEngineMetatableName(table));
        EXPECT_TRUE(lua_istable(L, -1)) << GetEngineMetatableName(table);
        EXPECT_TRUE(lua_rawequal(L, -1, -2)) << GetEngineMetatableName(table);
        if (table == EngineMetatable::Vector3)
        {
            EXPECT_EQ(lua_topointer(L, -1), GetVector3MetatableIdentity());
        }
        lua_pop(L, 2);
    }
}

TEST_F(ScriptStateTest, SuppliedMetatableFieldsAreInstalledAtBoot)
{
    static const luaL_Reg fields[] = {
        {"__tostring",
         [](lua_State* L) {
             lua_pushliteral(L, "a symbol");
             return 1;
         }},
        {nullptr, nullptr},
    };
    SetEngineMetatableFields(EngineMetatable::Symbol, fields);
    BootScripting(false, false);
    SetEngineMetatableFields(EngineMetatable::Symbol, nullptr);
    lua_State* L = GetLuaState();
    lua_newuserdata(L, 1);
    luaL_setmetatable(L, "SymbolMetaTable");
    lua_setglobal(L, "s");
    EXPECT_EQ(Run("return tostring(s)"), "a symbol");
}

TEST_F(ScriptStateTest, ABootReplacesTheWholeState)
{
    Run("leftover = 1");
    lua_State* before = GetLuaState();
    BootScripting(false, false);
    EXPECT_NE(GetLuaState(), nullptr);
    EXPECT_EQ(Global("leftover"), "nil");
    EXPECT_EQ(CountRunningThreads(), 0);
    (void)before;
    ShutdownScripting();
    EXPECT_FALSE(IsScriptingActive());
    ShutdownScripting(); // safe without a state
}

TEST(ScriptAllocator, SmallBlocksLiveInThePoolAndLargeOnesInTheHeap)
{
    ASSERT_TRUE(LuaSmallBlockPool::Create());
    const int64_t heapBefore = ScriptManager::GetHeapByteCount();
    void* block = ScriptManager::Alloc(nullptr, nullptr, LUA_TTABLE, 4000);
    ASSERT_NE(block, nullptr);
    EXPECT_TRUE(LuaSmallBlockPool::Contains(block));
    std::memset(block, 0x5A, 4000);

    void* moved = ScriptManager::Alloc(nullptr, block, 4000, 5000);
    ASSERT_NE(moved, nullptr);
    EXPECT_FALSE(LuaSmallBlockPool::Contains(moved));
    EXPECT_EQ(ScriptManager::GetHeapByteCount(), heapBefore + MainHeap::GetBlockSize(moved));
    EXPECT_EQ(static_cast<unsigned char*>(moved)[3999], 0x5A);

    // A heap block shrunk below the limit comes back into the pool.
    void* back = ScriptManager::Alloc(nullptr, moved, 5000, 100);
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(LuaSmallBlockPool::Contains(back));
    EXPECT_EQ(ScriptManager::GetHeapByteCount(), heapBefore);
    EXPECT_EQ(ScriptManager::Alloc(nullptr, back, 100, 0), nullptr);
}

TEST(ScriptAllocator, ANewBlockWhoseKindEqualsItsSizeIsStillAllocated)
{
    // Without a block Lua passes the object kind where the old size goes.
    ASSERT_TRUE(LuaSmallBlockPool::Create());
    void* block = ScriptManager::Alloc(nullptr, nullptr, LUA_TSTRING, LUA_TSTRING);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(ScriptManager::Alloc(nullptr, block, LUA_TSTRING, 0), nullptr);
}
