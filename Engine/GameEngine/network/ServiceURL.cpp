#include "network/ServiceURL.h"

#include "containers/Map.h"
#include "meta/ContainerDescriber.h"
#include "network/HttpOrigin.h"
#include "properties/GlobalPrefs.h"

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
    return IsSameHttpOrigin(GetServiceBaseAddress(), url);
}
