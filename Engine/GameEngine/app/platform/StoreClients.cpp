#include "app/platform/StoreClients.h"

#include "app/GameEngine.h"
#include "app/platform/SteamAchievements.h"
#include "core/text/BoundedText.h"
#include "steam/SteamApi.h"
#include "steam/SteamStandIn.h"

#include "lua.hpp"

#include <memory>

namespace
{

struct StoreClientState
{
    bool holder = false;
    bool attempted = false;
    bool active = false;
    bool loaded = false;
    std::unique_ptr<Steam::AchievementManager> manager;
};

StoreClientState gSteam;
StoreClientState gGalaxy;

} // namespace

void StartSteamClient()
{
    gSteam.holder = true;
}

void UpdateSteamClient()
{
    if (!gSteam.holder)
        return;
    if (!gSteam.attempted)
    {
        gSteam.attempted = true;
        const bool loaded = steam_standin::LoadLibrary();
        if (loaded && SteamAPI_Init())
        {
            gSteam.active = true;
            gSteam.manager = std::make_unique<Steam::AchievementManager>();
            Steam::AchievementManager::SetCurrent(gSteam.manager.get());
            SteamAPI_SetMiniDumpComment(FormatSteamMiniDumpComment().c_str());
        }
        else if (loaded)
        {
            steam_standin::FreeLibrary();
        }
    }
    if (gSteam.active)
    {
        SteamAPI_RunCallbacks();
        SteamStoreIfPending();
    }
}

void ShutdownSteamClient()
{
    if (!gSteam.holder)
        return;
    Steam::AchievementManager::SetCurrent(nullptr);
    gSteam.manager.reset();
    if (gSteam.active)
    {
        gSteam.active = false;
        steam_standin::FreeLibrary();
    }
    gSteam.holder = false;
}

bool IsSteamActive()
{
    return gSteam.active;
}

void StartGalaxyClient()
{
    gGalaxy.holder = true;
}

void UpdateGalaxyClient()
{
    if (!gGalaxy.holder || gGalaxy.attempted)
        return;
    // No Galaxy library exists here: the one attempt finds none, and the client stays inactive.
    gGalaxy.attempted = true;
}

void ShutdownGalaxyClient()
{
    gGalaxy.holder = false;
}

bool IsGalaxyActive()
{
    return gGalaxy.active;
}

bool IsGalaxyLoaded()
{
    return gGalaxy.loaded;
}

void ForgetStoreClientsForTesting()
{
    ShutdownSteamClient();
    ShutdownGalaxyClient();
    gSteam = StoreClientState();
    gGalaxy = StoreClientState();
}

void UpdateStoreClients()
{
    UpdateSteamClient();
    UpdateGalaxyClient();
}

void GogRegisterAchievement(const String&) {}

void GogPushAchievementTable(lua_State* L)
{
    if (lua_checkstack(L, 1))
        lua_newtable(L);
}

String FormatSteamMiniDumpComment()
{
    char comment[1024];
    BoundedText::snprintf(comment, sizeof(comment), "%s - %s - %s", GameEngine::GetBuildBranch(), "Autobuild",
                          GameEngine::GetBuildRevision());
    return String(comment);
}
