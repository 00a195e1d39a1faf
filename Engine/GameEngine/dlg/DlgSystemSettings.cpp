#include "dlg/DlgSystemSettings.h"

#include "address/ResourceAddress.h"
#include "address/ResourceConcreteLocation.h"
#include "core/diag/Diagnostics.h"
#include "dlg/DlgKeys.h"
#include "properties/PropertyFileIO.h"
#include "resources/HandleObjectInfo.h"
#include "resources/HandleTypeSupport.h"

namespace
{
// -1: not read yet; 1: off; 2: on.
constexpr int32_t kDlgVersionUnread = -1;
constexpr int32_t kDlgVersionOff = 1;
constexpr int32_t kDlgVersionOn = 2;

const char* const kDlgSystemCategory = "Dlg System";
const char* const kDlgProjectFile = "project_dlg.prop";
const Symbol kDlgDebuggingKey("Dialog Debugging Mode");
const Symbol kDlgEnableKey("Enable Dialog System 2.0");
const Symbol kDlgProjectIDKey("Dialog Project ID");

struct DlgSystemSettingsState
{
    int32_t mVersion = kDlgVersionUnread;
    bool mbDebugging = false;
};

DlgSystemSettingsState& DlgSettings()
{
    static DlgSystemSettingsState sState;
    return sState;
}

// The version the settings file holds, or off when there is no file or no such int32 key.
int32_t ReadDlgSystemVersion()
{
    const Symbol fileName(DlgKeys::kSystemInfoFile);
    if (ResourceFindLocation(fileName) == nullptr)
        return kDlgVersionOff;
    Handle<PropertySet> hInfo{ResourceAddress(fileName)};
    HandleObjectInfo* record = hInfo.GetHandleObjectInfo();
    if (record == nullptr)
        return kDlgVersionOff;
    record->EnsureLoaded();
    PropertySet* info = hInfo.GetObject();
    if (info == nullptr)
        return kDlgVersionOff;
    const int32_t* version = info->GetKeyValue<int32_t>(DlgKeys::kSystemVersion);
    return version != nullptr ? *version : kDlgVersionOff;
}
} // namespace

bool IsDlgSystemEnabled()
{
    DlgSystemSettingsState& state = DlgSettings();
    if (state.mVersion < 0)
    {
        // Cached before the read, so that a missing file is looked for once.
        state.mVersion = kDlgVersionOff;
        state.mVersion = ReadDlgSystemVersion();
    }
    return state.mVersion == kDlgVersionOn;
}

void EnableDlgSystem(bool on)
{
    DlgSystemSettingsState& state = DlgSettings();
    if (state.mVersion != kDlgVersionOn)
    {
        if (!on)
            return;
        state.mVersion = kDlgVersionOn;
        EngineLog(LogLevel::Report, kDlgSystemCategory, "Dialog system 2.0 enabled\n");
        return;
    }
    if (!on)
        EngineLog(LogLevel::Report, kDlgSystemCategory, "Dialog system 2.0 cannot be disabled once enabled\n");
}

void ResetDlgSystemVersion()
{
    DlgSettings().mVersion = kDlgVersionUnread;
}

void SetDlgDebugging(bool on)
{
    DlgSettings().mbDebugging = on;
}

bool GetDlgDebugging()
{
    return DlgSettings().mbDebugging;
}

bool WriteDlgProjectDefaults(const Ptr<ResourceConcreteLocation>& location)
{
    PropertySet defaults;
    defaults.SetKeyValue(kDlgDebuggingKey, false);
    defaults.SetKeyValue(DlgKeys::kChoicePresentationPref, Handle<PropertySet>());
    defaults.SetKeyValue(kDlgEnableKey, false);
    defaults.SetKeyValue(kDlgProjectIDKey, int32_t(0));
    return WritePropertySetToLocation(location, String(kDlgProjectFile), defaults);
}
