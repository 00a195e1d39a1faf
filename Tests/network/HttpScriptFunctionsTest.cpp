// The HTTP script functions: the argument positions of each family, the values a waiting script
// thread resumes with, the text a script callback receives, and JSON between text and tables.

#include "HttpRequestTestSupport.h"

namespace
{

using HttpScriptFunctionsThreadedTest = HttpRequestTest;

bool CarriesServiceHeaders(const FakeHttpRequest& request)
{
    for (const auto& header : request.headers)
        if (header.first.rfind("X-VHG-", 0) == 0)
            return true;
    return false;
}

// A chunk that calls the function and keeps the count and the values of its results.
std::string Keep(const std::string& call)
{
    return "local function keep(...) local n = select('#', ...) local t = {...} "
           "results = n .. '|' .. tostring(t[1]) .. '|' .. tostring(t[2]) .. '|' .. tostring(t[3]) end "
           "keep(" +
           call + ")";
}

TEST_F(HttpScriptFunctionsThreadedTest, AWaitResumesWithTheTextOrNilStatusAndError)
{
    mServer.Route("/ok", Answer(200, "hello"));
    mServer.Route("/missing", Answer(404, "nope"));
    mServer.Route("/empty", Answer(200, ""));
    mServer.Route("/docs", DocumentAnswer({{"doc", "{\"n\":1}", "success"}}));
    mServer.Route("/notdocs", Answer(200, "[1]", {{"X-VHG-itemKey", "K"}}));
    mServer.Route("/nomanifest", Answer(200, "{\"Kdoc\":2}", {{"X-VHG-itemKey", "K"}}));
    const struct
    {
        const char* path;
        const char* results;
    } cases[] = {
        {"/ok", "1|hello|nil|nil"},
        {"/missing", "3|nil|404|Http Status: 404; nope"},
        {"/empty", "3|nil|200|FetchString Empty Result"},
        {"/docs", "1|{\"n\":1}|nil|nil"},
        {"/notdocs", "1|[1]|nil|nil"},
        {"/nomanifest", "1|{\"Kdoc\":2}|nil|nil"},
    };
    for (const auto& c : cases)
    {
        Run("results = 'waiting'");
        ScriptThread* thread = Start(Keep("HttpGetAndWait(" + ScriptUrl(c.path) + ", 5)"));
        ASSERT_NE(thread, nullptr);
        EXPECT_EQ(Global("results"), "waiting") << c.path;
        FinishWait(thread);
        EXPECT_EQ(Global("results"), c.results) << c.path;
    }
    EXPECT_EQ(Http::GetPendingRequestCount(), 0);
}

TEST_F(HttpScriptFunctionsThreadedTest, ACallbackReceivesOnlyTheTextInALaterDrain)
{
    mServer.Route("/docs", DocumentAnswer({{"b", "\"second\""}, {"a", "\"first\""}}));
    mServer.Route("/missing", Answer(404, "nope"));
    Run("got = {} function OnDone(text) got[#got + 1] = text end");
    Run("HttpGetAsync(" + ScriptUrl("/docs") + ", 'OnDone', 5)");
    WaitForQueuedRequests();
    EXPECT_EQ(Global("#got"), "0");
    RunQueuedScriptCalls(GetLuaState());
    EXPECT_EQ(Global("got[1]"), "\"first\"");

    Run("HttpPostAsync(" + ScriptUrl("/missing") + ", 'OnDone', 5, 'x')");
    WaitForQueuedRequests();
    RunQueuedScriptCalls(GetLuaState());
    EXPECT_EQ(Global("#got"), "2");
    EXPECT_EQ(Global("got[2]"), "");
}

TEST_F(HttpScriptFunctionsThreadedTest, EachFamilyReadsItsArgumentsAtItsPositions)
{
    const struct
    {
        const char* call; // %s: the URL
        bool waits;
        const char* method;
        const char* body;
        bool customHeader; // "X-Mine" sent
        bool service;
    } cases[] = {
        {"HttpGetAsync(%s, '', 5, {['X-Mine'] = 'm'}, false)", false, "GET", "", true, true},
        {"HttpGetAsync(%s, '', 5, {['X-Mine'] = 'm'})", false, "GET", "", true, false},
        {"HttpPostAsync(%s, '', 5, 'b4', {['X-Mine'] = 'm'}, nil)", false, "POST", "b4", true, true},
        {"HttpPostAsync(%s, '', 5, 'b4')", false, "POST", "b4", false, false},
        {"HttpDeleteAsync(%s, '', 5, 'd4', {['X-Mine'] = 'm'})", false, "DELETE", "d4", true, false},
        {"HttpSignedGetAsync(%s, '', 5, {['X-Mine'] = 'm'}, true)", false, "GET", "", false, false},
        {"HttpSignedPostAsync(%s, '', 5, 's4', {['X-Mine'] = 'm'}, true)", false, "POST", "s4", false, false},
        {"HttpGetAndWait(%s, 5, {['X-Mine'] = 'm'}, false)", true, "GET", "", true, true},
        {"HttpPostAndWait(%s, 'b2', 5, {['X-Mine'] = 'm'})", true, "POST", "b2", true, false},
        {"HttpDeleteAndWait(%s, 'd2', 5, nil, 0)", true, "DELETE", "d2", false, true},
        {"HttpSignedGetAndWait(%s, 5, {['X-Mine'] = 'm'}, true)", true, "GET", "", false, false},
        {"HttpSignedPostAndWait(%s, 'sb2', 5, {['X-Mine'] = 'm'}, true)", true, "POST", "sb2", false, false},
    };
    mServer.Route("/echo", Answer(200, "ok"));
    for (const auto& c : cases)
    {
        std::string call = c.call;
        call.replace(call.find("%s"), 2, ScriptUrl("/echo"));
        const size_t before = mServer.RequestCount();
        if (c.waits)
        {
            ScriptThread* thread = Start(call);
            ASSERT_NE(thread, nullptr) << call;
            FinishWait(thread);
        }
        else
        {
            EXPECT_EQ(Run(call), "nil") << call;
            WaitForQueuedRequests();
        }
        const std::vector<FakeHttpRequest> requests = mServer.Requests();
        ASSERT_EQ(requests.size(), before + 1) << call;
        const FakeHttpRequest& request = requests.back();
        EXPECT_EQ(request.method, c.method) << call;
        EXPECT_EQ(request.body, c.body) << call;
        EXPECT_EQ(request.HasHeader("X-Mine"), c.customHeader) << call;
        EXPECT_EQ(CarriesServiceHeaders(request), c.service) << call;
        if (c.service)
        {
            EXPECT_EQ(request.Header("X-VHG-machineId"), "machine-1") << call;
        }
    }
}

TEST_F(HttpScriptFunctionsThreadedTest, WithoutAURLNothingIsSentAndAWaitReturnsAtOnce)
{
    for (const char* call : {"HttpGetAsync()", "HttpPostAsync()", "HttpSignedGetAsync()"})
        EXPECT_EQ(Run(std::string("return ") + call), "nil") << call;
    Run("results = 'not run'");
    ScriptThread* thread = Start(Keep("HttpPostAndWait()"));
    ASSERT_NE(thread, nullptr);
    EXPECT_EQ(thread->mpSleepHandler, nullptr);
    EXPECT_EQ(Global("results"), "1|nil|nil|nil");
    // Called outside a script thread, a wait cannot wait: nothing is sent.
    EXPECT_EQ(Run("return HttpGetAndWait(" + ScriptUrl("/x") + ")"), "nil");
    WaitForQueuedRequests();
    EXPECT_EQ(mServer.RequestCount(), 0u);
}

TEST_F(HttpScriptFunctionsThreadedTest, AWaitRefusedByAShutdownFrontResumesWithNilZeroAndNoText)
{
    Http::Shutdown();
    Run("results = 'waiting'");
    ScriptThread* thread = Start(Keep("HttpGetAndWait(" + ScriptUrl("/ok") + ", 5)"));
    ASSERT_NE(thread, nullptr);
    FinishWait(thread);
    EXPECT_EQ(Global("results"), "3|nil|0|");
    EXPECT_EQ(mServer.RequestCount(), 0u);
    EXPECT_EQ(Http::GetPendingRequestCount(), 0);
}

TEST_F(HttpScriptFunctionsThreadedTest, HeadersThatWouldEndTheirLineAreNotSent)
{
    mServer.Route("/echo", Answer(200, "ok"));
    Run("HttpGetAsync(" + ScriptUrl("/echo") +
        ", '', 5, {Good = 'g', ['X-Bad'] = 'v\\r\\nInjected: 1', ['A:B'] = 'c', [7] = 'seven'})");
    WaitForQueuedRequests();
    const std::vector<FakeHttpRequest> requests = mServer.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].Header("Good"), "g");
    EXPECT_EQ(requests[0].Header("7"), "seven");
    EXPECT_FALSE(requests[0].HasHeader("X-Bad"));
    EXPECT_FALSE(requests[0].HasHeader("Injected"));
    EXPECT_FALSE(requests[0].HasHeader("A"));
}

