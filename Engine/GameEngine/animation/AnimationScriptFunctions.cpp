// Animations from scripts. An animation argument is a name (to which "anm" is added when it has
// none), a Symbol or a resource's script object, loaded on demand; an animation that cannot be had
// gives the function's empty result without a message. Agents are named as every agent argument is.

#include "animation/AnimationScriptFunctions.h"

#include "animation/Animation.h"
#include "animation/AnimationManager.h"
#include "animation/LuaAnimatedValue.h"
#include "core/object/Ptr.h"
#include "playback/PlaybackController.h"
#include "resources/Handle.h"
#include "resources/HandleObjectInfo.h"
#include "scene/agent/Agent.h"
#include "scene/functions/AgentScriptArguments.h"
#include "script/ScriptFunctionCategory.h"
#include "script/ScriptFunctionRegistration.h"
#include "script/host/ScriptError.h"
#include "script/host/ScriptThread.h"
#include "script/host/ScriptYield.h"
#include "script/lua/LuaArguments.h"
#include "script/lua/LuaResourceArguments.h"
#include "script/lua/LuaValueConversion.h"

#include "lua.hpp"

#include <new>

bool IsAnimationInLiveUse(const Animation& animation)
{
    const HandleObjectInfo* record = animation.GetHandleObjectInfo();
    return record != nullptr && record->GetLockCount() > 0;
}

