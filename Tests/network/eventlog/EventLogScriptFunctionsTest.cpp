// The event-log script functions: stores made and replaced by name, tags, events sent from
// scripts, queries, range deletions, the newest event, and the session log's switches.

#include "../HttpRequestTestSupport.h"

#include "core/diag/EventLogger.h"
#include "network/NetworkResources.h"
#include "network/eventlog/EventLogFileBudget.h"
#include "network/eventlog/EventLogStores.h"
#include "network/eventlog/SessionEventLog.h"
#include "resources/eventstorage/EventStorage.h"

#include <string>

namespace
{

class EventLogScriptFunctionsTest : public HttpRequestTest
{
protected:
    void SetUp() override
    {
        HttpRequestTest::SetUp();
        mOwnsLogger = !EventLogger::IsInitialized();
        if (mOwnsLogger)
            EventLogger::Initialize();
        NetworkResources::Initialize();
        SessionEventLog::CreateManager();
        EventLogStores::Initialize();
    }
    void TearDown() override
    {
        EventLogStores::Shutdown();
        SessionEventLog::DestroyManager();
        NetworkResources::Shutdown();
        if (mOwnsLogger)
            EventLogger::Shutdown();
        HttpRequestTest::TearDown();
    }

    // A store name of this test alone: the cache keeps its storages by name for the whole run.
    std::string Name(const char* name) const { return std::string(name) + std::to_string(mRun); }
    EventStorage* StorageOf(const std::string& store)
    {
        Ptr<EventLog_Store> found = EventLogStores::Find(String(store.c_str()));
        return found.Get() != nullptr ? found->GetStorage() : nullptr;
    }
    // A store over a new storage taking every event, with numbered events 1..count of "n".
    std::string MakeStore(const char* shortName, int count, const char* tags = "")
    {
        const std::string name = Name(shortName);
        EXPECT_EQ(Run("EventLogCreate('" + name + "', {" + tags + "})"), "nil");
        for (int i = 1; i <= count; ++i)
            Run("CreateEventLogEvent('n', " + std::to_string(i) + ")");
        return name;
    }
    // The "n" values of the storage's events, by the script functions' query.
    std::string Remaining(const std::string& name)
    {
        return Run("local t = QueryEventLog('vhcache:" + name +
                   ".estore', {{tag = 'n'}}) local s = '' "
                   "for i, hit in ipairs(t) do s = s .. hit.id .. '=' .. hit.data .. ' ' end return s");
    }

    bool mOwnsLogger = false;
    static inline int32_t sRuns = 0;
    int32_t mRun = ++sRuns;
};

} // namespace

TEST_F(EventLogScriptFunctionsTest, CreatingAgainReplacesTheStoreAndReusesItsStorage)
{
    const std::string name = Name("log");
    EXPECT_EQ(Run("return EventLogActive('" + name + "')"), "false");
    Run("EventLogCreate('" + name + "', {'Loading'})");
    EXPECT_EQ(Run("return EventLogActive('" + name + "')"), "true");
    EventStorage* first = StorageOf(name);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->mEventStoragePageSize, 0);
    EXPECT_EQ(first->GetPageSize(), 8192u);

    Run("EventLogCreate('" + name + "', {'Saving'})");
    EXPECT_EQ(StorageOf(name), first);
    Run("CreateEventLogEvent('Loading', 1) CreateEventLogEvent('Saving', 2)");
    // Only the new store's tags apply: the first store left the telemetry.
    EXPECT_EQ(Remaining(name), "");
    EXPECT_EQ(Run("local t = QueryEventLog('vhcache:" + name + "', {{tag = 'Saving'}}) return #t .. ' ' .. t[1].data"),
              "1 2");

    // With a storage and a page size, the storage takes the size.
    const std::string sized = Name("sized");
    Run("EventLogCreate('" + sized + "', {}, 'vhcache:" + name + "', 5120)");
    EXPECT_EQ(StorageOf(sized), first);
    EXPECT_EQ(first->mEventStoragePageSize, 5120);

    Run("EventLogRemove('" + sized + "')");
    Run("EventLogAddTags('" + name + "', {'Loading'}, {'Loading'})");
    Run("CreateEventLogEvent('Loading', 3)");
    EXPECT_EQ(Run("return #QueryEventLog('vhcache:" + name + "', {{tag = 'Loading'}})"), "1");
    Run("EventLogRemove('" + name + "')");
    EXPECT_EQ(Run("return EventLogActive('" + name + "')"), "false");
}

