#pragma once

#include "core/text/String.h"

#include <cstdint>

struct PlatformProcessorInfo;
// What GetDeviceInfo fills: the processor figures and the device's names.
using PlatformDeviceInfo = PlatformProcessorInfo;
// A signed-in user of a console-style platform; the PC has none.
struct PlatformUser;

// The platform object: the engine's questions about the machine it runs on and the services that
// differ between machines. Every operation has a default here; the application layer installs the
// platform of the run (Platform_PC on this machine). Until it does, Get() is null and the core
// answers the one question it asks itself, the processor figures, with the PC figures.
//
// This class holds the operations whose arguments are core types, so that any layer can call them.
// The few operations that take types of higher layers (resource locations, property sets, the script
// state) belong to the application layer's platform (app/Platform_PC.h).
//
// Main thread only, except Get and QueryDeviceInfo.
class VHPlatform
{
public:
    // The number of languages the platform reports (system language indices 0 to 13).
    static constexpr int32_t kLanguageCount = 14;

    virtual ~VHPlatform() = default;

    // Fills info, which the caller has initialised to its defaults.
    virtual void GetDeviceInfo(PlatformDeviceInfo&) {}
    virtual bool IsConnectedToInternet() { return false; }
    virtual bool IsUpdateRequired() { return false; }
    virtual void GetSignedInUser(PlatformUser*& user) { user = nullptr; }
    virtual bool IsUserStorageAvailable() { return true; }
    virtual bool IsUserSignedIn() { return true; }
    virtual void OpenURL(const String&) {}
    virtual void ResetSystemHardware() {}
    virtual void OnEngineShutdown() {}
    // Once per message-loop pass.
    virtual void Update() {}
    virtual String GetMachineID() { return String(); }
    virtual bool IsAgeRestricted() { return false; }
    virtual String GetPlatformString() { return String("PC"); }
    virtual String GetRegion() { return String(); }
    virtual String GetUserID() { return String(); }
    virtual String GetAppVersion() { return String(); }
    // Reports a fatal error of the given kind (1 render device, 2 audio, 3 game data).
    virtual void ShowMessageBox(int32_t) {}
    // While true, the frame timer gives zero frame times.
    virtual bool IsSuspended() { return false; }
    virtual String GetOSInfo() { return String(); }
    virtual String GetCPUInfo() { return String(); }
    virtual String GetGPUInfo() { return String(); }
    virtual String GetNotificationID() { return String(); }
    // Called just before GetSystemLanguage.
    virtual void PrepareLanguageQuery() {}
    virtual int32_t GetSystemLanguageIndex() { return 0; }
    virtual String GetSystemLanguage() { return String(GetLanguageCodeName(GetSystemLanguageIndex())); }
    // False when the application must not start.
    virtual bool Initialize() { return true; }
    virtual bool IsRunningFromPack() { return true; }
    virtual bool IsDebuggerAttached() { return false; }
    virtual bool HasJoystick() { return true; }
    virtual bool SupportsInputEvent(int32_t) { return true; }
    virtual bool IsVirtualKeyPressed(int32_t) { return false; }
    virtual bool SetGlobalData(const String&, const String&, int32_t) { return false; }
    virtual bool SetRegistryValue(const String&, const String&, const String&) { return false; }
    // False, with value untouched, when there is no such value.
    virtual bool GetRegistryValue(const String&, const String&, String&) { return false; }
    virtual bool UnlockAchievement(const String&) { return false; }
    virtual bool SetStatInt(const String&, int32_t) { return false; }
    virtual bool SetStatFloat(const String&, float) { return false; }
    virtual bool GetStatInt(const String&, int32_t&) { return false; }
    virtual bool GetStatFloat(const String&, float&) { return false; }
    virtual void ResetStatsAndAchievements(bool) {}
    virtual void StartExternalPlatforms() {}
    virtual void OpenAccountPickerUI(PlatformUser*& user) { user = nullptr; }
    virtual void OpenHelpUI() {}
    virtual void OpenAchievementUI() {}
    virtual void SetPlayerSessionActive(bool) {}
    virtual void SetPlayerSessionPaused(bool) {}
    virtual void ReportProgress(float) {}
    virtual void ReportEpisodesCompleted(int32_t) {}
    virtual void ReportChoiceMade() {}
    virtual void ReportTimesDied() {}
    virtual void SetUserContext(const String&, const String&) {}
    virtual void OnSaveWrite() {}
    // Mounts the working folder and its sub-folders as game data.
    virtual void MountWorkingDirectory() {}
    // The folder of the user's saves and preferences, ending in '/'.
    virtual void GetUserDataFolder(String& folder, const String&) { folder.clear(); }
    virtual void GetCloudUserFolder(String& folder, const String& profile) { GetUserDataFolder(folder, profile); }
    virtual uint32_t GetFreeDiskSpace() { return 0; }
    // False, with bytes untouched, when the platform does not know.
    virtual bool GetDiskCacheFreeSpace(uint64_t&) { return false; }
    virtual bool OnDiskCacheChanged() { return false; }
    virtual bool IsDiscBootGame() { return false; }
    virtual void OnSaveBegin() {}
    virtual void OnSaveEnd() {}

    // The language code name of a system language index ("english" for 0 and for any index
    // outside 0 to 13).
    static const char* GetLanguageCodeName(int32_t index);

    // The platform of this run; null until one is installed.
    static VHPlatform* Get();
    // Installs the platform of this run (null removes it). The object stays the caller's.
    static void Set(VHPlatform* platform);
    // The installed platform's answer, or the PC figures when none is installed.
    static void QueryDeviceInfo(PlatformDeviceInfo& info);
};
