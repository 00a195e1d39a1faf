// The engine preferences at start-up: the engine values bound to their keys, the user and project
// property files layered into the global preferences, usage statistics, the project name, and the
// timed-text values and the sound settings read from preferences.

#include "PrefsTestSupport.h"

#include "animation/AnimationMixer.h"
#include "animation/LocationBlending.h"
#include "app/GameEngine.h"
#include "app/prefs/EnginePrefsSteps.h"
#include "app/prefs/UsageStatistics.h"
#include "app/shell/EngineSteps.h"
#include "core/thread/PlatformProcessorInfo.h"
#include "core/thread/VHPlatform.h"
#include "script/EngineControl.h"
#include "script/ScriptHostHooks.h"
#include "sound/SoundUserVolumes.h"

#include <cmath>

namespace
{
std::vector<std::string> gTold;

void InstallRecordingPrefsHooks()
{
    gTold.clear();
    EnginePrefsHooks& hooks = GetEnginePrefsHooks();
    hooks.language.setLanguageDatabase = [](const String& name) {
        gTold.push_back(std::string("database ") + name.c_str());
    };
    hooks.language.setCurLanguage = [](const String& name) {
        gTold.push_back(std::string("language ") + name.c_str());
    };
    hooks.dialogs.enableDlgSystem = [](bool on) { gTold.push_back(on ? "dialogs on" : "dialogs off"); };
    hooks.window.applyWindowed = [](bool on) { gTold.push_back(on ? "windowed" : "full screen"); };
    hooks.window.applyWindowSize = [](const Vector2& size) {
        gTold.push_back("window " + std::to_string(int(size.x)) + "x" + std::to_string(int(size.y)));
    };
    hooks.window.ensureRenderDevice = [] { gTold.push_back("device"); };
    hooks.language.applyPlatformLanguage = [](const String& name) {
        gTold.push_back(std::string("platform ") + name.c_str());
    };
    hooks.platform.getPrimaryScreenSize = [] { return Vector2(1920.0f, 1080.0f); };
}

// The platform object of these tests: its machine texts and language, and whether the language was
// asked for the proper way.
class PrefsTestPlatform : public VHPlatform
{
public:
    void GetDeviceInfo(PlatformDeviceInfo& info) override
    {
        info.deviceType = String("Test Device");
        info.model = String("Test Model");
        info.computerName = String("bench");
    }
    String GetOSInfo() override { return String("Test OS"); }
    String GetCPUInfo() override { return String("Test CPU"); }
    void PrepareLanguageQuery() override { mbPrepared = true; }
    String GetSystemLanguage() override { return String(mbPrepared ? "english" : "unprepared"); }

    bool mbPrepared = false;
};

bool Told(const char* what)
{
    for (const std::string& told : gTold)
        if (told == what)
            return true;
    return false;
}

class EnginePrefsTest : public PrefsTest
{
protected:
    void SetUp() override
    {
        PrefsTest::SetUp();
        InstallRecordingPrefsHooks();
        mpPreviousPlatform = VHPlatform::Get();
        VHPlatform::Set(&mPlatform);
    }
    void TearDown() override
    {
        VHPlatform::Set(mpPreviousPlatform);
        PrefsTest::TearDown();
    }

    PrefsTestPlatform mPlatform;
    VHPlatform* mpPreviousPlatform = nullptr;
};
} // namespace