TEST_F(EventLogScriptFunctionsTest, QueriesMatchEveryValueOfATagOrTheGivenValues)
{
    const std::string name = MakeStore("query", 3);
    Run("CreateEventLogEvent('word', 'alpha') CreateEventLogEvent('word', 'beta')");
    struct Case
    {
        const char* items;
        const char* hits;
    };
    const Case cases[] = {
        {"{{tag = 'n'}}", "1=1 2=2 3=3 "},
        {"{{tag = 'n', data = 3}, {tag = 'n', data = 1}}", "1=1 3=3 "},
        {"{{tag = 'n', data = 2}, {tag = 'n', data = 2}}", "2=2 "},
        {"{{tag = 'word', data = 'beta'}}", "5=symbol "},
        {"{{tag = 'word'}}", "4=symbol 5=symbol "},
        {"{{tag = 'missing'}}", ""},
        {"7", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Run("local t = QueryEventLog('vhcache:" + name + "', " + c.items +
                      ") local s = '' for i, hit in ipairs(t) do s = s .. hit.id .. '=' .. "
                      "(type(hit.data) == 'number' and hit.data or 'symbol') .. ' ' end return s"),
                  c.hits)
            << c.items;
    EXPECT_EQ(Run("return #QueryEventLog('nothing" + std::to_string(mRun) + ".estore', {{tag = 'n'}})"), "0");
}

TEST_F(EventLogScriptFunctionsTest, RangeDeletionsAndTheMarkerSearch)
{
    struct Case
    {
        const char* call;
        const char* left;
    };
    const Case cases[] = {
        {"DeleteEventsInRange(S, 5)", "1=1 2=2 3=3 4=4 "},
        {"DeleteEventsInRange(S, 2, 3)", "1=1 4=4 5=5 6=6 "},
        {"DeleteEventsInRange(S, 3, -1)", "1=1 2=2 "},
        {"DeleteAllEventsAfterEvent(S, 'n', 4)", "1=1 2=2 3=3 4=4 "},
        {"DeleteAllEventsAfterEvent(S, 'n', 4, true)", "1=1 2=2 3=3 "},
        {"DeleteAllEventsAfterEvent(S, 'n', 40, true)", "1=1 2=2 3=3 4=4 5=5 6=6 "},
        {"DeleteAllEventsAfterEvent(S, 'other', 4, true)", "1=1 2=2 3=3 4=4 5=5 6=6 "},
    };
    int index = 0;
    for (const Case& c : cases)
    {
        const std::string name = MakeStore(("range" + std::to_string(index++) + "_").c_str(), 6);
        Run("S = 'vhcache:" + name + ".estore' " + c.call);
        EXPECT_EQ(Remaining(name), c.left) << c.call;
        Run("EventLogRemove('" + name + "')");
    }
}

TEST_F(EventLogScriptFunctionsTest, TheNewestEventOrNil)
{
    const std::string empty = MakeStore("empty", 0);
    EXPECT_EQ(Run("return GetLastEventLogEvent('vhcache:" + empty + ".estore')"), "nil");
    EXPECT_EQ(Run("return GetLastEventLogEvent('nowhere" + std::to_string(mRun) + ".estore')"), "nil");

    const std::string name = MakeStore("last", 2, "'n', 'word', 'Time'");
    Run("CreateEventLogEvent('word', 'alpha', true)");
    EXPECT_EQ(Run("local e = GetLastEventLogEvent('vhcache:" + name +
                  ".estore') local kinds = {} "
                  "for i, v in ipairs(e.data) do kinds[i] = type(v.tag) .. ' ' .. type(v.data) end "
                  "table.sort(kinds) return e.id .. ': ' .. table.concat(kinds, ', ')"),
              "3: userdata number, userdata userdata");
}

TEST_F(EventLogScriptFunctionsTest, SessionNamesAndSwitches)
{
    const std::string id = std::to_string(EventStorage::GetSessionID());
    EXPECT_EQ(Run("return GetSessionEventLogName('mine')"), "mine_" + id);
    EXPECT_EQ(Run("return EventLogGetActiveSessionLogName()"), "nil");
    EXPECT_EQ(Run("return RegisterEventLogForUpload('mine')"), "true");
    EXPECT_EQ(GetSessionEventLog()->GetUploadNames().count(String("mine")), 1u);

    EXPECT_EQ(Run("SessionLogUploadSetEnabled(true) return SessionLogProcess(true)"), "false"); // offline
    EXPECT_TRUE(GetSessionEventLog()->IsEnabled());
    Run("SetEventLogUploadEnable(false)");
    EXPECT_FALSE(GetSessionEventLog()->IsEnabled());
    EXPECT_EQ(Run("return ProcessLogsForUpload(false)"), "false");
    // Without "<User>/" no session log can be made.
    EXPECT_EQ(Run("return CreateSessionEventLog('mine', {}, {})"), "false");
}
