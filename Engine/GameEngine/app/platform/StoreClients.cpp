#include "app/platform/StoreClients.h"

#include "app/GameEngine.h"
#include "app/platform/GogAchievements.h"
#include "app/platform/SteamAchievements.h"
#include "core/text/BoundedText.h"
#include "galaxy/GalaxyApi.h"
#include "galaxy/GalaxyStandIn.h"
#include "steam/SteamApi.h"
#include "steam/SteamStandIn.h"

#include <memory>

namespace
{

struct StoreClientState
{
    bool holder = false;
    bool attempted = false;
    bool active = false;
    bool loaded = false;
};

struct SteamClientState : StoreClientState
{
    std::unique_ptr<Steam::AchievementManager> manager;
};

struct GalaxyClientState : StoreClientState
{
    std::unique_ptr<GogAchievementManager> manager;
};

SteamClientState gSteam;
GalaxyClientState gGalaxy;

// Creates and initialises the Galaxy instance (errors raised as exceptions); true when an instance
// exists afterwards without an error.
bool InitialiseGalaxy()
{
    using galaxy::api::GalaxyFactory;
    try
    {
        galaxy::api::IGalaxy* instance = GalaxyFactory::CreateInstance();
        if (instance != nullptr)
            instance->Init(ENGINE_GALAXY_CLIENT_ID, ENGINE_GALAXY_CLIENT_SECRET, true);
        if (GalaxyFactory::GetErrorManager()->GetLastError() != nullptr)
            GalaxyFactory::ResetInstance();
    }
    catch (const galaxy::api::IError&)
    {
        GalaxyFactory::ResetInstance();
        return false;
    }
    return GalaxyIsInitialized();
}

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
    if (!gGalaxy.holder)
        return;
    if (!gGalaxy.attempted)
    {
        gGalaxy.attempted = true;
        if (galaxy_standin::LoadLibrary())
        {
            gGalaxy.loaded = true;
            if (InitialiseGalaxy())
            {
                gGalaxy.active = true;
                gGalaxy.manager = std::make_unique<GogAchievementManager>();
                gGalaxy.manager->Start();
            }
            else
            {
                galaxy_standin::FreeLibrary();
            }
        }
    }
    if (gGalaxy.active && gGalaxy.manager != nullptr)
    {
        try
        {
            gGalaxy.manager->Update();
        }
        catch (const galaxy::api::IError&)
        {
        }
    }
}

void ShutdownGalaxyClient()
{
    if (!gGalaxy.holder)
        return;
    std::unique_ptr<GogAchievementManager> manager = std::move(gGalaxy.manager);
    if (gGalaxy.active && manager != nullptr)
        manager->UnregisterListeners();
    manager.reset();
    if (gGalaxy.active)
    {
        gGalaxy.active = false;
        galaxy_standin::FreeLibrary();
    }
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
    gSteam = SteamClientState();
    gGalaxy = GalaxyClientState();
}

void UpdateStoreClients()
{
    UpdateSteamClient();
    UpdateGalaxyClient();
}

String FormatSteamMiniDumpComment()
{
    char comment[1024];
    BoundedText::snprintf(comment, sizeof(comment), "%s - %s - %s", GameEngine::GetBuildBranch(), "Autobuild",
                          GameEngine::GetBuildRevision());
    return String(comment);
}
