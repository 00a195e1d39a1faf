#include "network/ServiceURL.h"

#include "containers/Map.h"
#include "meta/ContainerDescriber.h"
#include "properties/GlobalPrefs.h"

#include "network/CurlLibrary.h"

namespace
{

constexpr const char* kKindNames[] = {"auth", "bulkresource", "tool", "cloudsync", "synchfs"};
constexpr int32_t kDefaultApiVersion = 1;

int32_t ApiVersion(const String& kindName)
{
    Handle<PropertySet> prefs = GetGlobalPrefs();
    PropertySet* set = prefs.GetObject();
    if (set == nullptr)
        return kDefaultApiVersion;
    const Map<String, int>* versions = set->GetKeyValue<Map<String, int>>(Symbol("Varnholt Resource API Version"));
    if (versions == nullptr)
        return kDefaultApiVersion;
    const auto it = versions->find(kindName);
    return it != versions->end() ? it->second : kDefaultApiVersion;
}

// The scheme, host and port of a URL, through libcurl's own parser (the one the transfers use).
struct Origin
{
    String scheme;
    String host;
    String port;
};

bool GetPart(CURLU* parsed, CURLUPart part, unsigned int flags, String& out)
{
    char* text = nullptr;
    if (Curl().url_get(parsed, part, &text, flags) != CURLUE_OK || text == nullptr)
        return false;
    out = String(text);
    Curl().free(text);
    return true;
}

bool ParseOrigin(const String& url, Origin& origin)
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

} // namespace

String GetServiceClientKindName(int32_t kind)
{
    if (kind < 0 || kind >= static_cast<int32_t>(sizeof(kKindNames) / sizeof(kKindNames[0])))
        return String("unknown");
    return String(kKindNames[kind]);
}

String GetServiceBaseAddress()
{
    Handle<PropertySet> prefs = GetGlobalPrefs();
    if (PropertySet* set = prefs.GetObject())
    {
        if (const String* base = set->GetKeyValue<String>(Symbol("Varnholt API URL")))
            return *base;
    }
    return String(kDefaultServiceBaseAddress);
}

void BuildServiceURL(int32_t kind, String& url)
{
    url.clear();
    url += GetServiceBaseAddress();
    const String name = GetServiceClientKindName(kind);
    url += "/";
    url += String(ApiVersion(name));
    url += "/";
    url += name;
    url += "/";
}

bool IsServiceOrigin(const String& url)
{
    Origin service;
    Origin target;
    if (!ParseOrigin(GetServiceBaseAddress(), service) || !ParseOrigin(url, target))
        return false;
    return service.scheme == target.scheme && service.host == target.host && service.port == target.port;
}
