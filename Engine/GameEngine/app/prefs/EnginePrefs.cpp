#include "app/prefs/EnginePrefs.h"

#include "app/GameEngine.h"
#include "app/prefs/AsyncSavePrefs.h"
#include "app/prefs/EnginePrefsHooks.h"
#include "app/prefs/EnginePrefsTable.h"
#include "app/prefs/UsageStatistics.h"

#include "address/ResourceConcreteLocation.h"
#include "address/ResourceLogicalLocation.h"
#include "core/thread/VHPlatform.h"
#include "properties/GlobalPrefs.h"
#include "properties/PropertyFileIO.h"
#include "resources/HandleObjectInfo.h"
#include "resources/ObjCacheMgr.h"
#include "resources/patchset/UserDataLocations.h"
#include "script/ScriptHostHooks.h"
#include "sound/SoundUserVolumes.h"

#include <cstring>

namespace
{
const char* const kUserPrefsFile = "prefs.prop";
const char* const kProjectPropsFile = "project.prop";
const char* const kProjectGeneralFile = "project_general.prop";
const char* const kProjectGameWindowFile = "project_gamewindow.prop";

String& ProjectNameCache()
{
    static String sName;
    return sName;
}

PropertySet* LoadedGlobalPrefs()
{
    return GetGlobalPrefs().GetObject();
}

// "Project Name" through the preferences' parents, else from "project_general.prop".
String FindProjectName()
{
    const Symbol key("Project Name");
    if (PropertySet* prefs = LoadedGlobalPrefs())
        if (const String* name = prefs->GetKeyValue<String>(key))
            return *name;
    Handle<PropertySet> general = Handle<PropertySet>::HandleFromName(Symbol(kProjectGeneralFile));
    if (PropertySet* set = general.GetObject())
        if (const String* name = set->GetKeyValue<String>(key))
            return *name;
    return String();
}

String ProjectNameOrDefault()
{
    const String name = FindProjectName();
    return name.empty() ? String("default") : name;
}

// The object cache's handle of a file (empty when the cache does not hold it).
HandleBase CachedPrefsRecord(const char* fileName)
{
    ObjCacheMgr* cache = ObjCacheMgr::Get();
    return cache != nullptr ? cache->Find(ResourceAddress(Symbol(fileName))) : HandleBase();
}

// The cached set of a file, when the object cache holds it loaded.
PropertySet* CachedPrefsFile(const char* fileName)
{
    return static_cast<PropertySet*>(CachedPrefsRecord(fileName).GetObject());
}

float TimedTextValue(const char* key, float missing)
{
    PropertySet* prefs = LoadedGlobalPrefs();
    if (prefs == nullptr)
        return missing;
    const float* value = prefs->GetKeyValue<float>(Symbol(key));
    return value != nullptr ? *value : missing;
}

bool SaveUserPrefsFromScript()
{
    return SavePrefs();
}

// The text behind the last '!', '\' or '/' of a path.
const char* ExecutableFileName(const char* path)
{
    const char* name = path;
    for (const char* c = path; *c != '\0'; ++c)
        if (*c == '!' || *c == '\\' || *c == '/')
            name = c + 1;
    return name;
}
} // namespace

String GetProjectName()
{
    String& cache = ProjectNameCache();
    if (cache.empty() && VHPlatform::Get() != nullptr)
        cache = FindProjectName();
    return cache;
}

void ClearProjectNameCache()
{
    ProjectNameCache() = String();
}

bool CreateUserLocation()
{
    EnginePrefsHooks& hooks = GetEnginePrefsHooks();
    if (hooks.platform.createUserLocation == nullptr)
        return true;
    Ptr<ResourceConcreteLocation> folder = hooks.platform.createUserLocation(ProjectNameOrDefault());
    if (!folder)
        return true;
    const bool lazy = hooks.platform.isLazyLocation != nullptr && hooks.platform.isLazyLocation(folder.Get());
    CreateUserDataLocation(folder);
    if (!lazy && hooks.platform.startCloudSync != nullptr)
        hooks.platform.startCloudSync();
    return true;
}

