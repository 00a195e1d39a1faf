// The store pump with both stand-ins active and nothing pending beside calling the two stand-ins'
// pumps directly, and the achievement table of 500 named achievements with the Steam stand-in active: the platform
// object's GetAchievements (register each name in the cache, then push the table) beside building
// the same Lua table directly from the same cache's names and flags.
#include <benchmark/benchmark.h>

#include "app/Platform_PC.h"
#include "app/platform/SteamAchievements.h"
#include "app/platform/StoreClients.h"
#include "containers/DCArray.h"
#include "galaxy/GalaxyApi.h"
#include "galaxy/GalaxyStandIn.h"
#include "steam/SteamApi.h"
#include "steam/SteamStandIn.h"

#include "lua.hpp"

#include <string>
#include <vector>

namespace
{

constexpr int kAchievementCount = 500;

struct ActiveSteam
{
    ActiveSteam()
    {
        ForgetStoreClientsForTesting();
        steam_standin::Settings settings;
        settings.libraryPresent = true;
        steam_standin::Configure(settings);
        for (int i = 0; i < kAchievementCount; ++i)
        {
            names.Push(String(("ACH_" + std::to_string(i)).c_str()));
            steam_standin::SetServerAchievement("ACH_" + std::to_string(i), i % 3 == 0);
        }
        StartSteamClient();
        UpdateSteamClient();
        L = luaL_newstate();
    }
    ~ActiveSteam()
    {
        lua_close(L);
        ForgetStoreClientsForTesting();
        steam_standin::Configure(steam_standin::Settings());
    }
    DCArray<String> names;
    lua_State* L = nullptr;
};

void BM_AchievementTable500_Engine(benchmark::State& state)
{
    ActiveSteam steam;
    Platform_PC platform;
    for (auto _ : state)
    {
        platform.GetAchievements(steam.L, &steam.names);
        lua_settop(steam.L, 0);
    }
    state.SetItemsProcessed(state.iterations() * kAchievementCount);
}
BENCHMARK(BM_AchievementTable500_Engine);

// The same table from the same cache, without the platform object or the name registration.
void BM_AchievementTable500_DirectFromCache(benchmark::State& state)
{
    ActiveSteam steam;
    Platform_PC platform;
    platform.GetAchievements(steam.L, &steam.names); // fills the cache once
    lua_settop(steam.L, 0);
    const Map<String, Steam::Achievement>& cache = Steam::AchievementManager::GetCurrent()->GetCache();
    for (auto _ : state)
    {
        lua_createtable(steam.L, 0, 0);
        for (const auto& [name, entry] : cache)
        {
            lua_pushlstring(steam.L, name.c_str(), name.size());
            lua_createtable(steam.L, 0, 2);
            lua_pushlstring(steam.L, entry.name.c_str(), entry.name.size());
            lua_setfield(steam.L, -2, "id");
            lua_pushboolean(steam.L, entry.achieved ? 1 : 0);
            lua_setfield(steam.L, -2, "achieved");
            lua_settable(steam.L, -3);
        }
        lua_settop(steam.L, 0);
    }
    state.SetItemsProcessed(state.iterations() * kAchievementCount);
}
BENCHMARK(BM_AchievementTable500_DirectFromCache);

// Both clients active, signed in, with their statistics: nothing is pending from then on.
struct BothClientsActive
{
    BothClientsActive()
    {
        ForgetStoreClientsForTesting();
        steam_standin::Settings steam;
        steam.libraryPresent = true;
        steam_standin::Configure(steam);
        galaxy_standin::Settings galaxy;
        galaxy.libraryPresent = true;
        galaxy_standin::Configure(galaxy);
        StartSteamClient();
        StartGalaxyClient();
        for (int frame = 0; frame < 3; ++frame)
            UpdateStoreClients();
    }
    ~BothClientsActive()
    {
        ForgetStoreClientsForTesting();
        steam_standin::Configure(steam_standin::Settings());
        galaxy_standin::Configure(galaxy_standin::Settings());
    }
};

void BM_StorePump_Engine(benchmark::State& state)
{
    const BothClientsActive clients;
    for (auto _ : state)
        UpdateStoreClients();
}
BENCHMARK(BM_StorePump_Engine);

void BM_StorePump_DirectPumps(benchmark::State& state)
{
    const BothClientsActive clients;
    galaxy::api::IGalaxy* galaxy = galaxy::api::GalaxyFactory::GetInstance();
    for (auto _ : state)
    {
        SteamAPI_RunCallbacks();
        galaxy->ProcessData();
    }
}
BENCHMARK(BM_StorePump_DirectPumps);

} // namespace
