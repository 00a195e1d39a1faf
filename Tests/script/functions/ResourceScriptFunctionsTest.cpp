// The resources category of script functions: what each argument form resolves to, loading at once
// and asynchronously (with the waits of script threads), creating, the listings, and the rule that
// scripts write only under the registered writable roots.

#include "../ScriptTestSupport.h"

#include "address/ResourceRootLocation.h"
#include "core/thread/FrameTimer.h"
#include "meta/MetaOperations.h"
#include "properties/PropertySet.h"
#include "resources/AsyncLoadQueue.h"
#include "resources/HandleObjectInfo.h"
#include "resources/ObjCacheMgr.h"
#include "resources/ResourceConcreteLocation_Directory.h"
#include "resources/async/AsyncLoadRequest.h"
#include "resources/framer/ResourcePathPolicy.h"
#include "script/ScriptHostHooks.h"
#include "script/lua/LuaArguments.h"
#include "streams/MetaStream.h"
#include "support/WorkerServices.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

namespace
{
class ResourceScriptFunctionsTest : public ScriptStateTest
{
protected:
    ResourceScriptFunctionsTest() : mUserFolder("script_user") {}

    void SetUp() override
    {
        ScriptStateTest::SetUp();
        mpUser = ResourceConcreteLocation_Directory::Create(Symbol("<script user>/"),
                                                            String(mUserFolder.mPath.string().c_str()), false);
        ASSERT_TRUE(mpUser);
        GetRootLocation()->AddChild(Symbol("script user"), 100000, Ptr<ResourceLogicalLocation>(mpUser.Get()));
    }
    void TearDown() override
    {
        ResourcePathPolicy::ClearRoots();
        GetScriptHostHooks().prefs.savePrefs = nullptr;
        if (AsyncLoadQueue* queue = AsyncLoadQueue::Get())
            queue->UpdateAsyncLoads();
        ScriptStateTest::TearDown();
        if (ObjCacheMgr* cache = ObjCacheMgr::Get())
            cache->FlushCache();
        GetRootLocation()->RemoveChild(Symbol("script user"), Ptr<ResourceLogicalLocation>(mpUser.Get()));
        delete mpUser.Detach();
    }

    // An empty property set stored with the engine's writer in the user folder.
    void WriteProp(const char* fileName)
    {
        Ptr<DataStream> file = mpUser->Create(String(fileName), ResourceOpenMode::Write);
        ASSERT_TRUE(file);
        PropertySet set;
        MetaStream writer;
        ASSERT_TRUE(writer.Attach(file, eMetaStreamMode_Write, MetaStreamParams()));
        ASSERT_EQ(MetaSerializeObject(&writer, &set, GetMetaClassDescription<PropertySet>()), eMetaOp_Succeed);
        ASSERT_NE(writer.Close(), 0u);
        static_cast<ResourceConcreteLocation_Directory*>(mpUser.Get())->GetDirectory()->Refresh();
    }

    static HandleObjectInfo* Record(const char* name)
    {
        return ObjCacheMgr::Get()->Find(ResourceAddress(Symbol(name))).GetHandleObjectInfo();
    }

