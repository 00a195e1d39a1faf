#pragma once

// The libcurl options every transfer of HttpCurl shares, and its request header list.

#include "containers/Map.h"
#include "core/text/String.h"

struct curl_slist;
class HttpHeaderCollector;

// The request headers as a libcurl list, one entry per pair in key order: "Name: value", or
// "Name;" for an empty value (libcurl would drop "Name:"). Freed with the holder.
class HttpHeaderList
{
public:
    explicit HttpHeaderList(const Map<String, String>& headers);
    ~HttpHeaderList();
    HttpHeaderList(const HttpHeaderList&) = delete;
    HttpHeaderList& operator=(const HttpHeaderList&) = delete;

    curl_slist* Get() const { return mpList; }

private:
    curl_slist* mpList = nullptr;
};

// URL, headers, header collector and the safety options: no signals, TLS peer and host verified
// (against the certificate file when one is set), HTTP/1.1, http and https only, and no redirect
// followed by libcurl itself (PerformFollowingRedirects of network/HttpRedirect.h follows them).
void SetSharedTransferOptions(void* handle, const String& url, const HttpHeaderList& headers,
                              HttpHeaderCollector& collector);

void SetTransferCertificateFile(const String& path);