TEST_F(EnginePrefsTest, AKeyChangeReachesItsEngineValueAtOnce)
{
    BindEnginePrefKeys(mPrefs, false);
    const struct
    {
        const char* key;
        float EnginePrefValues::*value;
    } floats[] = {
        {"Volume Master", &EnginePrefValues::volumeMaster},   {"Volume Music", &EnginePrefValues::volumeMusic},
        {"Volume Ambient", &EnginePrefValues::volumeAmbient}, {"Audio Mix Voice", &EnginePrefValues::mixVoice},
        {"Audio Mix Ambient", &EnginePrefValues::mixAmbient},
    };
    float next = 0.25f;
    for (const auto& row : floats)
    {
        EXPECT_EQ(GetEnginePrefValues().*row.value, 1.0f) << row.key;
        mPrefs.SetKeyValue(Symbol(row.key), next);
        PropertySet::ProcessModifiedSets();
        EXPECT_EQ(GetEnginePrefValues().*row.value, next) << row.key;
        next += 0.125f;
    }
    mPrefs.SetKeyValue(Symbol("Use Agent Metatables"), true);
    mPrefs.SetKeyValue(Symbol("Enable Dialog System 2.0"), true);
    mPrefs.SetKeyValue(Symbol("Game Language"), String("french"));
    // A value of another type never reaches the engine value.
    mPrefs.SetKeyValue(Symbol("Volume Voice"), String("loud"));
    PropertySet::ProcessModifiedSets();
    EXPECT_TRUE(GetEnginePrefValues().useAgentMetatables);
    EXPECT_TRUE(GetEnginePrefValues().dialogSystem2);
    EXPECT_EQ(GetEnginePrefValues().language, String("french"));
    EXPECT_EQ(GetEnginePrefValues().volumeVoice, 1.0f);
    EXPECT_TRUE(Told("dialogs on"));
    EXPECT_TRUE(Told("language french"));
    // The animation switches follow their keys both ways.
    for (const bool on : {true, false})
    {
        mPrefs.SetKeyValue(Symbol("Mirror Non-skeletal Animations"), on);
        mPrefs.SetKeyValue(Symbol("Use Simplified LocationInfo Blending"), on);
        PropertySet::ProcessModifiedSets();
        EXPECT_EQ(gMirrorNonSkeletalAnimations, on);
        EXPECT_EQ(IsSimplifiedLocationInfoBlending(), on);
    }
    // The window keys wait for their own binding.
    mPrefs.SetKeyValue(Symbol("Windowed"), true);
    PropertySet::ProcessModifiedSets();
    EXPECT_FALSE(GetEnginePrefValues().windowed);
    EXPECT_FALSE(Told("windowed"));
}

TEST_F(EnginePrefsTest, ApplyingStartsEveryValueFromThePreferencesAndCountsTheLaunch)
{
    mPrefs.SetKeyValue(Symbol("Volume Music"), 0.5f);
    mPrefs.SetKeyValue(Symbol("Game Language Database"), String("main.langdb"));
    mPrefs.SetKeyValue(Symbol("Window Size"), Vector2(800.0f, 600.0f));
    ApplyPrefs(false);
    EXPECT_EQ(GetEnginePrefValues().volumeMusic, 0.5f);
    EXPECT_EQ(GetEnginePrefValues().windowSize.x, 800.0f);
    EXPECT_TRUE(Told("database main.langdb"));
    EXPECT_TRUE(Told("platform english"));
    EXPECT_TRUE(Told("window 800x600"));
    // Without "Windowed" the game starts full screen: the device must exist.
    EXPECT_TRUE(Told("device"));
    ASSERT_NE(Value<int32_t>(mPrefs, "Usage Launch Count"), nullptr);
    EXPECT_EQ(*Value<int32_t>(mPrefs, "Usage Launch Count"), 1);
    EXPECT_EQ(*Value<String>(mPrefs, "Usage OS"), String("Test OS"));
    EXPECT_EQ(*Value<String>(mPrefs, "Usage GPU"), String());
    EXPECT_EQ(*Value<String>(mPrefs, "Usage Device Type"), String("Test Device"));
    EXPECT_EQ(*Value<String>(mPrefs, "Usage Device Model"), String("Test Model"));
    EXPECT_EQ(*Value<String>(mPrefs, "Usage Device Name"), String("bench"));

    // The window keys follow at once after binding.
    gTold.clear();
    mPrefs.SetKeyValue(Symbol("Windowed"), true);
    PropertySet::ProcessModifiedSets();
    EXPECT_TRUE(Told("windowed"));

    // A reload binds nothing again, but counts.
    gTold.clear();
    ApplyPrefs(true);
    EXPECT_EQ(*Value<int32_t>(mPrefs, "Usage Launch Count"), 2);
    EXPECT_FALSE(Told("device"));
    mPrefs.SetKeyValue(Symbol("Volume Music"), 0.75f);
    PropertySet::ProcessModifiedSets();
    EXPECT_EQ(GetEnginePrefValues().volumeMusic, 0.75f);
}

TEST_F(EnginePrefsTest, WindowedStartNeedsNoDeviceAndMissingPrefsApplyNothing)
{
    mPrefs.SetKeyValue(Symbol("Windowed"), true);
    ApplyPrefs(false);
    EXPECT_FALSE(Told("device"));
    EXPECT_TRUE(Told("windowed"));

    UnbindEnginePrefKeys(mPrefs);
    ResetEnginePrefValues();
    gTold.clear();
    gPrefsTestHandle = nullptr;
    ApplyPrefs(false);
    EXPECT_TRUE(Told("platform english"));
    EXPECT_FALSE(Told("device"));
    EXPECT_EQ(GetEnginePrefValues().volumeMaster, 1.0f);
}

