// Category 40: the vector functions, and the category's table. Most operations come in two forms
// made from one computation: one returns a new Vector3 value, the "InPlace" one stores the result
// into argument 1 field by field (a Vector3 value passed by the script changes; a table or text
// argument was replaced on the stack by a new value, so the script's own table does not).

#include "script/functions/MathScriptFunctions.h"

#include "script/ScriptFunctionCategory.h"
#include "script/functions/ScriptFunctionUnits.h"
#include "script/host/ScriptManager.h"
#include "script/lua/LuaArguments.h"

#include "core/math/Vector3.h"

#include "lua.hpp"

#include <cmath>

Vector3 MathVectorArgument(lua_State* L, int index)
{
    Vector3 v;
    GetVector3FromLuaCopy(L, index, v);
    return v;
}

// In double: a (practically) zero vector counts as length 1 and so stays as it is.
double MathGuardedLength(const Vector3& v)
{
    const double squared =
        static_cast<double>(v.x) * v.x + static_cast<double>(v.y) * v.y + static_cast<double>(v.z) * v.z;
    return squared - 1e-20 >= 0.0 ? std::sqrt(squared) : 1.0;
}

Vector3 MathWithLength(const Vector3& v, float length)
{
    return v * static_cast<float>(length / MathGuardedLength(v));
}

