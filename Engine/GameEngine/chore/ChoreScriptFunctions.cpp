// Chores from scripts. A function without a chore, a chore agent, a resource or a value gives its
// empty result without a message. Played chores come back as their playback controllers, which the
// chore instance holds until they stop.

#include "chore/ChoreScriptFunctions.h"

#include "animation/KeyframedValueInterface.h"
#include "chore/Chore.h"
#include "chore/ChoreAgent.h"
#include "chore/ChoreAttachmentScriptFunctions.h"
#include "chore/ChoreInst.h"
#include "chore/ChoreResource.h"
#include "chore/ChoreScriptArguments.h"
#include "chore/functions/CameraChoreScriptFunctions.h"
#include "core/math/Transform.h"
#include "meta/MetaClassDescription.h"
#include "meta/MetaOperations.h"
#include "playback/PlaybackController.h"
#include "scene/agent/Agent.h"
#include "scene/functions/AgentScriptArguments.h"
#include "script/ScriptFunctionCategory.h"
#include "script/ScriptFunctionRegistration.h"
#include "script/host/ScriptError.h"
#include "script/host/ScriptManagerState.h"
#include "script/host/ScriptThread.h"
#include "script/host/ScriptYield.h"
#include "script/lua/LuaArguments.h"
#include "script/lua/LuaResourceArguments.h"
#include "script/lua/LuaValueConversion.h"
#include "skeleton/LookAtForcedConstraint.h"
#include "sound/SoundData.h"

#include "lua.hpp"

#include <vector>

Chore* ChoreFromLua(lua_State* L, int index, Handle<Chore>& handle)
{
    GetHandleFromLua(handle, L, index);
    if (handle.GetTypeDescription() != GetMetaClassDescription<Chore>())
        return nullptr;
    return handle.GetObject();
}

ChoreAgent* ChoreAgentFromLua(lua_State* L, int index, const Chore* chore)
{
    String name;
    if (chore == nullptr || !LuaReadText(L, index, name))
        return nullptr;
    return chore->GetAgent(chore->FindAgentIndex(Symbol(name.c_str())));
}

bool RefuseEditWhileInUse(lua_State* L, const Chore& chore, const char* function)
{
    const int32_t live = ChoreInst::CountLiveInstancesOf(chore);
    if (live <= 0)
        return false;
    LogScriptError(L, "%s: %s is playing (%d instances); it stays as it is", function, chore.mName.c_str(),
                   static_cast<int>(live));
    return true;
}