TEST_F(EnginePrefsTest, ProjectFilesGetTheWindowAndSubtitleDefaults)
{
    Ptr<ResourceConcreteLocation> folder = MakeFolder("<project files>/", "project");
    ASSERT_TRUE(GetRootLocation()->AddChild(Symbol("Project Files"), 100, folder.Get()));
    PropertySet window;
    window.SetKeyValue(Symbol("Windowed"), true);
    WriteFile(folder, "project_gamewindow.prop", window);
    PropertySet general;
    general.SetKeyValue(Symbol("Enable Subtitles"), true);
    WriteFile(folder, "project_general.prop", general);
    ApplyPrefs(false);
    PropertySet* loadedWindow = Handle<PropertySet>::HandleFromName(Symbol("project_gamewindow.prop")).GetObject();
    ASSERT_NE(loadedWindow, nullptr);
    EXPECT_FALSE(*Value<bool>(*loadedWindow, "Windowed"));
    EXPECT_EQ(Value<Vector2>(*loadedWindow, "Fullscreen Size")->x, 1920.0f);
    EXPECT_EQ(Value<Vector2>(*loadedWindow, "Window Size")->y, 540.0f);
    PropertySet* loadedGeneral = Handle<PropertySet>::HandleFromName(Symbol("project_general.prop")).GetObject();
    ASSERT_NE(loadedGeneral, nullptr);
    EXPECT_FALSE(*Value<bool>(*loadedGeneral, "Enable Subtitles"));
}

TEST_F(EnginePrefsTest, UsageCountsAndTimesAddUp)
{
    const struct
    {
        float session;
        int32_t shutdowns;
        float total;
    } steps[] = {{10.0f, 1, 10.0f}, {2.5f, 2, 12.5f}, {0.0f, 3, 12.5f}};
    for (const auto& step : steps)
    {
        RecordUsageShutdown(mPrefs, step.session);
        EXPECT_EQ(*Value<int32_t>(mPrefs, "Usage Shutdown Count"), step.shutdowns);
        EXPECT_EQ(*Value<float>(mPrefs, "Usage Session Execution Time"), step.session);
        EXPECT_EQ(*Value<float>(mPrefs, "Usage Total Execution Time"), step.total);
    }
    EXPECT_EQ(Value<int32_t>(mPrefs, "Usage Launch Count"), nullptr);
}

TEST_F(EnginePrefsTest, UsageCountsSaturate)
{
    // A preferences file can hold any count: the largest stays the largest, others count on.
    struct Case
    {
        int32_t stored;
        int32_t expected;
    };
    const Case cases[] = {{INT32_MAX, INT32_MAX}, {INT32_MAX - 1, INT32_MAX}, {INT32_MIN, INT32_MIN + 1}, {-1, 0}};
    for (const Case& c : cases)
    {
        mPrefs.SetKeyValue(Symbol("Usage Launch Count"), c.stored);
        mPrefs.SetKeyValue(Symbol("Usage Shutdown Count"), c.stored);
        RecordUsageLaunch(mPrefs);
        RecordUsageShutdown(mPrefs, 1.0f);
        EXPECT_EQ(*Value<int32_t>(mPrefs, "Usage Launch Count"), c.expected) << c.stored;
        EXPECT_EQ(*Value<int32_t>(mPrefs, "Usage Shutdown Count"), c.expected) << c.stored;
    }
}

TEST_F(EnginePrefsTest, UserPrefsAreCreatedEmptyThenImported)
{
    EXPECT_FALSE(LoadUserPrefs());
    Ptr<ResourceConcreteLocation> user = MakeFolder("<User>/", "user");
    GetEnginePrefsHooks().platform.createUserLocation = [](const String&) {
        return ResourceLocationFind(Symbol("<User>/"));
    };
    ASSERT_TRUE(CreateUserLocation());
    ASSERT_TRUE(ResourceLogicalLocation::Find(Symbol("<User>")));

    // A first start: an empty file, nothing imported (the new resource set keeps its own keys).
    const int32_t keysBefore = mPrefs.GetNumKeys(true);
    EXPECT_TRUE(LoadUserPrefs());
    ASSERT_TRUE(user->HasResource(Symbol("prefs.prop")));
    PropertySet written;
    ASSERT_TRUE(ReadPrefsFile(user, String("prefs.prop"), written));
    EXPECT_EQ(written.GetNumKeys(true), 0);
    EXPECT_EQ(mPrefs.GetNumKeys(true), keysBefore);

    // Then the stored keys reach the preferences.
    PropertySet stored;
    stored.SetKeyValue(Symbol("Volume Music"), 0.3f);
    stored.SetKeyValue(Symbol("Player"), String("Sam"));
    WriteFile(user, "prefs.prop", stored);
    EXPECT_TRUE(LoadUserPrefs());
    EXPECT_EQ(*Value<float>(mPrefs, "Volume Music"), 0.3f);
    EXPECT_EQ(*Value<String>(mPrefs, "Player"), String("Sam"));
}

