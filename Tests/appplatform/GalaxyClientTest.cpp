// The GOG Galaxy client over its stand-in: loading and initialising once, signing in with its
// back-off, the statistics, the cache keyed by the game's names with Galaxy's "_" forms, stores,
// resets, rich presence, errors raised as exceptions, and the platform object with both clients.

#include "AchievementTableText.h"
#include "app/Platform_PC.h"
#include "app/platform/GogAchievements.h"
#include "app/platform/StoreClients.h"
#include "core/diag/EngineClock.h"
#include "galaxy/GalaxyStandIn.h"
#include "steam/SteamStandIn.h"
#include "support/ConsoleCapture.h"

#include "lua.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>

namespace
{

uint64_t gGalaxyTestMilliseconds = 0;
uint64_t GalaxyTestClock()
{
    return gGalaxyTestMilliseconds;
}

class GalaxyClient : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetEngineClockSource(&GalaxyTestClock, 1000);
        gGalaxyTestMilliseconds = 1000000;
        Fresh();
    }
    void TearDown() override
    {
        ForgetStoreClientsForTesting();
        galaxy_standin::Configure(galaxy_standin::Settings());
        steam_standin::Configure(steam_standin::Settings());
        SetEngineClockSource(nullptr, 0);
        if (L != nullptr)
            lua_close(L);
    }

    template <class Edit = void (*)(galaxy_standin::Settings&)>
    void Fresh(Edit edit = [](galaxy_standin::Settings&) {})
    {
        ForgetStoreClientsForTesting();
        galaxy_standin::Settings settings;
        settings.libraryPresent = true;
        edit(settings);
        galaxy_standin::Configure(settings);
        steam_standin::Configure(steam_standin::Settings());
    }

    // Starts the client and runs frames until it is signed in with the statistics.
    void StartReady()
    {
        StartGalaxyClient();
        UpdateGalaxyClient(); // loads, starts, asks to sign in, hears of it and asks for statistics
        UpdateGalaxyClient(); // the statistics arrive
        ASSERT_NE(Manager(), nullptr);
        ASSERT_TRUE(Manager()->IsReady());
    }

    GogAchievementManager* Manager() { return GogAchievementManager::GetCurrent(); }

    std::string TableText()
    {
        if (L == nullptr)
            L = luaL_newstate();
        return AchievementTableText(L, platform, nullptr);
    }

    bool ConsoleHas(const std::string& text) const
    {
        for (const ConsoleCapture::Line& line : console.Lines())
            if (line.text.find(text) != std::string::npos)
                return true;
        return false;
    }

    ConsoleCapture console;
    Platform_PC platform;
    lua_State* L = nullptr;
};

TEST_F(GalaxyClient, AFailedInitialisationLeavesItLoadedButInactive)
{
    galaxy_standin::FailNextCall("Init");
    StartGalaxyClient();
    UpdateGalaxyClient();
    UpdateGalaxyClient();
    EXPECT_TRUE(IsGalaxyLoaded());
    EXPECT_FALSE(IsGalaxyActive());
    EXPECT_FALSE(GalaxyIsInitialized());
    EXPECT_FALSE(galaxy_standin::IsLibraryLoaded());
    EXPECT_EQ(galaxy_standin::GetRecorded().signInCalls, 0);
}

TEST_F(GalaxyClient, WithoutTheLibraryNothingLoads)
{
    Fresh([](galaxy_standin::Settings& s) { s.libraryPresent = false; });
    StartGalaxyClient();
    UpdateGalaxyClient();
    EXPECT_FALSE(IsGalaxyLoaded());
    EXPECT_FALSE(IsGalaxyActive());
}

TEST_F(GalaxyClient, SignsInRetrievesAndGetsReady)
{
    StartReady();
    const auto& init = galaxy_standin::GetRecorded().initArguments;
    ASSERT_EQ(init.size(), 2u);
    EXPECT_EQ(init[0].size(), 17u);
    EXPECT_TRUE(std::all_of(init[0].begin(), init[0].end(), [](char c) { return c >= '0' && c <= '9'; }));
    EXPECT_EQ(init[1].size(), 64u);
    EXPECT_TRUE(
        std::all_of(init[1].begin(), init[1].end(), [](char c) { return std::isxdigit(c) && !std::isupper(c); }));
    EXPECT_EQ(galaxy_standin::RegisteredListenerCount(), 4u);
    EXPECT_EQ(galaxy_standin::GetRecorded().signInCalls, 1);
    EXPECT_EQ(Manager()->GetRetryDelay(), 1.0f);
    EXPECT_TRUE(ConsoleHas("GOG GALAXY: Authentication completed"));
    EXPECT_TRUE(ConsoleHas("GOG GALAXY: Stats retrieved!"));
    EXPECT_EQ(platform.GetPlatformString(), String("PC-galaxy"));
    EXPECT_EQ(platform.GetUserID(), String(std::to_string(galaxy_standin::EditSettings().galaxyId).c_str()));

    ShutdownGalaxyClient();
    EXPECT_EQ(galaxy_standin::RegisteredListenerCount(), 0u);
    EXPECT_EQ(Manager(), nullptr);
    EXPECT_FALSE(IsGalaxyActive());
}

