// The audio and voice-line script functions: a sound data resource played on a controller of its own
// (SoundSystem::Play), given back to the script or waited for. The second and third arguments are
// read whenever the stack holds that many, whatever their type: anything but a number reads 0.

#include "chore/functions/AudioScriptFunctions.h"

#include "meta/MetaClassDescription.h"
#include "playback/PlaybackController.h"
#include "resources/Handle.h"
#include "script/ScriptFunctionCategory.h"
#include "script/ScriptFunctionRegistration.h"
#include "script/host/ScriptThread.h"
#include "script/host/ScriptYield.h"
#include "script/lua/LuaResourceArguments.h"
#include "script/lua/LuaValueConversion.h"
#include "sound/SoundData.h"
#include "sound/SoundPlayParameters.h"
#include "sound/SoundSystem.h"

#include "lua.hpp"

namespace
{
// AudioPlay's arguments: contribution and fade-in time. VoicePlay's: contribution and the voice flag
// (no fade-in).
Ptr<PlaybackController> PlayAudioFromArguments(lua_State* L, bool voice)
{
    const int count = lua_gettop(L);
    Handle<SoundData> sound;
    GetHandleFromLua(sound, L, 1);
    SoundPlayParameters parameters;
    if (count >= 2)
        parameters.mContribution = static_cast<float>(lua_tonumber(L, 2));
    if (count >= 3)
    {
        if (voice)
            parameters.mControllerFlags = lua_toboolean(L, 3) != 0 ? PlaybackController::eController_Voice : 0u;
        else
            parameters.mFadeInTime = static_cast<float>(lua_tonumber(L, 3));
    }
    lua_settop(L, 0);
    if (sound.IsEmpty())
        return Ptr<PlaybackController>();
    return SoundSystem::Play(SoundSystem::Get(), sound, parameters).mpController;
}

template <bool Voice>
int luaAudioPlay(lua_State* L)
{
    Ptr<PlaybackController> controller = PlayAudioFromArguments(L, Voice);
    if (!controller)
        lua_pushnil(L);
    else
        ToLua(L, controller.Get(), GetMetaClassDescription<PlaybackController>());
    return 1;
}

// The controller is held only inside the step: the yield leaves by a long jump.
template <bool Voice>
int TakeAudioPlayWait(lua_State* L)
{
    Ptr<PlaybackController> controller = PlayAudioFromArguments(L, Voice);
    ScriptThread* thread = controller ? GetCurrentScriptThread(L) : nullptr;
    if (thread == nullptr)
        return 0;
    thread->WaitOnController(controller);
    return kScriptYield;
}

template <bool Voice>
int luaAudioPlayAndWait(lua_State* L)
{
    return RunScriptWaitStep(L, &TakeAudioPlayWait<Voice>);
}

int luaGetVoiceLength(lua_State* L)
{
    lua_settop(L, 0);
    lua_pushnumber(L, 0.0);
    return 1;
}

const ScriptFunctionEntry kAudioScriptEntries[] = {
    {"GetVoiceLength", &luaGetVoiceLength}, {"VoicePlayAndWait", &luaAudioPlayAndWait<true>},
    {"VoicePlay", &luaAudioPlay<true>},     {"AudioPlayAndWait", &luaAudioPlayAndWait<false>},
    {"AudioPlay", &luaAudioPlay<false>},
};

const ScriptFunctionCategory kAudioScriptFunctions = {
    5, nullptr, kAudioScriptEntries,
    static_cast<int32_t>(sizeof(kAudioScriptEntries) / sizeof(kAudioScriptEntries[0]))};
} // namespace

bool ContributeAudioScriptFunctions()
{
    AddScriptFunctionContribution(kAudioScriptFunctions);
    return true;
}

void RemoveAudioScriptFunctions()
{
    RemoveScriptFunctionContribution(kAudioScriptFunctions);
}