namespace
{

// The animation of an argument when it can be had (loaded now when needed), else null.
Animation* AnimationArgument(lua_State* L, int index, Handle<Animation>& handle)
{
    GetHandleFromLua(handle, L, index);
    return handle.GetObject();
}

// How one play function reads its optional arguments and when it sets the mode bits. An argument
// position of 0 means the function has no such argument; a minimum count says how many arguments
// must be given for it to be read (the wait reads its priority only with exactly three).
struct AnimationPlayRecipe
{
    int mPriorityArgument;
    bool mPriorityOnlyWithExactCount;
    int mLoopingArgument;
    int mMirroredArgument;
    // Bits set after naming the controller, before it plays, whatever the arguments say.
    uint32_t mAlwaysBeforePlay;
    // Whether the argument bits go on before the controller is named (else after naming).
    bool mArgumentBitsFirst;
    // Bits set once the controller plays.
    uint32_t mAfterPlay;
    bool mWaits;
};

constexpr AnimationPlayRecipe kPlayAnimationRecipe{3, false, 4, 5, 0, true, 0, false};
constexpr AnimationPlayRecipe kPlayLoopingRecipe{0,    false, 0, 3, 0, false, PlaybackController::eController_Looping,
                                                 false};
constexpr AnimationPlayRecipe kPlayMirroredRecipe{0,     false, 3,    0, PlaybackController::eController_Mirrored,
                                                  false, 0,     false};
constexpr AnimationPlayRecipe kPlayAndWaitRecipe{3, true, 0, 0, 0, true, 0, true};

bool ArgumentGiven(int count, int position)
{
    return position > 0 && count >= position;
}

// The agent's one animation manager, made and attached when it has none, with its agent set.
AnimationManager* ManagerOf(Agent* agent)
{
    AnimationManager* manager = AnimationManager::GetOrCreate(agent);
    if (manager != nullptr)
        manager->SetAgent(agent);
    return manager;
}

int PushNothingPlayed(lua_State* L)
{
    lua_pushnil(L);
    return 1;
}

int PlayWithRecipe(lua_State* L, const AnimationPlayRecipe& recipe)
{
    const int count = lua_gettop(L);
    Agent* agent = GetAgentFromLua(L, 1);
    Handle<Animation> handle;
    Animation* animation = AnimationArgument(L, 2, handle);
    int32_t priority = 0;
    if (ArgumentGiven(count, recipe.mPriorityArgument) &&
        (!recipe.mPriorityOnlyWithExactCount || count == recipe.mPriorityArgument))
        priority = LuaReadInt(L, recipe.mPriorityArgument);
    uint32_t argumentBits = 0;
    if (ArgumentGiven(count, recipe.mLoopingArgument) && LuaReadBool(L, recipe.mLoopingArgument))
        argumentBits |= PlaybackController::eController_Looping;
    if (ArgumentGiven(count, recipe.mMirroredArgument) && LuaReadBool(L, recipe.mMirroredArgument))
        argumentBits |= PlaybackController::eController_Mirrored;
    lua_settop(L, 0);
    if (agent == nullptr || animation == nullptr)
        return PushNothingPlayed(L);
    AnimationManager* manager = ManagerOf(agent);
    Ptr<PlaybackController> controller(PlaybackController::New());
    if (manager == nullptr || controller.Get() == nullptr)
        return PushNothingPlayed(L);
    controller->SetLength(animation->mLength);
    controller->SetPriority(priority);
    if (recipe.mArgumentBitsFirst)
        controller->mFlags.Set(argumentBits);
    manager->ApplyAnimation(controller, animation, AnimationManager::eApply_All, Handle<TransitionMap>());
    controller->SetName(animation->mName);
    if (!recipe.mArgumentBitsFirst)
        controller->mFlags.Set(argumentBits);
    controller->mFlags.Set(recipe.mAlwaysBeforePlay);
    controller->Play();
    controller->mFlags.Set(recipe.mAfterPlay);
    if (recipe.mWaits)
    {
        ScriptThread* thread = GetCurrentScriptThread(L);
        if (thread == nullptr)
            return 0;
        thread->WaitOnController(controller);
        return kScriptYield;
    }
    ToLua(L, controller.Get(), GetMetaClassDescription<PlaybackController>());
    return 1;
}

int luaPlayAnimation(lua_State* L)
{
    return PlayWithRecipe(L, kPlayAnimationRecipe);
}

int luaPlayAnimationLooping(lua_State* L)
{
    return PlayWithRecipe(L, kPlayLoopingRecipe);
}

int luaPlayAnimationMirrored(lua_State* L)
{
    return PlayWithRecipe(L, kPlayMirroredRecipe);
}

// The handles and the controller are held only inside the step: the yield leaves by a long jump.
int TakePlayAnimationWait(lua_State* L)
{
    return PlayWithRecipe(L, kPlayAndWaitRecipe);
}

int luaPlayAnimationAndWait(lua_State* L)
{
    return RunScriptWaitStep(L, &TakePlayAnimationWait);
}

int luaAnimationCreate(lua_State* L)
{
    lua_settop(L, 0);
    lua_pushboolean(L, 0);
    return 1;
}

int luaAnimationGetName(lua_State* L)
{
    Handle<Animation> handle;
    Animation* animation = AnimationArgument(L, 1, handle);
    lua_settop(L, 0);
    if (animation == nullptr)
        lua_pushnil(L);
    else
        PushSymbol(L, animation->mName);
    return 1;
}

int luaAnimationGetLength(lua_State* L)
{
    Handle<Animation> handle;
    Animation* animation = AnimationArgument(L, 1, handle);
    lua_settop(L, 0);
    lua_pushnumber(L, animation != nullptr ? animation->mLength : 0.0f);
    return 1;
}

int luaAnimationClear(lua_State* L)
{
    Handle<Animation> handle;
    Animation* animation = AnimationArgument(L, 1, handle);
    lua_settop(L, 0);
    bool cleared = false;
    if (animation != nullptr && IsAnimationInLiveUse(*animation))
        LogScriptError(L, "AnimationClear: %s is playing; its values stay", animation->mName.AsString());
    else if (animation != nullptr)
    {
        animation->ReleaseValues();
        cleared = true;
    }
    lua_pushboolean(L, cleared);
    return 1;
}

int luaAnimationAddLuaEntry(lua_State* L)
{
    Handle<Animation> handle;
    Animation* animation = AnimationArgument(L, 1, handle);
    // Without an animation to append to, the table is not bound at all (the answer stays true).
    if (animation != nullptr)
    {
        auto* value = new (std::nothrow) LuaAnimatedValueBase();
        if (value != nullptr)
        {
            value->InitFromTable(L, 2);
            animation->mValues.Push(Ptr<AnimationValueInterfaceBase>(value));
        }
    }
    lua_settop(L, 0);
    lua_pushboolean(L, 1);
    return 1;
}

// In the order of the interface's list of the animations category.
const ScriptFunctionEntry kAnimationScriptFunctionEntries[] = {
    {"AnimationAddLuaEntry", &luaAnimationAddLuaEntry}, {"PlayAnimationMirrored", &luaPlayAnimationMirrored},
    {"PlayAnimationLooping", &luaPlayAnimationLooping}, {"PlayAnimation", &luaPlayAnimation},
    {"PlayAnimationAndWait", &luaPlayAnimationAndWait}, {"AnimationClear", &luaAnimationClear},
    {"AnimationGetLength", &luaAnimationGetLength},     {"AnimationGetName", &luaAnimationGetName},
    {"AnimationCreate", &luaAnimationCreate},
};

const ScriptFunctionCategory kAnimationScriptFunctions = {
    4, nullptr, kAnimationScriptFunctionEntries,
    static_cast<int32_t>(sizeof(kAnimationScriptFunctionEntries) / sizeof(kAnimationScriptFunctionEntries[0]))};

} // namespace

bool ContributeAnimationScriptFunctions()
{
    // A second start (the contribution is still there) is no failure.
    AddScriptFunctionContribution(kAnimationScriptFunctions);
    return true;
}

void RemoveAnimationScriptFunctions()
{
    RemoveScriptFunctionContribution(kAnimationScriptFunctions);
}