TEST_F(GalaxyClient, DottedNamesAreCachedWithTheirGalaxyForm)
{
    galaxy_standin::SetServerAchievement("a_b", true);
    StartReady();
    GogRegisterAchievement(String("a.b"));
    GogRegisterAchievement(String("x_y"));
    EXPECT_EQ(Manager()->GetCache().find(String("a.b"))->second.mApiName, String("a_b"));
    EXPECT_EQ(TableText(), "a_b:a.b:1 x_y:x.y:0 ");

    // Galaxy reports the unlock under its own name: a new entry, the dotted one keeps its flag.
    galaxy_standin::SetServerAchievement("a_b", false);
    Manager()->RefreshAll();
    galaxy_standin::QueueAchievementUnlocked("a_b");
    UpdateGalaxyClient();
    EXPECT_FALSE(Manager()->GetCache().find(String("a.b"))->second.mbAchieved);
    EXPECT_TRUE(Manager()->GetCache().find(String("a_b"))->second.mbAchieved);
    EXPECT_TRUE(ConsoleHas("GOG GALAXY: Achievement a_b stored"));

    // An unlock sends the name as the game gave it.
    EXPECT_TRUE(GogUnlockAchievement(String("a.b")));
    EXPECT_EQ(galaxy_standin::GetRecorded().setAchievements.back(), "a.b");
}

TEST_F(GalaxyClient, FailedSignInsBackOffTwoFourEightSeconds)
{
    Fresh([](galaxy_standin::Settings& s) {
        s.signInSucceeds = false;
        s.signInFailureReason = 3;
    });
    StartGalaxyClient();
    UpdateGalaxyClient(); // sign-in asked and failed
    ASSERT_NE(Manager(), nullptr);
    EXPECT_TRUE(ConsoleHas("GOG GALAXY: Failed to authenticate because of 3"));
    for (const float delay : {2.0f, 4.0f, 8.0f})
    {
        EXPECT_EQ(Manager()->GetRetryDelay(), delay);
        const int before = galaxy_standin::GetRecorded().signInCalls;
        gGalaxyTestMilliseconds += static_cast<uint64_t>(delay * 1000.0f) - 1;
        UpdateGalaxyClient();
        EXPECT_EQ(galaxy_standin::GetRecorded().signInCalls, before) << delay;
        gGalaxyTestMilliseconds += 1;
        UpdateGalaxyClient();
        EXPECT_EQ(galaxy_standin::GetRecorded().signInCalls, before + 1) << delay;
    }

    // A reason that stops the retries, then a loss that allows them again at once.
    galaxy_standin::EditSettings().signInFailureReason = 4;
    gGalaxyTestMilliseconds += 16000;
    UpdateGalaxyClient();
    EXPECT_FALSE(Manager()->IsRetryAllowed());
    const int stopped = galaxy_standin::GetRecorded().signInCalls;
    gGalaxyTestMilliseconds += 100000;
    UpdateGalaxyClient();
    EXPECT_EQ(galaxy_standin::GetRecorded().signInCalls, stopped);
    galaxy_standin::QueueAuthLost();
    UpdateGalaxyClient();
    EXPECT_TRUE(Manager()->IsRetryAllowed());
    EXPECT_EQ(Manager()->GetRetryDelay(), 0.0f);
    UpdateGalaxyClient();
    EXPECT_EQ(galaxy_standin::GetRecorded().signInCalls, stopped + 1);
}

