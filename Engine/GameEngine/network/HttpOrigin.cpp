#include "network/HttpOrigin.h"

#include "network/CurlLibrary.h"

namespace
{

bool GetPart(CURLU* parsed, CURLUPart part, unsigned int flags, String& out)
{
    char* text = nullptr;
    if (Curl().url_get(parsed, part, &text, flags) != CURLUE_OK || text == nullptr)
        return false;
    out = String(text);
    Curl().free(text);
    return true;
}

} // namespace

bool GetHttpOrigin(const String& url, HttpOrigin& origin)
{
    CURLU* parsed = Curl().url();
    if (parsed == nullptr)
        return false;
    const bool ok = Curl().url_set(parsed, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK &&
                    GetPart(parsed, CURLUPART_SCHEME, 0, origin.scheme) &&
                    GetPart(parsed, CURLUPART_HOST, 0, origin.host) &&
                    GetPart(parsed, CURLUPART_PORT, CURLU_DEFAULT_PORT, origin.port);
    Curl().url_cleanup(parsed);
    if (!ok)
        return false;
    origin.scheme.ToLower();
    origin.host.ToLower();
    return origin.scheme == String("http") || origin.scheme == String("https");
}

bool IsSameHttpOrigin(const String& url, const String& other)
{
    HttpOrigin first;
    HttpOrigin second;
    if (!GetHttpOrigin(url, first) || !GetHttpOrigin(other, second))
        return false;
    return first.scheme == second.scheme && first.host == second.host && first.port == second.port;
}
