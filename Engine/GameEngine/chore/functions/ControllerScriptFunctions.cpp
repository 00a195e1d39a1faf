// Each function reads its arguments, clears the stack, acts, and pushes its results; none raises a
// Lua error. A controller travels to scripts as its script object (the same table while the
// controller lives) and comes back through it: a script object bound to a controller, or to the
// resource record of one, gives it; one whose controller is gone gives none silently; anything else
// is reported and gives none.

#include "chore/functions/ControllerScriptFunctions.h"

#include "chore/ChoreInst.h"
#include "core/math/SaturatingConvert.h"
#include "meta/MetaClassDescription.h"
#include "playback/PlaybackController.h"
#include "scene/Scene.h"
#include "scene/functions/SceneScriptArguments.h"
#include "script/ScriptFunctionCategory.h"
#include "script/ScriptFunctionRegistration.h"
#include "script/host/ScriptObject.h"
#include "script/host/ScriptThread.h"
#include "script/host/ScriptYield.h"
#include "script/lua/LuaArguments.h"
#include "script/lua/LuaValueConversion.h"

#include "lua.hpp"

namespace
{
PlaybackController* ControllerArgument(lua_State* L, Ptr<PlaybackController>& held)
{
    Ptr<ScriptObject> object = GetScriptObjectFromLua(L, 1, false);
    if (object)
        held =
            static_cast<PlaybackController*>(object->GetTypedObject(L, GetMetaClassDescription<PlaybackController>()));
    return held.Get();
}

void PushControllerResult(lua_State* L, PlaybackController* controller)
{
    if (controller == nullptr)
        lua_pushnil(L);
    else
        ToLua(L, controller, GetMetaClassDescription<PlaybackController>());
}

// The functions that only act on the controller.
template <void (PlaybackController::*Action)()>
int luaControllerAct(lua_State* L)
{
    Ptr<PlaybackController> held;
    PlaybackController* controller = ControllerArgument(L, held);
    lua_settop(L, 0);
    if (controller != nullptr)
        (controller->*Action)();
    return 0;
}

// Every script name has a function of its own: a second name for the same behaviour (language and
// voice, volume and contribution) instantiates its template once more with another alias number.

// The kind flags, each set or cleared by its own function (voice and language share one).
template <uint32_t Flag, int Alias = 0>
int luaControllerSetFlag(lua_State* L)
{
    Ptr<PlaybackController> held;
    PlaybackController* controller = ControllerArgument(L, held);
    const bool on = LuaReadBool(L, 2);
    lua_settop(L, 0);
    if (controller == nullptr)
        return 0;
    if (on)
        controller->mFlags.Set(Flag);
    else
        controller->mFlags.Clear(Flag);
    return 0;
}

// The functions that pass one number to the controller.
template <void (*Apply)(PlaybackController&, float), int Alias = 0>
int luaControllerSetNumber(lua_State* L)
{
    Ptr<PlaybackController> held;
    PlaybackController* controller = ControllerArgument(L, held);
    const float value = LuaReadNumber(L, 2);
    lua_settop(L, 0);
    if (controller != nullptr)
        Apply(*controller, value);
    return 0;
}

void ControllerApplyTimeScale(PlaybackController& c, float scale)
{
    c.mTimeScale = scale;
}
void ControllerApplyLength(PlaybackController& c, float seconds)
{
    c.SetLength(seconds);
}
void ControllerApplyContribution(PlaybackController& c, float contribution)
{
    c.SetContribution(contribution);
}
void ControllerApplySoundVolume(PlaybackController& c, float volume)
{
    c.SetSoundVolume(volume);
}
void ControllerApplyTime(PlaybackController& c, float seconds)
{
    c.SetTime(seconds);
    c.mFlags.Set(PlaybackController::eController_TimeJumped);
}
void ControllerApplyTimePercent(PlaybackController& c, float fraction)
{
    c.SetTimePercent(fraction);
}
// Truncated toward zero, saturating (NaN gives 0).
void ControllerApplyPriority(PlaybackController& c, float priority)
{
    c.SetPriority(SaturatingFloatToInt32(priority));
}

// The functions that answer one number read off the controller, with their answer when there is
// none (nil, or a number).
template <float (*Read)(const PlaybackController&), bool NilWithout>
int luaControllerGetNumber(lua_State* L)
{
    Ptr<PlaybackController> held;
    PlaybackController* controller = ControllerArgument(L, held);
    lua_settop(L, 0);
    if (controller != nullptr)
        lua_pushnumber(L, Read(*controller));
    else if (NilWithout)
        lua_pushnil(L);
    else
        lua_pushnumber(L, 0.0f);
    return 1;
}

float ControllerReadLength(const PlaybackController& c)
{
    return c.mLength;
}
float ControllerReadTime(const PlaybackController& c)
{
    return c.mEffectiveTime;
}
float ControllerReadContribution(const PlaybackController& c)
{
    return c.mEffectiveContribution;
}

bool ControllerIsPlayingOrPending(const PlaybackController& c)
{
    return c.mFlags.Test(PlaybackController::eController_Playing | PlaybackController::eController_PlayPending);
}

int luaControllerGetPriority(lua_State* L)
{
    Ptr<PlaybackController> held;
    PlaybackController* controller = ControllerArgument(L, held);
    lua_settop(L, 0);
    if (controller != nullptr)
        lua_pushinteger(L, controller->mPriority);
    else
        lua_pushnil(L);
    return 1;
}

int luaControllerKill(lua_State* L)
{
    if (lua_isnil(L, 1))
    {
        lua_settop(L, 0);
        return 0;
    }
    return luaControllerAct<&PlaybackController::Kill>(L);
}

int luaControllerIsPlaying(lua_State* L)
{
    bool playing = false;
    if (!lua_isnil(L, 1))
    {
        Ptr<PlaybackController> held;
        PlaybackController* controller = ControllerArgument(L, held);
        playing = controller != nullptr && ControllerIsPlayingOrPending(*controller);
    }
    lua_settop(L, 0);
    lua_pushboolean(L, playing);
    return 1;
}

int luaControllerIsPaused(lua_State* L)
{
    Ptr<PlaybackController> held;
    PlaybackController* controller = ControllerArgument(L, held);
    lua_settop(L, 0);
    lua_pushboolean(L, controller != nullptr && controller->GetRoot()->IsPaused());
    return 1;
}

// A fade's eased mode is read only when the argument is given.
int32_t ControllerFadeModeArgument(lua_State* L, int index)
{
    return lua_gettop(L) >= index && LuaReadBool(L, index) ? 1 : 0;
}

// ControllerFadeIn and ControllerFadeOut: seconds, then the eased mode.
template <void (PlaybackController::*Fade)(float, int32_t)>
int luaControllerFade(lua_State* L)
{
    Ptr<PlaybackController> held;
    PlaybackController* controller = ControllerArgument(L, held);
    const float seconds = LuaReadNumber(L, 2);
    const int32_t mode = ControllerFadeModeArgument(L, 3);
    lua_settop(L, 0);
    if (controller != nullptr)
        (controller->*Fade)(seconds, mode);
    return 0;
}

int luaControllerFadeTo(lua_State* L)
{
    Ptr<PlaybackController> held;
    PlaybackController* controller = ControllerArgument(L, held);
    const float seconds = LuaReadNumber(L, 2);
    const float target = LuaReadNumber(L, 3);
    const bool pauseAtEnd = lua_gettop(L) >= 4 && LuaReadBool(L, 4);
    lua_settop(L, 0);
    if (controller != nullptr)
        controller->FadeTo(seconds, controller->mEffectiveContribution, target, pauseAtEnd, 0);
    return 0;
}

// Waits only inside a script thread, and only on a controller that plays or is about to: the thread
// resumes when the controller's end callbacks fire.
int TakeControllerWait(lua_State* L)
{
    Ptr<PlaybackController> held;
    PlaybackController* controller = ControllerArgument(L, held);
    lua_settop(L, 0);
    if (controller == nullptr || !ControllerIsPlayingOrPending(*controller) || GetCurrentScriptThread(L) == nullptr)
        return 0;
    WaitOnController(L, held);
    return kScriptYield;
}

int luaControllerWait(lua_State* L)
{
    return RunScriptWaitStep(L, &TakeControllerWait);
}

int luaControllerSetName(lua_State* L)
{
    Ptr<PlaybackController> held;
    PlaybackController* controller = ControllerArgument(L, held);
    String name;
    LuaReadText(L, 2, name);
    lua_settop(L, 0);
    if (controller != nullptr)
        controller->SetName(Symbol(name));
    return 0;
}

// The newest living controller of that name. A controller nothing holds any more is left to the
// next controller update, which deletes it: finding it would hand scripts a controller about to go.
int luaControllerFind(lua_State* L)
{
    String text;
    LuaReadText(L, 1, text);
    const Symbol name(text);
    lua_settop(L, 0);
    PlaybackController* found = nullptr;
    for (PlaybackController* c = PlaybackController::GetFirstController(); c != nullptr;
         c = PlaybackController::NextController(c))
    {
        if (c->mName == name && c->GetRefCount() > 0)
            found = c;
    }
    PushControllerResult(L, found);
    return 1;
}

int luaControllerSetScene(lua_State* L)
{
    Ptr<PlaybackController> held;
    PlaybackController* controller = ControllerArgument(L, held);
    Scene* scene = controller != nullptr ? GetSceneFromLua(L, 2) : nullptr;
    lua_settop(L, 0);
    if (controller != nullptr && scene != nullptr)
        controller->SetScene(scene);
    return 0;
}

int luaControllerGetChore(lua_State* L)
{
    Ptr<PlaybackController> held;
    PlaybackController* controller = ControllerArgument(L, held);
    lua_settop(L, 0);
    ChoreInst* instance = controller != nullptr ? controller->GetObjData<ChoreInst>(Symbol()) : nullptr;
    HandleObjectInfo* record = instance != nullptr ? instance->mhChore.GetHandleObjectInfo() : nullptr;
    if (record == nullptr)
    {
        lua_pushnil(L);
        return 1;
    }
    Ptr<ScriptObject> object = GetHandleScriptObject(record);
    if (!object)
        return 0;
    object->PushToLua(L);
    return 1;
}

int luaControllerGetParent(lua_State* L)
{
    Ptr<PlaybackController> held;
    PlaybackController* controller = ControllerArgument(L, held);
    const bool root = lua_gettop(L) < 2 || LuaReadBool(L, 2);
    lua_settop(L, 0);
    PlaybackController* parent = nullptr;
    if (controller != nullptr)
        parent = root ? controller->GetRoot() : controller->GetParent().Get();
    PushControllerResult(L, parent);
    return 1;
}

// In the order of the interface's list of the category.
const ScriptFunctionEntry kControllerScriptFunctionEntries[] = {
    {"ControllerGetParent", &luaControllerGetParent},
    {"ControllerGetChore", &luaControllerGetChore},
    {"ControllerSetScene", &luaControllerSetScene},
    {"ControllerGetPriority", &luaControllerGetPriority},
    {"ControllerSetPriority", &luaControllerSetNumber<&ControllerApplyPriority>},
    {"ControllerDrift", &luaControllerSetFlag<PlaybackController::eController_Drift>},
    {"ControllerFind", &luaControllerFind},
    {"ControllerSetName", &luaControllerSetName},
    {"ControllerSetLanguage", &luaControllerSetFlag<PlaybackController::eController_Voice>},
    {"ControllerSetAmbient", &luaControllerSetFlag<PlaybackController::eController_Ambient>},
    {"ControllerSetMusic", &luaControllerSetFlag<PlaybackController::eController_Music>},
    {"ControllerSetVoice", &luaControllerSetFlag<PlaybackController::eController_Voice, 1>},
    {"ControllerDisableTimeSync", &luaControllerSetFlag<PlaybackController::eController_TimeSyncDisabled>},
    {"ControllerSetContribution", &luaControllerSetNumber<&ControllerApplyContribution>},
    {"ControllerGetContribution", &luaControllerGetNumber<&ControllerReadContribution, false>},
    {"ControllerSetTimePercent", &luaControllerSetNumber<&ControllerApplyTimePercent>},
    {"ControllerSetTime", &luaControllerSetNumber<&ControllerApplyTime>},
    {"ControllerGetTime", &luaControllerGetNumber<&ControllerReadTime, false>},
    {"ControllerSetEndPause", &luaControllerSetFlag<PlaybackController::eController_EndPause>},
    {"ControllerSetMirrored", &luaControllerSetFlag<PlaybackController::eController_Mirrored>},
    {"ControllerSetLooping", &luaControllerSetFlag<PlaybackController::eController_Looping>},
    {"ControllerSetSoundVolume", &luaControllerSetNumber<&ControllerApplySoundVolume>},
    {"ControllerSetVolume", &luaControllerSetNumber<&ControllerApplyContribution, 1>},
    {"ControllerIsPaused", &luaControllerIsPaused},
    {"ControllerIsPlaying", &luaControllerIsPlaying},
    {"ControllerSetLength", &luaControllerSetNumber<&ControllerApplyLength>},
    {"ControllerGetLength", &luaControllerGetNumber<&ControllerReadLength, true>},
    {"ControllerKill", &luaControllerKill},
    {"ControllerSetTimeScale", &luaControllerSetNumber<&ControllerApplyTimeScale>},
    {"ControllerFadeTo", &luaControllerFadeTo},
    {"ControllerFadeOut", &luaControllerFade<&PlaybackController::FadeOut>},
    {"ControllerFadeIn", &luaControllerFade<&PlaybackController::FadeIn>},
    {"ControllerWait", &luaControllerWait},
    {"ControllerStop", &luaControllerAct<&PlaybackController::Stop>},
    {"ControllerPause", &luaControllerAct<&PlaybackController::Pause>},
    {"ControllerPlay", &luaControllerAct<&PlaybackController::Play>},
};

const ScriptFunctionCategory kControllerScriptFunctions = {
    17, nullptr, kControllerScriptFunctionEntries,
    static_cast<int32_t>(sizeof(kControllerScriptFunctionEntries) / sizeof(kControllerScriptFunctionEntries[0]))};
} // namespace

bool ContributeControllerScriptFunctions()
{
    return AddScriptFunctionContribution(kControllerScriptFunctions);
}

void RemoveControllerScriptFunctions()
{
    RemoveScriptFunctionContribution(kControllerScriptFunctions);
}
