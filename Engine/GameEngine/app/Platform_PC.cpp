#include "app/Platform_PC.h"
#include "app/input/Gamepads.h"
#include "app/input/InputCodes.h"

#include "app/platform/FolderTreeMount.h"
#include "app/platform/GogAchievements.h"
#include "app/platform/LocaleQueries.h"
#include "app/platform/MachineId.h"
#include "app/platform/Platform.h"
#include "app/platform/PlatformData.h"
#include "app/platform/PlatformSettings.h"
#include "app/platform/SteamAchievements.h"
#include "app/platform/StoreClients.h"
#include "containers/DCArray.h"
#include "core/diag/Diagnostics.h"
#include "core/thread/PlatformProcessorInfo.h"
#include "os/FolderPath.h"
#include "os/Path.h"
#include "os/RegistryFile.h"
#include "os/SystemDescription.h"
#include "os/SystemInfo.h"
#include "os/UserFolders.h"
#include "resources/ResourceConcreteLocation_Directory.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace
{

constexpr size_t kMaxSystemFileBytes = 64 * 1024;
constexpr size_t kMaxMachineIdFileBytes = 4096;
const char kVendorFolderName[] = "Varnholt Games";
const char kRegistryKeyPrefix[] = "Software\\Varnholt Games\\";

// UTF-16 units of a UTF-8 text: one per sequence, two for the four-byte sequences.
size_t Utf16Length(const char* text)
{
    size_t units = 0;
    for (const unsigned char* c = reinterpret_cast<const unsigned char*>(text); *c != 0; ++c)
    {
        if ((*c & 0xC0) != 0x80)
            units += *c >= 0xF0 ? 2 : 1;
    }
    return units;
}

String SettingOr(const String& setting, const std::string& fallback)
{
    return setting.empty() ? String(fallback.c_str()) : setting;
}

String LocaleName()
{
    return SettingOr(Platform::GetSettings().localeName, os::GetMessagesLocaleName());
}

String ExecutablePath()
{
    const String& configured = Platform::GetSettings().executablePath;
    if (!configured.empty())
        return configured;
    char path[4096];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof(path) - 1);
    return length > 0 ? String(path, static_cast<size_t>(length)) : String();
}

// The last component of a path ("/a/b/" and "/a/b" give "b").
String LastComponent(const String& path)
{
    size_t end = path.length();
    while (end > 0 && (path[end - 1] == '/' || path[end - 1] == '\\'))
        --end;
    size_t start = end;
    while (start > 0 && path[start - 1] != '/' && path[start - 1] != '\\')
        --start;
    return String(path.c_str() + start, end - start);
}

String FolderOf(const String& path)
{
    size_t end = path.length();
    while (end > 0 && path[end - 1] != '/' && path[end - 1] != '\\')
        --end;
    return String(path.c_str(), end);
}

// A folder name read from outside may only name one folder inside the vendor folder.
bool IsPlainFolderName(const String& name)
{
    if (name.empty() || name == "." || name == ".." || name.length() > 255)
        return false;
    for (size_t i = 0; i < name.length(); ++i)
    {
        const unsigned char c = static_cast<unsigned char>(name[i]);
        if (c == '/' || c == '\\' || c < 0x20 || c == 0x7F)
            return false;
    }
    return true;
}

std::string RegistryKeyPath(const String& key)
{
    return std::string(kRegistryKeyPrefix) + key.c_str() + "\\";
}

bool LoadRegistry(const String& path, os::RegistryFile& registry)
{
    size_t refused = 0;
    std::string problem;
    if (!os::LoadRegistryFile(path.c_str(), registry, &refused, &problem))
        return RefuseData("Platform", "registry file %s unreadable: %s", path.c_str(), problem.c_str());
    if (refused > 0)
        EngineLog(LogLevel::Report, "Platform", "registry file %s: %zu lines refused, first at %s\n", path.c_str(),
                  refused, problem.c_str());
    return true;
}

struct MessageBoxText
{
    int32_t kind;
    const char* text;
};

