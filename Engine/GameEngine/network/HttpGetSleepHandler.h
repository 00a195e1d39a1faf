#pragma once

// What a script thread sleeps on while its HTTP request runs on the "HTTP" thread pool: started by
// the waiting script functions, it counts a pending request with the HTTP front until the transfer
// has ended, and the thread resumes (on the main thread, in a later frame) with the handler's
// results: the response text (the first document's text of a multi-document answer), or nil, the
// status code and the error text.

#include "network/HttpRequest.h"
#include "script/host/ScriptSleepHandler.h"

class HttpGetSleepHandler : public ScriptSleepHandlerThreaded
{
public:
    HttpGetSleepHandler(const String& url, int32_t method, const String& body, int32_t timeoutSeconds,
                        const Map<String, String>* headers);

    // Counts the pending request, then queues the work on the pool.
    void Start() override;
    // On the worker: the transfer, then the pending request is given back.
    void Run() override;
    // One value (the text) when the request succeeded with a text; otherwise nil, the status code
    // (0 when no answer came) and the error text. A document answer that cannot be read is
    // logged, and its raw text handed over.
    void PushResults(lua_State* L) override;

    HttpRequest mRequest;
};
