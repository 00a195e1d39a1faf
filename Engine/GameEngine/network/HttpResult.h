#pragma once

// The result record of every HTTP operation of the engine: callers own it and pass it by
// reference. The numeric fields are written only when a transfer completes at the libcurl level;
// mError is written only on failure and never cleared, so a record serves one operation.

#include "containers/Map.h"
#include "core/text/String.h"

#include <cstdint>

struct HttpResult
{
    String mBody;
    String mError;
    int32_t mProxyConnectCode = 0;
    int32_t mResponseCode = 0;
    int32_t mNameLookupMs = 0;
    int32_t mConnectMs = 0;
    int32_t mAppConnectMs = 0;
    int32_t mPreTransferMs = 0;
    int32_t mStartTransferMs = 0;
    int32_t mTotalMs = 0;
    int32_t mRedirectMs = 0;
    int32_t mPayloadBytes = 0;
    int32_t mPayloadBytesPerSecond = 0;
    Map<String, String> mResponseHeaders; // received header lines, name (as sent) to value
};

// A caller's progress report: (user data, bytes so far, total bytes); true stops the transfer.
using HttpProgressCallback = bool (*)(void* userData, uint64_t sofar, uint64_t total);