TEST_F(GalaxyClient, StoresRetryAndStoreFailuresRereadEverything)
{
    StartReady();
    GogRegisterAchievement(String("A"));
    ASSERT_TRUE(GogUnlockAchievement(String("A")));
    EXPECT_TRUE(Manager()->IsStorePending());
    galaxy_standin::FailNextCall("StoreStatsAndAchievements");
    UpdateGalaxyClient();
    EXPECT_TRUE(Manager()->IsStorePending());
    UpdateGalaxyClient();
    EXPECT_FALSE(Manager()->IsStorePending());
    EXPECT_EQ(galaxy_standin::GetRecorded().storeCalls, 2);
    UpdateGalaxyClient();
    EXPECT_TRUE(ConsoleHas("GOG GALAXY: Stat stored!"));

    const int reads = galaxy_standin::GetRecorded().getAchievementCalls;
    galaxy_standin::QueueStoreFailure();
    UpdateGalaxyClient();
    EXPECT_TRUE(ConsoleHas("GOG GALAXY: Stats store failed!"));
    EXPECT_EQ(galaxy_standin::GetRecorded().getAchievementCalls, reads + 1);
}

TEST_F(GalaxyClient, ResetRichPresenceStatisticsAndErrors)
{
    StartReady();
    galaxy_standin::SetServerAchievement("A", true);
    GogRegisterAchievement(String("A"));
    GogResetStatsAndAchievements(false);
    EXPECT_EQ(galaxy_standin::GetRecorded().resetCalls, 0);
    GogResetStatsAndAchievements(true);
    EXPECT_FALSE(Manager()->GetCache().find(String("A"))->second.mbAchieved);
    galaxy_standin::FailNextCall("ResetStatsAndAchievements");
    GogResetStatsAndAchievements(true);
    EXPECT_TRUE(ConsoleHas("error resetting stats"));

    GogSetRichPresence(String("chapter"), String("Chapter 2"));
    ASSERT_EQ(galaxy_standin::GetRecorded().richPresence.size(), 1u);
    EXPECT_EQ(galaxy_standin::GetRecorded().richPresence[0].first, "status");
    EXPECT_EQ(galaxy_standin::GetRecorded().richPresence[0].second, "Chapter 2");
    galaxy_standin::FailNextCall("SetRichPresence");
    GogSetRichPresence(String("k"), String("v"));
    EXPECT_TRUE(ConsoleHas("error SetRichPresenceContext"));

    int32_t kills = 0;
    EXPECT_TRUE(GogSetStatInt(String("kills"), 5));
    EXPECT_TRUE(GogGetStatInt(String("kills"), kills));
    EXPECT_EQ(kills, 5);
    galaxy_standin::FailNextCall("SetAchievement");
    EXPECT_FALSE(GogUnlockAchievement(String("B")));
    // An exception escaping the frame's data processing is caught by the update.
    galaxy_standin::FailNextCall("ProcessData");
    UpdateGalaxyClient();
    EXPECT_TRUE(IsGalaxyActive());
}

TEST_F(GalaxyClient, NotReadyRefusesEverything)
{
    Fresh([](galaxy_standin::Settings& s) { s.retrieveSucceeds = false; });
    StartGalaxyClient();
    UpdateGalaxyClient();
    UpdateGalaxyClient();
    ASSERT_NE(Manager(), nullptr);
    EXPECT_TRUE(Manager()->IsSignedIn());
    EXPECT_FALSE(Manager()->HasReceivedStatistics());
    EXPECT_TRUE(ConsoleHas("GOG GALAXY: Stats retrieve failed!"));
    int32_t value = 0;
    EXPECT_FALSE(GogUnlockAchievement(String("A")));
    EXPECT_FALSE(GogSetStatInt(String("kills"), 1));
    EXPECT_FALSE(GogGetStatInt(String("kills"), value));
    EXPECT_EQ(TableText(), "");
}

TEST_F(GalaxyClient, BothClientsWriteToBothAndReadFromSteam)
{
    steam_standin::Settings steam;
    steam.libraryPresent = true;
    steam_standin::Configure(steam);
    platform.StartExternalPlatforms();
    UpdateStoreClients();
    UpdateStoreClients();
    ASSERT_TRUE(IsSteamActive());
    ASSERT_TRUE(IsGalaxyActive());
    EXPECT_EQ(platform.GetPlatformString(), String("PC-steam-galaxy"));
    EXPECT_TRUE(platform.SetStatInt(String("kills"), 7)); // Galaxy's result
    EXPECT_EQ(steam_standin::GetRecorded().intStats.at("kills"), 7);
    EXPECT_EQ(galaxy_standin::GetRecorded().intStats.at("kills"), 7);
    galaxy_standin::FailNextCall("SetStatInt");
    EXPECT_FALSE(platform.SetStatInt(String("kills"), 8));
    int32_t kills = 0;
    EXPECT_TRUE(platform.GetStatInt(String("kills"), kills));
    EXPECT_EQ(kills, 8); // Steam's value
    EXPECT_EQ(platform.GetUserID(), String("76561197960265728"));
}

} // namespace
