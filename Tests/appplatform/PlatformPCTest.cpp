#include "address/ResourceConcreteLocation.h"
#include "app/Platform_PC.h"
#include "app/platform/FolderTreeMount.h"
#include "app/platform/MachineId.h"
#include "app/platform/Platform.h"
#include "app/platform/PlatformData.h"
#include "app/platform/PlatformSettings.h"
#include "core/thread/PlatformProcessorInfo.h"
#include "os/SystemInfo.h"
#include "os/UserFolders.h"
#include "properties/PropertySet.h"
#include "resources/HandleObjectInfo.h"
#include "resources/HandleObjectInfoTable.h"
#include "resources/framer/ResourceFramer.h"
#include "support/ConsoleCapture.h"
#include "support/MetaStreamTestSupport.h"
#include "support/TestFolderLocation.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace
{

void WriteTextFile(const std::filesystem::path& path, const std::string& text)
{
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out << text;
}

// A PC platform whose settings point into a fresh folder; the settings of the process come back
// afterwards.
class PlatformPCTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mSavedSettings = Platform::GetSettings();
        PlatformSettings& settings = Platform::GetSettings();
        settings.documentsFolder = String((mFolder.mPath / "Documents").string().c_str());
        settings.configFolder = String((mFolder.mPath / "config").string().c_str());
        settings.executablePath = "/opt/games/My Game/game.bin";
        settings.localeName = "en_US.UTF-8";
    }
    void TearDown() override
    {
        Platform::Destroy();
        Platform::SetEngineResetHooks(nullptr, nullptr);
        Platform::GetSettings() = mSavedSettings;
    }
    std::string DocumentsPath(const char* rest) const { return (mFolder.mPath / "Documents" / rest).string(); }

    TempFolder mFolder{"platform_pc"};
    PlatformSettings mSavedSettings;
    Platform_PC mPlatform;
};

TEST_F(PlatformPCTest, CreateInstallsOnePlatformUntilDestroy)
{
    Platform::Destroy();
    EXPECT_EQ(Platform::Get(), nullptr);
    Platform::GetPlatformData().saveGameFile = "changed";
    Platform::GetPlatformData().titles[0].clear();

    Platform::Create();
    Platform_PC* platform = Platform::Get();
    ASSERT_NE(platform, nullptr);
    EXPECT_EQ(VHPlatform::Get(), platform);
    Platform::Create();
    EXPECT_EQ(Platform::Get(), platform);
    // The platform's construction sets the save-game defaults again.
    EXPECT_STREQ(Platform::GetSaveGameFileName().c_str(), "VHG");
    EXPECT_STREQ(Platform::GetSaveGameTitle().c_str(), "Varnholt Games");
    EXPECT_EQ(Platform::GetSaveGameSize(), 67108864);

    Platform::GetPlatformData().subtitles[3] = "Untertitel";
    Platform::Destroy();
    EXPECT_EQ(Platform::Get(), nullptr);
    EXPECT_EQ(VHPlatform::Get(), nullptr);
    EXPECT_TRUE(Platform::GetSaveGameFileName().empty());
    EXPECT_TRUE(Platform::GetPlatformData().titles[0].empty());
    EXPECT_TRUE(Platform::GetPlatformData().subtitles[3].empty());
    // The core's processor question is answered without a platform as well.
    PlatformDeviceInfo info;
    VHPlatform::QueryDeviceInfo(info);
    EXPECT_EQ(info.processorCount, os::GetLogicalProcessorCount());
}

