#include "network/HttpCurlOptions.h"

#include "core/thread/ScopedLock.h"
#include "network/HttpHeaderCollector.h"

#include "network/CurlLibrary.h"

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
        if (curl_slist* grown = Curl().slist_append(mpList, line.c_str()))
            mpList = grown;
    }
}

HttpHeaderList::~HttpHeaderList()
{
    Curl().slist_free_all(mpList);
}

void SetSharedTransferOptions(void* handle, const String& url, const HttpHeaderList& headers,
                              HttpHeaderCollector& collector)
{
    Curl().easy_setopt(handle, CURLOPT_URL, url.c_str());
    Curl().easy_setopt(handle, CURLOPT_HEADERFUNCTION, &CollectHeaderLine);
    Curl().easy_setopt(handle, CURLOPT_HEADERDATA, &collector);
    Curl().easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    Curl().easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, 1L);
    Curl().easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, 2L);
    {
        gCertificateLock.Enter();
        ScopedLock guard(&gCertificateLock);
        if (!gCertificateFile.empty())
            Curl().easy_setopt(handle, CURLOPT_CAINFO, gCertificateFile.c_str());
    }
    Curl().easy_setopt(handle, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
    Curl().easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
    // Redirects are followed one request at a time (network/HttpRedirect.h), each deciding which
    // headers go on.
    Curl().easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 0L);
    Curl().easy_setopt(handle, CURLOPT_HTTPHEADER, headers.Get());
}

void SetTransferCertificateFile(const String& path)
{
    gCertificateLock.Enter();
    ScopedLock guard(&gCertificateLock);
    gCertificateFile = path;
}