TEST_F(HttpScriptFunctionsThreadedTest, AStoppedWaitFreesItsRequestOnceItEnds)
{
    mServer.Route("/ok", Answer(200, "late"));
    const int orphans = CountOrphanedSleepHandlers();
    ScriptThread* thread = Start("HttpGetAndWait(" + ScriptUrl("/ok") + ", 5)");
    ASSERT_NE(thread, nullptr);
    auto* handler = dynamic_cast<ScriptSleepHandlerThreaded*>(thread->mpSleepHandler);
    ASSERT_NE(handler, nullptr);
    thread->Stop(GetLuaState());
    EXPECT_EQ(CountOrphanedSleepHandlers(), orphans + 1);
    handler->mEvent.Wait();
    UpdateScriptThreads(GetLuaState());
    EXPECT_EQ(CountOrphanedSleepHandlers(), orphans);
    EXPECT_EQ(Http::GetPendingRequestCount(), 0);
}

TEST_F(HttpScriptFunctionsThreadedTest, JsonBetweenTextAndTables)
{
    const struct
    {
        const char* chunk;
        const char* result;
    } cases[] = {
        {"return HttpParseJson('')", "nil"},
        {"return HttpParseJson()", "nil"},
        {"return HttpParseJson('{bad')", "nil"},
        {"return HttpParseJson('{\"a\":[1,2,3]}').a[3]", "3"},
        {"return HttpParseJson('\"text\"')", "text"},
        {"return HttpToJson({a = {true, 'x'}})", "{\"a\":[true,\"x\"]}"},
        {"local t = {} t.self = t return HttpToJson(t)", "{\"self\":null}"},
        {"return HttpToJson()", "null"},
        {"return HttpGetLastError()", ""},
        {"return GetVarnholtApplicationID()", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Run(c.chunk), c.result) << c.chunk;
}

} // namespace