TEST_F(PlatformPCTest, DeviceInfoNamesThePCNotTheMachine)
{
    PlatformDeviceInfo info;
    info.configuredCount = 3;
    mPlatform.GetDeviceInfo(info);
    EXPECT_EQ(info.processorCount, os::GetLogicalProcessorCount());
    EXPECT_EQ(info.configuredCount, 3);
    EXPECT_STREQ(info.deviceType.c_str(), "PC");
    EXPECT_STREQ(info.model.c_str(), "PC");
    EXPECT_STREQ(info.computerName.c_str(), "PC");

    Platform::GetSettings().computerName = "Test Rig";
    mPlatform.GetDeviceInfo(info);
    EXPECT_STREQ(info.computerName.c_str(), "Test Rig");

    // Installed, the platform answers the core's question too.
    Platform::Create();
    PlatformDeviceInfo queried;
    VHPlatform::QueryDeviceInfo(queried);
    EXPECT_STREQ(queried.computerName.c_str(), "Test Rig");
}

TEST_F(PlatformPCTest, FixedAnswersOfThePC)
{
    EXPECT_FALSE(mPlatform.IsConnectedToInternet());
    Platform::GetSettings().connectedToInternet = true;
    EXPECT_TRUE(mPlatform.IsConnectedToInternet());
    EXPECT_FALSE(mPlatform.IsRunningFromPack());
    EXPECT_FALSE(mPlatform.HasJoystick());
    EXPECT_TRUE(mPlatform.SupportsInputEvent(519));
    EXPECT_FALSE(mPlatform.SupportsInputEvent(520));
    EXPECT_FALSE(mPlatform.SupportsInputEvent(521));
    EXPECT_TRUE(mPlatform.Initialize());
    EXPECT_STREQ(mPlatform.GetPlatformString().c_str(), "PC");
    EXPECT_TRUE(mPlatform.GetUserID().empty());
    EXPECT_TRUE(mPlatform.GetGPUInfo().empty());
    EXPECT_FALSE(mPlatform.UnlockAchievement(String("ACH_1")));
    Ptr<ResourceConcreteLocation> location;
    mPlatform.GetDiskCacheLocation(location, Symbol("<DiskCache>/"), String());
    EXPECT_FALSE(location);
    EXPECT_EQ(mPlatform.GetPatchLocation(), nullptr);
    Platform::GetSettings().appVersion = "1.2.3";
    EXPECT_STREQ(mPlatform.GetAppVersion().c_str(), "1.2.3");
}

TEST_F(PlatformPCTest, LanguageAndRegionComeFromTheLocale)
{
    const struct
    {
        const char* locale;
        int32_t index;
        const char* language;
        const char* region;
    } cases[] = {
        {"en_US.UTF-8", 0, "english", "NA"}, {"ko_KR.UTF-8", 8, "korean", "OTHER"}, {"fr_CA", 1, "french", "NA"},
        {"pt_BR", 9, "portuguese", "OTHER"}, {"C", 0, "english", "OTHER"},
    };
    for (const auto& c : cases)
    {
        Platform::GetSettings().localeName = c.locale;
        mPlatform.PrepareLanguageQuery();
        EXPECT_EQ(mPlatform.GetSystemLanguageIndex(), c.index) << c.locale;
        EXPECT_STREQ(mPlatform.GetSystemLanguage().c_str(), c.language) << c.locale;
        EXPECT_STREQ(mPlatform.GetRegion().c_str(), c.region) << c.locale;
    }
}

TEST_F(PlatformPCTest, SystemTextsComeFromTheSystemFiles)
{
    WriteTextFile(mFolder.mPath / "os-release", "NAME=Test\nPRETTY_NAME=\"Test Linux 1\"\n");
    WriteTextFile(mFolder.mPath / "cpuinfo", "processor\t: 0\nmodel name\t: Test CPU @ 1GHz\n");
    WriteTextFile(mFolder.mPath / "machine-id", "00112233445566778899aabbccddeeff\n");
    PlatformSettings& settings = Platform::GetSettings();
    settings.osReleasePath = String((mFolder.mPath / "os-release").string().c_str());
    settings.cpuInfoPath = String((mFolder.mPath / "cpuinfo").string().c_str());
    settings.machineIdPath = String((mFolder.mPath / "machine-id").string().c_str());
    EXPECT_STREQ(mPlatform.GetOSInfo().c_str(), "Test Linux 1");
    EXPECT_STREQ(mPlatform.GetCPUInfo().c_str(), "Test CPU @ 1GHz");
    const String id = mPlatform.GetMachineID();
    EXPECT_STREQ(id.c_str(), MachineIdFromText(settings.machineIdKey, "00112233445566778899aabbccddeeff", 32).c_str());
    EXPECT_STRNE(id.c_str(), "0");

    settings.osReleasePath = "/no/such/os-release";
    settings.cpuInfoPath = "/no/such/cpuinfo";
    settings.machineIdPath = "/no/such/machine-id";
    EXPECT_TRUE(mPlatform.GetOSInfo().empty());
    EXPECT_TRUE(mPlatform.GetCPUInfo().empty());
    EXPECT_STREQ(mPlatform.GetMachineID().c_str(), "0");
}

