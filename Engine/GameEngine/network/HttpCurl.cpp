#include "network/HttpCurl.h"

#include "address/ResourceConcreteLocation.h"
#include "core/diag/EngineClock.h"
#include "core/diag/EventLogger.h"
#include "core/thread/ScopedLock.h"
#include "network/HttpCurlOptions.h"
#include "network/HttpHeaderCollector.h"
#include "network/HttpRedirect.h"
#include "network/HttpTransferRecords.h"
#include "streams/DataStream.h"

#include "network/CurlLibrary.h"

namespace
{

constexpr const char* kEventSource = "Engine/GameEngine/Http_Curl";
constexpr int32_t kFetchEventLine = 244;
constexpr int32_t kPushEventLine = 383;
constexpr int32_t kStringFetchEventLine = 504;

// The "Http Method" value of a string fetch. DELETE has no name here: its requests go out as
// DELETE, and the event keeps the empty name it always had.
Symbol MethodEventName(int32_t method)
{
    constexpr const char* kNames[] = {"NONE", "GET", "POST", "PUT"};
    if (method == eHttpMethod_Delete)
        return Symbol();
    if (method >= 0 && method < 4)
        return Symbol(kNames[method]);
    return Symbol("NONE");
}

struct ProgressAdapter
{
    HttpProgressCallback callback;
    void* userData;
    const HttpCurl* client;
};

// libcurl's transfer-info callback: the client's abort flag first, then the caller's report.
int ReportProgress(void* adapter, curl_off_t totalDown, curl_off_t down, curl_off_t, curl_off_t)
{
    const ProgressAdapter* progress = static_cast<const ProgressAdapter*>(adapter);
    if (progress->client->IsAborting())
        return 1;
    if (progress->callback == nullptr)
        return 0;
    return progress->callback(progress->userData, static_cast<uint64_t>(down), static_cast<uint64_t>(totalDown)) ? 1
                                                                                                                 : 0;
}

// Every transfer reports its progress, so that the abort flag reaches it.
void SetProgressOptions(void* handle, ProgressAdapter& adapter)
{
    Curl().easy_setopt(handle, CURLOPT_NOPROGRESS, 0L);
    Curl().easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, &ReportProgress);
    Curl().easy_setopt(handle, CURLOPT_XFERINFODATA, &adapter);
}

// The request with the redirects it follows, timed with the engine's counter.
CURLcode PerformTimed(void* handle, const String& url, int32_t method, const Map<String, String>& headers,
                      const HttpRedirectRestart& restart, uint64_t& ticks, double& redirectSeconds)
{
    const uint64_t start = GetPerformanceCounter();
    const CURLcode code =
        static_cast<CURLcode>(PerformFollowingRedirects(handle, url, method, headers, restart, redirectSeconds));
    ticks = GetPerformanceCounter() - start;
    return code;
}

// The handle knows the last request only: the redirects before it add their time, as libcurl's
// own following would count it.
void CollectResultInfoAfterRedirects(HttpResult& result, int32_t kind, void* handle, double redirectSeconds)
{
    HttpCurl::CollectResultInfo(result, kind, handle);
    if (redirectSeconds <= 0.0)
        return;
    result.mRedirectMs = static_cast<int32_t>(redirectSeconds * 1000.0 + 0.5);
    if (result.mTotalMs >= 0)
        result.mTotalMs += result.mRedirectMs;
}

// A redirect's answer reaches no resource, but a fresh download's preview took its body.
void RestartDownload(void* sink, bool)
{
    auto* download = static_cast<HttpDownloadSink*>(sink);
    if (download->mPosition == 0 && download->mpResult != nullptr)
        download->mpResult->mBody.clear();
}

void RestartStringFetch(void* sink, bool)
{
    auto* response = static_cast<HttpStringSink*>(sink);
    response->mResponse.clear();
    response->mBytesReceived = 0;
}

struct PushTransfer
{
    HttpUploadSource* source;
    HttpStringSink* response;
};

// The upload goes again from its first byte, unless the request became a GET.
void RestartPush(void* transfer, bool becameGet)
{
    auto* push = static_cast<PushTransfer*>(transfer);
    RestartStringFetch(push->response, becameGet);
    if (!becameGet)
        push->source->Rewind();
}

