#include "app/prefs/UsageStatistics.h"

#include "core/text/Symbol.h"
#include "core/thread/PlatformProcessorInfo.h"
#include "core/thread/VHPlatform.h"
#include "properties/PropertySet.h"

#include <cstdint>

namespace
{
template <class T>
T UsageValueOr(PropertySet& prefs, const char* key, T missing)
{
    const T* value = prefs.GetKeyValue<T>(Symbol(key));
    return value != nullptr ? *value : missing;
}

// One more use; a count read from a preferences file may already be the largest.
int32_t UsageCountAfterOneMore(PropertySet& prefs, const char* key)
{
    const int32_t count = UsageValueOr<int32_t>(prefs, key, 0);
    return count < INT32_MAX ? count + 1 : INT32_MAX;
}

void SetUsageText(PropertySet& prefs, const char* key, String (VHPlatform::*query)())
{
    VHPlatform* platform = VHPlatform::Get();
    prefs.SetKeyValue(Symbol(key), platform != nullptr ? (platform->*query)() : String());
}
} // namespace

void RecordUsageLaunch(PropertySet& prefs)
{
    prefs.SetKeyValue(Symbol("Usage Launch Count"), UsageCountAfterOneMore(prefs, "Usage Launch Count"));
    SetUsageText(prefs, "Usage OS", &VHPlatform::GetOSInfo);
    SetUsageText(prefs, "Usage CPU", &VHPlatform::GetCPUInfo);
    SetUsageText(prefs, "Usage GPU", &VHPlatform::GetGPUInfo);
    PlatformDeviceInfo device;
    VHPlatform::QueryDeviceInfo(device);
    prefs.SetKeyValue(Symbol("Usage Device Type"), device.deviceType);
    prefs.SetKeyValue(Symbol("Usage Device Model"), device.model);
    prefs.SetKeyValue(Symbol("Usage Device Name"), device.computerName);
}

void RecordUsageShutdown(PropertySet& prefs, float sessionSeconds)
{
    prefs.SetKeyValue(Symbol("Usage Shutdown Count"), UsageCountAfterOneMore(prefs, "Usage Shutdown Count"));
    prefs.SetKeyValue(Symbol("Usage Session Execution Time"), sessionSeconds);
    prefs.SetKeyValue(Symbol("Usage Total Execution Time"),
                      UsageValueOr<float>(prefs, "Usage Total Execution Time", 0.0f) + sessionSeconds);
}
