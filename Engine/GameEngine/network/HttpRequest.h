#pragma once

// One HTTP request as the engine queues it: the record (HttpRequest) and the queued form that runs
// as a work item of the "HTTP" thread pool (HttpAsyncRequest), so that no request blocks the
// frame loop. After the transfer a queued request calls its completion function on the worker
// with the raw result, and, for a script request, queues a call of the named script function with
// the response text (the first document's text of a multi-document answer). Every queued request
// counts as pending with the HTTP front from its construction to the end of its work item, so the
// front's shutdown waits for it.

#include "containers/Map.h"
#include "core/text/String.h"
#include "network/HttpResult.h"

#include <cstdint>

class HttpRequest
{
public:
    // The headers are copied when the URL is not empty and a map is given.
    HttpRequest(const String& url, int32_t method, const String& body, int32_t timeoutSeconds,
                const Map<String, String>* headers);

    // Http::FetchString with the record's fields into mResult.
    bool Perform();
    // When the answer carries a non-empty "X-VHG-itemKey", reads it as a multi-document body: a
    // document error becomes mError; otherwise the body becomes the text of the first received
    // document in name order ("Parse Error" when the answer held none). A failed read of that
    // document leaves body and error as they were.
    void HandleDocumentResponse();

    String mURL;
    int32_t mMethod;
    String mRequestBody; // sent as the body when not empty
    Map<String, String> mHeaders;
    int32_t mTimeoutSeconds;
    HttpResult mResult;
};

class HttpAsyncRequest;
// Runs on the pool worker after the transfer; takes its own locks for anything it shares.
using HttpCompletion = void (*)(HttpAsyncRequest* request, void* userData);

class HttpAsyncRequest : public HttpRequest
{
public:
    // Counts a pending request with the HTTP front.
    HttpAsyncRequest(const String& url, const String& scriptCallback, HttpCompletion completion, void* userData,
                     int32_t method, const String& body, int32_t timeoutSeconds, const Map<String, String>* headers);
    // Gives the pending request back.
    ~HttpAsyncRequest();
    HttpAsyncRequest(const HttpAsyncRequest&) = delete;
    HttpAsyncRequest& operator=(const HttpAsyncRequest&) = delete;

    HttpCompletion mCompletion;
    String mScriptCallback; // a global script function called with the response text, or empty
    void* mUserData;
};

// The index of the "HTTP" thread pool.
inline constexpr int32_t kHttpThreadPoolIndex = 0;

// The work item (its data is the request): performs it, calls the completion, queues the script
// call, deletes the request.
void RunHttpAsyncRequest(void* request);
// Hands a new request to the HTTP pool, which owns it from then on (the caller must not touch it
// again). Without the pool, or when it refuses the item, the work runs here, at once. Null is
// ignored.
void QueueHttpAsyncRequest(HttpAsyncRequest* request);