// Opens the transfer's telemetry event with the values every transfer adds.
void BeginTransferEvent(int32_t line, const String& url, uint64_t ticks)
{
    EventLogger::BeginEvent(kEventSource, line);
    EventLogger::AddValue(Symbol("event category"), Symbol("HTTP"), 0, eEventMerge_Collect);
    EventLogger::AddValue(Symbol("Http URL"), Symbol(url), 10, eEventMerge_Collect);
    const int64_t seconds = static_cast<int64_t>(static_cast<double>(ticks) * GetSecondsPerCycle());
    EventLogger::AddValue(Symbol("Http Elapsed Time"), seconds, 10, eEventMerge_Replace);
}

void AddCurlError(CURLcode code, HttpResult& result, const char* prefix)
{
    EventLogger::AddValue(Symbol("Http Curl Error"), static_cast<int64_t>(code), 10, eEventMerge_Replace);
    result.mError = prefix;
    result.mError += String(static_cast<int32_t>(code));
}

} // namespace

void HttpCurl::Initialize()
{
    mPoolLock.Initialize();
    mbAborting.store(false);
}

void HttpCurl::Shutdown()
{
    {
        mPoolLock.Enter();
        ScopedLock guard(&mPoolLock);
        for (const auto& entry : mPool)
            Curl().easy_cleanup(entry.first);
        mPool.clear();
    }
    mPoolLock.Delete();
}

void HttpCurl::SetCertificateFile(const String& path)
{
    SetTransferCertificateFile(path);
}

void* HttpCurl::AcquireHandle(bool forceNew)
{
    mPoolLock.Enter();
    ScopedLock guard(&mPoolLock);
    if (!forceNew)
    {
        for (auto& entry : mPool)
        {
            if (!entry.second)
            {
                entry.second = true;
                Curl().easy_reset(entry.first);
                return entry.first;
            }
        }
    }
    CURL* handle = Curl().easy_init();
    if (handle != nullptr)
        mPool[handle] = true;
    return handle;
}

void HttpCurl::ReleaseHandle(void* handle, bool destroy)
{
    mPoolLock.Enter();
    ScopedLock guard(&mPoolLock);
    auto it = mPool.find(handle);
    if (it == mPool.end())
        return;
    it->second = false;
    if (destroy)
    {
        Curl().easy_cleanup(handle);
        mPool.erase(it);
    }
}

int32_t HttpCurl::GetPooledHandleCount()
{
    mPoolLock.Enter();
    ScopedLock guard(&mPoolLock);
    return static_cast<int32_t>(mPool.size());
}

bool HttpCurl::Fetch(String url, Ptr<ResourceConcreteLocation> location, String resourceName, int64_t expectedSize,
                     const Map<String, String>& headers, HttpResult& result, HttpProgressCallback progress,
                     void* progressData)
{
    if (!location || resourceName.empty())
    {
        result.mError = "ErrorFile";
        return false;
    }
    void* handle = AcquireHandle(true);
    if (handle == nullptr)
    {
        result.mError = String("Curl Error Code: ") + String(static_cast<int32_t>(CURLE_OUT_OF_MEMORY));
        return false;
    }
    HttpDownloadSink sink(location, resourceName, &result);
    sink.mpHandle = handle;
    int64_t resumeFrom = 0;
    if (expectedSize != 0 && location->HasResource(Symbol(resourceName)))
    {
        const int64_t existing = sink.OpenExisting();
        if (existing == expectedSize)
        {
            sink.Finish();
            result.mBody = sink.mMD5Text;
            ReleaseHandle(handle, true);
            return true;
        }
        if (existing > expectedSize)
            sink.Reset();
        else
            resumeFrom = existing;
    }

    const HttpHeaderList headerList(headers);
    ProgressAdapter adapter{progress, progressData, this};
    CURLcode code;
    uint64_t ticks = 0;
    double redirectSeconds = 0.0;
    for (bool restarted = false;;)
    {
        HttpHeaderCollector collector(&result.mResponseHeaders);
        Curl().easy_setopt(handle, CURLOPT_TIMEOUT, 0L);
        Curl().easy_setopt(handle, CURLOPT_CONNECTTIMEOUT, 5L);
        Curl().easy_setopt(handle, CURLOPT_LOW_SPEED_LIMIT, 5L);
        Curl().easy_setopt(handle, CURLOPT_LOW_SPEED_TIME, 10L);
        Curl().easy_setopt(handle, CURLOPT_WRITEFUNCTION, &HttpDownloadSink::WriteCallback);
        Curl().easy_setopt(handle, CURLOPT_WRITEDATA, &sink);
        Curl().easy_setopt(handle, CURLOPT_HTTPGET, 1L);
        Curl().easy_setopt(handle, CURLOPT_RESUME_FROM_LARGE, static_cast<curl_off_t>(resumeFrom));
        SetProgressOptions(handle, adapter);
        SetSharedTransferOptions(handle, url, headerList, collector);
        code = PerformTimed(handle, url, eHttpMethod_Get, headers, HttpRedirectRestart{&RestartDownload, &sink}, ticks,
                            redirectSeconds);

        // A request for the rest of a partial resource that the server answered with the whole
        // body (libcurl refuses to write it after the partial one) or refused as out of range
        // starts over once from the beginning.
        long status = 0;
        Curl().easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status);
        const bool wholeAnswer = code == CURLE_RANGE_ERROR || (code == CURLE_OK && (status == 200 || status == 416));
        if (resumeFrom == 0 || restarted || !wholeAnswer)
            break;
        restarted = true;
        resumeFrom = 0;
        sink.Reset();
        result.mResponseHeaders.clear();
    }

    BeginTransferEvent(kFetchEventLine, url, ticks);
    EventLogger::AddValue(Symbol("Http File Request"), Symbol(resourceName), 10, eEventMerge_Collect);
    bool succeeded = false;
    if (code != CURLE_OK)
    {
        AddCurlError(code, result, "Curl Error Code: ");
    }
    else
    {
        CollectResultInfoAfterRedirects(result, 1, handle, redirectSeconds);
        LogResultInfo(result);
        if (result.mResponseCode / 100 == 2 && sink.mPosition != 0)
        {
            sink.Finish();
            result.mBody = sink.mMD5Text;
            succeeded = true;
        }
        else
        {
            result.mError = String("Http Status: ") + String(result.mResponseCode);
        }
    }
    EventLogger::EndEvent();
    ReleaseHandle(handle, true);
    sink.mpStream = nullptr;
    return succeeded;
}