namespace
{
constexpr int32_t kChoreDefaultPriority = 100;
constexpr int32_t kPauseAndKillPriority = 9999999;

// Remap pairs from argument `first` on: chore agent name, then agent name, while both are given.
Map<String, String> RemapPairs(lua_State* L, int first)
{
    Map<String, String> remap;
    const int count = lua_gettop(L);
    for (int i = first; i + 1 <= count; i += 2)
    {
        const char* from = lua_tolstring(L, i, nullptr);
        const char* to = lua_tolstring(L, i + 1, nullptr);
        remap[String(from != nullptr ? from : "")] = String(to != nullptr ? to : "");
    }
    return remap;
}

// A new controller playing the chore's instance (nothing without a chore or without memory).
Ptr<PlaybackController> StartChore(Chore& chore, int32_t priority, const Map<String, String>& remap)
{
    Ptr<PlaybackController> controller(PlaybackController::New());
    if (!controller)
        return controller;
    Ptr<ChoreInst> inst;
    chore.CreateInstance(inst, nullptr, priority, remap.empty() ? nullptr : &remap, controller);
    if (!inst)
        return Ptr<PlaybackController>();
    return controller;
}

// Steps shared by ChorePlay and ChorePlayAndWait: the chore, its priority (100 when not given) and
// the remap pairs read, the stack cleared, the chore started playing, not looping; null when
// nothing plays (no chore).
Ptr<PlaybackController> PlayFromArguments(lua_State* L)
{
    Handle<Chore> handle;
    Chore* chore = ChoreFromLua(L, 1, handle);
    const int32_t priority = lua_gettop(L) < 2 ? kChoreDefaultPriority : LuaReadInt(L, 2);
    const Map<String, String> remap = RemapPairs(L, 3);
    lua_settop(L, 0);
    if (chore == nullptr)
        return Ptr<PlaybackController>();
    Ptr<PlaybackController> controller = StartChore(*chore, priority, remap);
    if (!controller)
        return controller;
    controller->Play();
    controller->mFlags.Clear(PlaybackController::eController_Looping);
    return controller;
}

int luaChorePlay(lua_State* L)
{
    Ptr<PlaybackController> controller = PlayFromArguments(L);
    if (!controller)
    {
        lua_pushnil(L);
        return 1;
    }
    ToLua(L, controller.Get(), GetMetaClassDescription<PlaybackController>());
    return 1;
}

// The controller is held only inside the step: the yield leaves by a long jump.
int TakeChorePlayWait(lua_State* L)
{
    Ptr<PlaybackController> controller = PlayFromArguments(L);
    ScriptThread* thread = controller ? GetCurrentScriptThread(L) : nullptr;
    if (thread == nullptr)
        return 0;
    thread->WaitOnController(controller);
    return kScriptYield;
}

int luaChorePlayAndWait(lua_State* L)
{
    return RunScriptWaitStep(L, &TakeChorePlayWait);
}

int luaChoreGoToPauseAndKill(lua_State* L)
{
    Handle<Chore> handle;
    Chore* chore = ChoreFromLua(L, 1, handle);
    const float time = LuaReadNumber(L, 2);
    const Map<String, String> remap = RemapPairs(L, 3);
    lua_settop(L, 0);
    if (chore == nullptr)
        return 0;
    Ptr<PlaybackController> controller = StartChore(*chore, kPauseAndKillPriority, remap);
    if (!controller)
        return 0;
    controller->SetActive(true);
    controller->SetTime(time);
    controller->Play();
    controller->mFlags.Set(PlaybackController::eController_EndReached);
    return 0;
}

int luaChoreSetAgentRemap(lua_State* L)
{
    const bool even = lua_gettop(L) % 2 == 0;
    const Map<String, String> remap = even ? RemapPairs(L, 1) : Map<String, String>();
    lua_settop(L, 0);
    SetChoreAgentRemap(remap);
    return 0;
}

// The agents' names into a new table, keyed from `firstKey` on.
int PushAgentNames(lua_State* L, int firstKey)
{
    Handle<Chore> handle;
    Chore* chore = ChoreFromLua(L, 1, handle);
    lua_settop(L, 0);
    if (chore == nullptr)
    {
        lua_pushnil(L);
        return 1;
    }
    lua_createtable(L, chore->GetNumAgents(), 0);
    for (int32_t i = 0; i < chore->GetNumAgents(); ++i)
    {
        const ChoreAgent* agent = chore->GetAgent(i);
        lua_pushinteger(L, firstKey + i);
        lua_pushstring(L, agent != nullptr ? agent->mAgentName.c_str() : "");
        lua_settable(L, -3);
    }
    return 1;
}

int luaChoreGetAgents(lua_State* L)
{
    return PushAgentNames(L, 0);
}

int luaChoreGetAgentNames(lua_State* L)
{
    return PushAgentNames(L, 1);
}

int luaChoreGetLength(lua_State* L)
{
    Handle<Chore> handle;
    Chore* chore = ChoreFromLua(L, 1, handle);
    lua_settop(L, 0);
    lua_pushnumber(L, chore != nullptr ? chore->mLength : 0.0f);
    return 1;
}

int luaChoreSetLength(lua_State* L)
{
    Handle<Chore> handle;
    Chore* chore = ChoreFromLua(L, 1, handle);
    const float length = LuaReadNumber(L, 2);
    lua_settop(L, 0);
    if (chore != nullptr)
        chore->SetLength(length);
    lua_pushboolean(L, chore != nullptr);
    return 1;
}

int PushChoreFlag(lua_State* L, uint32_t bit)
{
    Handle<Chore> handle;
    Chore* chore = ChoreFromLua(L, 1, handle);
    lua_settop(L, 0);
    lua_pushboolean(L, chore != nullptr && chore->mFlags.Test(bit));
    return 1;
}

int luaChoreGetResetNavCamsOnExit(lua_State* L)
{
    return PushChoreFlag(L, Chore::eFlag_ResetNavCamsOnExit);
}

int luaChoreGetBackgroundFade(lua_State* L)
{
    return PushChoreFlag(L, Chore::eFlag_BackgroundFade);
}

int luaChoreGetBackgroundLoop(lua_State* L)
{
    return PushChoreFlag(L, Chore::eFlag_BackgroundLoop);
}

int luaChoreGetEndPause(lua_State* L)
{
    return PushChoreFlag(L, Chore::eFlag_EndPause);
}

// The resource object of a related chore: nil when there is none, no result when its record gives
// no script object.
int PushRelatedChore(lua_State* L, Chore* (Chore::*related)())
{
    Handle<Chore> handle;
    Chore* chore = ChoreFromLua(L, 1, handle);
    lua_settop(L, 0);
    Chore* found = chore != nullptr ? (chore->*related)() : nullptr;
    if (found == nullptr)
    {
        lua_pushnil(L);
        return 1;
    }
    const Handle<Chore> own = found->GetHandle();
    if (!GetHandleScriptObject(own))
        return 0;
    PushHandle(L, own);
    return 1;
}

int luaChoreGetBaseChore(lua_State* L)
{
    return PushRelatedChore(L, &Chore::GetBaseChore);
}

int luaChoreGetMasterCut(lua_State* L)
{
    return PushRelatedChore(L, &Chore::GetMasterCut);
}

int luaChoreGetCut(lua_State* L)
{
    Handle<Chore> handle;
    ChoreFromLua(L, 1, handle);
    GetSymbolFromLua(L, 2);
    lua_settop(L, 0);
    lua_pushnil(L);
    return 1;
}

int luaChoreRemoveAgent(lua_State* L)
{
    Handle<Chore> handle;
    Chore* chore = ChoreFromLua(L, 1, handle);
    String name;
    LuaReadText(L, 2, name);
    lua_settop(L, 0);
    const int32_t index = chore != nullptr ? chore->FindAgentIndex(Symbol(name.c_str())) : -1;
    const bool removed = index >= 0 && !RefuseEditWhileInUse(L, *chore, "ChoreRemoveAgent");
    if (removed)
        chore->RemoveAgent(index);
    lua_pushboolean(L, removed);
    return 1;
}

// The keyframed value of the control animation named `name`, or null.
KeyframedValueInterface* KeyframedControlValue(ChoreResource& resource, const Symbol& name)
{
    AnimationValueInterfaceBase* value = resource.GetControlAnimation().FindValue(name, nullptr, 0, 0);
    return dynamic_cast<KeyframedValueInterface*>(value);
}

int luaChoreGetPropertyKeysAsStrings(lua_State* L)
{
    Handle<Chore> handle;
    Chore* chore = ChoreFromLua(L, 1, handle);
    ChoreAgent* agent = ChoreAgentFromLua(L, 2, chore);
    String key;
    LuaReadText(L, 3, key);
    lua_settop(L, 0);
    ChoreResource* resource = agent != nullptr ? agent->GetAgentResource() : nullptr;
    KeyframedValueInterface* value =
        resource != nullptr ? KeyframedControlValue(*resource, Symbol(key.c_str())) : nullptr;
    const int32_t keys = value != nullptr ? value->GetNumKeys() : 0;
    if (keys <= 0)
    {
        lua_pushnil(L);
        return 1;
    }
    lua_createtable(L, keys * 3, 0);
    int position = 0;
    MetaClassDescription* valueType = value->GetValueClassDescription();
    for (int32_t i = 0; i < keys; ++i)
    {
        String text;
        if (PerformMetaOperation(value->GetSampleValuePtr(i), valueType, nullptr, eMetaOpId_ToString, nullptr, &text) !=
            eMetaOp_Succeed)
            continue;
        lua_pushnumber(L, value->GetSampleTime(i));
        lua_rawseti(L, -2, ++position);
        lua_pushinteger(L, value->GetSampleTangentMode(i));
        lua_rawseti(L, -2, ++position);
        lua_pushstring(L, text.c_str());
        lua_rawseti(L, -2, ++position);
    }
    if (position == 0)
    {
        lua_pop(L, 1);
        lua_pushnil(L);
    }
    return 1;
}

constexpr int32_t kAgentTransformKind = 4;

int luaChoreGetBlockingKeysTable(lua_State* L)
{
    Handle<Chore> handle;
    Chore* chore = ChoreFromLua(L, 1, handle);
    ChoreAgent* agent = ChoreAgentFromLua(L, 2, chore);
    lua_settop(L, 0);
    ChoreResource* blocking = agent != nullptr ? agent->GetBlockingResource(true) : nullptr;
    if (blocking == nullptr)
    {
        lua_pushnil(L);
        return 1;
    }
    int position = 0;
    Animation& control = blocking->GetControlAnimation();
    for (int32_t v = 0; v < control.mValues.GetSize(); ++v)
    {
        AnimationValueInterfaceBase* value = control.mValues[v].Get();
        auto* keyed = dynamic_cast<KeyframedValueInterface*>(value);
        if (value == nullptr || keyed == nullptr || value->GetValueKind() != kAgentTransformKind ||
            keyed->GetValueClassDescription() != GetMetaClassDescription<Transform>())
            continue;
        lua_newtable(L);
        for (int32_t i = 0; i < keyed->GetNumKeys(); ++i)
        {
            const auto* transform = static_cast<const Transform*>(keyed->GetSampleValuePtr(i));
            const float entries[] = {keyed->GetSampleTime(i), static_cast<float>(keyed->GetSampleTangentMode(i)),
                                     transform->mTrans.x,     transform->mTrans.y,
                                     transform->mTrans.z,     transform->mRot.x,
                                     transform->mRot.y,       transform->mRot.z,
                                     transform->mRot.w};
            for (float entry : entries)
            {
                lua_pushnumber(L, entry);
                lua_rawseti(L, -2, ++position);
            }
        }
    }
    if (position == 0)
        lua_pushnil(L);
    return lua_gettop(L);
}

int luaChoreResourceRemoveAnimatedValue(lua_State* L)
{
    Handle<Chore> handle;
    Chore* chore = ChoreFromLua(L, 1, handle);
    const int32_t index = LuaReadInt(L, 2);
    String name;
    LuaReadText(L, 3, name);
    lua_settop(L, 0);
    ChoreResource* resource = chore != nullptr ? chore->GetResource(index) : nullptr;
    if (resource == nullptr)
        return 0;
    Animation& control = resource->GetControlAnimation();
    const Symbol symbol(name.c_str());
    for (int32_t i = 0; i < control.mValues.GetSize(); ++i)
    {
        if (control.mValues[i] && control.mValues[i]->mName == symbol)
        {
            if (RefuseEditWhileInUse(L, *chore, "ChoreResourceRemoveAnimatedValue"))
                return 0;
            Ptr<AnimationValueInterfaceBase> value = control.mValues[i];
            control.RemoveValue(value);
            return 0;
        }
    }
    return 0;
}

int luaChoreAgentEnableRandomSFX(lua_State* L)
{
    Handle<Chore> handle;
    Chore* chore = ChoreFromLua(L, 1, handle);
    Agent* agent = GetAgentFromLua(L, 2);
    lua_settop(L, 0);
    if (chore == nullptr || agent == nullptr)
        return 0;
    ChoreAgent* choreAgent = chore->GetAgent(chore->FindAgentIndex(Symbol(agent->GetName().c_str())));
    if (choreAgent == nullptr)
        return 0;
    std::vector<ChoreResource*> sounds;
    for (int32_t position = 0; position < choreAgent->GetNumResources(); ++position)
        if (ChoreResource* resource = chore->GetResource(choreAgent->GetResourceIndex(position));
            resource != nullptr &&
            resource->GetObjectHandle().GetTypeDescription() == GetMetaClassDescription<SoundData>())
            sounds.push_back(resource);
    const uint32_t drawn = GetScriptRandomGenerator().Next();
    if (sounds.empty())
        return 0;
    const size_t chosen = drawn % sounds.size();
    for (size_t i = 0; i < sounds.size(); ++i)
        sounds[i]->SetEnabled(i == chosen);
    return 0;
}

int luaChoreForceLookAtConstraint(lua_State* L)
{
    Agent* agent = GetAgentFromLua(L, 1);
    const Symbol controllerName = GetSymbolFromLua(L, 2);
    const Symbol valueName = GetSymbolFromLua(L, 3);
    const int32_t index = LuaReadInt(L, 4);
    lua_settop(L, 0);
    ForceLookAtConstraint(agent, controllerName, valueName, index);
    return 0;
}

// In the order of the interface's list of the chores category (the attachment functions are the
// category's other part).
const ScriptFunctionEntry kChoreScriptFunctionEntries[] = {
    {"ChoreGoToPauseAndKill", &luaChoreGoToPauseAndKill},
    {"ChoreGetCut", &luaChoreGetCut},
    {"ChoreGetMasterCut", &luaChoreGetMasterCut},
    {"ChoreGetBaseChore", &luaChoreGetBaseChore},
    {"ChoreGetEndPause", &luaChoreGetEndPause},
    {"ChoreGetBackgroundLoop", &luaChoreGetBackgroundLoop},
    {"ChoreGetBackgroundFade", &luaChoreGetBackgroundFade},
    {"ChoreGetResetNavCamsOnExit", &luaChoreGetResetNavCamsOnExit},
    {"ChoreForceLookAtConstraint", &luaChoreForceLookAtConstraint},
    {"ChoreAgentEnableRandomSFX", &luaChoreAgentEnableRandomSFX},
    {"ChoreResourceRemoveAnimatedValue", &luaChoreResourceRemoveAnimatedValue},
    {"ChoreRemoveAgent", &luaChoreRemoveAgent},
    {"ChoreGetBlockingKeysTable", &luaChoreGetBlockingKeysTable},
    {"ChoreGetPropertyKeysAsStrings", &luaChoreGetPropertyKeysAsStrings},
    {"ChoreSetLength", &luaChoreSetLength},
    {"ChoreGetLength", &luaChoreGetLength},
    {"ChoreGetAgentNames", &luaChoreGetAgentNames},
    {"ChoreGetAgents", &luaChoreGetAgents},
    {"ChorePlayAndWait", &luaChorePlayAndWait},
    {"ChoreSetAgentRemap", &luaChoreSetAgentRemap},
    {"ChorePlay", &luaChorePlay},
};

const ScriptFunctionCategory kChoreScriptFunctions = {
    11, nullptr, kChoreScriptFunctionEntries,
    static_cast<int32_t>(sizeof(kChoreScriptFunctionEntries) / sizeof(kChoreScriptFunctionEntries[0]))};
} // namespace

bool ContributeChoreScriptFunctions()
{
    // A second start (the contribution is still there) is no failure.
    AddScriptFunctionContribution(kChoreScriptFunctions);
    ContributeChoreAttachmentScriptFunctions();
    ContributeCameraChoreScriptFunctions();
    return true;
}

void RemoveChoreScriptFunctions()
{
    RemoveCameraChoreScriptFunctions();
    RemoveChoreAttachmentScriptFunctions();
    RemoveScriptFunctionContribution(kChoreScriptFunctions);
    ClearChoreAgentRemap();
}