TEST_F(PlatformPCTest, RegistryValuesLiveInTheConfigFolder)
{
    String value("untouched");
    EXPECT_FALSE(mPlatform.GetRegistryValue(String("My Game"), String("Path"), value));
    EXPECT_STREQ(value.c_str(), "untouched");

    ASSERT_TRUE(mPlatform.SetRegistryValue(String("My Game"), String("Path"), String("C:\\Games\\My Game")));
    EXPECT_TRUE(std::filesystem::exists(mFolder.mPath / "config" / "Varnholt Games" / "registry.txt"));
    EXPECT_STREQ(mPlatform.GetRegistryFilePath().c_str(),
                 (mFolder.mPath / "config" / "Varnholt Games" / "registry.txt").string().c_str());
    ASSERT_TRUE(mPlatform.GetRegistryValue(String("my game"), String("PATH"), value));
    EXPECT_STREQ(value.c_str(), "C:\\Games\\My Game");

    // A second platform object reads what the first wrote.
    Platform_PC other;
    ASSERT_TRUE(other.GetRegistryValue(String("My Game"), String("Path"), value));
    EXPECT_STREQ(value.c_str(), "C:\\Games\\My Game");

    ASSERT_TRUE(mPlatform.SetGlobalData(String("My Game"), String("Count"), -5));
    ASSERT_TRUE(mPlatform.GetRegistryValue(String("My Game"), String("Count"), value));
    EXPECT_STREQ(value.c_str(), "-5");
}

TEST_F(PlatformPCTest, RegistryValueLengthIsCountedInUtf16Units)
{
    const std::string fits(Platform_PC::kMaxRegistryValueUnits, 'a');
    EXPECT_TRUE(mPlatform.SetRegistryValue(String("K"), String("n"), String(fits.c_str())));
    EXPECT_FALSE(mPlatform.SetRegistryValue(String("K"), String("n"), String((fits + "a").c_str())));
    // "é" is one unit in two bytes; U+1F600 is two units in four bytes.
    std::string accents;
    for (size_t i = 0; i < Platform_PC::kMaxRegistryValueUnits; ++i)
        accents += "\xC3\xA9";
    EXPECT_TRUE(mPlatform.SetRegistryValue(String("K"), String("n"), String(accents.c_str())));
    const std::string emoji = std::string(Platform_PC::kMaxRegistryValueUnits - 1, 'a') + "\xF0\x9F\x98\x80";
    EXPECT_FALSE(mPlatform.SetRegistryValue(String("K"), String("n"), String(emoji.c_str())));
    String value;
    ASSERT_TRUE(mPlatform.GetRegistryValue(String("K"), String("n"), value));
    EXPECT_STREQ(value.c_str(), accents.c_str());
}

TEST_F(PlatformPCTest, AHostileRegistryFileIsReadLineByLine)
{
    WriteTextFile(mFolder.mPath / "config" / "Varnholt Games" / "registry.txt",
                  "garbage\n[Software\\Varnholt Games\\G]\nx=1\ny=bad\\q\n\x01\x02\n");
    ConsoleCapture capture;
    String value;
    EXPECT_TRUE(mPlatform.GetRegistryValue(String("G"), String("x"), value));
    EXPECT_STREQ(value.c_str(), "1");
    EXPECT_FALSE(mPlatform.GetRegistryValue(String("G"), String("y"), value));
    EXPECT_FALSE(capture.TextsOf("Platform").empty());

    // Without a usable config folder nothing is stored.
    Platform::GetSettings().configFolder = "/proc/no such folder";
    EXPECT_FALSE(mPlatform.SetRegistryValue(String("G"), String("x"), String("2")));
}