namespace
{
// Pushes the key by its registry reference (a state booted without the references gets the
// literal key).
void PushFieldKey(lua_State* L, int ref, const char* name)
{
    lua_rawgeti(L, LUA_REGISTRYINDEX, ref);
    if (lua_type(L, -1) != LUA_TSTRING)
    {
        lua_pop(L, 1);
        lua_pushstring(L, name);
    }
}

// Stores x, y and z into the value at index 1 through its metatable (Lua's own error when it
// cannot be indexed).
void StoreIntoFirst(lua_State* L, const Vector3& v)
{
    lua_checkstack(L, 2);
    PushFieldKey(L, GetLuaKeyX(), "x");
    lua_pushnumber(L, v.x);
    lua_settable(L, 1);
    PushFieldKey(L, GetLuaKeyY(), "y");
    lua_pushnumber(L, v.y);
    lua_settable(L, 1);
    PushFieldKey(L, GetLuaKeyZ(), "z");
    lua_pushnumber(L, v.z);
    lua_settable(L, 1);
}

// A computation over the arguments (count: the argument count).
using VectorOp = Vector3 (*)(lua_State* L, int count);
using NumberOp = float (*)(lua_State* L);

template <VectorOp op>
int ReturnVector(lua_State* L)
{
    const Vector3 result = op(L, lua_gettop(L));
    lua_settop(L, 0);
    PushVector3(L, result);
    return 1;
}

template <VectorOp op>
int StoreInPlace(lua_State* L)
{
    const int count = lua_gettop(L);
    const Vector3 result = op(L, count);
    // Without arguments the store goes to nil (and fails as any store into nil does).
    if (count == 0)
        lua_settop(L, 1);
    StoreIntoFirst(L, result);
    lua_settop(L, 0);
    return 0;
}

template <NumberOp op>
int ReturnNumber(lua_State* L)
{
    const float result = op(L);
    lua_settop(L, 0);
    lua_pushnumber(L, result);
    return 1;
}

Vector3 AddOp(lua_State* L, int)
{
    return MathVectorArgument(L, 1) + MathVectorArgument(L, 2);
}
Vector3 SubtractOp(lua_State* L, int)
{
    return MathVectorArgument(L, 1) - MathVectorArgument(L, 2);
}
Vector3 CrossOp(lua_State* L, int)
{
    return Cross(MathVectorArgument(L, 1), MathVectorArgument(L, 2));
}
Vector3 ScaleOp(lua_State* L, int)
{
    const Vector3 v = MathVectorArgument(L, 1);
    return v * LuaReadNumber(L, 2);
}
Vector3 NegateOp(lua_State* L, int)
{
    return MathVectorArgument(L, 1) * -1.0f;
}
Vector3 NormalizeOp(lua_State* L, int count)
{
    const Vector3 v = MathVectorArgument(L, 1);
    return MathWithLength(v, count >= 2 ? LuaReadNumber(L, 2) : 1.0f);
}
Vector3 NormalizeUnitOp(lua_State* L, int)
{
    return MathWithLength(MathVectorArgument(L, 1), 1.0f);
}
Vector3 SetLengthOp(lua_State* L, int)
{
    const Vector3 v = MathVectorArgument(L, 1);
    return MathWithLength(v, LuaReadNumber(L, 2));
}
// The minimum is tested first, so a minimum above the maximum wins for short vectors.
Vector3 ClampOp(lua_State* L, int count)
{
    const Vector3 v = MathVectorArgument(L, 1);
    const float maximum = LuaReadNumber(L, 2);
    const float minimum = count == 3 ? LuaReadNumber(L, 3) : 0.0f;
    const float length = std::sqrt(Dot(v, v));
    if (!(length >= minimum))
        return MathWithLength(v, minimum);
    if (length > maximum)
        return MathWithLength(v, maximum);
    return v;
}
Vector3 ProjectOp(lua_State* L, int)
{
    const Vector3 v = MathVectorArgument(L, 1);
    const Vector3 onto = MathVectorArgument(L, 2);
    return onto * (Dot(v, onto) / Dot(onto, onto));
}

float DotOp(lua_State* L)
{
    return Dot(MathVectorArgument(L, 1), MathVectorArgument(L, 2));
}
float LengthOp(lua_State* L)
{
    const Vector3 v = MathVectorArgument(L, 1);
    return std::sqrt(Dot(v, v));
}
float LengthSqOp(lua_State* L)
{
    const Vector3 v = MathVectorArgument(L, 1);
    return Dot(v, v);
}
float DistanceSqOp(lua_State* L)
{
    const Vector3 d = MathVectorArgument(L, 1) - MathVectorArgument(L, 2);
    return Dot(d, d);
}
float DistanceOp(lua_State* L)
{
    return std::sqrt(DistanceSqOp(L));
}

// The signed angle from a to b about one principal axis (right-handed), in radians.
template <int axis>
float DeltaOp(lua_State* L)
{
    const Vector3 a = MathWithLength(MathVectorArgument(L, 1), 1.0f);
    const Vector3 b = MathWithLength(MathVectorArgument(L, 2), 1.0f);
    const Vector3 c = Cross(a, b);
    const float along = axis == 0 ? c.x : (axis == 1 ? c.y : c.z);
    return atan2f(along, Dot(a, b));
}

int luaVector(lua_State* L)
{
    Vector3 v;
    switch (lua_gettop(L))
    {
    case 0: break;
    case 1: v = MathVectorArgument(L, 1); break;
    case 2: v = Vector3(LuaReadNumber(L, 1), LuaReadNumber(L, 2), 0.0f); break;
    case 3: v = Vector3(LuaReadNumber(L, 1), LuaReadNumber(L, 2), LuaReadNumber(L, 3)); break;
    default: return lua_gettop(L);
    }
    lua_settop(L, 0);
    PushVector3(L, v);
    return 1;
}

// Stores into argument 1 whatever it is: no conversion.
int luaVectorSet(lua_State* L)
{
    const Vector3 v(LuaReadNumber(L, 2), LuaReadNumber(L, 3), LuaReadNumber(L, 4));
    lua_settop(L, 1);
    StoreIntoFirst(L, v);
    lua_settop(L, 0);
    return 0;
}

// Kept for old scripts, which never relied on it: every vector counts as finite.
int luaVectorIsFinite(lua_State* L)
{
    lua_settop(L, 0);
    lua_pushboolean(L, 1);
    return 1;
}

// Equal within 1e-4; a NaN distance compares as equal, as scripts have always seen it.
int luaVectorCompare(lua_State* L)
{
    const float distanceSq = DistanceSqOp(L);
    lua_settop(L, 0);
    lua_pushboolean(L, distanceSq < 1e-8f || std::isnan(distanceSq));
    return 1;
}

const ScriptFunctionEntry kMathEntries[] = {
    {"VectorSetLengthInPlace", &StoreInPlace<&SetLengthOp>},
    {"VectorSetLength", &ReturnVector<&SetLengthOp>},
    {"VectorNormalizeInPlace", &StoreInPlace<&NormalizeUnitOp>},
    {"VectorNormalize", &ReturnVector<&NormalizeOp>},
    {"VectorNegateInPlace", &StoreInPlace<&NegateOp>},
    {"VectorNegate", &ReturnVector<&NegateOp>},
    {"VectorScaleInPlace", &StoreInPlace<&ScaleOp>},
    {"VectorScale", &ReturnVector<&ScaleOp>},
    {"VectorClampInPlace", &StoreInPlace<&ClampOp>},
    {"VectorClamp", &ReturnVector<&ClampOp>},
    {"VectorAddInPlace", &StoreInPlace<&AddOp>},
    {"VectorAdd", &ReturnVector<&AddOp>},
    {"VectorLengthSq", &ReturnNumber<&LengthSqOp>},
    {"VectorLength", &ReturnNumber<&LengthOp>},
    {"VectorDistanceSq", &ReturnNumber<&DistanceSqOp>},
    {"VectorDistance", &ReturnNumber<&DistanceOp>},
    {"VectorDot", &ReturnNumber<&DotOp>},
    {"VectorCrossInPlace", &StoreInPlace<&CrossOp>},
    {"VectorCross", &ReturnVector<&CrossOp>},
    {"VectorSubtractInPlace", &StoreInPlace<&SubtractOp>},
    {"VectorSubtract", &ReturnVector<&SubtractOp>},
    {"VectorProject", &ReturnVector<&ProjectOp>},
    {"VectorCompare", &luaVectorCompare},
    {"VectorGetRollDelta", &ReturnNumber<&DeltaOp<2>>},
    {"VectorGetYawDelta", &ReturnNumber<&DeltaOp<1>>},
    {"VectorGetPitchDelta", &ReturnNumber<&DeltaOp<0>>},
    {"VectorIsFinite", &luaVectorIsFinite},
    {"VectorSet", &luaVectorSet},
    {"Vector", &luaVector},
    {"QuaternionComposite", &luaQuaternionComposite},
    {"QuaternionSlerp", &luaQuaternionSlerp},
    {"QuaternionGetForward", &luaQuaternionGetForward},
    {"QuaternionGetEuler", &luaQuaternionGetEuler},
    {"Quaternion", &luaQuaternion},
    {"MathGetEulars", &luaMathGetEulars},
    {"MathRotateAroundAxis", &luaMathRotateAroundAxis},
    {"MathDoRayAndPlaneIntersect", &luaMathDoRayAndPlaneIntersect},
    {"MathRayPlaneIntersect", &luaMathRayPlaneIntersect},
    {"MathPointLineDistance", &luaMathPointLineDistance},
    {"MathRayAgentIntersect", &luaMathRayAgentIntersect},
};
} // namespace

extern const ScriptFunctionCategory kMathScriptFunctions = {40, nullptr, kMathEntries,
                                                            sizeof(kMathEntries) / sizeof(kMathEntries[0])};
