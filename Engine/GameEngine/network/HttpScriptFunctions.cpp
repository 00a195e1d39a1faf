// Category 62, the functions over plain HTTP requests: every request function reads its arguments
// by the positions of its family (a layout below), builds a request and either queues it on the
// "HTTP" thread pool with a script callback or makes the calling script thread wait on it. The
// "signed" family takes no header table and adds no header. The functions over the network
// resources' documents and cached objects join the category with those resources.

#include "network/HttpScriptFunctions.h"

#include "network/HttpGetSleepHandler.h"
#include "network/HttpMethod.h"
#include "network/HttpRequest.h"
#include "network/ServiceHeaders.h"
#include "script/ScriptFunctionCategory.h"
#include "script/ScriptFunctionRegistration.h"
#include "script/host/ScriptError.h"
#include "script/host/ScriptThread.h"
#include "script/host/ScriptYield.h"
#include "script/json/LuaJson.h"
#include "script/json/LuaJsonWriter.h"
#include "script/lua/LuaArguments.h"

#include "lua.hpp"

#include <cstring>
#include <memory>
#include <new>

namespace
{

constexpr int32_t kDefaultTimeoutSeconds = 30;

// The argument positions of a request function (0: the family has no such argument). A service
// argument adds the web-service headers when it exists at all, whatever its value.
struct HttpScriptLayout
{
    const char* name;
    int32_t method;
    int url;
    int callback;
    int timeout;
    int body;
    int headers;
    int service;
};

// What a request function read, before the stack is cleared.
struct HttpScriptRequest
{
    String url;
    String callback;
    String body;
    int32_t timeout = kDefaultTimeoutSeconds;
    Map<String, String> headers;
};

// A header line is made of the pair: a name or value that could end the line, or a name that
// could end the name, would let a script write other headers.
bool IsSafeHeader(const String& name, const String& value)
{
    if (name.empty() || std::memchr(name.c_str(), ':', name.length()) != nullptr)
        return false;
    for (const String* text : {&name, &value})
        for (size_t i = 0; i < text->length(); ++i)
            if ((*text)[i] == '\r' || (*text)[i] == '\n' || (*text)[i] == '\0')
                return false;
    return true;
}

void ReadHeaderTable(lua_State* L, const char* function, int index, Map<String, String>& headers)
{
    if (!lua_istable(L, index))
        return;
    lua_pushnil(L);
    while (lua_next(L, index) != 0)
    {
        String name;
        String value;
        LuaReadText(L, -2, name);
        LuaReadText(L, -1, value);
        if (IsSafeHeader(name, value))
            headers[name] = value;
        else
            LogScriptError(L, "%s: the header \"%s\" is not sent (it holds a line end or its name a colon)", function,
                           name.c_str());
        lua_pop(L, 1);
    }
}

// Reads the arguments of the layout and clears the stack; false (reported) when no URL is given.
bool ReadRequest(lua_State* L, const HttpScriptLayout& layout, HttpScriptRequest& request)
{
    const int top = lua_gettop(L);
    if (top < layout.url)
    {
        LogScriptError(L, "%s: no URL; nothing is sent", layout.name);
        lua_settop(L, 0);
        return false;
    }
    LuaReadText(L, layout.url, request.url);
    if (layout.timeout != 0 && top >= layout.timeout && !lua_isnil(L, layout.timeout))
        request.timeout = LuaReadInt(L, layout.timeout);
    if (layout.callback != 0 && top >= layout.callback)
        LuaReadText(L, layout.callback, request.callback);
    if (layout.body != 0 && top >= layout.body)
        LuaReadText(L, layout.body, request.body);
    if (layout.headers != 0 && top >= layout.headers)
        ReadHeaderTable(L, layout.name, layout.headers, request.headers);
    if (layout.service != 0 && top >= layout.service)
        BuildServiceHeaders(request.headers);
    lua_settop(L, 0);
    return true;
}

template <const HttpScriptLayout& Layout>
int luaHttpAsync(lua_State* L)
{
    HttpScriptRequest request;
    if (!ReadRequest(L, Layout, request))
        return 0;
    auto* queued = new (std::nothrow) HttpAsyncRequest(request.url, request.callback, nullptr, nullptr, Layout.method,
                                                       request.body, request.timeout, &request.headers);
    if (queued == nullptr)
    {
        LogScriptError(L, "%s: no memory for the request", Layout.name);
        return 0;
    }
    QueueHttpAsyncRequest(queued);
    return 0;
}

// The wait's step: the request starts on the pool and the calling thread sleeps on it.
template <const HttpScriptLayout& Layout>
int TakeHttpWait(lua_State* L)
{
    HttpScriptRequest request;
    if (!ReadRequest(L, Layout, request))
    {
        lua_pushnil(L);
        return 1;
    }
    // Outside a script thread nothing could wait for the answer.
    if (GetCurrentScriptThread(L) == nullptr)
    {
        LogScriptError(L, "%s: only a script thread can wait; nothing is sent", Layout.name);
        lua_pushnil(L);
        return 1;
    }
    auto* handler = new (std::nothrow)
        HttpGetSleepHandler(request.url, Layout.method, request.body, request.timeout, &request.headers);
    if (handler == nullptr)
    {
        LogScriptError(L, "%s: no memory for the request", Layout.name);
        lua_pushnil(L);
        return 1;
    }
    handler->Start();
    WaitOnSleepHandler(L, handler);
    return kScriptYield;
}

template <const HttpScriptLayout& Layout>
int luaHttpAndWait(lua_State* L)
{
    return RunScriptWaitStep(L, &TakeHttpWait<Layout>);
}

//                                              name                method             url cb  time body head svc
constexpr HttpScriptLayout kGetAsync{"HttpGetAsync", eHttpMethod_Get, 1, 2, 3, 0, 4, 5};
constexpr HttpScriptLayout kPostAsync{"HttpPostAsync", eHttpMethod_Post, 1, 2, 3, 4, 5, 6};
constexpr HttpScriptLayout kDeleteAsync{"HttpDeleteAsync", eHttpMethod_Delete, 1, 2, 3, 4, 5, 6};
constexpr HttpScriptLayout kGetAndWait{"HttpGetAndWait", eHttpMethod_Get, 1, 0, 2, 0, 3, 4};
constexpr HttpScriptLayout kPostAndWait{"HttpPostAndWait", eHttpMethod_Post, 1, 0, 3, 2, 4, 5};
constexpr HttpScriptLayout kDeleteAndWait{"HttpDeleteAndWait", eHttpMethod_Delete, 1, 0, 3, 2, 4, 5};
constexpr HttpScriptLayout kSignedGetAsync{"HttpSignedGetAsync", eHttpMethod_Get, 1, 2, 3, 0, 0, 0};
constexpr HttpScriptLayout kSignedPostAsync{"HttpSignedPostAsync", eHttpMethod_Post, 1, 2, 3, 4, 0, 0};
constexpr HttpScriptLayout kSignedGetAndWait{"HttpSignedGetAndWait", eHttpMethod_Get, 1, 0, 2, 0, 0, 0};
constexpr HttpScriptLayout kSignedPostAndWait{"HttpSignedPostAndWait", eHttpMethod_Post, 1, 0, 3, 2, 0, 0};

int luaHttpGetLastError(lua_State* L)
{
    lua_settop(L, 0);
    lua_pushliteral(L, "");
    return 1;
}

int luaGetVarnholtApplicationID(lua_State* L)
{
    lua_settop(L, 0);
    lua_pushliteral(L, "");
    return 1;
}

int luaHttpParseJson(lua_State* L)
{
    String text;
    LuaReadText(L, 1, text);
    lua_settop(L, 0);
    if (text.empty())
    {
        lua_pushnil(L);
        return 1;
    }
    LuaJson reader(L);
    if (!reader.Parse(text))
    {
        LogScriptError(L, "HttpParseJson: %s", reader.mError.c_str());
        lua_settop(L, 0);
        lua_pushnil(L);
    }
    return 1;
}

int luaHttpToJson(lua_State* L)
{
    lua_settop(L, 1);
    LuaJsonWriter writer;
    const String& text = writer.Write(L, 1);
    lua_settop(L, 0);
    lua_pushlstring(L, text.c_str(), text.length());
    return 1;
}

// In the order of the script interface's list.
const ScriptFunctionEntry kHttpScriptFunctionEntries[] = {
    {"HttpSignedPostAndWait", &luaHttpAndWait<kSignedPostAndWait>},
    {"HttpSignedGetAndWait", &luaHttpAndWait<kSignedGetAndWait>},
    {"HttpSignedPostAsync", &luaHttpAsync<kSignedPostAsync>},
    {"HttpSignedGetAsync", &luaHttpAsync<kSignedGetAsync>},
    {"GetVarnholtApplicationID", &luaGetVarnholtApplicationID},
    {"HttpToJson", &luaHttpToJson},
    {"HttpParseJson", &luaHttpParseJson},
    {"HttpDeleteAndWait", &luaHttpAndWait<kDeleteAndWait>},
    {"HttpPostAndWait", &luaHttpAndWait<kPostAndWait>},
    {"HttpGetAndWait", &luaHttpAndWait<kGetAndWait>},
    {"HttpDeleteAsync", &luaHttpAsync<kDeleteAsync>},
    {"HttpPostAsync", &luaHttpAsync<kPostAsync>},
    {"HttpGetAsync", &luaHttpAsync<kGetAsync>},
    {"HttpGetLastError", &luaHttpGetLastError},
};

const ScriptFunctionCategory kHttpScriptFunctions = {
    62, nullptr, kHttpScriptFunctionEntries,
    static_cast<int32_t>(sizeof(kHttpScriptFunctionEntries) / sizeof(kHttpScriptFunctionEntries[0]))};

} // namespace

bool ContributeHttpScriptFunctions()
{
    return AddScriptFunctionContribution(kHttpScriptFunctions);
}

void RemoveHttpScriptFunctions()
{
    RemoveScriptFunctionContribution(kHttpScriptFunctions);
}
