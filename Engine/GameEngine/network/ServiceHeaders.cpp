#include "network/ServiceHeaders.h"

#include "core/thread/FrameTimer.h"
#include "core/thread/ScopedLock.h"
#include "core/thread/VHPlatform.h"
#include "network/HttpHeaderCollector.h"
#include "properties/GlobalPrefs.h"

#include <atomic>

namespace
{

constexpr const char* kGame = "X-VHG-game";
constexpr const char* kPlatform = "X-VHG-platform";
constexpr const char* kApplicationVersion = "X-VHG-applicationVersion";
constexpr const char* kRequestTime = "X-VHG-requestTime";
constexpr const char* kToken = "X-VHG-token";
constexpr const char* kCustomerCohort = "X-VHG-customercohort";
constexpr const char* kMachineId = "X-VHG-machineId";
constexpr const char* kMachineUser = "X-VHG-machineUser";
constexpr const char* kItemKey = "X-VHG-itemKey";

CriticalSection gCacheLock;
Map<String, String> gCache;
std::atomic<ServiceRequestClock> gRequestClock{nullptr};

String ProjectName()
{
    Handle<PropertySet> prefs = GetGlobalPrefs();
    PropertySet* set = prefs.GetObject();
    if (set == nullptr)
        return String();
    const String* name = set->GetKeyValue<String>(Symbol("Project Name"));
    return name != nullptr ? *name : String();
}

String PlatformString()
{
    VHPlatform* platform = VHPlatform::Get();
    return platform != nullptr ? platform->GetPlatformString() : String("PC");
}

bool IsCached(const char* name)
{
    return gCache.find(String(name)) != gCache.end();
}

// Under the cache lock.
void SetOrRemove(const char* name, const String& value)
{
    if (value.empty())
        gCache.erase(String(name));
    else
        gCache[String(name)] = value;
}

} // namespace

bool IsServiceHeaderName(const String& name)
{
    const String prefix(kServiceHeaderPrefix);
    return name.length() >= prefix.length() && name.substr(0, prefix.length()).EqualsNoCase(prefix);
}

void BuildServiceHeaders(Map<String, String>& headers)
{
    gCacheLock.Enter();
    ScopedLock guard(&gCacheLock);
    if (!IsCached(kGame))
        gCache[String(kGame)] = ProjectName().ToLower();
    if (!IsCached(kPlatform))
        gCache[String(kPlatform)] = PlatformString().ToLower();
    if (!IsCached(kApplicationVersion))
        gCache[String(kApplicationVersion)] = GetApplicationVersion();
    if (!IsCached(kRequestTime))
    {
        const ServiceRequestClock clock = gRequestClock.load();
        const int64_t seconds = clock != nullptr ? clock() : GetCurrentTime64();
        gCache[String(kRequestTime)] = String(static_cast<uint64_t>(seconds));
    }
    if (!IsCached(kToken))
    {
        // Without an account the services tell machines apart by these.
        if (VHPlatform* platform = VHPlatform::Get())
        {
            const String machine = platform->GetMachineID();
            if (!machine.empty() && !IsCached(kMachineId))
                gCache[String(kMachineId)] = machine;
            const String user = platform->GetUserID();
            if (!user.empty() && !IsCached(kMachineUser))
                gCache[String(kMachineUser)] = user;
        }
    }
    for (const auto& [name, value] : gCache)
    {
        if (headers.find(name) == headers.end())
            headers[name] = value;
    }
}

void SetServiceToken(const String& token)
{
    gCacheLock.Enter();
    ScopedLock guard(&gCacheLock);
    SetOrRemove(kToken, token);
}

void AddCustomerCohortHeader(const String& cohort)
{
    gCacheLock.Enter();
    ScopedLock guard(&gCacheLock);
    SetOrRemove(kCustomerCohort, cohort);
}

bool HasServiceToken()
{
    gCacheLock.Enter();
    ScopedLock guard(&gCacheLock);
    return IsCached(kToken);
}

void ClearServiceHeaderCache()
{
    gCacheLock.Enter();
    ScopedLock guard(&gCacheLock);
    gCache.clear();
}

String GetItemKeyHeader(const Map<String, String>& headers)
{
    const String* value = FindResponseHeader(headers, kItemKey);
    return value != nullptr ? *value : String();
}

String GetApplicationVersion()
{
    return String("1.0.0.1");
}

void SetServiceRequestClock(ServiceRequestClock clock)
{
    gRequestClock.store(clock);
}
