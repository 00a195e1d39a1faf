#include "network/HttpCurlOptions.h"

#include "core/thread/ScopedLock.h"
#include "network/HttpCurl.h"
#include "network/HttpHeaderCollector.h"
#include "network/ServiceHeaders.h"

#include <curl/curl.h>

namespace
{

CriticalSection gCertificateLock;
String gCertificateFile;

size_t CollectHeaderLine(char* line, size_t size, size_t count, void* collector)
{
    return static_cast<HttpHeaderCollector*>(collector)->Collect(line, size * count);
}

} // namespace

HttpHeaderList::HttpHeaderList(const Map<String, String>& headers)
{
    String line;
    for (const auto& [name, value] : headers)
    {
        mbServiceHeaders = mbServiceHeaders || IsServiceHeaderName(name);
        line = name;
        if (value.empty())
        {
            line += ";";
        }
        else
        {
            line += ": ";
            line += value;
        }
        if (curl_slist* grown = curl_slist_append(mpList, line.c_str()))
            mpList = grown;
    }
}

HttpHeaderList::~HttpHeaderList()
{
    curl_slist_free_all(mpList);
}

void SetSharedTransferOptions(void* handle, const String& url, const HttpHeaderList& headers,
                              HttpHeaderCollector& collector)
{
    curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
    curl_easy_setopt(handle, CURLOPT_HEADERFUNCTION, &CollectHeaderLine);
    curl_easy_setopt(handle, CURLOPT_HEADERDATA, &collector);
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, 2L);
    {
        gCertificateLock.Enter();
        ScopedLock guard(&gCertificateLock);
        if (!gCertificateFile.empty())
            curl_easy_setopt(handle, CURLOPT_CAINFO, gCertificateFile.c_str());
    }
    curl_easy_setopt(handle, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
    curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, headers.CarriesServiceHeaders() ? 0L : 1L);
    curl_easy_setopt(handle, CURLOPT_MAXREDIRS, static_cast<long>(HttpCurl::kMaxRedirects));
    curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers.Get());
}

void SetTransferCertificateFile(const String& path)
{
    gCertificateLock.Enter();
    ScopedLock guard(&gCertificateLock);
    gCertificateFile = path;
}