TEST_F(PlatformPCTest, UserDataFolderIsNamedAfterTheExecutablesFolder)
{
    String folder;
    mPlatform.GetUserDataFolder(folder, String());
    EXPECT_STREQ(folder.c_str(), (DocumentsPath("Varnholt Games") + "/My Game/").c_str());
    EXPECT_TRUE(std::filesystem::is_directory(DocumentsPath("Varnholt Games")));

    String cloud;
    mPlatform.GetCloudUserFolder(cloud, String("profile"));
    EXPECT_STREQ(cloud.c_str(), folder.c_str());

    const struct
    {
        const char* overrideName;
        const char* expectedName;
    } cases[] = {
        {"Saves", "Saves"}, {"../outside", "My Game"}, {"..", "My Game"}, {"a/b", "My Game"}, {"", "My Game"},
    };
    for (const auto& c : cases)
    {
        ASSERT_TRUE(
            mPlatform.SetRegistryValue(String("game.bin"), String("SaveGameFolderName"), String(c.overrideName)));
        mPlatform.GetUserDataFolder(folder, String());
        EXPECT_STREQ(folder.c_str(), (DocumentsPath("Varnholt Games") + "/" + c.expectedName + "/").c_str())
            << c.overrideName;
    }
}

TEST_F(PlatformPCTest, WithoutADocumentsFolderTheUserFolderIsInTheTempFolder)
{
    const std::filesystem::path temp = mFolder.mPath / "tmp";
    std::filesystem::create_directories(temp);
    const std::string savedTmp = os::GetEnvironmentText("TMPDIR");
    const std::string savedHome = os::GetEnvironmentText("HOME");
    const std::string savedConfig = os::GetEnvironmentText("XDG_CONFIG_HOME");
    setenv("TMPDIR", temp.string().c_str(), 1);
    unsetenv("HOME");
    unsetenv("XDG_CONFIG_HOME");
    Platform::GetSettings().documentsFolder.clear();
    Platform::GetSettings().configFolder.clear();

    String folder;
    mPlatform.GetUserDataFolder(folder, String());
    EXPECT_STREQ(folder.c_str(), (temp.string() + "/Varnholt Games/My Game/").c_str());
    EXPECT_TRUE(mPlatform.GetRegistryFilePath().empty());
    EXPECT_FALSE(mPlatform.SetRegistryValue(String("G"), String("x"), String("1")));

    auto restore = [](const char* name, const std::string& value) {
        if (value.empty())
            unsetenv(name);
        else
            setenv(name, value.c_str(), 1);
    };
    restore("TMPDIR", savedTmp);
    restore("HOME", savedHome);
    restore("XDG_CONFIG_HOME", savedConfig);
}

TEST_F(PlatformPCTest, UserAndTempLocationsAreRealFolders)
{
    Ptr<ResourceConcreteLocation> temp;
    // Asked first, the temp location is still the user folder's "Temp/".
    mPlatform.GetTempFolder(temp, Symbol("<PlatformTestTemp>/"), String());
    ASSERT_TRUE(temp);
    EXPECT_TRUE(std::filesystem::is_directory(DocumentsPath("Varnholt Games/My Game/Temp")));
    EXPECT_STREQ(
        temp->GetAddress().ToString().c_str(),
        ResourceAddress(String((DocumentsPath("Varnholt Games/My Game/Temp") + "/").c_str())).ToString().c_str());

    Ptr<ResourceConcreteLocation> user;
    mPlatform.CreateUserLocation(user, Symbol("<PlatformTestUser>/"), String());
    ASSERT_TRUE(user);
    EXPECT_EQ(mPlatform.GetUserLocation().Get(), user.Get());
    EXPECT_TRUE(std::filesystem::is_directory(DocumentsPath("Varnholt Games/My Game")));
    EXPECT_NE(user.Get(), temp.Get());

    // The same names give the same locations.
    Ptr<ResourceConcreteLocation> again;
    mPlatform.GetTempFolder(again, Symbol("<PlatformTestTemp>/"), String());
    EXPECT_EQ(again.Get(), temp.Get());
}