    TempFolder mUserFolder;
    Ptr<ResourceConcreteLocation> mpUser;
};

TEST_F(ResourceScriptFunctionsTest, ResourceExistsAnswersByTheKindOfItsArgument)
{
    WriteProp("there.prop");
    ASSERT_EQ(Run("return Create('made.prop')"), "true");
    ASSERT_EQ(Run("held = Load('vhcache:made.prop') return type(held)"), "table");
    struct Case
    {
        const char* chunk;
        const char* expected;
    };
    const Case cases[] = {
        {"return ResourceExists('there.prop')", "true"},
        {"return ResourceExists('THERE.PROP')", "true"},
        {"return ResourceExists('absent.prop')", "false"},
        // The object cache answers only for the cache scheme.
        {"return ResourceExists('vhcache:made.prop')", "true"},
        {"return ResourceExists('made.prop')", "false"},
        {"return ResourceExists('vhcache:there.prop')", "false"},
        // Any script object table counts, a plain table does not.
        {"return ResourceExists(held)", "true"},
        {"return ResourceExists({})", "false"},
        {"return ResourceExists(nil)", "false"},
        {"return ResourceExists(true)", "false"},
        {"return ResourceExists(12)", "false"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Run(c.chunk), c.expected) << c.chunk;
    PushSymbol(L(), Symbol("there.prop"));
    lua_setglobal(L(), "thereSymbol");
    PushSymbol(L(), Symbol("absent.prop"));
    lua_setglobal(L(), "absentSymbol");
    EXPECT_EQ(Run("return ResourceExists(thereSymbol)"), "true");
    EXPECT_EQ(Run("return ResourceExists(absentSymbol)"), "false");
}

TEST_F(ResourceScriptFunctionsTest, CreateMakesOneCachedObjectPerAddress)
{
    struct Case
    {
        const char* chunk;
        const char* expected;
    };
    const Case cases[] = {
        {"return Create('new.prop')", "true"},
        {"return Create('new.prop')", "false"},
        {"return Create('vhcache:new.prop')", "false"},
        {"return Create('strange.noextensionknown')", "false"},
        {"return Create('locator:other.prop')", "false"},
        {"return ResourceIsLoaded('vhcache:new.prop')", "true"},
        {"return type(Load('vhcache:new.prop'))", "table"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Run(c.chunk), c.expected) << c.chunk;
    HandleBase made = ObjCacheMgr::Get()->Find(ResourceAddress("new.prop", ResourceAddress::eScheme_VHCache));
    ASSERT_NE(made.GetHandleObjectInfo(), nullptr);
    EXPECT_NE(made.GetHandleObjectInfo()->mFlags & HandleObjectInfo::eFlag_NonPurgable, 0u);
}

TEST_F(ResourceScriptFunctionsTest, LoadGivesTheScriptObjectOrNil)
{
    WriteProp("loaded.prop");
    EXPECT_EQ(Run("return ResourceIsLoaded('loaded.prop')"), "false");
    EXPECT_EQ(Run("a = Load('loaded.prop') return type(a)"), "table");
    EXPECT_EQ(Run("return Load('loaded.prop') == a"), "true");
    EXPECT_EQ(Run("return ResourceIsLoaded('loaded.prop')"), "true");
    EXPECT_EQ(Run("return ResourceGetName('loaded.prop')"), "loaded.prop");
    EXPECT_EQ(Run("return Load('absent.prop')"), "nil");
    EXPECT_EQ(Run("return Load(nil)"), "nil");
    EXPECT_EQ(Run("return ResourceGetName('absent.prop')"), "nil");
    EXPECT_EQ(Run("return PreLoad('absent.prop', 3)"), "true");
    EXPECT_EQ(Run("return PreloadAsync({}, 3)"), "false");
}

TEST_F(ResourceScriptFunctionsTest, LoadAsyncReadsModePriorityDeadlineAndBatchIndex)
{
    struct Case
    {
        const char* args;
        int32_t mode;
        float timeOffset;
        bool deadline;
        float deadlineOffset;
        int32_t batchIndex;
    };
    const Case cases[] = {
        {"", 0, 0.0f, false, 0.0f, -1},
        {", 5", 1, 0.0f, false, 0.0f, -1},
        {", -7", -1, 0.0f, false, 0.0f, -1},
        {", 0, 0, nil, 1", 0, 0.0f, false, 0.0f, 0},
        {", 1, 2.5, 4, 3", 1, 2.5f, true, 4.0f, 2},
        {", 1e30, -1, -1", 1, -1.0f, false, 0.0f, -1},
        // The index saturates instead of wrapping: the batch stays where it was.
        {", 0, 0, nil, -3e9", 0, 0.0f, false, 0.0f, INT32_MIN},
    };
    int32_t serial = 0;
    for (const Case& c : cases)
    {
        const std::string name = "async" + std::to_string(serial++) + ".prop";
        WriteProp(name.c_str());
        const int32_t batch = HandleObjectInfo::smCurrentPreloadBatch.load();
        const float now = FrameTimer::GetGameClock();
        const std::string chunk = "LoadAsync('" + name + "'" + c.args + ")";
        EXPECT_EQ(Run(chunk.c_str()), "nil") << chunk;
        HandleObjectInfo* record = Record(name.c_str());
        ASSERT_NE(record, nullptr) << chunk;
        ASSERT_TRUE(record->HasAsyncRequest()) << chunk;
        EXPECT_EQ(record->mpAsyncRequest->mPriority, c.mode) << chunk;
        EXPECT_FLOAT_EQ(record->mpAsyncRequest->mTime, now + c.timeOffset) << chunk;
        EXPECT_FLOAT_EQ(record->mLoadDeadline, c.deadline ? now + c.deadlineOffset : 0.0f) << chunk;
        EXPECT_GE(static_cast<int64_t>(record->mPreloadBatch), std::max<int64_t>(int64_t{batch} + c.batchIndex, 0))
            << chunk;
        AsyncLoadQueue::Get()->UpdateAsyncLoads();
        FrameTimer::Advance(3.0f);
        AsyncLoadQueue::Get()->UpdateAsyncLoads();
        EXPECT_FALSE(record->HasAsyncRequest()) << chunk;
        EXPECT_TRUE(record->IsLoaded()) << chunk;
    }
    // Without a record, nothing is queued and nothing fails.
    EXPECT_EQ(Run("_LoadAsync({}, 2) return 'done'"), "done");
}

TEST_F(ResourceScriptFunctionsTest, WaitingYieldsOnlyAScriptThreadWithAPendingRequest)
{
    WriteProp("waited.prop");
    WriteProp("later.prop");
    // Outside a script thread, and with nothing pending, the calls return at once.
    EXPECT_EQ(Run("LoadAsyncAndWait('waited.prop') return 'back'"), "back");
    EXPECT_EQ(Run("WaitForResource('nothing.prop') return 'back'"), "back");
    AsyncLoadQueue::Get()->UpdateAsyncLoads();
    EXPECT_EQ(Run("LoadAsyncAndWait('waited.prop') return 'back'"), "back");

    ASSERT_EQ(luaL_loadstring(L(), "step = 1 LoadAsyncAndWait('later.prop', 0, 10) step = 2"), LUA_OK);
    ScriptThread* thread = RunFunctionAsThread(L(), lua_gettop(L()), 0);
    ASSERT_NE(thread, nullptr);
    EXPECT_EQ(Global("step"), "1");
    UpdateScriptThreads(L());
    EXPECT_EQ(Global("step"), "1");
    HandleObjectInfo* record = Record("later.prop");
    ASSERT_NE(record, nullptr);
    AsyncLoadQueue::Get()->FinishNow(*record);
    EXPECT_FALSE(record->HasAsyncRequest());
    UpdateScriptThreads(L());
    EXPECT_EQ(Global("step"), "2");
}

TEST_F(ResourceScriptFunctionsTest, AThreadThatWaitedOnAResourceKeepsNoReferenceToIt)
{
    // Each wait on a resource of its own; every record ends held as much as the first one.
    int32_t settled = -1;
    for (int i = 0; i < 6; ++i)
    {
        const std::string file = "held" + std::to_string(i) + ".prop";
        const std::string name = "'" + file + "'";
        WriteProp(file.c_str());
        const std::string wait = i % 2 == 0 ? "LoadAsyncAndWait(" + name + ", 0, 10)"
                                            : "_LoadAsync(" + name + ", 0, 10) WaitForResource(" + name + ")";
        const std::string chunk = "step = 1 " + wait + " step = 2";
        SCOPED_TRACE(chunk);
        ASSERT_EQ(luaL_loadstring(L(), chunk.c_str()), LUA_OK);
        ASSERT_NE(RunFunctionAsThread(L(), lua_gettop(L()), 0), nullptr);
        HandleObjectInfo* record = Record(file.c_str());
        ASSERT_NE(record, nullptr);
        ASSERT_TRUE(record->HasAsyncRequest());
        EXPECT_EQ(Global("step"), "1");
        AsyncLoadQueue::Get()->FinishNow(*record);
        UpdateScriptThreads(L());
        EXPECT_EQ(Global("step"), "2");
        if (settled < 0)
            settled = record->GetRefCount();
        EXPECT_EQ(record->GetRefCount(), settled);
    }
}

TEST_F(ResourceScriptFunctionsTest, ListingsAreSortedAndAnUnknownLocationGivesAnEmptyTable)
{
    WriteProp("b_list.prop");
    WriteProp("a_list.prop");
    WriteProp("C_list.prop");
    WriteProp("other.prop");
    EXPECT_EQ(Run("return table.concat(ResourceGetNames('*_list.prop'), ',')"), "C_list.prop,a_list.prop,b_list.prop");
    EXPECT_EQ(Run("return #ResourceGetSymbols('*_LIST.prop')"), "3");
    // Symbols come in ascending hash order.
    lua_settop(L(), 0);
    ASSERT_EQ(luaL_dostring(L(), "return ResourceGetSymbols('*_list.prop')"), LUA_OK);
    uint64_t previous = 0;
    for (lua_Integer i = 1; i <= 3; ++i)
    {
        lua_rawgeti(L(), 1, i);
        const uint64_t crc = GetSymbolFromLua(L(), -1).GetCRC();
        EXPECT_GT(crc, previous) << i;
        previous = crc;
        lua_pop(L(), 1);
    }
    lua_settop(L(), 0);
    EXPECT_EQ(Run("return table.concat(ResourceLocationGetNames('<script user>/', '?_list.prop'), ',')"),
              "C_list.prop,a_list.prop,b_list.prop");
    EXPECT_EQ(Run("return #ResourceLocationGetSymbols('<script user>/', 'other.*')"), "1");
    EXPECT_EQ(Run("return type(ResourceLocationGetNames('<no such place>', '*'))"), "table");
    EXPECT_EQ(Run("return #ResourceLocationGetNames('<no such place>', '*')"), "0");
    EXPECT_EQ(Run("return #ResourceLocationGetSymbols('<no such place>', '*')"), "0");
}

TEST_F(ResourceScriptFunctionsTest, ScriptsWriteOnlyUnderTheWritableRoots)
{
    WriteProp("guarded.prop");
    WriteProp("copied.prop");
    const std::filesystem::path guarded = mUserFolder.mPath / "guarded.prop";
    struct Case
    {
        bool rootRegistered;
        const char* chunk;
        const char* expected;
    };
    const Case cases[] = {
        {false, "Load('guarded.prop') return Save('guarded.prop')", "false"},
        {false, "return ResourceDelete('guarded.prop')", "false"},
        {true, "return ResourceDelete('nothing.prop')", "false"},
        {true, "return ResourceDelete('guarded.prop')", "true"},
    };
    for (const Case& c : cases)
    {
        ResourcePathPolicy::ClearRoots();
        if (c.rootRegistered)
            ResourcePathPolicy::SetRoot(ResourcePathPolicy::Root::User, String(mUserFolder.mPath.string().c_str()));
        EXPECT_EQ(Run(c.chunk), c.expected) << c.chunk;
        if (!c.rootRegistered)
        {
            EXPECT_TRUE(std::filesystem::exists(guarded)) << c.chunk;
        }
    }
    EXPECT_FALSE(std::filesystem::exists(guarded));
    ResourcePathPolicy::ClearRoots();
    EXPECT_EQ(Run("return Save('nothing.prop')"), "false");
}

// Saves written by worker jobs: cases of the fixture that also run under ThreadSanitizer.
class ResourceScriptFunctionsThreadedTest : public ResourceScriptFunctionsTest
{
};

TEST_F(ResourceScriptFunctionsThreadedTest, SavingALoadedPropertyFileNeedsJobWorkersToWriteIt)
{
    // On the main thread a property set is serialised at once and written to its file by a job.
    // Without job workers that job could never run, so the save is refused, says why, and leaves
    // the file alone; with workers the file gets the set's bytes.
    auto readBytes = [](const std::filesystem::path& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    WriteProp("saved.prop");
    const std::filesystem::path path = mUserFolder.mPath / "saved.prop";
    const std::string written = readBytes(path);
    ASSERT_FALSE(written.empty());
    ResourcePathPolicy::SetRoot(ResourcePathPolicy::Root::User, String(mUserFolder.mPath.string().c_str()));
    ASSERT_EQ(Run("return type(Load('saved.prop'))"), "table");

    struct Case
    {
        bool workers;
        const char* expected;
    };
    const Case cases[] = {{false, "false"}, {true, "true"}, {false, "false"}};
    for (const Case& c : cases)
    {
        // An emptied file shows whether the save wrote anything.
        std::filesystem::resize_file(path, 0);
        std::unique_ptr<WorkerServices> workers = c.workers ? std::make_unique<WorkerServices>() : nullptr;
        ConsoleCapture console;
        EXPECT_EQ(Run("return Save('saved.prop')"), c.expected) << "workers " << c.workers;
        HandleObjectInfo* record = Record("saved.prop");
        ASSERT_NE(record, nullptr);
        ASSERT_NE(record->GetObject(), nullptr);
        // Waits for the write job, whose completion then no longer runs.
        static_cast<PropertySet*>(record->GetObject())->CancelPendingSave();
        workers.reset();

        const std::vector<std::string> refusals = console.TextsOf("ResourceSave");
        EXPECT_EQ(refusals.size(), c.workers ? 0u : 1u) << "workers " << c.workers;
        for (const std::string& line : refusals)
            EXPECT_NE(line.find("no job workers"), std::string::npos) << line;
        EXPECT_EQ(readBytes(path), c.workers ? written : std::string()) << "workers " << c.workers;
    }
}

TEST_F(ResourceScriptFunctionsTest, SmallFunctionsGiveTheirFixedResults)
{
    struct Case
    {
        const char* chunk;
        const char* expected;
    };
    const Case cases[] = {
        {"return select('#', SavePrefs(1))", "2"},
        {"local a, b = SavePrefs(1) return tostring(a) .. ',' .. tostring(b)", "1,false"},
        {"local a, b = ResourceOpenUser(1, 2) return a + b", "3"},
        {"return ResourceGetLoadingCall()", ""},
        {"return select('#', ResourceSetLoadingCall('x'))", "0"},
        {"return ResourceGetURL('a')", "nil"},
        {"return ResourceGetURLAsLocal('a')", "nil"},
        {"return ResourceResolveURLToConcrete('a')", "nil"},
        {"return SaveAsJSON('a')", "false"},
        {"return LoadFromJSONAndSaveAsResource('a', 'b')", "false"},
        {"return ResourceAddressGetResourceName('some.prop')", "some.prop"},
        {"return ResourceAddressGetResourceName('')", "nil"},
        {"return Revert({})", "false"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Run(c.chunk), c.expected) << c.chunk;

    GetScriptHostHooks().prefs.savePrefs = []() { return true; };
    EXPECT_EQ(Run("local a, b = SavePrefs(1) return tostring(a) .. ',' .. tostring(b)"), "1,true");

    const int32_t batch = HandleObjectInfo::smCurrentPreloadBatch.load();
    Run("ResourceAdvancePreloadBatch()");
    EXPECT_EQ(HandleObjectInfo::smCurrentPreloadBatch.load(), batch + 1);
    Run("ResourceAdvancePreloadBatch(-2)");
    EXPECT_EQ(HandleObjectInfo::smCurrentPreloadBatch.load(), batch - 1);
    Run("ResourceAdvancePreloadBatch(1)");

    WriteProp("revert.prop");
    ASSERT_EQ(Run("return type(Load('revert.prop'))"), "table");
    EXPECT_EQ(Run("return Revert('revert.prop', '')"), "true");
    EXPECT_EQ(Run("return Revert('revert.prop', 'vhcache:x')"), "false");
    EXPECT_EQ(Run("return Revert('revert.prop', 'locator:x')"), "false");
    EXPECT_EQ(Run("return ResourceIsLoaded('revert.prop')"), "true");
    PushSymbol(L(), Symbol("<script user>/"));
    lua_setglobal(L(), "userSymbol");
    EXPECT_EQ(Run("return ResourceResolveAddressToConcreteLocationID('revert.prop') == userSymbol"), "true");
    EXPECT_EQ(Run("return ResourceResolveAddressToConcreteLocationID('absent.prop')"), "nil");
}
} // namespace
