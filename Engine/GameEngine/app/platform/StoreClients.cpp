#include "app/platform/StoreClients.h"

#include "lua.hpp"

namespace
{

void PushEmptyAchievementTable(lua_State* L)
{
    if (lua_checkstack(L, 1))
        lua_newtable(L);
}

} // namespace

bool IsSteamClientActive()
{
    return false;
}

bool IsGalaxyClientActive()
{
    return false;
}

void SteamRegisterAchievement(const String&) {}

void GogRegisterAchievement(const String&) {}

void SteamPushAchievementTable(lua_State* L)
{
    PushEmptyAchievementTable(L);
}

void GogPushAchievementTable(lua_State* L)
{
    PushEmptyAchievementTable(L);
}

void ShutdownSteamClient() {}

void ShutdownGalaxyClient() {}
