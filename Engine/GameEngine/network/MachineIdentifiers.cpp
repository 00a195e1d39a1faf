#include "core/thread/PlatformProcessorInfo.h"
#include "core/thread/VHPlatform.h"
#include "network/CredentialSetValues.h"
#include "network/CredentialStore.h"

namespace
{

// The build this program was made from, told to the services with the identifiers.
constexpr const char* kBuildBranch = "main";
constexpr const char* kBuildNumber = "0000000000000000000000000000000000000000";

const char* BooleanText(bool value)
{
    return value ? "true" : "false";
}

} // namespace

void BuildMachineIdentifiers(CredentialStore* store)
{
    if (store != nullptr)
        store->RefreshMachineIdentifiers();
}

void CredentialStore::RefreshMachineIdentifiers()
{
    std::lock_guard<std::recursive_mutex> lock(mLock);
    PropertySet* set = LoadLocked();
    if (set == nullptr)
        return;
    Map<String, String> identifiers;
    if (const Map<String, String>* stored = CredentialValue<Map<String, String>>(*set, "machineidentifiers"))
        identifiers = *stored;

    VHPlatform fallback;
    VHPlatform* platform = VHPlatform::Get() != nullptr ? VHPlatform::Get() : &fallback;
    identifiers[String("machine_user")] = platform->GetUserID();
    identifiers[String("machine_id")] = platform->GetMachineID();
    identifiers[String("app_version")] = platform->GetAppVersion();
    identifiers[String("platform")] = platform->GetPlatformString();
    identifiers[String("age_restricted")] = String(BooleanText(platform->IsAgeRestricted()));
    identifiers[String("cpu_info")] = platform->GetCPUInfo();
    identifiers[String("gpu_info")] = platform->GetGPUInfo();
    identifiers[String("os_info")] = platform->GetOSInfo();
    identifiers[String("region")] = platform->GetRegion();
    identifiers[String("notification_id")] = platform->GetNotificationID();
    PlatformDeviceInfo device;
    VHPlatform::QueryDeviceInfo(device);
    identifiers[String("system_language")] = platform->GetSystemLanguage();
    identifiers[String("system_model")] = device.model;
    identifiers[String("system_name")] = device.computerName;
    identifiers[String("system_type")] = device.deviceType;
    identifiers[String("build_branch")] = String(kBuildBranch);
    identifiers[String("build_number")] = String(kBuildNumber);
    identifiers[String("non_shipping")] = String("false");

    StoreCredentialValue(*set, "machineidentifiers", identifiers);
    StoreCredentialValue(*set, "credentials", CopyCredentials(*set));
    SaveLocked();
}
