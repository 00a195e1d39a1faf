// HttpCurl's result collection and the telemetry values it adds.

#include "network/HttpCurl.h"

#include "core/diag/EventLogger.h"

#include "network/CurlLibrary.h"

#include <limits>

namespace
{

int32_t Milliseconds(void* handle, CURLINFO info)
{
    double seconds = 0.0;
    if (Curl().easy_getinfo(handle, info, &seconds) != CURLE_OK)
        return -1;
    return static_cast<int32_t>(seconds * 1000.0 + 0.5);
}

int32_t Code(void* handle, CURLINFO info)
{
    long code = 0;
    if (Curl().easy_getinfo(handle, info, &code) != CURLE_OK)
        return -1;
    return static_cast<int32_t>(code);
}

int32_t Figure(void* handle, CURLINFO info)
{
    curl_off_t value = 0;
    if (Curl().easy_getinfo(handle, info, &value) != CURLE_OK)
        return -1;
    return static_cast<int32_t>(value);
}

int32_t StatusLevel(int32_t code)
{
    return code / 100 == 2 ? 10 : EventLogger::kImmediateLevel;
}

} // namespace

void HttpCurl::CollectResultInfo(HttpResult& result, int32_t kind, void* handle)
{
    result.mProxyConnectCode = Code(handle, CURLINFO_HTTP_CONNECTCODE);
    result.mResponseCode = Code(handle, CURLINFO_RESPONSE_CODE);
    result.mNameLookupMs = Milliseconds(handle, CURLINFO_NAMELOOKUP_TIME);
    result.mConnectMs = Milliseconds(handle, CURLINFO_CONNECT_TIME);
    result.mAppConnectMs = Milliseconds(handle, CURLINFO_APPCONNECT_TIME);
    result.mPreTransferMs = Milliseconds(handle, CURLINFO_PRETRANSFER_TIME);
    result.mStartTransferMs = Milliseconds(handle, CURLINFO_STARTTRANSFER_TIME);
    result.mTotalMs = Milliseconds(handle, CURLINFO_TOTAL_TIME);
    result.mRedirectMs = Milliseconds(handle, CURLINFO_REDIRECT_TIME);
    const bool download = kind == 1;
    result.mPayloadBytes = Figure(handle, download ? CURLINFO_SIZE_DOWNLOAD_T : CURLINFO_SIZE_UPLOAD_T);
    result.mPayloadBytesPerSecond = Figure(handle, download ? CURLINFO_SPEED_DOWNLOAD_T : CURLINFO_SPEED_UPLOAD_T);
}

void HttpCurl::LogResultInfo(const HttpResult& result)
{
    struct Row
    {
        const char* key;
        int32_t value;
    };
    const Row always[] = {
        {"ms name lookup", result.mNameLookupMs},       {"ms connect", result.mConnectMs},
        {"ms start transfer", result.mStartTransferMs}, {"ms total elapsed", result.mTotalMs},
        {"payload bytes", result.mPayloadBytes},        {"payload bytes/second", result.mPayloadBytesPerSecond},
    };
    for (const Row& row : always)
        EventLogger::AddValue(Symbol(row.key), static_cast<int64_t>(row.value), 0, eEventMerge_Replace);
    if (result.mRedirectMs > 0)
        EventLogger::AddValue(Symbol("ms redirect"), static_cast<int64_t>(result.mRedirectMs), 0, eEventMerge_Replace);
    if (result.mProxyConnectCode > 0)
        EventLogger::AddValue(Symbol("proxy connect code"), static_cast<int64_t>(result.mProxyConnectCode),
                              StatusLevel(result.mProxyConnectCode), eEventMerge_Replace);
    if (result.mResponseCode > 0)
        EventLogger::AddValue(Symbol("Http Response Code"), static_cast<int64_t>(result.mResponseCode),
                              StatusLevel(result.mResponseCode), eEventMerge_Replace);
}