TEST_F(PlatformPCTest, ResetRequestsGoToTheEngine)
{
    static int sRequests = 0;
    static bool sPending = false;
    mPlatform.ResetSystemHardware(); // no engine: nothing happens
    EXPECT_FALSE(Platform::IsEngineResetRequested());
    Platform::SetEngineResetHooks([] { ++sRequests, sPending = true; }, [] { return sPending; });
    mPlatform.ResetSystemHardware();
    EXPECT_EQ(sRequests, 1);
    EXPECT_TRUE(Platform::IsEngineResetRequested());
}

TEST_F(PlatformPCTest, PlatformDataTakesValuesOfTheRightType)
{
    PlatformData data;
    PropertySet set;
    set.SetKeyValue(Symbol("Save Game Title"), String("Title"));
    set.SetKeyValue(Symbol("Save Game Title french"), String("Titre"));
    set.SetKeyValue(Symbol("Save Game Subtitle german"), String("Untertitel"));
    set.SetKeyValue(Symbol("Save Game Description traditional_chinese"), String("desc"));
    set.SetKeyValue(Symbol("Save Game File"), String("SAVE"));
    set.SetKeyValue(Symbol("Save Game Icon"), 5); // wrong type: ignored
    set.SetKeyValue(Symbol("Save Game Size"), 1024);
    set.SetKeyValue(Symbol("Require Sign In"), true);
    data.ReadFrom(set);
    EXPECT_STREQ(data.titles[0].c_str(), "Title");
    EXPECT_STREQ(data.titles[1].c_str(), "Titre");
    EXPECT_STREQ(data.subtitles[3].c_str(), "Untertitel");
    EXPECT_STREQ(data.descriptions[12].c_str(), "desc");
    EXPECT_TRUE(data.titles[2].empty());
    EXPECT_STREQ(data.saveGameFile.c_str(), "SAVE");
    EXPECT_STREQ(data.saveGameIcon.c_str(), "icon.png");
    EXPECT_EQ(data.saveGameSize, 1024);
    EXPECT_TRUE(data.requireSignIn);
    EXPECT_STREQ(PlatformData::LanguageKey("Save Game Title", 1).c_str(), "Save Game Title french");
    EXPECT_STREQ(PlatformData::LanguageKey("Save Game Title", 0).c_str(), "Save Game Title");
}

TEST_F(PlatformPCTest, SaveGameTextsFollowTheSystemLanguageWhenItHasATitle)
{
    Platform::Create();
    PlatformData& data = Platform::GetPlatformData();
    data.titles[1] = "Titre";
    data.subtitles[0] = "Subtitle";
    data.subtitles[1] = "Sous-titre";
    data.subtitles[3] = "Untertitel";
    const struct
    {
        const char* locale;
        const char* title;
        const char* subtitle;
    } cases[] = {
        {"fr_FR", "Titre", "Sous-titre"},
        {"de_DE", "Varnholt Games", "Subtitle"}, // no German title: index 0's texts
        {"en_US", "Varnholt Games", "Subtitle"},
    };
    for (const auto& c : cases)
    {
        Platform::GetSettings().localeName = c.locale;
        EXPECT_STREQ(Platform::GetSaveGameTitle().c_str(), c.title) << c.locale;
        EXPECT_STREQ(Platform::GetSaveGameSubtitle().c_str(), c.subtitle) << c.locale;
    }
}

