// The per-channel script functions of sound playback: each takes a controller, reads the channel id
// attached to it and acts on that channel; a controller without one does nothing (raw time 0). Each
// reads its arguments, clears the stack, acts and pushes its results; none raises a Lua error.

#include "chore/functions/SoundPlaybackScriptFunctions.h"

#include "meta/MetaClassDescription.h"
#include "playback/PlaybackController.h"
#include "script/ScriptFunctionCategory.h"
#include "script/ScriptFunctionRegistration.h"
#include "script/host/ScriptObject.h"
#include "script/lua/LuaValueConversion.h"
#include "sound/SoundSystem.h"

#include "lua.hpp"

namespace
{
// The channel id on the controller given first; -1 without one.
int32_t SoundScriptChannelId(lua_State* L)
{
    Ptr<ScriptObject> object = GetScriptObjectFromLua(L, 1, false);
    if (!object)
        return -1;
    Ptr<PlaybackController> controller(
        static_cast<PlaybackController*>(object->GetTypedObject(L, GetMetaClassDescription<PlaybackController>())));
    return SoundSystem::GetChannelID(controller.Get());
}

int luaSoundSetPitch(lua_State* L)
{
    const int32_t id = SoundScriptChannelId(L);
    const float pitch = static_cast<float>(lua_tonumber(L, 2));
    lua_settop(L, 0);
    SoundSystem::SetPitch(SoundSystem::Get(), id, pitch);
    return 0;
}

int luaSoundStopWithCoda(lua_State* L)
{
    const int32_t id = SoundScriptChannelId(L);
    lua_settop(L, 0);
    SoundSystem::StopWithCoda(SoundSystem::Get(), id);
    return 0;
}

int luaSoundGetRawTime(lua_State* L)
{
    const int32_t id = SoundScriptChannelId(L);
    lua_settop(L, 0);
    lua_pushnumber(L, SoundSystem::GetRawTime(SoundSystem::Get(), id));
    return 1;
}

int luaSoundRawSetTime(lua_State* L)
{
    const int32_t id = SoundScriptChannelId(L);
    const float seconds = static_cast<float>(lua_tonumber(L, 2));
    lua_settop(L, 0);
    SoundSystem::SetRawTime(SoundSystem::Get(), id, seconds);
    return 0;
}

int luaSoundRawAdjustTime(lua_State* L)
{
    const int32_t id = SoundScriptChannelId(L);
    const float offset = static_cast<float>(lua_tonumber(L, 2));
    lua_settop(L, 0);
    SoundSystem* system = SoundSystem::Get();
    SoundSystem::SetRawTime(system, id, SoundSystem::GetRawTime(system, id) + offset);
    return 0;
}

const ScriptFunctionEntry kSoundPlaybackScriptEntries[] = {
    {"SoundRawAdjustTime", &luaSoundRawAdjustTime}, {"SoundRawSetTime", &luaSoundRawSetTime},
    {"SoundGetRawTime", &luaSoundGetRawTime},       {"SoundStopWithCoda", &luaSoundStopWithCoda},
    {"SoundSetPitch", &luaSoundSetPitch},
};

const ScriptFunctionCategory kSoundPlaybackScriptFunctions = {
    7, nullptr, kSoundPlaybackScriptEntries,
    static_cast<int32_t>(sizeof(kSoundPlaybackScriptEntries) / sizeof(kSoundPlaybackScriptEntries[0]))};
} // namespace

bool ContributeSoundPlaybackScriptFunctions()
{
    AddScriptFunctionContribution(kSoundPlaybackScriptFunctions);
    return true;
}

void RemoveSoundPlaybackScriptFunctions()
{
    RemoveScriptFunctionContribution(kSoundPlaybackScriptFunctions);
}