const MessageBoxText kMessageBoxTexts[] = {
    {1, "Could not initialize Direct3D.\nMake sure you have current video drivers and\nclose any other "
        "applications that might be running.\nYou will need a video card that supports at least pixel "
        "shader version 1.2.\n"},
    {2, "Could not initialize Audio Hardware.\nMake sure you have current audio drivers and\nclose any other "
        "applications that might be running.\n"},
    {3, "Could not load game data!\nMake sure you are running the application from the\ndirectory it was "
        "installed to.\n"},
};

// One line of a message: line breaks become spaces, trailing ones go.
String AsOneLine(const String& text)
{
    String line;
    for (size_t i = 0; i < text.length(); ++i)
        line.push_back(text[i] == '\n' ? ' ' : text[i]);
    while (!line.empty() && line[line.length() - 1] == ' ')
        line.resize(line.length() - 1);
    return line;
}

void ReportFatalLine(const String& text)
{
    const String line = AsOneLine(text);
    std::fprintf(stderr, "Error: %s\n", line.c_str());
    EngineLog(LogLevel::Ordinary, "Platform", "Error: %s\n", line.c_str());
}

} // namespace

Platform_PC::Platform_PC()
{
    Platform::GetPlatformData().SetConstructionDefaults();
}

Platform_PC::~Platform_PC()
{
    // The store clients stay connected through a restart of the engine.
    if (!Platform::IsEngineResetRequested())
    {
        ShutdownSteamClient();
        ShutdownGalaxyClient();
    }
    mUserDataFolder.clear();
    mpUserLocation = nullptr;
}

void Platform_PC::GetAchievements(lua_State* L, const DCArray<String>* pNames)
{
    if (pNames != nullptr)
        for (int32_t i = 0; i < pNames->GetSize(); ++i)
        {
            SteamRegisterAchievement((*pNames)[i]);
            GogRegisterAchievement((*pNames)[i]);
        }
    if (IsSteamActive())
        SteamPushAchievementTable(L);
    else
        GogPushAchievementTable(L);
}

void Platform_PC::GetDeviceInfo(PlatformDeviceInfo& info)
{
    info.processorCount = os::GetLogicalProcessorCount();
    info.deviceType = String("PC");
    info.model = String("PC");
    info.computerName = Platform::GetSettings().computerName;
}

bool Platform_PC::IsConnectedToInternet()
{
    return Platform::GetSettings().connectedToInternet;
}

void Platform_PC::OpenURL(const String& url)
{
    // Game data may name web pages only: http or https, nothing a shell could read as more.
    const bool web = url.find("http://") == 0 || url.find("https://") == 0;
    const bool control = std::any_of(url.c_str(), url.c_str() + url.size(),
                                     [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; });
    if (!web || control)
    {
        EngineLog(LogLevel::Report, "Platform", "OpenURL refused: not a plain http(s) address\n");
        return;
    }
    if (IsSteamActive() && SteamOpenURLInOverlay(url))
        return;
    // Nothing is launched on behalf of game data; the request is only noted.
    EngineLog(LogLevel::Diagnostic, "Platform", "OpenURL %s (not opened)\n", url.c_str());
}

void Platform_PC::ResetSystemHardware()
{
    Platform::RequestEngineReset();
}

String Platform_PC::GetMachineID()
{
    const PlatformSettings& settings = Platform::GetSettings();
    const std::string id = os::ReadSmallTextFile(settings.machineIdPath.c_str(), kMaxMachineIdFileBytes);
    return MachineIdFromText(settings.machineIdKey, id.data(), id.size());
}

String Platform_PC::GetRegion()
{
    return String(GetRegionText(GetGeoIdOfLocale(LocaleName().c_str())));
}

int32_t Platform_PC::GetUserGeoId(bool nationClass)
{
    const String locale = LocaleName();
    return nationClass ? GetGeoIdOfLocale(locale.c_str()) : GetGeoRegionIdOfLocale(locale.c_str());
}

String Platform_PC::GetAppVersion()
{
    return Platform::GetSettings().appVersion;
}

String Platform_PC::GetMessageBoxText(int32_t kind)
{
    for (const MessageBoxText& entry : kMessageBoxTexts)
    {
        if (entry.kind == kind)
            return String(entry.text);
    }
    char text[64];
    std::snprintf(text, sizeof(text), "Unknown error has occured: %d", static_cast<int>(kind));
    return String(text);
}

