#include "network/HttpGetSleepHandler.h"

#include "network/Http.h"

#include "lua.hpp"

HttpGetSleepHandler::HttpGetSleepHandler(const String& url, int32_t method, const String& body, int32_t timeoutSeconds,
                                         const Map<String, String>* headers)
    : ScriptSleepHandlerThreaded(kHttpThreadPoolIndex), mRequest(url, method, body, timeoutSeconds, headers)
{
}

void HttpGetSleepHandler::Start()
{
    Http::AddPendingRequest();
    ScriptSleepHandlerThreaded::Start();
}

void HttpGetSleepHandler::Run()
{
    mRequest.Perform();
    Http::RemovePendingRequest();
}

void HttpGetSleepHandler::PushResults(lua_State* L)
{
    HttpResult& result = mRequest.mResult;
    lua_checkstack(L, 3);
    if (result.mError.empty() && !result.mBody.empty())
    {
        // A document error is logged there; the unchanged text still goes to the script.
        mRequest.HandleDocumentResponse();
        lua_pushlstring(L, result.mBody.c_str(), result.mBody.length());
        return;
    }
    lua_pushnil(L);
    lua_pushinteger(L, result.mResponseCode);
    lua_pushlstring(L, result.mError.c_str(), result.mError.length());
}
