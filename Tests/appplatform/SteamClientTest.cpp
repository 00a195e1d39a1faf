// The Steam client over its stand-in: trying the library once, the achievement manager's cache,
// unlocks and stores, the statistics callbacks (other games, refused values, progress notices),
// rich presence, the overlay, the user id and language, and the platform object's store operations.

#include "AchievementTableText.h"
#include "app/GameEngine.h"
#include "app/Platform_PC.h"
#include "app/platform/Platform.h"
#include "app/platform/SteamAchievements.h"
#include "app/platform/StoreClients.h"
#include "containers/DCArray.h"
#include "steam/SteamApi.h"
#include "steam/SteamStandIn.h"

#include "lua.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>

namespace
{

class SteamClient : public ::testing::Test
{
protected:
    void SetUp() override { Fresh(true); }
    void TearDown() override
    {
        ForgetStoreClientsForTesting();
        steam_standin::Configure(steam_standin::Settings());
        if (L != nullptr)
            lua_close(L);
    }

    // A new process's clients over a stand-in that is present (or missing) and configured by
    // `edit` before the library is tried.
    template <class Edit = void (*)(steam_standin::Settings&)>
    void Fresh(
        bool present, Edit edit = [](steam_standin::Settings&) {})
    {
        ForgetStoreClientsForTesting();
        steam_standin::Settings settings;
        settings.libraryPresent = present;
        settings.appId = 0x12345678;
        edit(settings);
        steam_standin::Configure(settings);
    }

    void StartAndUpdate()
    {
        StartSteamClient();
        UpdateSteamClient();
    }

    Steam::AchievementManager& Manager()
    {
        Steam::AchievementManager* manager = Steam::AchievementManager::GetCurrent();
        EXPECT_NE(manager, nullptr);
        return *manager;
    }

    std::string TableText(const DCArray<String>* names)
    {
        if (L == nullptr)
            L = luaL_newstate();
        return AchievementTableText(L, platform, names);
    }