bool CreateTempLocations()
{
    EnginePrefsHooks& hooks = GetEnginePrefsHooks();
    const String projectName = ProjectNameOrDefault();
    if (hooks.platform.getTempFolder != nullptr)
        if (Ptr<ResourceConcreteLocation> folder = hooks.platform.getTempFolder(projectName))
            CreateTempLocation(folder);
    if (hooks.platform.getDiskCacheLocation != nullptr)
        hooks.platform.getDiskCacheLocation(projectName);
    return true;
}

bool LoadUserPrefs()
{
    Ptr<ResourceConcreteLocation> folder = ResourceLocationFind(Symbol("<User>/"));
    if (!folder)
        return false;
    Ptr<ResourceLogicalLocation> user = ResourceLogicalLocation::Find(Symbol(kUserLocationName));
    Ptr<ResourceConcreteLocation> holder = user ? user->LocateResource(Symbol(kUserPrefsFile)) : nullptr;
    if (!holder)
    {
        // The next save then has a place to go.
        PropertySet empty;
        WritePrefsFile(folder, String(kUserPrefsFile), empty);
        return true;
    }
    PropertySet stored;
    PropertySet* prefs = LoadedGlobalPrefs();
    if (ReadPrefsFile(holder, String(kUserPrefsFile), stored) && prefs != nullptr)
        prefs->ImportKeyValues(stored, false, false, Handle<PropertySet>(), true);
    return true;
}

Ptr<ResourceLogicalLocation> LoadProjectProps()
{
    Ptr<ResourceLogicalLocation> project = ResourceLogicalLocation::Find(Symbol("<Project>"));
    if (!project || !project->LocateResource(Symbol(kProjectPropsFile)))
    {
        PropertySet empty;
        WritePrefsFile(ResourceLocationFind(Symbol("<Project>/Properties/")), String(kProjectPropsFile), empty);
    }
    Handle<PropertySet> projectProps = Handle<PropertySet>::HandleFromName(Symbol(kProjectPropsFile));
    PropertySet* props = projectProps.GetObject();
    if (project && props != nullptr)
    {
        ResourceNameSet names;
        const String pattern("project_*.prop");
        project->GetResourceNames(names, &pattern);
        for (const Symbol& name : names)
        {
            Handle<PropertySet> part = Handle<PropertySet>::HandleFromName(name);
            if (part.GetObject() != nullptr && !props->IsMyParent(part, false))
                props->AddParent(part, true, true, false, false);
        }
    }
    PropertySet* prefs = LoadedGlobalPrefs();
    if (props != nullptr && prefs != nullptr)
    {
        prefs->ImportKeyValues(*props, false, false, Handle<PropertySet>(), true);
        props->ClearKeys(false);
        prefs->AddParent(projectProps, true, true, false, false);
    }
    if (GetEnginePrefsHooks().dialogs.registerStyleGuidePreviewCallbacks != nullptr)
        GetEnginePrefsHooks().dialogs.registerStyleGuidePreviewCallbacks();
    return project;
}

void ApplyPlatformLanguage()
{
    VHPlatform* platform = VHPlatform::Get();
    if (platform == nullptr)
        return;
    platform->PrepareLanguageQuery();
    const String language = platform->GetSystemLanguage();
    if (GetEnginePrefsHooks().language.applyPlatformLanguage != nullptr)
        GetEnginePrefsHooks().language.applyPlatformLanguage(language);
}

