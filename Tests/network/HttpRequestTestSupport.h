#pragma once

// The fixture of queued requests and the HTTP script functions: the web-service fixture with the
// "HTTP" thread pool, a "<Temp>/" folder for document answers and a booted script state whose
// threads and queued calls the tests drive by hand.

#include "ServiceTestSupport.h"

#include "core/thread/ThreadPool.h"
#include "network/NetworkDocumentCache.h"
#include "script/host/QueuedScriptCall.h"
#include "script/host/ScriptManager.h"
#include "script/host/ScriptSleepHandler.h"
#include "script/host/ScriptThread.h"
#include "support/network/FakeWebServices.h"

#include "lua.hpp"

#include <string>
#include <thread>

class HttpRequestTest : public ServiceTest
{
protected:
    void SetUp() override
    {
        ServiceTest::SetUp();
        PointServicesAtServer();
        CreateHttpThreadPool();
        BootScripting(false, false);
        ASSERT_NE(GetLuaState(), nullptr);
    }
    void TearDown() override
    {
        WaitForQueuedRequests();
        ClearQueuedScriptCalls();
        ShutdownScripting();
        DestroyHttpThreadPool();
        ServiceTest::TearDown();
    }

    // Until every queued request has run to its end (its script call queued).
    static void WaitForQueuedRequests()
    {
        while (Http::GetPendingRequestCount() > 0)
            std::this_thread::yield();
    }

    // A 200 answer of documents under the item key "K".
    static FakeHttpResponse DocumentAnswer(const std::vector<FakeServiceDocument>& documents)
    {
        FakeHttpResponse answer;
        answer.headers = {{"X-VHG-itemKey", "K"}};
        answer.body = FakeWebServices::MultiDocumentBody("K", documents);
        return answer;
    }
    static FakeHttpResponse Answer(int status, const std::string& body,
                                   std::vector<std::pair<std::string, std::string>> headers = {})
    {
        FakeHttpResponse answer;
        answer.status = status;
        answer.body = body;
        answer.headers = std::move(headers);
        return answer;
    }

    // Runs a chunk in the main state; its first result as text, or "error: <message>".
    std::string Run(const std::string& chunk)
    {
        lua_State* L = GetLuaState();
        const int top = lua_gettop(L);
        std::string result;
        if (luaL_loadstring(L, chunk.c_str()) != LUA_OK || lua_pcall(L, 0, 1, 0) != LUA_OK)
            result = std::string("error: ") + (lua_isstring(L, -1) ? lua_tostring(L, -1) : "?");
        else
        {
            size_t length = 0;
            const char* text = luaL_tolstring(L, -1, &length);
            result.assign(text, length);
        }
        lua_settop(L, top);
        return result;
    }
    // Starts a chunk as a script thread.
    ScriptThread* Start(const std::string& chunk)
    {
        lua_State* L = GetLuaState();
        EXPECT_EQ(luaL_loadstring(L, chunk.c_str()), LUA_OK) << chunk;
        return RunFunctionAsThread(L, lua_gettop(L), 0);
    }
    // Lets the request a thread waits on end, then runs the frame's thread update that resumes it.
    void FinishWait(ScriptThread* thread)
    {
        auto* handler = dynamic_cast<ScriptSleepHandlerThreaded*>(thread->mpSleepHandler);
        ASSERT_NE(handler, nullptr) << "the thread does not wait on a request";
        handler->mEvent.Wait();
        UpdateScriptThreads(GetLuaState());
    }
    std::string Global(const char* name) { return Run(std::string("return ") + name); }
    std::string ScriptUrl(const std::string& path) const { return "'" + mServer.Url(path) + "'"; }

    TempFolder mTempFolder{"http_requests"};
    TestFolderLocation mTemp{mTempFolder.mPath, NetworkDocumentCache::kTempLocationName};
};
