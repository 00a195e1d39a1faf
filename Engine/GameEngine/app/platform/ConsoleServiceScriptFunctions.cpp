#include "app/platform/ConsoleServiceScriptFunctions.h"

#include "app/Platform_PC.h"
#include "app/platform/Platform.h"
#include "app/platform/PlatformWaitStep.h"
#include "core/math/Vector2.h"
#include "properties/GlobalPrefs.h"
#include "properties/PropertySet.h"
#include "script/ScriptFunctionCategory.h"
#include "script/ScriptFunctionRegistration.h"
#include "script/lua/LuaArguments.h"
#include "script/lua/LuaFixedAnswer.h"
#include "window/InputSettings.h"

#include "lua.hpp"

namespace
{
template <bool playing>
int TakeSignedInUser(lua_State* L)
{
    lua_settop(L, 0);
    PlatformUser* user = nullptr;
    if (Platform_PC* platform = Platform::Get())
        platform->GetSignedInUser(user);
    return AnswerOrWait(L, 0);
}

int luaStartPlayingGame(lua_State* L)
{
    return RunScriptWaitStep(L, &TakeSignedInUser<true>);
}

int luaStopPlayingGame(lua_State* L)
{
    return RunScriptWaitStep(L, &TakeSignedInUser<false>);
}

bool IsUserStorageAvailable()
{
    Platform_PC* platform = Platform::Get();
    return platform == nullptr || platform->IsUserStorageAvailable();
}

int luaIsStorageSelected(lua_State* L)
{
    lua_settop(L, 0);
    lua_pushboolean(L, IsUserStorageAvailable());
    return 1;
}

int luaGetPrefsLoaded(lua_State* L)
{
    lua_settop(L, 0);
    lua_pushboolean(L, IsUserStorageAvailable());
    return 1;
}

int luaIsUserSignedIn(lua_State* L)
{
    lua_settop(L, 0);
    Platform_PC* platform = Platform::Get();
    lua_pushboolean(L, platform == nullptr || platform->IsUserSignedIn());
    return 1;
}

int TakeAchievementsUI(lua_State* L)
{
    lua_settop(L, 0);
    if (Platform_PC* platform = Platform::Get())
        platform->OpenAchievementUI();
    return AnswerOrWait(L, 0);
}

int luaShowAchievementsUI(lua_State* L)
{
    return RunScriptWaitStep(L, &TakeAchievementsUI);
}

int TakeEveryAchievement(lua_State* L)
{
    lua_settop(L, 0);
    if (Platform_PC* platform = Platform::Get())
        platform->GetAchievements(L, nullptr);
    else
        lua_newtable(L);
    return AnswerOrWait(L, lua_gettop(L));
}

int luaGetAchievements(lua_State* L)
{
    return RunScriptWaitStep(L, &TakeEveryAchievement);
}

int luaWriteAchievement(lua_State* L)
{
    const String id = LuaTextArgument(L, 1);
    lua_settop(L, 0);
    if (Platform_PC* platform = Platform::Get())
        platform->UnlockAchievement(id);
    return 0;
}

int luaSetRichPresenceGameState(lua_State* L)
{
    const String state = LuaTextArgument(L, 1);
    lua_settop(L, 0);
    if (Platform_PC* platform = Platform::Get())
        platform->SetUserContext(String("GameState"), state);
    return 0;
}

int luaInputEnableJoystick(lua_State* L)
{
    const bool enabled = lua_toboolean(L, 1) != 0;
    lua_settop(L, 0);
    SetJoystickEnabled(enabled);
    return 0;
}

int luaInputIsJoystickEnabled(lua_State* L)
{
    lua_settop(L, 0);
    lua_pushboolean(L, IsJoystickEnabled());
    return 1;
}

float ScreenFraction(lua_State* L, int index)
{
    const float value = lua_isnumber(L, index) ? static_cast<float>(lua_tonumber(L, index)) : 0.0f;
    return value < 0.0f ? 0.0f : value >= 1.0f ? 1.0f : value;
}

// The limits are fractions of the full-screen size of the preferences (0 by 0 without it).
int luaInputSetCursorLimits(lua_State* L)
{
    const float left = ScreenFraction(L, 1);
    const float top = ScreenFraction(L, 2);
    const float right = ScreenFraction(L, 3);
    const float bottom = ScreenFraction(L, 4);
    lua_settop(L, 0);
    Vector2 size;
    Handle<PropertySet> prefs = GetGlobalPrefs();
    if (PropertySet* set = prefs.GetObject())
    {
        if (const Vector2* fullscreen = set->GetKeyValue<Vector2>(Symbol("Fullscreen Size")))
            size = *fullscreen;
    }
    SetCursorLimits(size.x * left, size.y * top, size.x * right, size.y * bottom);
    return 0;
}

int luaUpdateStatInt64(lua_State* L)
{
    String stat;
    if (lua_gettop(L) >= 3)
        LuaReadText(L, 3, stat);
    (void)lua_tonumber(L, 4);
    lua_settop(L, 0);
    return 0;
}

int luaGetConnectionStatus(lua_State* L)
{
    lua_settop(L, 0);
    lua_pushliteral(L, "Connected");
    return 1;
}

// Each name a function of its own, also where names give the same fixed answer.
template <int N, LuaFixed answer>
int ConsoleFixedAnswer(lua_State* L)
{
    return luaFixedAnswer<answer>(L);
}

// In the order of the interface's list of the category.
const ScriptFunctionEntry kConsoleServiceEntries[] = {
    {"ShowSystemMessageUI", &ConsoleFixedAnswer<1, LuaFixed::False>},
    {"GetFriends", &ConsoleFixedAnswer<2, LuaFixed::Nil>},
    {"UpdateFriendsAndWait", &ConsoleFixedAnswer<3, LuaFixed::Nothing>},
    {"GetProfile", &ConsoleFixedAnswer<4, LuaFixed::Nil>},
    {"UpdateProfileAndWait", &ConsoleFixedAnswer<5, LuaFixed::Nothing>},
    {"GetAchievements", &luaGetAchievements},
    {"UpdateAchievementsAndWait", &ConsoleFixedAnswer<6, LuaFixed::Nothing>},
    {"UpdateStatInt64", &luaUpdateStatInt64},
    {"GetStatsMeta", &ConsoleFixedAnswer<7, LuaFixed::Nil>},
    {"GetStats", &ConsoleFixedAnswer<8, LuaFixed::Nil>},
    {"UpdateStatsAndWait", &ConsoleFixedAnswer<9, LuaFixed::Nothing>},
    {"InputSetCursorLimits", &luaInputSetCursorLimits},
    {"InputSetJoystickDeadzone", &ConsoleFixedAnswer<10, LuaFixed::Nothing>},
    {"InputIsJoystickEnabled", &luaInputIsJoystickEnabled},
    {"InputEnableJoystick", &luaInputEnableJoystick},
    {"WriteGamerPicture", &ConsoleFixedAnswer<11, LuaFixed::Nothing>},
    {"WriteAchievement", &luaWriteAchievement},
    {"SetNotifyPositionUI", &ConsoleFixedAnswer<12, LuaFixed::Nothing>},
    {"SetRichPresenceGameState", &luaSetRichPresenceGameState},
    {"GameRelaunched", &ConsoleFixedAnswer<13, LuaFixed::False>},
    {"ShowSignInUI", &ConsoleFixedAnswer<14, LuaFixed::Nothing>},
    {"ShowAchievementsUI", &luaShowAchievementsUI},
    {"ShowStorageDeviceSelectionUI", &ConsoleFixedAnswer<15, LuaFixed::Nothing>},
    {"GetPrefsLoaded", &luaGetPrefsLoaded},
    {"IsSystemUIShowing", &ConsoleFixedAnswer<16, LuaFixed::False>},
    {"IsSaveGameCorrupt", &ConsoleFixedAnswer<17, LuaFixed::False>},
    {"StorageDeviceErrorOnRemoval", &ConsoleFixedAnswer<18, LuaFixed::Nothing>},
    {"GetCurrentUserXUID", &ConsoleFixedAnswer<19, LuaFixed::EmptyText>},
    {"SetContentSize", &ConsoleFixedAnswer<20, LuaFixed::Nothing>},
    {"SetContentName", &ConsoleFixedAnswer<21, LuaFixed::Nothing>},
    {"GetConnectionStatus", &luaGetConnectionStatus},
    {"IsUserOnline", &ConsoleFixedAnswer<22, LuaFixed::True>},
    {"IsUserSignedIn", &luaIsUserSignedIn},
    {"IsStorageSelected", &luaIsStorageSelected},
    {"SetMessagesWhileLoading", &ConsoleFixedAnswer<23, LuaFixed::Nothing>},
    {"StopPlayingGame", &luaStopPlayingGame},
    {"StartPlayingGame", &luaStartPlayingGame},
};

const ScriptFunctionCategory kConsoleServiceScriptFunctions = {
    64, nullptr, kConsoleServiceEntries,
    static_cast<int32_t>(sizeof(kConsoleServiceEntries) / sizeof(kConsoleServiceEntries[0]))};
} // namespace

bool AddConsoleServiceScriptFunctions()
{
    return AddScriptFunctionContribution(kConsoleServiceScriptFunctions);
}

void RemoveConsoleServiceScriptFunctions()
{
    RemoveScriptFunctionContribution(kConsoleServiceScriptFunctions);
}