bool HttpCurl::Push(String url, Ptr<ResourceConcreteLocation> location, String resourceName, int64_t size,
                    const Map<String, String>& headers, HttpResult& result, HttpProgressCallback progress,
                    void* progressData)
{
    if (!location || resourceName.empty() || size == 0 || !location->HasResource(Symbol(resourceName)))
    {
        result.mError = "ErrorFile";
        return false;
    }
    void* handle = AcquireHandle(true);
    if (handle == nullptr)
    {
        result.mError = String("Curl Error Code: ") + String(static_cast<int32_t>(CURLE_OUT_OF_MEMORY));
        return false;
    }
    HttpUploadSource source(location, resourceName);
    HttpStringSink response(kMaxStringBytes);
    HttpHeaderCollector collector(&result.mResponseHeaders);
    const HttpHeaderList headerList(headers);
    ProgressAdapter adapter{progress, progressData, this};
    Curl().easy_setopt(handle, CURLOPT_TIMEOUT, 0L);
    Curl().easy_setopt(handle, CURLOPT_CONNECTTIMEOUT, 5L);
    Curl().easy_setopt(handle, CURLOPT_LOW_SPEED_LIMIT, 5L);
    Curl().easy_setopt(handle, CURLOPT_LOW_SPEED_TIME, 10L);
    Curl().easy_setopt(handle, CURLOPT_WRITEFUNCTION, &HttpStringSink::WriteCallback);
    Curl().easy_setopt(handle, CURLOPT_WRITEDATA, &response);
    Curl().easy_setopt(handle, CURLOPT_UPLOAD, 1L);
    Curl().easy_setopt(handle, CURLOPT_READFUNCTION, &HttpUploadSource::ReadCallback);
    Curl().easy_setopt(handle, CURLOPT_READDATA, &source);
    SetProgressOptions(handle, adapter);
    SetSharedTransferOptions(handle, url, headerList, collector);
    PushTransfer transfer{&source, &response};
    uint64_t ticks = 0;
    double redirectSeconds = 0.0;
    const CURLcode code = PerformTimed(handle, url, eHttpMethod_Put, headers,
                                       HttpRedirectRestart{&RestartPush, &transfer}, ticks, redirectSeconds);

    BeginTransferEvent(kPushEventLine, url, ticks);
    EventLogger::AddValue(Symbol("Http File Push"), Symbol(resourceName), 10, eEventMerge_Collect);
    bool succeeded = false;
    if (code != CURLE_OK)
    {
        AddCurlError(code, result, "Curl Error Code: ");
    }
    else
    {
        CollectResultInfoAfterRedirects(result, 3, handle, redirectSeconds);
        LogResultInfo(result);
        if (result.mResponseCode / 100 == 2 && source.mPosition != 0)
        {
            source.Finish();
            result.mBody = source.mMD5Text;
            succeeded = true;
        }
        else
        {
            result.mError = String("Http Status: ") + String(result.mResponseCode);
            result.mBody = response.mResponse;
        }
    }
    EventLogger::EndEvent();
    ReleaseHandle(handle, true);
    return succeeded;
}

