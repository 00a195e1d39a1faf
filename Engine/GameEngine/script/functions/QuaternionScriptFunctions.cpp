// Category 40: quaternions, rotations about an axis, Euler angles of a direction, and the ray and
// line queries.

#include "script/functions/MathScriptFunctions.h"

#include "script/host/ScriptObject.h"
#include "script/lua/LuaArguments.h"
#include "script/lua/LuaRecords.h"

#include "core/geometry/BoundingBox.h"
#include "core/math/Quaternion.h"
#include "core/math/Vector3.h"

#include "lua.hpp"

#include <cmath>

namespace
{
// The single-precision conversion factors scripts have always used.
constexpr float kDegreesToRadians = 0.017453292f;
constexpr float kRadiansToDegrees = 57.295776f;

Quaternion QuaternionArgument(lua_State* L, int index)
{
    Quaternion q;
    GetQuaternionFromLua(L, index, q);
    return q;
}

int ReturnQuaternion(lua_State* L, const Quaternion& q)
{
    lua_settop(L, 0);
    PushQuaternion(L, q);
    return 1;
}

int ReturnVector(lua_State* L, const Vector3& v)
{
    lua_settop(L, 0);
    PushVector3(L, v);
    return 1;
}

// The rotation by angle (radians) about the axis as given, normalised as a whole.
Quaternion AxisAngle(const Vector3& axis, float angle)
{
    const float half = angle * 0.5f;
    const float s = sinf(half);
    Quaternion q(axis.x * s, axis.y * s, axis.z * s, cosf(half));
    q.Normalize();
    return q;
}

// The selection box of the agent argument. Agents carry no selectable object yet: even an agent
// that is found has no box.
bool AgentSelectionBox(lua_State* L, int index, BoundingBox&)
{
    (void)GetAgentFromScriptObject(L, index);
    return false;
}
} // namespace

int luaQuaternion(lua_State* L)
{
    Quaternion q;
    switch (lua_gettop(L))
    {
    case 0: break;
    case 1:
    {
        // A direction of (near) zero length stays unnormalised and is refused: the identity.
        const Vector3 direction = MathWithLength(MathVectorArgument(L, 1), 1.0f);
        QuaternionFromDirection(q, direction);
        break;
    }
    case 2:
    {
        const Vector3 axis = MathWithLength(MathVectorArgument(L, 1), 1.0f);
        q = AxisAngle(axis, LuaReadNumber(L, 2));
        break;
    }
    case 4:
        q = Quaternion(LuaReadNumber(L, 1), LuaReadNumber(L, 2), LuaReadNumber(L, 3), LuaReadNumber(L, 4));
        q.Normalize();
        break;
    default: return lua_gettop(L);
    }
    return ReturnQuaternion(L, q);
}

int luaQuaternionComposite(lua_State* L)
{
    const Quaternion a = QuaternionArgument(L, 1);
    const Quaternion b = QuaternionArgument(L, 2);
    return ReturnQuaternion(L, a * b);
}

int luaQuaternionSlerp(lua_State* L)
{
    const Quaternion a = QuaternionArgument(L, 1);
    const Quaternion b = QuaternionArgument(L, 2);
    Quaternion out;
    Slerp(out, a, b, LuaReadNumber(L, 3));
    return ReturnQuaternion(L, out);
}

int luaQuaternionGetEuler(lua_State* L)
{
    Vector3 angles;
    QuaternionArgument(L, 1).GetEuler(angles.x, angles.y, angles.z);
    return ReturnVector(L, angles);
}

int luaQuaternionGetForward(lua_State* L)
{
    return ReturnVector(L, RotateVector(Vector3::Forward, QuaternionArgument(L, 1)));
}

// The angle is in degrees and the axis is taken as given: scripts pass unit axes.
int luaMathRotateAroundAxis(lua_State* L)
{
    const Vector3 v = MathVectorArgument(L, 1);
    const Vector3 axis = MathVectorArgument(L, 2);
    const float angle = LuaReadNumber(L, 3) * kDegreesToRadians;
    return ReturnVector(L, RotateVector(v, AxisAngle(axis, angle)));
}

// Pitch and yaw of a direction in degrees, no roll.
int luaMathGetEulars(lua_State* L)
{
    const Vector3 d = MathWithLength(MathVectorArgument(L, 1), 1.0f);
    const float r = std::sqrt(Dot(d, d));
    const float yaw = atan2f(d.x / r, d.z / r);
    const float pitch = -asinf(d.y / r);
    return ReturnVector(L, Vector3(pitch * kRadiansToDegrees, yaw * kRadiansToDegrees, 0.0f));
}

// Equal line points leave the division by zero as it is: NaN.
int luaMathPointLineDistance(lua_State* L)
{
    const Vector3 p = MathVectorArgument(L, 1);
    const Vector3 a = MathVectorArgument(L, 2);
    const Vector3 b = MathVectorArgument(L, 3);
    const Vector3 line = b - a;
    const Vector3 c = Cross(a - p, line);
    const float distance = std::sqrt(Dot(c, c) / Dot(line, line));
    lua_settop(L, 0);
    lua_pushnumber(L, distance);
    return 1;
}

// The point where the line through the origin along dir meets the plane, also behind the origin;
// (0, 0, 0) when dir runs along the plane.
int luaMathRayPlaneIntersect(lua_State* L)
{
    const Vector3 origin = MathVectorArgument(L, 1);
    const Vector3 dir = MathVectorArgument(L, 2);
    const Vector3 point = MathVectorArgument(L, 3);
    const Vector3 normal = MathVectorArgument(L, 4);
    const float den = Dot(normal, dir);
    if (den == 0.0f || std::isnan(den))
        return ReturnVector(L, Vector3::Zero);
    const float t = (Dot(normal, origin) - Dot(normal, point)) / den;
    return ReturnVector(L, origin - dir * t);
}

int luaMathDoRayAndPlaneIntersect(lua_State* L)
{
    const Vector3 dir = MathVectorArgument(L, 2);
    const Vector3 normal = MathVectorArgument(L, 4);
    const float den = Dot(normal, dir);
    lua_settop(L, 0);
    lua_pushboolean(L, den != 0.0f && !std::isnan(den));
    return 1;
}

bool SegmentBoxParameter(const BoundingBox& box, const Vector3& origin, const Vector3& direction, float& t)
{
    const Vector3 end = origin + direction;
    const uint32_t startCode = box.ComputeOutcode(origin);
    const uint32_t endCode = box.ComputeOutcode(end);
    if (startCode == 0)
    {
        t = 0.0f;
        return true;
    }
    if (endCode == 0)
    {
        t = 1.0f;
        return true;
    }
    if ((startCode & endCode) != 0)
        return false;
    Vector3 hit;
    return box.IntersectSegment(origin, end, startCode ^ endCode, hit, t);
}

int luaMathRayAgentIntersect(lua_State* L)
{
    const Vector3 origin = MathVectorArgument(L, 1);
    const Vector3 dir = MathVectorArgument(L, 2);
    BoundingBox box;
    float t = 0.0f;
    const bool hit = AgentSelectionBox(L, 3, box) && SegmentBoxParameter(box, origin, dir, t);
    lua_settop(L, 0);
    if (hit)
        lua_pushnumber(L, t);
    else
        lua_pushnil(L);
    return 1;
}