    Platform_PC platform;
    lua_State* L = nullptr;
};

void QueueStatsReceived(uint64_t gameId, int32_t result)
{
    const UserStatsReceived_t data{gameId, result, 0};
    steam_standin::QueueCallback(kUserStatsReceivedId, &data, sizeof(data));
}

void QueueUnlockNotice(uint64_t gameId, const char* name, uint32_t progress, uint32_t maximum)
{
    UserAchievementStored_t data = {};
    data.m_nGameID = gameId;
    std::memcpy(data.m_rgchAchievementName, name, std::min(std::strlen(name), sizeof(data.m_rgchAchievementName)));
    data.m_nCurProgress = progress;
    data.m_nMaxProgress = maximum;
    steam_standin::QueueCallback(kUserAchievementStoredId, &data, sizeof(data));
}

constexpr uint64_t kGameId = 0x345678; // the low 24 bits of the app id

TEST_F(SteamClient, WithoutTheLibraryItIsTriedOnceAndStaysInactive)
{
    Fresh(false);
    EXPECT_EQ(platform.GetSystemLanguageIndex(), platform.GetSystemLanguageIndex());
    for (int frame = 0; frame < 3; ++frame)
        UpdateStoreClients();
    EXPECT_EQ(steam_standin::GetRecorded().loadAttempts, 1);
    EXPECT_FALSE(IsSteamActive());
    EXPECT_EQ(Steam::AchievementManager::GetCurrent(), nullptr);
    EXPECT_EQ(platform.GetPlatformString(), String("PC"));
    EXPECT_EQ(platform.GetUserID(), String());
    EXPECT_FALSE(platform.UnlockAchievement(String("ACH_1")));
    DCArray<String> names;
    names.Push(String("ACH_1"));
    EXPECT_EQ(TableText(&names), "");
}

TEST_F(SteamClient, AFailingInitialisationUnloadsAndIsNotRetried)
{
    Fresh(true, [](steam_standin::Settings& s) { s.initSucceeds = false; });
    StartAndUpdate();
    UpdateSteamClient();
    EXPECT_FALSE(IsSteamActive());
    EXPECT_FALSE(steam_standin::IsLibraryLoaded());
    EXPECT_EQ(steam_standin::GetRecorded().initCalls, 1);
}

TEST_F(SteamClient, StartsWithManagerCallbacksStatisticsAndComment)
{
    StartAndUpdate();
    ASSERT_TRUE(IsSteamActive());
    EXPECT_EQ(steam_standin::RegisteredCallbackCount(), 3u);
    EXPECT_EQ(steam_standin::GetRecorded().requestStatsCalls, 1);
    // The statistics requested by the manager arrived within the same update.
    EXPECT_TRUE(Manager().HasReceivedStatistics());
    EXPECT_EQ(Manager().GetGameId(), kGameId);
    EXPECT_EQ(steam_standin::GetRecorded().miniDumpComment, std::string(FormatSteamMiniDumpComment().c_str()));
    EXPECT_EQ(std::string(FormatSteamMiniDumpComment().c_str()),
              std::string(GameEngine::GetBuildBranch()) + " - Autobuild - " + GameEngine::GetBuildRevision());
    EXPECT_EQ(platform.GetPlatformString(), String("PC-steam"));
    EXPECT_EQ(platform.GetUserID(), String("76561197960265728"));

    ShutdownSteamClient();
    EXPECT_FALSE(IsSteamActive());
    EXPECT_EQ(steam_standin::RegisteredCallbackCount(), 0u);
    EXPECT_EQ(Steam::AchievementManager::GetCurrent(), nullptr);
    UpdateSteamClient(); // no holder: nothing
    EXPECT_EQ(steam_standin::GetRecorded().loadAttempts, 1);
}

TEST_F(SteamClient, NotLoggedOnAsksForNoStatisticsAndEverythingIsRefused)
{
    Fresh(true, [](steam_standin::Settings& s) { s.loggedOn = false; });
    StartAndUpdate();
    ASSERT_TRUE(IsSteamActive());
    EXPECT_EQ(steam_standin::GetRecorded().requestStatsCalls, 0);
    int32_t value = 0;
    EXPECT_FALSE(SteamUnlockAchievement(String("ACH_1")));
    EXPECT_FALSE(SteamSetStatInt(String("kills"), 3));
    EXPECT_FALSE(SteamGetStatInt(String("kills"), value));
    EXPECT_EQ(SteamGetUserID(), 0u);
    EXPECT_EQ(platform.GetUserID(), String("0"));
}

TEST_F(SteamClient, AnUnlockBeforeTheStatisticsIsForgotten)
{
    Fresh(true, [](steam_standin::Settings& s) { s.statsRequestResult = 0; });
    StartAndUpdate();
    EXPECT_FALSE(SteamUnlockAchievement(String("ACH_1")));
    EXPECT_FALSE(Manager().IsStorePending());
    // Another game's statistics and a failed read change nothing.
    QueueStatsReceived(kGameId + 1, kSteamResultOK);
    QueueStatsReceived(kGameId, 2);
    UpdateSteamClient();
    EXPECT_FALSE(Manager().HasReceivedStatistics());
    QueueStatsReceived(kGameId, kSteamResultOK);
    UpdateSteamClient();
    ASSERT_TRUE(Manager().HasReceivedStatistics());
    EXPECT_EQ(steam_standin::GetRecorded().setAchievementCalls, 0);
    EXPECT_EQ(steam_standin::GetRecorded().storeCalls, 0);
}

TEST_F(SteamClient, UnlockStoresAndTheNoticeMarksTheCache)
{
    StartAndUpdate();
    steam_standin::SetServerAchievement("ACH_OLD", true);
    DCArray<String> names;
    names.Push(String("ACH_OLD"));
    names.Push(String("ACH_NEW"));
    EXPECT_EQ(TableText(&names), "ACH_NEW:ACH_NEW:0 ACH_OLD:ACH_OLD:1 ");

    // A statistic alone is sent with the next store, which only an unlock asks for.
    EXPECT_TRUE(platform.SetStatInt(String("kills"), 3) == false); // the Galaxy result
    int32_t kills = 0;
    EXPECT_TRUE(platform.GetStatInt(String("kills"), kills));
    EXPECT_EQ(kills, 3);
    UpdateSteamClient();
    EXPECT_EQ(steam_standin::GetRecorded().storeCalls, 0);

    EXPECT_TRUE(SteamUnlockAchievement(String("ACH_NEW")));
    EXPECT_TRUE(Manager().IsStorePending());
    EXPECT_EQ(TableText(nullptr), "ACH_NEW:ACH_NEW:0 ACH_OLD:ACH_OLD:1 "); // not marked by the unlock
    UpdateSteamClient();                                                   // stores
    EXPECT_EQ(steam_standin::GetRecorded().storeCalls, 1);
    EXPECT_FALSE(Manager().IsStorePending());
    UpdateSteamClient(); // the store's callbacks arrive
    EXPECT_EQ(TableText(nullptr), "ACH_NEW:ACH_NEW:1 ACH_OLD:ACH_OLD:1 ");
}

TEST_F(SteamClient, UnlockNoticesForUnknownNamesOtherGamesAndProgress)
{
    StartAndUpdate();
    QueueUnlockNotice(kGameId, "ACH_SURPRISE", 0, 0);
    QueueUnlockNotice(kGameId + 1, "ACH_OTHER_GAME", 0, 0);
    QueueUnlockNotice(kGameId, "ACH_PROGRESS", 3, 10);
    const std::string longName(128, 'x'); // fills the name field with no terminator
    QueueUnlockNotice(kGameId, longName.c_str(), 0, 0);
    UpdateSteamClient();
    EXPECT_EQ(TableText(nullptr), "ACH_SURPRISE:ACH_SURPRISE:1 " + longName + ":" + longName + ":1 ");
}

TEST_F(SteamClient, RefusedStoresRetryAndResultEightRereadsTheCache)
{
    Fresh(true, [](steam_standin::Settings& s) { s.storeAccepted = false; });
    StartAndUpdate();
    SteamRegisterAchievement(String("A"));
    SteamRegisterAchievement(String("B"));
    ASSERT_TRUE(SteamUnlockAchievement(String("A")));
    UpdateSteamClient();
    UpdateSteamClient();
    EXPECT_EQ(steam_standin::GetRecorded().storeCalls, 2);
    EXPECT_TRUE(Manager().IsStorePending());

    // Steam takes the store but reverts a value: everything cached is read again.
    steam_standin::EditSettings().storeAccepted = true;
    steam_standin::EditSettings().storeResult = kSteamResultInvalidParam;
    steam_standin::SetServerAchievement("B", true);
    const int readsBefore = steam_standin::GetRecorded().getAchievementCalls;
    UpdateSteamClient();
    EXPECT_FALSE(Manager().IsStorePending());
    UpdateSteamClient();
    EXPECT_EQ(steam_standin::GetRecorded().getAchievementCalls, readsBefore + 2);
    EXPECT_TRUE(Manager().GetCache().find(String("B"))->second.achieved);
}

TEST_F(SteamClient, ResetClearsCachedFlagsOnlyWithAchievements)
{
    StartAndUpdate();
    steam_standin::SetServerAchievement("A", true);
    SteamRegisterAchievement(String("A"));
    platform.ResetStatsAndAchievements(false);
    EXPECT_TRUE(Manager().GetCache().find(String("A"))->second.achieved);
    platform.ResetStatsAndAchievements(true);
    EXPECT_FALSE(Manager().GetCache().find(String("A"))->second.achieved);
    EXPECT_EQ(steam_standin::GetRecorded().resetCalls, 2);
}

TEST_F(SteamClient, RichPresenceIsCutOnCharacterBoundaries)
{
    StartAndUpdate();
    const std::string key(70, 'k');
    std::string value(254, 'v');
    value += "\xC3\xA9"; // é across the 255-byte limit
    platform.SetUserContext(String(key.c_str()), String(value.c_str()));
    const auto& presence = steam_standin::GetRecorded().richPresence;
    ASSERT_EQ(presence.size(), 1u);
    EXPECT_EQ(presence.begin()->first, std::string(63, 'k'));
    EXPECT_EQ(presence.begin()->second, std::string(254, 'v'));
}

TEST_F(SteamClient, OverlayTakesUrlsAndTheAchievementPageWhenEnabled)
{
    StartAndUpdate();
    platform.OpenAchievementUI();
    platform.OpenURL(String("https://example.org/a"));
    steam_standin::EditSettings().overlayEnabled = false;
    EXPECT_FALSE(SteamOpenURLInOverlay(String("https://example.org/b")));
    EXPECT_EQ(steam_standin::GetRecorded().overlayDialogs, std::vector<std::string>{"Achievements"});
    EXPECT_EQ(steam_standin::GetRecorded().overlayWebPages, std::vector<std::string>{"https://example.org/a"});
}

TEST_F(SteamClient, SteamLanguageComesBeforeTheLocale)
{
    const struct
    {
        const char* steam;
        int32_t index; // -1: the locale's
    } cases[] = {{"english", 0},    {"french", 1},  {"schinese", 7}, {"tchinese", 12}, {"brazilian", 9},
                 {"portuguese", 9}, {"arabic", 13}, {"koreana", -1}, {"French", -1},   {"", -1}};
    Fresh(false);
    const int32_t localeIndex = platform.GetSystemLanguageIndex();
    for (const auto& c : cases)
    {
        Fresh(true, [&](steam_standin::Settings& s) { s.gameLanguage = c.steam; });
        EXPECT_EQ(platform.GetSystemLanguageIndex(), c.index >= 0 ? c.index : localeIndex) << c.steam;
        EXPECT_TRUE(IsSteamActive()); // the language query started the client
    }
}

TEST_F(SteamClient, AnEngineRestartKeepsTheClientsAndMakesNoHolders)
{
    StartAndUpdate();
    ASSERT_TRUE(IsSteamActive());
    Platform::SetEngineResetHooks(nullptr, [] { return true; });
    {
        Platform_PC restarting; // destroyed while a restart is pending: the client stays
    }
    EXPECT_TRUE(IsSteamActive());
    EXPECT_EQ(steam_standin::RegisteredCallbackCount(), 3u);
    ShutdownSteamClient();
    platform.StartExternalPlatforms(); // during a restart: no holder is made
    UpdateStoreClients();
    EXPECT_FALSE(IsSteamActive());
    Platform::SetEngineResetHooks(nullptr, nullptr);
    {
        Platform_PC ending;
    }
    EXPECT_EQ(steam_standin::GetRecorded().initCalls, 1);
}

TEST_F(SteamClient, ExternalPlatformsMakeHoldersThatTheNextFrameStarts)
{
    platform.StartExternalPlatforms();
    EXPECT_FALSE(IsSteamActive());
    UpdateStoreClients();
    EXPECT_TRUE(IsSteamActive());
    EXPECT_FALSE(IsGalaxyActive());
    EXPECT_FALSE(IsGalaxyLoaded());
}

} // namespace
