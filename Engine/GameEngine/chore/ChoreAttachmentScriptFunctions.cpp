// The attachment part of the chores category. Every function finds the chore (argument 1) and its
// agent by name (argument 2) and does nothing without either.

#include "chore/ChoreAttachmentScriptFunctions.h"

#include "animation/KeyframedValueInstantiations.h"
#include "chore/Chore.h"
#include "chore/ChoreAgent.h"
#include "chore/ChoreResource.h"
#include "chore/ChoreScriptArguments.h"
#include "core/math/Quaternion.h"
#include "core/math/Transform.h"
#include "scene/agent/Agent.h"
#include "scene/agent/LocationInfo.h"
#include "scene/agent/Node.h"
#include "script/ScriptFunctionCategory.h"
#include "script/ScriptFunctionRegistration.h"
#include "script/lua/LuaArguments.h"
#include "script/lua/LuaRecords.h"

#include "lua.hpp"

namespace
{
constexpr float kDegreesToRadians = 0.017453292f;
constexpr int32_t kLocationValueKind = 5;
constexpr uint32_t kLocationMovesAgent = 0x400000;
constexpr uint32_t kTransientTarget = 0x100000;
constexpr uint32_t kRefreshBehaviour = 0x80000;

// The chore agent of arguments 1 and 2, or null.
ChoreAgent* AttachmentTarget(lua_State* L, Handle<Chore>& handle)
{
    return ChoreAgentFromLua(L, 2, ChoreFromLua(L, 1, handle));
}

int luaChoreGetAgentAttachment(lua_State* L)
{
    Handle<Chore> handle;
    ChoreAgent* agent = AttachmentTarget(L, handle);
    lua_settop(L, 0);
    if (agent == nullptr || !agent->mAttachment.mbDoAttach || agent->mAttachment.mAttachTo.empty())
    {
        lua_pushnil(L);
        return 1;
    }
    lua_createtable(L, 2, 0);
    lua_pushstring(L, agent->mAttachment.mAttachTo.c_str());
    lua_rawseti(L, -2, 1);
    lua_pushstring(L, agent->mAttachment.mAttachToNode.c_str());
    lua_rawseti(L, -2, 2);
    return 1;
}

String TextArgument(lua_State* L, int index)
{
    String text;
    LuaReadText(L, index, text);
    return text;
}

int luaChoreSetAttachmentAgent(lua_State* L)
{
    Handle<Chore> handle;
    ChoreAgent* agent = AttachmentTarget(L, handle);
    const String target = TextArgument(L, 3);
    const String node = TextArgument(L, 4);
    lua_settop(L, 0);
    if (agent == nullptr)
        return 0;
    agent->mAttachment.mbDoAttach = !target.empty();
    agent->mAttachment.mAttachTo = target;
    agent->mAttachment.mAttachToNode = node;
    return 0;
}

int luaChoreSetAttachmentPosition(lua_State* L)
{
    Handle<Chore> handle;
    ChoreAgent* agent = AttachmentTarget(L, handle);
    const Vector3 position(LuaReadNumber(L, 3), LuaReadNumber(L, 4), LuaReadNumber(L, 5));
    lua_settop(L, 0);
    if (agent != nullptr)
        agent->mAttachment.mAttachPos = position;
    return 0;
}

int luaChoreSetAttachmentRotation(lua_State* L)
{
    Handle<Chore> handle;
    ChoreAgent* agent = AttachmentTarget(L, handle);
    const float x = LuaReadNumber(L, 3) * kDegreesToRadians;
    const float y = LuaReadNumber(L, 4) * kDegreesToRadians;
    const float z = LuaReadNumber(L, 5) * kDegreesToRadians;
    lua_settop(L, 0);
    if (agent != nullptr)
        QuaternionFromEuler(agent->mAttachment.mAttachQuat, x, y, z);
    return 0;
}

int luaChoreSetAttachmentQuaternion(lua_State* L)
{
    Handle<Chore> handle;
    ChoreAgent* agent = AttachmentTarget(L, handle);
    Quaternion rotation(LuaReadNumber(L, 3), LuaReadNumber(L, 4), LuaReadNumber(L, 5), LuaReadNumber(L, 6));
    lua_settop(L, 0);
    if (agent == nullptr)
        return 0;
    rotation.Normalize();
    agent->mAttachment.mAttachQuat = rotation;
    return 0;
}

// Argument 3 as a boolean into one flag of the chore agent's attachment.
int SetAttachmentFlag(lua_State* L, bool ChoreAgent::Attachment::*flag)
{
    Handle<Chore> handle;
    ChoreAgent* agent = AttachmentTarget(L, handle);
    const bool on = lua_toboolean(L, 3) != 0;
    lua_settop(L, 0);
    if (agent != nullptr)
        agent->mAttachment.*flag = on;
    return 0;
}

int luaChoreSetAttachmentPreserveWorldPos(lua_State* L)
{
    return SetAttachmentFlag(L, &ChoreAgent::Attachment::mbAttachPreserveWorldPos);
}

int luaChoreSetAttachmentLeaveAttached(lua_State* L)
{
    return SetAttachmentFlag(L, &ChoreAgent::Attachment::mbLeaveAttachedWhenComplete);
}

// The agent resource's "Scene: Location Info" track, made (kind 5, moving the agent, behaviour by
// the flag) when the control animation has none; null when another value holds the name.
KeyframedValue<LocationInfo>* LocationTrack(ChoreResource& resource, bool transient)
{
    static const Symbol sName("Scene: Location Info");
    Animation& control = resource.GetControlAnimation();
    if (AnimationValueInterfaceBase* found = control.FindValue(sName, nullptr, 0, 0))
        return found->GetMetaClassDescription() == GetMetaClassDescription<KeyframedValue<LocationInfo>>()
                   ? static_cast<KeyframedValue<LocationInfo>*>(found)
                   : nullptr;
    auto* track = new KeyframedValue<LocationInfo>();
    if (track == nullptr)
        return nullptr;
    track->SetMixFlags(kLocationValueKind);
    track->mFlags.Set(kLocationMovesAgent | (transient ? kTransientTarget : kRefreshBehaviour));
    track->mName = sName;
    control.mValues.Push(Ptr<AnimationValueInterfaceBase>(track));
    return track;
}

int luaChoreAddAttachmentKey(lua_State* L)
{
    const int count = lua_gettop(L);
    Handle<Chore> handle;
    ChoreAgent* choreAgent = AttachmentTarget(L, handle);
    const float time = LuaReadNumber(L, 3);
    const String target = TextArgument(L, 4);
    const Symbol node = Symbol(TextArgument(L, 5).c_str());
    const TangentMode mode = count >= 6 ? static_cast<TangentMode>(GetEnumFromLuaNumber(L, 6)) : eTangentStepped;
    const bool transient = count >= 7 && lua_toboolean(L, 7) != 0;
    bool placed = false;
    Transform given;
    if (count >= 9)
    {
        placed = GetVector3FromLuaCopy(L, 8, given.mTrans);
        placed = GetQuaternionFromLua(L, 9, given.mRot) && placed;
    }
    lua_settop(L, 0);
    if (choreAgent == nullptr)
        return 0;
    Agent* live = Agent::FindAgent(Symbol(choreAgent->mAgentName.c_str()));
    ChoreResource* resource = choreAgent->GetAgentResource();
    KeyframedValue<LocationInfo>* track = resource != nullptr ? LocationTrack(*resource, transient) : nullptr;
    if (track == nullptr)
        return 0;
    const Transform transform = placed ? given : live != nullptr ? live->GetWorldTransform() : Transform();
    LocationInfo info;
    if (target.empty())
        info.mInitialLocalTransform = transform;
    else
    {
        info.mAttachmentAgent = target;
        info.mAttachmentNode = node;
        Node* attached = info.GetAttachedNode(live != nullptr ? live->GetScene() : nullptr);
        info.mInitialLocalTransform =
            attached != nullptr ? Transform::Relative(transform, attached->GetGlobalTransform()) : Transform();
    }
    track->AddSample(time, info, mode);
    return 0;
}

// In the order of the interface's list of the chores category.
const ScriptFunctionEntry kChoreAttachmentScriptFunctionEntries[] = {
    {"ChoreAddAttachmentKey", &luaChoreAddAttachmentKey},
    {"ChoreSetAttachmentLeaveAttached", &luaChoreSetAttachmentLeaveAttached},
    {"ChoreSetAttachmentPreserveWorldPos", &luaChoreSetAttachmentPreserveWorldPos},
    {"ChoreSetAttachmentQuaternion", &luaChoreSetAttachmentQuaternion},
    {"ChoreSetAttachmentRotation", &luaChoreSetAttachmentRotation},
    {"ChoreSetAttachmentPosition", &luaChoreSetAttachmentPosition},
    {"ChoreSetAttachmentAgent", &luaChoreSetAttachmentAgent},
    {"ChoreGetAgentAttachment", &luaChoreGetAgentAttachment},
};

const ScriptFunctionCategory kChoreAttachmentScriptFunctions = {
    11, nullptr, kChoreAttachmentScriptFunctionEntries,
    static_cast<int32_t>(sizeof(kChoreAttachmentScriptFunctionEntries) /
                         sizeof(kChoreAttachmentScriptFunctionEntries[0]))};
} // namespace

void ContributeChoreAttachmentScriptFunctions()
{
    AddScriptFunctionContribution(kChoreAttachmentScriptFunctions);
}

void RemoveChoreAttachmentScriptFunctions()
{
    RemoveScriptFunctionContribution(kChoreAttachmentScriptFunctions);
}