void ApplyPrefs(bool reload)
{
    EnginePrefsHooks& hooks = GetEnginePrefsHooks();
    Handle<PropertySet> prefsHandle = GetGlobalPrefs();
    PropertySet* prefs = prefsHandle.GetObject();
    if (reload)
    {
        if (prefs != nullptr)
            for (const char* fileName : {"tool.prop", "game_prefs.prop"})
                if (PropertySet* file = CachedPrefsFile(fileName))
                {
                    file->ClearKeys(false);
                    prefs->AddParent(file->GetHandle(), true, true, false, false);
                }
    }
    else if (prefs != nullptr)
    {
        BindEnginePrefKeys(*prefs, false);
    }
    if (prefs != nullptr)
        if (const String* database = prefs->GetKeyValue<String>(Symbol("Game Language Database")))
            if (hooks.language.setLanguageDatabase != nullptr)
                hooks.language.setLanguageDatabase(*database);
    ApplyPlatformLanguage();
    // The tool's and the project's settings stay in memory for the whole run.
    for (const char* fileName : {"tool.prop", kProjectPropsFile})
        if (HandleObjectInfo* record = CachedPrefsRecord(fileName).GetHandleObjectInfo())
            record->SetNonPurgable(true);

    Handle<PropertySet> gameWindow = Handle<PropertySet>::HandleFromName(Symbol(kProjectGameWindowFile));
    if (PropertySet* window = gameWindow.GetObject())
    {
        const Vector2 screen =
            hooks.platform.getPrimaryScreenSize != nullptr ? hooks.platform.getPrimaryScreenSize() : Vector2();
        window->SetKeyValue(Symbol("Fullscreen Size"), screen);
        window->SetKeyValue(Symbol("Window Size"), Vector2(screen.x * 0.5f, screen.y * 0.5f));
        window->SetKeyValue(Symbol("Windowed"), false);
    }
    Handle<PropertySet> general = Handle<PropertySet>::HandleFromName(Symbol(kProjectGeneralFile));
    if (PropertySet* generalSet = general.GetObject())
        generalSet->SetKeyValue(Symbol("Enable Subtitles"), false);

    if (prefs == nullptr)
        return;
    RecordUsageLaunch(*prefs);
    if (!reload)
    {
        BindEnginePrefKeys(*prefs, true);
        const bool* windowed = prefs->GetKeyValue<bool>(Symbol("Windowed"));
        if ((windowed == nullptr || !*windowed) && hooks.window.ensureRenderDevice != nullptr)
            hooks.window.ensureRenderDevice();
    }
    prefs->CallAllCallbacks(nullptr);
}

bool SavePrefs()
{
    const char* path = GetExecutablePath();
    if (path != nullptr && std::strcmp(ExecutableFileName(path), "autorun.exe") == 0)
        return false;
    return AsyncSavePrefs(String(kUserPrefsFile), GetGlobalPrefs());
}

float GetTimedTextMinSeconds()
{
    return TimedTextValue("Timed Text Min Seconds", 1.0f);
}

float GetTimedTextSecondsPerLetter()
{
    return TimedTextValue("Timed Text Seconds Per Letter", 0.075f);
}

namespace
{
// The player's sound settings as the preference keys left them, for the sound system's user-control
// volumes.
void FillUserControlPreferences(UserControlPreferences& preferences)
{
    const EnginePrefValues& values = GetEnginePrefValues();
    const float volumes[kUserControlKindCount] = {values.volumeMaster, values.volumeMusic, values.volumeVoice,
                                                  values.volumeAmbient, values.volumeSound};
    const float mixes[kUserControlKindCount] = {values.mixMaster, values.mixMusic, values.mixVoice, values.mixAmbient,
                                                values.mixSound};
    for (int32_t kind = 0; kind < kUserControlKindCount; ++kind)
    {
        preferences.mVolume[kind] = volumes[kind];
        preferences.mMix[kind] = mixes[kind];
    }
    preferences.mbMuteVoices = values.muteVoices;
}
} // namespace

void StartEnginePrefs()
{
    GetScriptHostHooks().prefs.savePrefs = &SaveUserPrefsFromScript;
    SetUserControlPreferenceQuery(&FillUserControlPreferences);
}

void StopEnginePrefs()
{
    WaitForAsyncSavePrefs();
    StopEnginePrefsLeavingSavesInFlight();
}

void StopEnginePrefsLeavingSavesInFlight()
{
    GetScriptHostHooks().prefs.savePrefs = nullptr;
    SetUserControlPreferenceQuery(nullptr);
    ClearProjectNameCache();
}
