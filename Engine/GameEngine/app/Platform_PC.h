#pragma once

// The PC platform: the operating system's answers, the registry replacement, the user's folders,
// and the operations that need resource locations and property sets. What a Windows machine would
// reveal of itself (its name, serial numbers, the network) it reports only as configured
// (app/platform/PlatformSettings.h). No store client exists on this machine, so the store
// operations report no client: nothing unlocked, no statistics, no user id, an empty achievement
// table.

#include "core/object/Ptr.h"
#include "core/text/Symbol.h"
#include "core/thread/VHPlatform.h"

class PropertySet;
class ResourceConcreteLocation;
struct lua_State;
template <class T>
class DCArray;
template <class T>
class Handle;

class Platform_PC : public VHPlatform
{
public:
    // Input codes of the pad buttons that only the Logitech layout has.
    static constexpr int32_t kLogitechButton8 = 520;
    static constexpr int32_t kLogitechButton9 = 521;
    // The longest registry value text, in UTF-16 units.
    static constexpr size_t kMaxRegistryValueUnits = 259;

    Platform_PC();
    ~Platform_PC() override;

    void GetDeviceInfo(PlatformDeviceInfo& info) override;
    bool IsConnectedToInternet() override;
    void OpenURL(const String& url) override;
    void ResetSystemHardware() override;
    String GetMachineID() override;
    String GetRegion() override;
    // The user's geographic id of the nation class (true) or the region class (false), from the
    // locale; 0 when the locale names no nation the engine knows.
    int32_t GetUserGeoId(bool nationClass);
    String GetAppVersion() override;
    // Writes the error's texts as lines on stderr and in the log, then ends the process with exit
    // code 1. Never blocks and never returns.
    [[noreturn]] void ShowMessageBox(int32_t kind) override;
    // An error box of a caption and a text, written the same way ("caption: text"); ends the process
    // with exit code 1.
    [[noreturn]] static void ShowFatalErrorBox(const String& caption, const String& text);
    String GetOSInfo() override;
    String GetCPUInfo() override;
    String GetGPUInfo() override;
    int32_t GetSystemLanguageIndex() override;
    bool IsRunningFromPack() override;
    bool IsDebuggerAttached() override;
    bool HasJoystick() override;
    bool SupportsInputEvent(int32_t inputCode) override;
    bool IsVirtualKeyPressed(int32_t inputCode) override;
    bool SetGlobalData(const String& key, const String& name, int32_t value) override;
    bool SetRegistryValue(const String& key, const String& name, const String& value) override;
    bool GetRegistryValue(const String& key, const String& name, String& value) override;
    void MountWorkingDirectory() override;
    void GetUserDataFolder(String& folder, const String& profile) override;

    // The store clients: Steam first, then GOG Galaxy where both are asked (results are Galaxy's);
    // reads from Steam while it is active, else from Galaxy.
    String GetPlatformString() override;
    String GetUserID() override;
    bool UnlockAchievement(const String& name) override;
    bool SetStatInt(const String& name, int32_t value) override;
    bool SetStatFloat(const String& name, float value) override;
    bool GetStatInt(const String& name, int32_t& value) override;
    bool GetStatFloat(const String& name, float& value) override;
    void ResetStatsAndAchievements(bool achievementsToo) override;
    // Creates the store client holders (not during an engine restart); the clients start in the next
    // frames. No thread is pinned to a processor.
    void StartExternalPlatforms() override;
    void OpenAchievementUI() override;
    void SetUserContext(const String& key, const String& value) override;

    // Whether the game shows a message when the network goes away (scripts set it).
    bool GetShowNetworkDisconnectMessage() const { return mbShowNetworkDisconnectMessage; }
    void SetShowNetworkDisconnectMessage(bool show) { mbShowNetworkDisconnectMessage = show; }

    // The operations on higher layers' types.
    // Registers each name (in order) with the Steam achievement cache and then with the GOG Galaxy
    // one, then pushes onto L the achievement table of Steam when its client is active, else of GOG
    // Galaxy (name to {id, achieved}; empty while a client has no statistics). Names may be null.
    void GetAchievements(lua_State* L, const DCArray<String>* pNames);
    ResourceConcreteLocation* GetPatchLocation() { return nullptr; }
    // The directory location of the user data folder, registered under name (an existing location
    // of that name is reused); the platform keeps it as its user location.
    void CreateUserLocation(Ptr<ResourceConcreteLocation>& out, Symbol name, const String& profile);
    // A directory location, registered under name, over the "Temp/" folder of the user data folder
    // (made when missing). Null only when that folder cannot be made a location.
    void GetTempFolder(Ptr<ResourceConcreteLocation>& out, Symbol name, const String& profile);
    // No disk cache location on the PC.
    void GetDiskCacheLocation(Ptr<ResourceConcreteLocation>& out, Symbol name, const String& profile);
    // The last step of loading the platform data; nothing on the PC.
    void OnPlatformDataLoaded(Handle<PropertySet>&) {}

    const Ptr<ResourceConcreteLocation>& GetUserLocation() const { return mpUserLocation; }
    // Lets go of the user location (before the resource system goes down, which frees locations).
    void ReleaseUserLocation();
    // The user's documents folder (the settings' when set; empty when unknown).
    String GetDocumentsFolder() const;
    // The path of the registry file (empty when the user has no config folder).
    String GetRegistryFilePath() const;
    // The text of a fatal error kind, as ShowMessageBox writes it.
    static String GetMessageBoxText(int32_t kind);

private:
    Ptr<ResourceConcreteLocation> mpUserLocation;
    String mUserDataFolder;
    int32_t mbRunningFromPack = 0;
    bool mbShowNetworkDisconnectMessage = false;
};
