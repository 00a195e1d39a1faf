// The script functions that play a sound data resource in a scene: the sound, then optional
// contribution and fade-in time (numbers only, else 1.0 and 0), scene (the bottom scene when none is
// named), stream flag (kept on the sound for later plays) and bus name. None raises a Lua error.

#include "chore/functions/SoundPlayScriptFunctions.h"

#include "meta/MetaClassDescription.h"
#include "playback/PlaybackController.h"
#include "resources/Handle.h"
#include "scene/Scene.h"
#include "scene/functions/SceneScriptArguments.h"
#include "script/ScriptFunctionCategory.h"
#include "script/ScriptFunctionRegistration.h"
#include "script/host/ScriptThread.h"
#include "script/host/ScriptYield.h"
#include "script/lua/LuaArguments.h"
#include "script/lua/LuaResourceArguments.h"
#include "script/lua/LuaValueConversion.h"
#include "sound/SoundData.h"
#include "sound/SoundPlayParameters.h"
#include "sound/SoundSystem.h"

#include "lua.hpp"

namespace
{
// Null when the sound is missing or cannot be loaded, or the sound system gave no controller.
Ptr<PlaybackController> PlaySoundFromLua(lua_State* L)
{
    const int count = lua_gettop(L);
    Handle<SoundData> sound;
    GetHandleFromLua(sound, L, 1);
    SoundPlayParameters parameters;
    parameters.mContribution = count >= 2 && lua_isnumber(L, 2) ? static_cast<float>(lua_tonumber(L, 2)) : 1.0f;
    parameters.mFadeInTime = count >= 3 && lua_isnumber(L, 3) ? static_cast<float>(lua_tonumber(L, 3)) : 0.0f;
    Scene* scene = count >= 4 ? GetSceneFromLua(L, 4) : nullptr;
    const bool stream = count >= 5 && lua_toboolean(L, 5) != 0;
    parameters.mBus = count > 5 ? Symbol(LuaTextArgument(L, 6)) : Symbol();
    lua_settop(L, 0);

    SoundData* object = sound.GetObject();
    if (object == nullptr)
        return Ptr<PlaybackController>();
    if (scene == nullptr)
        scene = Scene::GetBottomScene();
    object->SetPlaybackFlag(stream);
    parameters.mTarget.mpScene = scene;
    parameters.mTarget.mpSceneID = scene;
    return SoundSystem::Play(SoundSystem::Get(), sound, parameters).mpController;
}

int luaSoundPlay(lua_State* L)
{
    Ptr<PlaybackController> controller = PlaySoundFromLua(L);
    if (!controller)
        lua_pushnil(L);
    else
        ToLua(L, controller.Get(), GetMetaClassDescription<PlaybackController>());
    return 1;
}

int luaSoundPlayNoReturn(lua_State* L)
{
    PlaySoundFromLua(L);
    return 0;
}

// The controller is held only inside the step: the yield leaves by a long jump. Nothing played,
// nothing to wait for: no results at once.
int TakeSoundPlayWait(lua_State* L)
{
    Ptr<PlaybackController> controller = PlaySoundFromLua(L);
    ScriptThread* thread = controller ? GetCurrentScriptThread(L) : nullptr;
    if (thread == nullptr)
        return 0;
    thread->WaitOnController(controller);
    return kScriptYield;
}

int luaSoundPlayAndWait(lua_State* L)
{
    return RunScriptWaitStep(L, &TakeSoundPlayWait);
}

const ScriptFunctionEntry kSoundPlayScriptEntries[] = {
    {"SoundPlayAndWait", &luaSoundPlayAndWait},
    {"SoundPlayNoReturn", &luaSoundPlayNoReturn},
    {"SoundPlay", &luaSoundPlay},
};

const ScriptFunctionCategory kSoundPlayScriptFunctions = {
    7, nullptr, kSoundPlayScriptEntries,
    static_cast<int32_t>(sizeof(kSoundPlayScriptEntries) / sizeof(kSoundPlayScriptEntries[0]))};
} // namespace

bool ContributeSoundPlayScriptFunctions()
{
    AddScriptFunctionContribution(kSoundPlayScriptFunctions);
    return true;
}

void RemoveSoundPlayScriptFunctions()
{
    RemoveScriptFunctionContribution(kSoundPlayScriptFunctions);
}