int32_t EraseRecordOfPlatformTestFolder(HandleObjectInfo* pRecord, void* pLocation)
{
    if (pRecord->GetLocation().Get() != pLocation)
        return HandleObjectInfoTable::eWalk_Continue;
    pRecord->Unload();
    return HandleObjectInfoTable::eWalk_EraseContinue;
}

// The record a search for the platform file left when no location had it: a later test that mounts
// one must find the file afresh.
int32_t EraseUnfoundPlatformFileRecord(HandleObjectInfo* pRecord, void*)
{
    if (pRecord->GetLocation() != nullptr || pRecord->GetName() != Symbol("platform.prop"))
        return HandleObjectInfoTable::eWalk_Continue;
    pRecord->Unload();
    return HandleObjectInfoTable::eWalk_EraseContinue;
}

TEST_F(PlatformPCTest, LoadsThePlatformFileThroughTheResourceSystem)
{
    {
        PropertySet set;
        set.SetKeyValue(Symbol("Save Game File"), String("FROMFILE"));
        set.SetKeyValue(Symbol("Save Game Title german"), String("Titel"));
        set.SetKeyValue(Symbol("Save Game Size"), 2048);
        set.SetKeyValue(Symbol("Require Sign In"), 1); // wrong type: the default stays
        const Bytes bytes = WriteObject(set);
        WriteTextFile(mFolder.mPath / "data" / "platform.prop", std::string(bytes.begin(), bytes.end()));
    }
    TestFolderLocation location(mFolder.mPath / "data", "<platform test data>/");
    Platform::Create();
    Platform::LoadPlatformData();
    EXPECT_STREQ(Platform::GetSaveGameFileName().c_str(), "FROMFILE");
    EXPECT_STREQ(Platform::GetPlatformData().titles[3].c_str(), "Titel");
    EXPECT_EQ(Platform::GetSaveGameSize(), 2048);
    EXPECT_FALSE(Platform::GetRequireSignIn());
    Platform::GetSettings().localeName = "de_DE";
    EXPECT_STREQ(Platform::GetSaveGameTitle().c_str(), "Titel");
    if (HandleObjectInfoTable* table = HandleObjectInfoTable::Get())
        table->ForEach(&EraseRecordOfPlatformTestFolder, &location);
}

TEST_F(PlatformPCTest, LoadingWithoutAPlatformFileKeepsTheDefaults)
{
    Platform::Create();
    Platform::LoadPlatformData();
    EXPECT_STREQ(Platform::GetSaveGameFileName().c_str(), "VHG");
    EXPECT_STREQ(Platform::GetSaveGameIcon().c_str(), "icon.png");
    EXPECT_EQ(Platform::GetSaveGameSize(), 67108864);
    EXPECT_FALSE(Platform::GetRequireSignIn());
    if (HandleObjectInfoTable* table = HandleObjectInfoTable::Get())
        table->ForEach(&EraseUnfoundPlatformFileRecord, nullptr);
}

TEST(PlatformPCMessageBox, TextsOfTheFatalErrorKinds)
{
    const struct
    {
        int32_t kind;
        const char* firstWords;
    } cases[] = {
        {1, "Could not initialize Direct3D.\nMake sure"},
        {2, "Could not initialize Audio Hardware.\n"},
        {3, "Could not load game data!\n"},
        {7, "Unknown error has occured: 7"},
        {-1, "Unknown error has occured: -1"},
    };
    for (const auto& c : cases)
    {
        const std::string text = Platform_PC::GetMessageBoxText(c.kind).c_str();
        EXPECT_EQ(text.rfind(c.firstWords, 0), 0u) << text;
    }
}

TEST_F(PlatformPCTest, FatalMessagesGoToStderrAndEndTheProcess)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(mPlatform.ShowMessageBox(1), ::testing::ExitedWithCode(1),
                "Error: Could not initialize Direct3D. Make sure you have current video drivers and close any other "
                "applications that might be running. You will need a video card that supports at least pixel "
                "shader version 1.2.\nError: Unfortunately, this error cannot be recovered.\n");
}

} // namespace