TEST_F(EnginePrefsTest, ProjectPropsLayerOverEveryProjectFile)
{
    Ptr<ResourceConcreteLocation> properties = MakeFolder("<Project>/Properties/", "project");
    auto* project = new ResourceLogicalLocation(Symbol("<Project>"));
    ASSERT_TRUE(project->AddChild(Symbol("Project"), 10, properties.Get()));
    ASSERT_TRUE(GetRootLocation()->AddChild(Symbol("Project"), 10, Ptr<ResourceLogicalLocation>(project)));
    PropertySet own;
    own.SetKeyValue(Symbol("Own Key"), 1);
    WriteFile(properties, "project.prop", own);
    PropertySet extra;
    extra.SetKeyValue(Symbol("Extra Key"), 2);
    WriteFile(properties, "project_extra.prop", extra);
    PropertySet unrelated;
    unrelated.SetKeyValue(Symbol("Unrelated Key"), 3);
    WriteFile(properties, "other.prop", unrelated);

    EXPECT_EQ(LoadProjectProps().Get(), project);
    EXPECT_EQ(*Value<int32_t>(mPrefs, "Own Key"), 1);
    ASSERT_NE(Value<int32_t>(mPrefs, "Extra Key"), nullptr);
    EXPECT_EQ(*Value<int32_t>(mPrefs, "Extra Key"), 2);
    EXPECT_EQ(mPrefs.GetKeyValuePtr(Symbol("Extra Key"), false), nullptr);
    EXPECT_EQ(Value<int32_t>(mPrefs, "Unrelated Key"), nullptr);
    Handle<PropertySet> projectProps = Handle<PropertySet>::HandleFromName(Symbol("project.prop"));
    PropertySet* loaded = projectProps.GetObject();
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->GetNumKeys(false), 0);

    // Applying the preferences keeps the project's settings in memory for the run.
    HandleObjectInfo* record = projectProps.GetHandleObjectInfo();
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->mFlags & HandleObjectInfo::eFlag_NonPurgable, 0u);
    ApplyPrefs(false);
    EXPECT_NE(record->mFlags & HandleObjectInfo::eFlag_NonPurgable, 0u);
}

TEST_F(EnginePrefsTest, AMissingProjectPropsIsCreatedEmpty)
{
    Ptr<ResourceConcreteLocation> properties = MakeFolder("<Project>/Properties/", "empty project");
    EXPECT_FALSE(LoadProjectProps());
    EXPECT_TRUE(properties->HasResource(Symbol("project.prop")));
    EXPECT_EQ(mPrefs.GetNumKeys(true), 0);
}

TEST_F(EnginePrefsTest, ProjectNameComesFromThePreferencesOnceAPlatformExists)
{
    mPrefs.SetKeyValue(Symbol("Project Name"), String("Adventure"));
    VHPlatform::Set(nullptr);
    EXPECT_EQ(GetProjectName(), String());
    VHPlatform::Set(&mPlatform);
    EXPECT_EQ(GetProjectName(), String("Adventure"));
    // Cached: a later change is not seen until the cache is cleared.
    mPrefs.SetKeyValue(Symbol("Project Name"), String("Sequel"));
    EXPECT_EQ(GetProjectName(), String("Adventure"));
    ClearProjectNameCache();
    EXPECT_EQ(GetProjectName(), String("Sequel"));
}