void Platform_PC::ShowMessageBox(int32_t kind)
{
    ReportFatalLine(GetMessageBoxText(kind));
    ReportFatalLine(String("Unfortunately, this error cannot be recovered."));
    std::fflush(nullptr);
    std::_Exit(1);
}

void Platform_PC::ShowFatalErrorBox(const String& caption, const String& text)
{
    String line = caption;
    line += ": ";
    line += text;
    ReportFatalLine(line);
    std::fflush(nullptr);
    std::_Exit(1);
}

String Platform_PC::GetOSInfo()
{
    const std::string text = os::ReadSmallTextFile(Platform::GetSettings().osReleasePath.c_str(), kMaxSystemFileBytes);
    return String(os::OsReleaseText(text).c_str());
}

String Platform_PC::GetCPUInfo()
{
    return String(os::ReadCpuInfoModelText(Platform::GetSettings().cpuInfoPath.c_str(), kMaxSystemFileBytes).c_str());
}

String Platform_PC::GetGPUInfo()
{
    return String();
}

int32_t Platform_PC::GetSystemLanguageIndex()
{
    // The first language query starts the Steam client, even before the external platforms.
    if (!IsSteamActive())
    {
        StartSteamClient();
        UpdateSteamClient();
    }
    if (IsSteamActive())
    {
        ISteamApps* apps = SteamApps();
        const int32_t steamIndex =
            LanguageIndexOfSteamLanguage(apps != nullptr ? apps->GetCurrentGameLanguage() : nullptr);
        if (steamIndex >= 0)
            return steamIndex;
    }
    return GetLanguageIndexOfLocale(LocaleName().c_str());
}

String Platform_PC::GetPlatformString()
{
    String text("PC");
    if (IsSteamActive())
        text.append("-steam");
    if (IsGalaxyActive())
        text.append("-galaxy");
    return text;
}

String Platform_PC::GetUserID()
{
    if (IsSteamActive())
        return String(std::to_string(SteamGetUserID()).c_str());
    if (IsGalaxyActive())
        return String(std::to_string(GogGetUserID()).c_str());
    return String();
}

bool Platform_PC::UnlockAchievement(const String& name)
{
    SteamUnlockAchievement(name);
    return GogUnlockAchievement(name);
}

bool Platform_PC::SetStatInt(const String& name, int32_t value)
{
    SteamSetStatInt(name, value);
    return GogSetStatInt(name, value);
}

bool Platform_PC::SetStatFloat(const String& name, float value)
{
    SteamSetStatFloat(name, value);
    return GogSetStatFloat(name, value);
}

bool Platform_PC::GetStatInt(const String& name, int32_t& value)
{
    return IsSteamActive() ? SteamGetStatInt(name, value) : GogGetStatInt(name, value);
}

bool Platform_PC::GetStatFloat(const String& name, float& value)
{
    return IsSteamActive() ? SteamGetStatFloat(name, value) : GogGetStatFloat(name, value);
}

void Platform_PC::ResetStatsAndAchievements(bool achievementsToo)
{
    SteamResetStatsAndAchievements(achievementsToo);
    GogResetStatsAndAchievements(achievementsToo);
}

void Platform_PC::StartExternalPlatforms()
{
    if (Platform::IsEngineResetRequested())
        return;
    StartSteamClient();
    StartGalaxyClient();
}

void Platform_PC::OpenAchievementUI()
{
    SteamOpenAchievementUI();
}

void Platform_PC::SetUserContext(const String& key, const String& value)
{
    SteamSetRichPresence(key, value);
    GogSetRichPresence(key, value);
}

bool Platform_PC::IsRunningFromPack()
{
    return mbRunningFromPack != 0;
}

bool Platform_PC::IsDebuggerAttached()
{
    return os::IsDebuggerAttached();
}

bool Platform_PC::HasJoystick()
{
    return Gamepads::IsConnected();
}

bool Platform_PC::SupportsInputEvent(int32_t inputCode)
{
    // The extra buttons exist only on a Logitech-layout pad.
    return (inputCode != kLogitechButton8 && inputCode != kLogitechButton9) || Gamepads::IsLogitechLayout();
}

