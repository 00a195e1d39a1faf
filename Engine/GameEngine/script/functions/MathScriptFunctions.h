#pragma once

// Category 40, vector and quaternion maths. The vector functions and the category's table are in
// VectorScriptFunctions.cpp; the quaternion and geometry functions, declared here for that table,
// in QuaternionScriptFunctions.cpp. Angles are radians except the angle argument of
// MathRotateAroundAxis and the result of MathGetEulars, which are degrees.

struct BoundingBox;
struct Vector3;
struct lua_State;

// Helpers of both files. A vector argument: (0, 0, 0) after a ScriptError report when unusable.
Vector3 MathVectorArgument(lua_State* L, int index);
// The length vectors are normalised by, in double: sqrt(v.v), or 1 when v.v is below 1e-20.
double MathGuardedLength(const Vector3& v);
// v times (length / MathGuardedLength(v)).
Vector3 MathWithLength(const Vector3& v, float length);

int luaQuaternion(lua_State* L);
int luaQuaternionComposite(lua_State* L);
int luaQuaternionSlerp(lua_State* L);
int luaQuaternionGetEuler(lua_State* L);
int luaQuaternionGetForward(lua_State* L);
int luaMathRotateAroundAxis(lua_State* L);
int luaMathGetEulars(lua_State* L);
int luaMathPointLineDistance(lua_State* L);
int luaMathRayPlaneIntersect(lua_State* L);
int luaMathDoRayAndPlaneIntersect(lua_State* L);
int luaMathRayAgentIntersect(lua_State* L);

// The segment from origin to origin + direction against a box as stored: 0 when the origin is in
// the box, 1 when only the end is, otherwise the parameter of the first face crossed. False when
// both ends lie beyond one face or the segment crosses none.
bool SegmentBoxParameter(const BoundingBox& box, const Vector3& origin, const Vector3& direction, float& t);
