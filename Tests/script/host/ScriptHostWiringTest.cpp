// The script host joined to the rest of the engine: the start-up chain runs through the property
// layer; a boot gives the state its delegates, engine references, queued calls, metatables, script
// functions, the reclaim's collector and the preferences it reads; shutdown and the engine's stop
// let go of each of them.

#include "../LuaTestState.h"
#include "../ScriptTestSupport.h"

#include "core/math/Vector3.h"
#include "core/memory/MainHeap.h"
#include "core/object/Callbacks.h"
#include "core/text/String.h"
#include "meta/MetaClassDescription.h"
#include "properties/GlobalPrefs.h"
#include "resources/ScriptCollectorHook.h"
#include "script/ScriptStartUp.h"
#include "script/host/QueuedScriptCall.h"
#include "script/host/ScriptObject.h"
#include "script/lua/LuaFunction.h"
#include "script/lua/LuaRef.h"

#include <cstring>
#include <string>

#include "../ScriptRecorderSupport.h"

namespace
{
constexpr const char* kWiringScript = SCRIPT_RECORD_FUNCTION R"(
    function Waits(n) Record('start ' .. n) coroutine.yield() Record('resumed ' .. n) end
)";

// Waits for the next pass of property-change propagation.
int WaitForCallbacks(lua_State* L)
{
    ScriptThread* thread = GetCurrentScriptThread(L);
    if (thread == nullptr)
        return 0;
    thread->WaitForCallbacks();
    return lua_yield(L, 0);
}
} // namespace

TEST(ScriptHostWiring, TheScriptRowsFollowThePropertyRows)
{
    ASSERT_EQ(kScriptStartUpRows.size(), kPropertiesStartUpRows.size() + 1);
    for (size_t i = 0; i < kPropertiesStartUpRows.size(); ++i)
        EXPECT_STREQ(kScriptStartUpRows[i].name, kPropertiesStartUpRows[i].name);
    EXPECT_STREQ(kScriptStartUpRows.back().name, "script host");
    for (const EngineStartUpRow& row : kScriptStartUpRows)
        EXPECT_TRUE(GetEngineStartUp().IsStarted(row.name)) << row.name;
}

TEST(ScriptHostWiring, ABootWiresDelegatesReferencesAndQueuedCalls)
{
    BootedLuaTestState lua;
    ASSERT_TRUE(lua.Run(kWiringScript)) << lua.error;

    Callbacks ring; // the boot installed the makers of script delegates
    ASSERT_TRUE(ring.AddLuaCallback(String("Record")));
    const int32_t value = 4;
    EXPECT_EQ(ring.Call(&value, GetMetaClassDescription<int32_t>()), 1);

    lua_getglobal(lua.L, "Record"); // the boot made the engine reference table
    LuaRef record(lua.L, -1);
    lua_pop(lua.L, 1);
    ASSERT_TRUE(record.IsSet());
    EXPECT_TRUE(record.CallWithValue(lua.L, &value, GetMetaClassDescription<int32_t>()));

    // The frame runs the queued calls before it updates the threads: a queued call that yields is
    // resumed in the same frame.
    ASSERT_TRUE(QueueScriptCall(NewQueuedCall("Waits", 7)));
    ScriptManager::Update();
    EXPECT_EQ(GetQueuedScriptCallCount(), 0);
    EXPECT_EQ(RecordedLog(lua.L), "4|4|start 7|resumed 7");
}

TEST(ScriptHostWiring, ShutdownAndTheEngineStopLetGoOfWhatTheHostHeld)
{
    int32_t slot = 0;
    {
        BootedLuaTestState lua;
        ASSERT_TRUE(lua.Run(kWiringScript)) << lua.error;
        LUAFunction held(String("Record"));
        ASSERT_NE(held.GetRef(), LUAFunction::kNoRef);
        lua_pushstring(lua.L, "kept");
        LuaRef reference(lua.L, -1);
        lua_pop(lua.L, 1);
        slot = reference.GetSlot();
        ASSERT_TRUE(QueueScriptCall(NewQueuedCall("Record", 1)));

        ShutdownScripting();
        EXPECT_EQ(held.GetRef(), LUAFunction::kNoRef);
        EXPECT_EQ(GetQueuedScriptCallCount(), 0);
        EXPECT_EQ(LuaRef::GetSlotCount(slot), 1); // a restart keeps the slot, referring to nil

        BootScripting(false, false);
        EXPECT_TRUE(reference.IsNil(GetLuaState()));
        reference.Release();
        StopScriptHost();
    }
    Callbacks ring;
    EXPECT_FALSE(ring.AddLuaCallback(String("Record"))); // no makers once the engine stopped
    EXPECT_EQ(LuaRef::GetSlotCount(slot), 0);
}