TEST_F(EnginePrefsTest, UserAndTempFoldersAreAskedForWithTheProjectName)
{
    static std::vector<std::string> asked;
    asked.clear();
    MakeFolder("<User>/", "named user");
    MakeFolder("<Temp>/", "temp");
    EnginePrefsHooks& hooks = GetEnginePrefsHooks();
    hooks.platform.createUserLocation = [](const String& name) {
        asked.push_back(std::string("user ") + name.c_str());
        return ResourceLocationFind(Symbol("<User>/"));
    };
    hooks.platform.getTempFolder = [](const String& name) {
        asked.push_back(std::string("temp ") + name.c_str());
        return ResourceLocationFind(Symbol("<Temp>/"));
    };
    hooks.platform.getDiskCacheLocation = [](const String& name) {
        asked.push_back(std::string("cache ") + name.c_str());
        return Ptr<ResourceConcreteLocation>();
    };
    hooks.platform.startCloudSync = [] { asked.push_back("sync"); };
    EXPECT_TRUE(CreateUserLocation());
    mPrefs.SetKeyValue(Symbol("Project Name"), String("Game"));
    EXPECT_TRUE(CreateTempLocations());
    EXPECT_EQ(asked, (std::vector<std::string>{"user default", "sync", "temp Game", "cache Game"}));
    EXPECT_TRUE(ResourceLogicalLocation::Find(Symbol("<User>")));
    EXPECT_TRUE(ResourceLogicalLocation::Find(Symbol("<Temp>")));
}

TEST_F(EnginePrefsTest, TimedTextValuesFallBackWhenMissing)
{
    const struct
    {
        bool prefs;
        const char* key;
        float value;
        float minSeconds;
        float perLetter;
    } cases[] = {
        {false, nullptr, 0.0f, 1.0f, 0.075f},
        {true, nullptr, 0.0f, 1.0f, 0.075f},
        {true, "Timed Text Min Seconds", 2.5f, 2.5f, 0.075f},
        {true, "Timed Text Seconds Per Letter", 0.01f, 1.0f, 0.01f},
    };
    for (const auto& c : cases)
    {
        mPrefs.ClearKeys(false);
        if (c.key != nullptr)
            mPrefs.SetKeyValue(Symbol(c.key), c.value);
        gPrefsTestHandle = c.prefs ? &mHandle : nullptr;
        EXPECT_EQ(GetTimedTextMinSeconds(), c.minSeconds) << (c.key ? c.key : "none");
        EXPECT_EQ(GetTimedTextSecondsPerLetter(), c.perLetter) << (c.key ? c.key : "none");
    }
}

TEST_F(EnginePrefsTest, TheSoundSettingsKeysReachTheSoundSystemsUserControls)
{
    // Unset, the sound system sees the initial settings.
    EXPECT_EQ(GetUserControlPreferences().mVolume[0], 1.0f);
    StartEnginePrefs();
    BindEnginePrefKeys(mPrefs, false);
    const struct
    {
        const char* key;
        float value;
        int32_t kind;
        bool mix;
    } rows[] = {
        {"Volume Master", 0.5f, 0, false},    {"Volume Music", 0.25f, 1, false},  {"Volume Voice", 0.75f, 2, false},
        {"Volume Ambient", 0.125f, 3, false}, {"Volume Sound", 0.375f, 4, false}, {"Audio Mix Master", 0.8f, 0, true},
        {"Audio Mix Music", 0.7f, 1, true},   {"Audio Mix Voice", 0.6f, 2, true}, {"Audio Mix Ambient", 0.4f, 3, true},
        {"Audio Mix Sound", 0.3f, 4, true},
    };
    for (const auto& row : rows)
        mPrefs.SetKeyValue(Symbol(row.key), row.value);
    mPrefs.SetKeyValue(Symbol("Mute Voices"), true);
    PropertySet::ProcessModifiedSets();
    const UserControlPreferences preferences = GetUserControlPreferences();
    for (const auto& row : rows)
        EXPECT_EQ(row.mix ? preferences.mMix[row.kind] : preferences.mVolume[row.kind], row.value) << row.key;
    EXPECT_TRUE(preferences.mbMuteVoices);
    StopEnginePrefs();
    EXPECT_EQ(GetUserControlPreferences().mVolume[0], 1.0f);
    EXPECT_FALSE(GetUserControlPreferences().mbMuteVoices);
}

