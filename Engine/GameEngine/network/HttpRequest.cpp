#include "network/HttpRequest.h"

#include "core/diag/Diagnostics.h"
#include "core/thread/ThreadPool.h"
#include "meta/MetaClassDescription.h"
#include "network/Http.h"
#include "network/NetworkDocumentCache.h"
#include "network/ServiceHeaders.h"
#include "script/host/QueuedScriptCall.h"

#include <memory>
#include <new>

HttpRequest::HttpRequest(const String& url, int32_t method, const String& body, int32_t timeoutSeconds,
                         const Map<String, String>* headers)
    : mURL(url), mMethod(method), mRequestBody(body), mTimeoutSeconds(timeoutSeconds)
{
    if (!url.empty() && headers != nullptr)
        mHeaders = *headers;
}

bool HttpRequest::Perform()
{
    return Http::FetchString(mURL, mMethod, mRequestBody, mTimeoutSeconds, mHeaders, mResult);
}

void HttpRequest::HandleDocumentResponse()
{
    const String itemKey = GetItemKeyHeader(mResult.mResponseHeaders);
    if (itemKey.empty())
        return;
    NetworkDocumentCache cache;
    String error;
    cache.ParseManifest(error, mResult.mBody, itemKey);
    if (!error.empty())
    {
        EngineLog(LogLevel::Report, "Http", "a multi-document answer could not be read: %s", error.c_str());
        mResult.mError = error;
        return;
    }
    const Map<String, NetworkDocument*>& documents = cache.GetDocuments();
    if (documents.empty())
    {
        EngineLog(LogLevel::Report, "Http", "a multi-document answer held no document");
        mResult.mError = "Parse Error";
        return;
    }
    cache.ReadDocument(documents.begin()->first, mResult.mBody);
}

HttpAsyncRequest::HttpAsyncRequest(const String& url, const String& scriptCallback, HttpCompletion completion,
                                   void* userData, int32_t method, const String& body, int32_t timeoutSeconds,
                                   const Map<String, String>* headers)
    : HttpRequest(url, method, body, timeoutSeconds, headers), mCompletion(completion), mScriptCallback(scriptCallback),
      mUserData(userData)
{
    Http::AddPendingRequest();
}

HttpAsyncRequest::~HttpAsyncRequest()
{
    Http::RemovePendingRequest();
}

void RunHttpAsyncRequest(void* data)
{
    std::unique_ptr<HttpAsyncRequest> request(static_cast<HttpAsyncRequest*>(data));
    request->Perform();
    if (request->mCompletion != nullptr)
        request->mCompletion(request.get(), request->mUserData);
    if (request->mScriptCallback.empty())
        return;
    request->HandleDocumentResponse();
    // Scripts learn only the text; a failed request hands over what the body holds (nothing).
    std::unique_ptr<QueuedScriptCall> call(new (std::nothrow) QueuedScriptCall(request->mScriptCallback));
    if (call == nullptr || !call->AddArgument(&request->mResult.mBody, GetMetaClassDescription<String>()))
    {
        EngineLog(LogLevel::Report, "Http", "no memory to call %s back", request->mScriptCallback.c_str());
        return;
    }
    if (QueueScriptCall(call.get()))
        call.release();
}

void QueueHttpAsyncRequest(HttpAsyncRequest* request)
{
    if (request == nullptr)
        return;
    ThreadPool* pool = ThreadPool::Get(kHttpThreadPoolIndex);
    if (pool == nullptr || !pool->QueueWorkItem(&RunHttpAsyncRequest, request))
        RunHttpAsyncRequest(request);
}
