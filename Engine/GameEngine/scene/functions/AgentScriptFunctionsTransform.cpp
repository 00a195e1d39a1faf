// Where agents stand and how they are turned, from scripts: the local transform of an agent's node
// (or of one of its skeleton's joints), its world transform, directions and conversions between the
// agent's frame and the world, and small steering helpers. Angles cross the script boundary in
// degrees. Local writes are refused while the node has static listeners; every write that happens
// invalidates the node's world transform.

#include "scene/functions/AgentScriptFunctions.h"

#include "core/math/Quaternion.h"
#include "core/math/Vector3.h"
#include "core/thread/FrameTimer.h"
#include "scene/agent/Agent.h"
#include "scene/agent/Node.h"
#include "scene/functions/AgentScriptArguments.h"
#include "script/ScriptFunctionCategory.h"
#include "script/ScriptFunctionRegistration.h"
#include "script/host/ScriptError.h"
#include "script/lua/LuaArguments.h"
#include "script/lua/LuaRecords.h"

#include "lua.hpp"

#include <cmath>

namespace
{
constexpr float kTransformDegreesToRadians = 0.017453292f;
constexpr float kTransformRadiansToDegrees = 57.295776f;
const Vector3 kAgentForwardAxis(0.0f, 0.0f, 1.0f);
const Vector3 kAgentRightAxis(-1.0f, 0.0f, 0.0f);

AgentJointNodeLookup& JointNodeLookupSlot()
{
    static AgentJointNodeLookup sLookup = nullptr;
    return sLookup;
}

Node* AgentNodeOf(Agent* pAgent)
{
    return pAgent ? pAgent->GetNode() : nullptr;
}

// A vector argument: the default when absent; any other unusable value is reported by the reader
// and gives the default as well.
Vector3 TransformVectorArgument(lua_State* L, int index, const Vector3& fallback = Vector3())
{
    Vector3 v = fallback;
    if (!lua_isnoneornil(L, index) && !GetVector3FromLuaCopy(L, index, v))
        v = fallback;
    return v;
}

Quaternion TransformQuaternionArgument(lua_State* L, int index)
{
    Quaternion q;
    if (!lua_isnoneornil(L, index) && !GetQuaternionFromLua(L, index, q))
        q = Quaternion();
    return q;
}

// A joint name argument: only a text counts; anything else is the agent's own node.
String JointNameArgument(lua_State* L, int index)
{
    String name;
    if (lua_type(L, index) == LUA_TSTRING)
        LuaReadText(L, index, name);
    return name;
}

// The node a joint-aware function works on: the agent's own for no joint name, else the joint's,
// reported when the agent has no such joint (null).
Node* JointOrAgentNode(lua_State* L, Agent* pAgent, const String& joint, bool bExtras)
{
    if (joint.empty())
        return pAgent->GetNode();
    Node* node = FindAgentJointNode(pAgent, Symbol(joint), bExtras);
    if (!node)
        LogScriptError(L, "agent %s has no node \"%s\"", pAgent->GetName().c_str(), joint.c_str());
    return node;
}

Quaternion RotationFromDegrees(const Vector3& degrees)
{
    Quaternion q;
    QuaternionFromEuler(q, degrees.x * kTransformDegreesToRadians, degrees.y * kTransformDegreesToRadians,
                        degrees.z * kTransformDegreesToRadians);
    return q;
}

Vector3 DegreesOf(const Quaternion& q)
{
    Vector3 angles;
    q.GetEuler(angles.x, angles.y, angles.z);
    return angles * kTransformRadiansToDegrees;
}

// The local writes: refused on a node with static listeners.
void WriteLocalTranslation(Node* pNode, const Vector3& translation)
{
    if (!pNode || pNode->IsStatic())
        return;
    pNode->mLocalXform.mTrans = translation;
    pNode->Invalidate();
}

void WriteLocalRotation(Node* pNode, const Quaternion& rotation)
{
    if (!pNode || pNode->IsStatic())
        return;
    pNode->mLocalXform.mRot = rotation;
    pNode->Invalidate();
}

// The setters that hand one value, read from argument 2, to an operation on the agent's node.
template <class Value, Value (*Read)(lua_State*, int), void (*Apply)(Node*, const Value&)>
int AgentNodeSetter(lua_State* L)
{
    Agent* agent = GetAgentFromLua(L, 1);
    const Value value = Read(L, 2);
    lua_settop(L, 0);
    if (Node* node = AgentNodeOf(agent))
        Apply(node, value);
    return 0;
}

Vector3 PointArgument(lua_State* L, int index)
{
    return TransformVectorArgument(L, index);
}

Quaternion DegreesArgument(lua_State* L, int index)
{
    return RotationFromDegrees(TransformVectorArgument(L, index));
}

void ApplyLocalTranslation(Node* pNode, const Vector3& translation)
{
    WriteLocalTranslation(pNode, translation);
}

void ApplyWorldPosition(Node* pNode, const Vector3& position)
{
    pNode->SetWorldPosition(position);
}

void ApplyWorldRotation(Node* pNode, const Quaternion& rotation)
{
    pNode->SetWorldRotation(rotation);
}

void ApplyLookAt(Node* pNode, const Vector3& point)
{
    pNode->LookAt(point);
}

// Pushes the vector, or nil without an agent.
int PushVectorOrNil(lua_State* L, Agent* pAgent, const Vector3& v)
{
    if (pAgent)
        PushVector3(L, v);
    else
        lua_pushnil(L);
    return 1;
}

int PushQuaternionOrNil(lua_State* L, Agent* pAgent, const Quaternion& q)
{
    if (pAgent)
        PushQuaternion(L, q);
    else
        lua_pushnil(L);
    return 1;
}

int luaAgentGetPos(lua_State* L)
{
    Agent* agent = GetAgentFromLua(L, 1);
    const String joint = agent ? JointNameArgument(L, 2) : String();
    lua_settop(L, 0);
    Node* node = agent ? JointOrAgentNode(L, agent, joint, false) : nullptr;
    if (!node)
    {
        lua_pushnil(L);
        return 1;
    }
    PushVector3(L, node->mLocalXform.mTrans);
    return 1;
}

// A joint the agent lacks reads as no turn at all.
int luaAgentGetRot(lua_State* L)
{
    Agent* agent = GetAgentFromLua(L, 1);
    const String joint = agent ? JointNameArgument(L, 2) : String();
    lua_settop(L, 0);
    if (!agent)
    {
        lua_pushnil(L);
        return 1;
    }
    Node* node = JointOrAgentNode(L, agent, joint, false);
    PushVector3(L, node ? DegreesOf(node->mLocalXform.mRot) : Vector3());
    return 1;
}

// A joint the agent lacks gives no value at all.
int luaAgentGetQuat(lua_State* L)
{
    Agent* agent = GetAgentFromLua(L, 1);
    const String joint = agent ? JointNameArgument(L, 2) : String();
    lua_settop(L, 0);
    if (!agent)
    {
        lua_pushnil(L);
        return 1;
    }
    Node* node = JointOrAgentNode(L, agent, joint, false);
    if (!node)
        return 0;
    PushQuaternion(L, node->mLocalXform.mRot);
    return 1;
}

int luaAgentSetRot(lua_State* L)
{
    Agent* agent = GetAgentFromLua(L, 1);
    const Quaternion rotation = DegreesArgument(L, 2);
    const String joint = agent ? JointNameArgument(L, 3) : String();
    lua_settop(L, 0);
    if (agent)
        WriteLocalRotation(JointOrAgentNode(L, agent, joint, false), rotation);
    return 0;
}

// The quaternion is taken as given, not normalised.
int luaAgentSetRotFromQuat(lua_State* L)
{
    Agent* agent = GetAgentFromLua(L, 1);
    const Quaternion rotation = TransformQuaternionArgument(L, 2);
    const String joint = agent ? JointNameArgument(L, 3) : String();
    lua_settop(L, 0);
    if (agent)
        WriteLocalRotation(JointOrAgentNode(L, agent, joint, false), rotation);
    return 0;
}

// The increment is normalised in double precision: in single precision a unit increment such as a
// quarter turn (whose float sine and cosine square to just under 1) would drift by one unit in the
// last place. A squared length below 1e-20 gives the identity, as everywhere.
Quaternion NormalizedIncrement(const Quaternion& q)
{
    const double squared = static_cast<double>(q.x) * q.x + static_cast<double>(q.y) * q.y +
                           static_cast<double>(q.z) * q.z + static_cast<double>(q.w) * q.w;
    if (squared < 1e-20)
        return Quaternion();
    const double length = std::sqrt(squared);
    return Quaternion(static_cast<float>(q.x / length), static_cast<float>(q.y / length),
                      static_cast<float>(q.z / length), static_cast<float>(q.w / length));
}

// Turns the node about an axis of its own frame: local rotation times the increment.
void TurnLocally(Node* pNode, const Vector3& axis, float degrees)
{
    if (!pNode)
        return;
    const float half = degrees * kTransformDegreesToRadians * 0.5f;
    const float sine = std::sin(half);
    const Quaternion increment =
        NormalizedIncrement(Quaternion(axis.x * sine, axis.y * sine, axis.z * sine, std::cos(half)));
    WriteLocalRotation(pNode, pNode->mLocalXform.mRot * increment);
}

int luaAgentIncYRot(lua_State* L)
{
    Agent* agent = GetAgentFromLua(L, 1);
    const float degrees = LuaReadNumber(L, 2);
    lua_settop(L, 0);
    TurnLocally(AgentNodeOf(agent), Vector3(0.0f, 1.0f, 0.0f), degrees);
    return 0;
}

int luaAgentIncRot(lua_State* L)
{
    Agent* agent = GetAgentFromLua(L, 1);
    const Vector3 axis = TransformVectorArgument(L, 2);
    const float degrees = LuaReadNumber(L, 3);
    lua_settop(L, 0);
    TurnLocally(AgentNodeOf(agent), axis, degrees);
    return 0;
}

// A name may also be one of the skeleton instance's extra nodes.
int luaAgentGetWorldPos(lua_State* L)
{
    Agent* agent = GetAgentFromLua(L, 1);
    const String joint = agent ? JointNameArgument(L, 2) : String();
    lua_settop(L, 0);
    Node* node = agent ? JointOrAgentNode(L, agent, joint, true) : nullptr;
    if (!node)
    {
        lua_pushnil(L);
        return 1;
    }
    PushVector3(L, node->GetGlobalPosition());
    return 1;
}

int luaAgentGetWorldRot(lua_State* L)
{
    Agent* agent = GetAgentFromLua(L, 1);
    lua_settop(L, 0);
    return PushVectorOrNil(L, agent, agent ? DegreesOf(agent->GetWorldTransform().mRot) : Vector3());
}

int luaAgentGetWorldRotQuat(lua_State* L)
{
    Agent* agent = GetAgentFromLua(L, 1);
    lua_settop(L, 0);
    return PushQuaternionOrNil(L, agent, agent ? agent->GetWorldTransform().mRot : Quaternion());
}

// The world flag counts only when it is the last of exactly two arguments.
int AgentAxisCommon(lua_State* L, const Vector3& axis)
{
    Agent* agent = GetAgentFromLua(L, 1);
    const bool bWorld = lua_gettop(L) == 2 && LuaReadBool(L, 2);
    lua_settop(L, 0);
    Node* node = AgentNodeOf(agent);
    if (!node)
    {
        lua_pushnil(L);
        return 1;
    }
    const Quaternion& rotation = bWorld ? node->GetGlobalTransform().mRot : node->mLocalXform.mRot;
    PushVector3(L, RotateVector(axis, rotation));
    return 1;
}

int luaAgentGetForwardVec(lua_State* L)
{
    return AgentAxisCommon(L, kAgentForwardAxis);
}

int luaAgentGetRightVec(lua_State* L)
{
    return AgentAxisCommon(L, kAgentRightAxis);
}

// Conversions between the agent's frame and the world, through its world transform.
enum class FrameConversion
{
    ePointToWorld,
    ePointToLocal,
    eDirectionToWorld,
    eDirectionToLocal,
};

Vector3 ConvertFrame(const Transform& world, const Vector3& v, FrameConversion conversion)
{
    switch (conversion)
    {
    case FrameConversion::ePointToWorld: return RotateVector(v, world.mRot) + world.mTrans;
    case FrameConversion::ePointToLocal: return RotateVector(v - world.mTrans, world.mRot.Conjugate());
    case FrameConversion::eDirectionToWorld: return RotateVector(v, world.mRot);
    case FrameConversion::eDirectionToLocal: break;
    }
    return RotateVector(v, world.mRot.Conjugate());
}

int AgentConvertCommon(lua_State* L, FrameConversion conversion)
{
    Agent* agent = GetAgentFromLua(L, 1);
    const Vector3 v = TransformVectorArgument(L, 2);
    lua_settop(L, 0);
    return PushVectorOrNil(L, agent, agent ? ConvertFrame(agent->GetWorldTransform(), v, conversion) : Vector3());
}

int luaAgentLocalToWorld(lua_State* L)
{
    return AgentConvertCommon(L, FrameConversion::ePointToWorld);
}

int luaAgentWorldToLocal(lua_State* L)
{
    return AgentConvertCommon(L, FrameConversion::ePointToLocal);
}

int luaAgentRotateToWorld(lua_State* L)
{
    return AgentConvertCommon(L, FrameConversion::eDirectionToWorld);
}

int luaAgentRotateToLocal(lua_State* L)
{
    return AgentConvertCommon(L, FrameConversion::eDirectionToLocal);
}

// Only a named joint is asked for; the agent's own node is no answer.
int luaAgentHasNode(lua_State* L)
{
    Agent* agent = GetAgentFromLua(L, 1);
    const String joint = JointNameArgument(L, 2);
    lua_settop(L, 0);
    lua_pushboolean(L, agent && !joint.empty() && FindAgentJointNode(agent, Symbol(joint), false) != nullptr);
    return 1;
}

// Turns about the node's up axis towards the point by at most this frame's step: true when the
// whole remaining turn fitted (a frame without time never finishes a turn).
int luaAgentTurnTowards(lua_State* L)
{
    Agent* agent = GetAgentFromLua(L, 1);
    const float rate = LuaReadNumber(L, 2);
    const Vector3 point = TransformVectorArgument(L, 3);
    lua_settop(L, 0);
    Node* node = AgentNodeOf(agent);
    if (!node)
    {
        lua_pushboolean(L, 0);
        return 1;
    }
    const float step = rate * kTransformDegreesToRadians * FrameTimer::GetFrameDelta();
    const Vector3 direction = ConvertFrame(node->GetGlobalTransform(), point, FrameConversion::ePointToLocal);
    float yaw = std::atan2(direction.x, direction.z);
    bool bDone = true;
    if (step <= std::fabs(yaw))
    {
        yaw = yaw > 0.0f ? step : (yaw < 0.0f ? -step : 0.0f);
        bDone = false;
    }
    Quaternion turn;
    QuaternionFromEuler(turn, 0.0f, yaw, 0.0f);
    WriteLocalRotation(node, node->mLocalXform.mRot * turn);
    lua_pushboolean(L, bDone);
    return 1;
}

// Yaw and pitch, in degrees, of the point seen from the agent (its position moved by the offset).
// A point on that very position has no direction: it reads as straight ahead.
int luaAgentGetAnglesTo(lua_State* L)
{
    Agent* agent = GetAgentFromLua(L, 1);
    const Vector3 point = TransformVectorArgument(L, 2);
    const Vector3 offset = TransformVectorArgument(L, 3);
    lua_settop(L, 0);
    float yaw = 0.0f;
    float pitch = 0.0f;
    if (agent)
    {
        const Transform& world = agent->GetWorldTransform();
        const Vector3 d = RotateVector(point - (world.mTrans + offset), world.mRot.Conjugate());
        const float length = std::sqrt(Dot(d, d));
        yaw = std::atan2(d.x, d.z);
        if (length > 0.0f)
            pitch = -std::asin(std::fmax(-1.0f, std::fmin(1.0f, d.y / length)));
    }
    lua_pushnumber(L, yaw * kTransformRadiansToDegrees);
    lua_pushnumber(L, pitch * kTransformRadiansToDegrees);
    return 2;
}

int luaAgentDistanceToAgent(lua_State* L)
{
    Agent* agent = GetAgentFromLua(L, 1);
    Agent* other = GetAgentFromLua(L, 2);
    lua_settop(L, 0);
    float distance = 0.0f;
    if (agent && other)
    {
        const Vector3 d = other->GetWorldPosition() - agent->GetWorldPosition();
        distance = std::sqrt(Dot(d, d));
    }
    lua_pushnumber(L, distance);
    return 1;
}

// In the order of the interface's list of the agents category.
const ScriptFunctionEntry kAgentTransformScriptFunctionEntries[] = {
    {"AgentTurnTowards", &luaAgentTurnTowards},
    {"AgentGetAnglesTo", &luaAgentGetAnglesTo},
    {"AgentRotateToLocal", &luaAgentRotateToLocal},
    {"AgentRotateToWorld", &luaAgentRotateToWorld},
    {"AgentWorldToLocal", &luaAgentWorldToLocal},
    {"AgentLocalToWorld", &luaAgentLocalToWorld},
    {"AgentDistanceToAgent", &luaAgentDistanceToAgent},
    {"AgentFacePos", &AgentNodeSetter<Vector3, &PointArgument, &ApplyLookAt>},
    {"AgentSetWorldPos", &AgentNodeSetter<Vector3, &PointArgument, &ApplyWorldPosition>},
    {"AgentHasNode", &luaAgentHasNode},
    {"AgentGetWorldPos", &luaAgentGetWorldPos},
    {"AgentSetWorldRotFromQuat", &AgentNodeSetter<Quaternion, &TransformQuaternionArgument, &ApplyWorldRotation>},
    {"AgentSetWorldRot", &AgentNodeSetter<Quaternion, &DegreesArgument, &ApplyWorldRotation>},
    {"AgentGetWorldRotQuat", &luaAgentGetWorldRotQuat},
    {"AgentGetWorldRot", &luaAgentGetWorldRot},
    {"AgentGetRightVec", &luaAgentGetRightVec},
    {"AgentGetForwardVec", &luaAgentGetForwardVec},
    {"AgentIncRot", &luaAgentIncRot},
    {"AgentIncYRot", &luaAgentIncYRot},
    {"AgentSetRotFromQuat", &luaAgentSetRotFromQuat},
    {"AgentSetRot", &luaAgentSetRot},
    {"AgentGetQuat", &luaAgentGetQuat},
    {"AgentGetRot", &luaAgentGetRot},
    {"AgentSetPos", &AgentNodeSetter<Vector3, &PointArgument, &ApplyLocalTranslation>},
    {"AgentGetPos", &luaAgentGetPos},
};

const ScriptFunctionCategory kAgentTransformScriptFunctions = {
    3, nullptr, kAgentTransformScriptFunctionEntries,
    static_cast<int32_t>(sizeof(kAgentTransformScriptFunctionEntries) /
                         sizeof(kAgentTransformScriptFunctionEntries[0]))};
} // namespace

void SetAgentJointNodeLookup(AgentJointNodeLookup lookup)
{
    JointNodeLookupSlot() = lookup;
}

Node* FindAgentJointNode(Agent* pAgent, const Symbol& joint, bool bExtras)
{
    AgentJointNodeLookup lookup = JointNodeLookupSlot();
    return pAgent && lookup ? lookup(pAgent, joint, bExtras) : nullptr;
}

void ContributeAgentTransformScriptFunctions()
{
    AddScriptFunctionContribution(kAgentTransformScriptFunctions);
}

void RemoveAgentTransformScriptFunctions()
{
    RemoveScriptFunctionContribution(kAgentTransformScriptFunctions);
}