bool HttpCurl::FetchString(const String& url, int32_t method, const String& body, int32_t timeoutSeconds,
                           const Map<String, String>& headers, HttpResult& result)
{
    void* handle = AcquireHandle(false);
    if (handle == nullptr)
    {
        result.mError = String("FetchString Curl Error Code: ") + String(static_cast<int32_t>(CURLE_OUT_OF_MEMORY));
        return false;
    }
    HttpStringSink response(kMaxStringBytes);
    HttpHeaderCollector collector(&result.mResponseHeaders);
    const HttpHeaderList headerList(headers);
    const long timeout = timeoutSeconds > 0 ? timeoutSeconds : 0;
    Curl().easy_setopt(handle, CURLOPT_TIMEOUT, timeout);
    Curl().easy_setopt(handle, CURLOPT_CONNECTTIMEOUT, timeout == 0 ? 0L : (timeout / 2 > 0 ? timeout / 2 : 1L));
    Curl().easy_setopt(handle, CURLOPT_WRITEFUNCTION, &HttpStringSink::WriteCallback);
    Curl().easy_setopt(handle, CURLOPT_WRITEDATA, &response);
    switch (method)
    {
    case eHttpMethod_Post: Curl().easy_setopt(handle, CURLOPT_POST, 1L); break;
    case eHttpMethod_Put: Curl().easy_setopt(handle, CURLOPT_CUSTOMREQUEST, "PUT"); break;
    case eHttpMethod_Delete:
        Curl().easy_setopt(handle, CURLOPT_HTTPGET, 1L);
        Curl().easy_setopt(handle, CURLOPT_CUSTOMREQUEST, "DELETE");
        break;
    default: Curl().easy_setopt(handle, CURLOPT_HTTPGET, 1L); break;
    }
    // A POST always carries its body, an empty one as "Content-Length: 0" (without fields libcurl
    // would read the body from standard input).
    if (!body.empty() || method == eHttpMethod_Post)
    {
        Curl().easy_setopt(handle, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.length()));
        Curl().easy_setopt(handle, CURLOPT_POSTFIELDS, body.c_str());
    }
    ProgressAdapter adapter{nullptr, nullptr, this};
    SetProgressOptions(handle, adapter);
    SetSharedTransferOptions(handle, url, headerList, collector);
    uint64_t ticks = 0;
    double redirectSeconds = 0.0;
    const CURLcode code = PerformTimed(handle, url, method, headers,
                                       HttpRedirectRestart{&RestartStringFetch, &response}, ticks, redirectSeconds);

    BeginTransferEvent(kStringFetchEventLine, url, ticks);
    EventLogger::AddValue(Symbol("Http Method"), MethodEventName(method), 10, eEventMerge_Collect);
    bool succeeded = false;
    if (code != CURLE_OK)
    {
        AddCurlError(code, result, "FetchString Curl Error Code: ");
    }
    else
    {
        CollectResultInfoAfterRedirects(result, method, handle, redirectSeconds);
        LogResultInfo(result);
        succeeded = FinishStringFetch(response.mBytesReceived, response.mResponse, result);
    }
    EventLogger::EndEvent();
    // A failed request may leave its connection in any state: the next one starts on a new handle.
    ReleaseHandle(handle, !result.mError.empty());
    return succeeded;
}

bool FinishStringFetch(int64_t bytesReceived, const String& responseText, HttpResult& result)
{
    if (bytesReceived == 0)
    {
        result.mError = "FetchString Empty Result";
        return false;
    }
    if (result.mResponseCode != 0 && result.mResponseCode / 100 != 2)
    {
        result.mError = String("Http Status: ") + String(result.mResponseCode) + "; " + responseText;
        return false;
    }
    result.mBody = responseText;
    return true;
}
