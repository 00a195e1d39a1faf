// The script functions that play a sound event: the event (a GUID, or a display name the audio
// thread turns into one), then optional contribution and fade-in time (numbers only, else 1.0 and
// 0) and scene (the bottom scene when none is named). The event resource is made from the GUID when
// none exists yet. An unknown display name plays nothing. Also the request that lets a scene's music
// drift on into the next scene. None raises a Lua error.

#include "chore/functions/SoundEventScriptFunctions.h"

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
#include "script/lua/LuaValueConversion.h"
#include "sound/SoundEventResources.h"
#include "sound/SoundPlayParameters.h"
#include "sound/SoundSystem.h"

#include "lua.hpp"

namespace
{
Ptr<PlaybackController> PlaySoundEvent(Symbol eventGuid, float contribution, float fadeInTime, Scene* scene)
{
    if (scene == nullptr)
        scene = Scene::GetBottomScene();
    const Handle<SoundEventData> event = FindOrCreateSoundEventData(eventGuid);
    if (event.GetObject() == nullptr)
        return Ptr<PlaybackController>();
    SoundPlayParameters parameters;
    parameters.mTarget.mpScene = scene;
    parameters.mTarget.mpSceneID = scene;
    parameters.mContribution = contribution;
    parameters.mFadeInTime = fadeInTime;
    return SoundSystem::Play(SoundSystem::Get(), event, parameters).mpController;
}

// The arguments after the event at position 1; clears the stack and plays.
Ptr<PlaybackController> PlaySoundEventFromLua(Symbol eventGuid, lua_State* L)
{
    const int count = lua_gettop(L);
    const float contribution = count > 1 && lua_isnumber(L, 2) ? static_cast<float>(lua_tonumber(L, 2)) : 1.0f;
    const float fadeInTime = count > 2 && lua_isnumber(L, 3) ? static_cast<float>(lua_tonumber(L, 3)) : 0.0f;
    Scene* scene = count >= 4 ? GetSceneFromLua(L, 4) : nullptr;
    lua_settop(L, 0);
    return PlaySoundEvent(eventGuid, contribution, fadeInTime, scene);
}

Ptr<PlaybackController> PlaySoundEventByGuidFromLua(lua_State* L)
{
    return PlaySoundEventFromLua(GetSymbolFromLua(L, 1), L);
}

// Asks the audio thread (one round trip); the empty Symbol for a name it does not know.
Symbol EventGuidFromDisplayNameArgument(lua_State* L)
{
    return SoundSystem::GetEventGuidFromDisplayName(SoundSystem::Get(), Symbol(LuaTextArgument(L, 1)));
}

void PushController(lua_State* L, const Ptr<PlaybackController>& controller)
{
    if (!controller)
        lua_pushnil(L);
    else
        ToLua(L, controller.Get(), GetMetaClassDescription<PlaybackController>());
}

int luaSoundPlayEventByGuid(lua_State* L)
{
    PushController(L, PlaySoundEventByGuidFromLua(L));
    return 1;
}

int luaSoundPlayEventByName(lua_State* L)
{
    const Symbol guid = EventGuidFromDisplayNameArgument(L);
    if (guid == Symbol())
    {
        lua_settop(L, 0);
        lua_pushnil(L);
        return 1;
    }
    PushController(L, PlaySoundEventFromLua(guid, L));
    return 1;
}

// The controller is held only inside the steps: the yield leaves by a long jump. Nothing played,
// nothing to wait for: no results at once.
int WaitForEventController(lua_State* L, Ptr<PlaybackController> controller)
{
    ScriptThread* thread = controller ? GetCurrentScriptThread(L) : nullptr;
    if (thread == nullptr)
        return 0;
    thread->WaitOnController(controller);
    return kScriptYield;
}

int TakeSoundEventByGuidWait(lua_State* L)
{
    return WaitForEventController(L, PlaySoundEventByGuidFromLua(L));
}

// An unknown name plays nothing, as the returning form: playing the empty GUID would only make an
// empty event record and wait on whatever the sound system gave for it.
int TakeSoundEventByNameWait(lua_State* L)
{
    const Symbol guid = EventGuidFromDisplayNameArgument(L);
    if (guid == Symbol())
    {
        lua_settop(L, 0);
        return 0;
    }
    return WaitForEventController(L, PlaySoundEventFromLua(guid, L));
}

int luaSoundPlayEventByGuidAndWait(lua_State* L)
{
    return RunScriptWaitStep(L, &TakeSoundEventByGuidWait);
}

int luaSoundPlayEventByNameAndWait(lua_State* L)
{
    return RunScriptWaitStep(L, &TakeSoundEventByNameWait);
}

// The named scene's music may drift on into the next scene once the scene is covered, whatever its
// music agent says; nothing when no scene is named or the scene has no music.
int luaSoundStartMusicDriftForSceneChange(lua_State* L)
{
    const Scene* scene = GetSceneFromLua(L, 1);
    lua_settop(L, 0);
    if (scene != nullptr)
        SoundSystem::StartMusicDriftForSceneChange(SoundSystem::Get(), Symbol(scene->GetName()));
    return 0;
}

const ScriptFunctionEntry kSoundEventScriptEntries[] = {
    {"SoundStartMusicDriftForSceneChange", &luaSoundStartMusicDriftForSceneChange},
    {"SoundPlayEventByNameAndWait", &luaSoundPlayEventByNameAndWait},
    {"SoundPlayEventByName", &luaSoundPlayEventByName},
    {"SoundPlayEventByGuidAndWait", &luaSoundPlayEventByGuidAndWait},
    {"SoundPlayEventByGuid", &luaSoundPlayEventByGuid},
};

const ScriptFunctionCategory kSoundEventScriptFunctions = {
    9, nullptr, kSoundEventScriptEntries,
    static_cast<int32_t>(sizeof(kSoundEventScriptEntries) / sizeof(kSoundEventScriptEntries[0]))};
} // namespace

bool ContributeSoundEventScriptFunctions()
{
    AddScriptFunctionContribution(kSoundEventScriptFunctions);
    return true;
}

void RemoveSoundEventScriptFunctions()
{
    RemoveScriptFunctionContribution(kSoundEventScriptFunctions);
}