TEST_F(EnginePrefsTest, ModuleDefaultsAreWrittenOrMergedIntoALocation)
{
    Ptr<ResourceConcreteLocation> folder = MakeFolder("<modules>/", "modules");
    PropertySet defaults;
    defaults.SetKeyValue(Symbol("Speed"), 2.0f);
    ForgetRecordAtEnd("module_test.prop");
    ASSERT_TRUE(WritePropertySetToLocation(folder, String("module_test.prop"), defaults));
    PropertySet read;
    ASSERT_TRUE(ReadPrefsFile(folder, String("module_test.prop"), read));
    EXPECT_EQ(*Value<float>(read, "Speed"), 2.0f);

    // A stored file keeps its own keys and gains the new ones.
    PropertySet more;
    more.SetKeyValue(Symbol("Colour"), String("red"));
    ASSERT_TRUE(WritePropertySetToLocation(folder, String("module_test.prop"), more));
    PropertySet merged;
    ASSERT_TRUE(ReadPrefsFile(folder, String("module_test.prop"), merged));
    EXPECT_EQ(*Value<float>(merged, "Speed"), 2.0f);
    EXPECT_EQ(*Value<String>(merged, "Colour"), String("red"));
    EXPECT_FALSE(WritePropertySetToLocation(Ptr<ResourceConcreteLocation>(), String("x.prop"), more));
}

TEST_F(EnginePrefsTest, StartingFillsTheScriptHostsSaveAndStoppingClearsIt)
{
    EXPECT_EQ(GetScriptHostHooks().prefs.savePrefs, nullptr);
    StartEnginePrefs();
    ASSERT_NE(GetScriptHostHooks().prefs.savePrefs, nullptr);
    // No location holds "prefs.prop": nothing is saved.
    EXPECT_FALSE(GetScriptHostHooks().prefs.savePrefs());
    StopEnginePrefs();
    EXPECT_EQ(GetScriptHostHooks().prefs.savePrefs, nullptr);
}

TEST_F(EnginePrefsTest, WithoutAPlatformObjectNoLanguageIsAppliedAndTheDeviceIsThePC)
{
    VHPlatform::Set(nullptr);
    ApplyPlatformLanguage();
    EXPECT_TRUE(gTold.empty());
    RecordUsageLaunch(mPrefs);
    EXPECT_EQ(*Value<String>(mPrefs, "Usage OS"), String());
    PlatformDeviceInfo pc;
    GetPCDeviceInfo(pc);
    EXPECT_EQ(*Value<String>(mPrefs, "Usage Device Type"), pc.deviceType);
    EXPECT_EQ(*Value<String>(mPrefs, "Usage Device Name"), pc.computerName);
    EXPECT_FALSE(pc.deviceType.empty());
}

TEST_F(EnginePrefsTest, InstallingFillsThePreferenceRowsAndTheShellsEngineControl)
{
    EXPECT_TRUE(InstallEnginePrefs());
    const struct
    {
        EngineStepTable table;
        const char* id;
    } rows[] = {
        {EngineStepTable::Initialize, "36"}, {EngineStepTable::Initialize, "37"}, {EngineStepTable::Initialize, "38"},
        {EngineStepTable::Initialize, "39"}, {EngineStepTable::Initialize, "59"}, {EngineStepTable::Initialize, "62"},
        {EngineStepTable::Shutdown, "4"},    {EngineStepTable::Shutdown, "8"},    {EngineStepTable::Shutdown, "14"},
        {EngineStepTable::Shutdown, "31"},
    };
    // The rows are the ones left empty for the preferences: nothing else fills them.
    for (const auto& row : rows)
    {
        bool listed = false;
        const EngineStepList list = GetEngineSteps(row.table);
        for (size_t i = 0; i < list.count; ++i)
            if (std::string(list.steps[i].id) == row.id)
            {
                listed = true;
                EXPECT_EQ(list.steps[i].function, nullptr) << row.id;
                EXPECT_STREQ(list.steps[i].owner, "prefs") << row.id;
            }
        EXPECT_TRUE(listed) << row.id;
    }

    const bool before = GameEngine::GetResetUserBit(6);
    ASSERT_NE(GetEngineControl().setResetUserBit, nullptr);
    GetEngineControl().setResetUserBit(6, !before);
    EXPECT_EQ(GameEngine::GetResetUserBit(6), !before);
    GameEngine::SetResetUserBit(6, before);
    EXPECT_EQ(GetEngineControl().getResetFlags(), GameEngine::GetResetCode());
    GetEngineControl().addBuildVersionInfo("preferences install test version");
    int32_t count = 0;
    const char* const* texts = GetEngineControl().getBuildVersionInfo(count);
    ASSERT_GT(count, 0);
    EXPECT_STREQ(texts[count - 1], "preferences install test version");

    for (const auto& row : rows)
        FillEngineStep(row.table, row.id, nullptr);
    GetEngineControl() = EngineControl();
}