TEST(ScriptHostWiring, ABootedStateHasTheEngineMetatablesAndFunctions)
{
    BootedLuaTestState lua;
    PushVector3(lua.L, Vector3(1.0f, 2.0f, 3.0f));
    lua_setglobal(lua.L, "v");
    PushSymbol(lua.L, Symbol("name"));
    lua_setglobal(lua.L, "s");
    ASSERT_TRUE(lua.Run("return (v + v).z, s == s, tostring(s):sub(1, 7), GetHeapSizeMB()")) << lua.error;
    EXPECT_EQ(lua_tonumber(lua.L, -4), 6.0f);
    EXPECT_TRUE(lua_toboolean(lua.L, -3));
    EXPECT_STREQ(lua_tostring(lua.L, -2), "symbol:");
    EXPECT_EQ(lua_tonumber(lua.L, -1), static_cast<float>(MainHeap::GetHeapSize()) / 1024.0f / 1024.0f);
    lua_settop(lua.L, 0);

    const char* const withIndex[] = {"Vector3", "ContainerMetaTable"};
    for (const char* name : withIndex)
    {
        luaL_getmetatable(lua.L, name);
        lua_getfield(lua.L, -1, "__index");
        EXPECT_TRUE(lua_iscfunction(lua.L, -1)) << name;
        lua_settop(lua.L, 0);
    }
    luaL_getmetatable(lua.L, "ScriptObjectMetaTable");
    lua_getfield(lua.L, -1, "__tostring");
    EXPECT_EQ(lua_tocfunction(lua.L, -1), &ScriptObjectToString);
    lua_settop(lua.L, 0);
}

TEST(ScriptHostWiring, TheMemoryReclaimRunsTheCollector)
{
    BootedLuaTestState lua;
    ASSERT_TRUE(lua.Run("garbage = {} for i = 1, 20000 do garbage[i] = {i} end garbage = nil")) << lua.error;
    const int before = lua_gc(lua.L, LUA_GCCOUNT, 0);
    RunScriptGarbageCollect(1);
    EXPECT_LT(lua_gc(lua.L, LUA_GCCOUNT, 0), before / 2);
}

TEST(ScriptHostWiring, AWaitForCallbacksEndsWithTheNextPropagationPass)
{
    BootedLuaTestState lua;
    lua_register(lua.L, "WaitForCallbacks", &WaitForCallbacks);
    ASSERT_TRUE(lua.Run(kWiringScript)) << lua.error;
    ASSERT_TRUE(lua.Run("function Waiter() WaitForCallbacks() Record('after pass') end")) << lua.error;
    ScriptManager::CallGlobalFunction("Waiter");
    UpdateScriptThreads(lua.L);
    EXPECT_EQ(RecordedLog(lua.L), "");
    PropertySet::ProcessModifiedSets();
    UpdateScriptThreads(lua.L);
    EXPECT_EQ(RecordedLog(lua.L), "after pass");
}

namespace
{
PropertySet* gPrefs = nullptr;
Handle<PropertySet> TestPrefs()
{
    return gPrefs->GetHandle();
}
} // namespace

TEST_F(ScriptStateTest, TheEngineScriptIsNamedByTheGlobalPreferences)
{
    PropertySet prefs;
    gPrefs = &prefs;
    SetGlobalPrefsGetter(&TestPrefs);
    EXPECT_FALSE(ScriptManager::RunEngineScript()); // no key yet
    WriteFile("engine_wired.lua", "engineRan = 'yes'");
    prefs.SetKeyValue(Symbol("Engine Script"), String("engine_wired.lua"));
    EXPECT_TRUE(ScriptManager::RunEngineScript());
    EXPECT_EQ(Global("engineRan"), "yes");
    prefs.SetKeyValue(Symbol("Engine Script"), String("missing_wired.lua"));
    EXPECT_FALSE(ScriptManager::RunEngineScript());
    SetGlobalPrefsGetter(nullptr);
    gPrefs = nullptr;
}