bool Platform_PC::IsVirtualKeyPressed(int32_t inputCode)
{
    return IsInputCodeKeyDown(inputCode);
}

bool Platform_PC::SetGlobalData(const String& key, const String& name, int32_t value)
{
    return SetRegistryValue(key, name, String(value));
}

String Platform_PC::GetDocumentsFolder() const
{
    return SettingOr(Platform::GetSettings().documentsFolder, os::GetUserDocumentsFolder());
}

String Platform_PC::GetRegistryFilePath() const
{
    const String folder = SettingOr(Platform::GetSettings().configFolder, os::GetUserConfigFolder());
    if (folder.empty())
        return String();
    String path = folder;
    path.append("/");
    path.append(kVendorFolderName);
    path.append("/registry.txt");
    return path;
}

bool Platform_PC::SetRegistryValue(const String& key, const String& name, const String& value)
{
    if (Utf16Length(value.c_str()) > kMaxRegistryValueUnits)
        return false;
    const String path = GetRegistryFilePath();
    os::RegistryFile registry;
    if (path.empty() || !LoadRegistry(path, registry))
        return false;
    return registry.Set(RegistryKeyPath(key), name.c_str(), value.c_str()) &&
           os::SaveRegistryFile(path.c_str(), registry);
}

bool Platform_PC::GetRegistryValue(const String& key, const String& name, String& value)
{
    const String path = GetRegistryFilePath();
    os::RegistryFile registry;
    std::string text;
    if (path.empty() || !LoadRegistry(path, registry) || !registry.Get(RegistryKeyPath(key), name.c_str(), text))
        return false;
    value = String(text.c_str(), text.size());
    return true;
}

void Platform_PC::MountWorkingDirectory()
{
    const PlatformSettings& settings = Platform::GetSettings();
    String folder = settings.workingFolder;
    if (folder.empty())
    {
        char path[4096];
        if (getcwd(path, sizeof(path)) == nullptr)
            return;
        folder = path;
    }
    if (folder[folder.length() - 1] != '/')
        folder.append("/");
    MountFolderTree(folder, settings.mountMaxDepth, settings.mountMaxFolders);
}

void Platform_PC::ReleaseUserLocation()
{
    mpUserLocation = nullptr;
}

void Platform_PC::GetUserDataFolder(String& folder, const String&)
{
    String base = GetDocumentsFolder();
    if (base.empty())
        base = String(os::GetTempFolder().c_str()); // no home: the run keeps its files in the temp folder
    if (base[base.length() - 1] != '/')
        base.append("/");
    base.append(kVendorFolderName);
    base.append("/");
    os::CreateFolderPath(base.c_str());

    const String executable = ExecutablePath();
    String name = LastComponent(FolderOf(executable));
    String overridden;
    if (GetRegistryValue(LastComponent(executable), String("SaveGameFolderName"), overridden))
    {
        if (IsPlainFolderName(overridden))
            name = overridden;
        else
            EngineLog(LogLevel::Report, "Platform", "SaveGameFolderName refused: not a plain folder name\n");
    }
    if (!name.empty())
    {
        base.append(name);
        base.append("/");
    }
    mUserDataFolder = base;
    folder = base;
}

void Platform_PC::CreateUserLocation(Ptr<ResourceConcreteLocation>& out, Symbol name, const String& profile)
{
    String folder;
    GetUserDataFolder(folder, profile);
    out = ResourceConcreteLocation_Directory::Create(name, folder, true);
    mpUserLocation = out;
}

void Platform_PC::GetTempFolder(Ptr<ResourceConcreteLocation>& out, Symbol name, const String& profile)
{
    if (mUserDataFolder.empty())
    {
        String folder;
        GetUserDataFolder(folder, profile);
    }
    String folder = mUserDataFolder;
    folder.append("Temp/");
    os::CreateFolderPath(folder.c_str());
    out = ResourceConcreteLocation_Directory::Create(name, folder, true);
}

void Platform_PC::GetDiskCacheLocation(Ptr<ResourceConcreteLocation>& out, Symbol, const String&)
{
    out = nullptr;
}
