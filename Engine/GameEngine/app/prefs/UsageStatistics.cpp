#include "app/prefs/UsageStatistics.h"

#include "app/prefs/EnginePrefsHooks.h"

namespace
{
template <class T>
T UsageValueOr(PropertySet& prefs, const char* key, T missing)
{
    const T* value = prefs.GetKeyValue<T>(Symbol(key));
    return value != nullptr ? *value : missing;
}

void SetUsageText(PropertySet& prefs, const char* key, String (*query)())
{
    prefs.SetKeyValue(Symbol(key), query != nullptr ? query() : String());
}
} // namespace

void RecordUsageLaunch(PropertySet& prefs)
{
    prefs.SetKeyValue(Symbol("Usage Launch Count"), UsageValueOr<int32_t>(prefs, "Usage Launch Count", 0) + 1);
    EnginePrefsHooks& hooks = GetEnginePrefsHooks();
    SetUsageText(prefs, "Usage OS", hooks.getOSInfo);
    SetUsageText(prefs, "Usage CPU", hooks.getCPUInfo);
    SetUsageText(prefs, "Usage GPU", hooks.getGPUInfo);
    String type;
    String model;
    String name;
    if (hooks.getDeviceInfo != nullptr)
        hooks.getDeviceInfo(type, model, name);
    prefs.SetKeyValue(Symbol("Usage Device Type"), type);
    prefs.SetKeyValue(Symbol("Usage Device Model"), model);
    prefs.SetKeyValue(Symbol("Usage Device Name"), name);
}

void RecordUsageShutdown(PropertySet& prefs, float sessionSeconds)
{
    prefs.SetKeyValue(Symbol("Usage Shutdown Count"), UsageValueOr<int32_t>(prefs, "Usage Shutdown Count", 0) + 1);
    prefs.SetKeyValue(Symbol("Usage Session Execution Time"), sessionSeconds);
    prefs.SetKeyValue(Symbol("Usage Total Execution Time"),
                      UsageValueOr<float>(prefs, "Usage Total Execution Time", 0.0f) + sessionSeconds);
}
