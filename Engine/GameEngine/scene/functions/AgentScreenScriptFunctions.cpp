// Agents on the screen from scripts: projecting an agent (or its box's centre) through a camera,
// placing an agent under a screen position or the cursor at a depth, the size of a pixel at the
// agent and the screen distance from a point to the outline of the agent's box. The camera is the
// current camera of the agent's scene unless a function takes a camera agent. Without an agent the
// getters give nil; without a camera the projections give (0, 0, 0) and the setters do nothing.

#include "scene/functions/AgentScreenScriptFunctions.h"

#include <cmath>
#include <limits>
#include <vector>

#include "core/math/Quaternion.h"
#include "core/math/SaturatingConvert.h"
#include "core/math/Transform.h"
#include "core/math/Vector2.h"
#include "core/math/Vector3.h"
#include "scene/Scene.h"
#include "scene/agent/Agent.h"
#include "scene/agent/Node.h"
#include "scene/camera/Camera.h"
#include "scene/functions/AgentScriptArguments.h"
#include "scene/functions/CameraScriptFunctions.h"
#include "scene/render/RenderView.h"
#include "scene/select/CursorPosition.h"
#include "scene/select/Selectable.h"
#include "script/ScriptFunctionCategory.h"
#include "script/ScriptFunctionRegistration.h"
#include "script/lua/LuaArguments.h"
#include "script/lua/LuaRecords.h"

#include "lua.hpp"

namespace
{
// A depth below this asks for the agent's current depth.
constexpr float kScreenPlacementMinDepth = 0.001f;
// The plane in front of the camera at which the box's edges are cut.
constexpr float kOutlineCutDepth = 0.001f;

Vector2 ScreenPositionArgument(lua_State* L, int index)
{
    Vector2 position;
    if (!GetVector2FromLua(L, index, position))
        position = Vector2();
    return position;
}

// The point in the camera's own frame (+z along the view); zero for a camera without a placed agent.
Vector3 CameraSpacePoint(Camera* camera, const Vector3& world)
{
    Agent* agent = camera->GetAgent();
    Node* node = agent ? agent->GetNode() : nullptr;
    if (!node)
        return Vector3();
    const Transform& t = node->GetGlobalTransform();
    return RotateVector(world - t.mTrans, t.mRot.Conjugate());
}

// A requested depth, or (below the minimum, NaN included) the agent's current one; never nearer
// than the near clip plane.
float PlacementDepth(Camera* camera, Agent* agent, float depth)
{
    if (!(depth >= kScreenPlacementMinDepth))
        depth = CameraSpacePoint(camera, agent->GetWorldPosition()).z;
    return std::fmax(depth, camera->GetNearClip());
}

// The world point under the cursor at the agent's current depth; false without a cursor.
bool CursorWorldPoint(Camera* camera, Agent* agent, Vector3& out)
{
    int32_t x = 0;
    int32_t y = 0;
    if (!GetCursorPosition(x, y))
        return false;
    const RenderViewArea view = GetRenderView();
    float px = static_cast<float>(x);
    float py = static_cast<float>(y);
    Camera::WindowToViewportPos(px, py);
    px = std::fmin(std::fmax(px, 0.0f), static_cast<float>(view.mWidth));
    py = std::fmin(std::fmax(py, 0.0f), static_cast<float>(view.mHeight));
    const float depth = CameraSpacePoint(camera, agent->GetWorldPosition()).z;
    out = camera->ScreenPixelToWorldPos(SaturatingFloatToInt32(px), SaturatingFloatToInt32(py), depth);
    return true;
}

// The centre of the agent's selection box in the world, or its place without a box.
Vector3 SelectionCentreInWorld(Agent* agent)
{
    const Transform& world = agent->GetWorldTransform();
    const Selectable* selectable = GetAgentSelectable(agent);
    if (!selectable)
        return world.mTrans;
    const BoundingBox& box = selectable->mBoundingBox;
    return world.mTrans + RotateVector((box.mMin + box.mMax) * 0.5f, world.mRot);
}

// A vector result, or nil without an agent.
int PushAgentProjection(lua_State* L, Agent* agent, Camera* camera, const Vector3& world, bool bNeedWindow)
{
    if (!agent)
        lua_pushnil(L);
    else if (!camera)
        PushVector3(L, Vector3());
    else
        PushVector3(L, bNeedWindow ? camera->WorldPosToScreenPosIfWindow(world) : camera->WorldPosToScreenPos(world));
    return 1;
}

int luaAgentGetScreenPos(lua_State* L)
{
    Agent* agent = GetAgentFromLua(L, 1);
    lua_settop(L, 0);
    return PushAgentProjection(L, agent, GetAgentSceneCamera(agent), agent ? agent->GetWorldPosition() : Vector3(),
                               true);
}

int luaAgentGetLogicalScreenPos(lua_State* L)
{
    Agent* agent = GetAgentFromLua(L, 1);
    Camera* camera = lua_gettop(L) >= 2 ? GetAgentCamera(GetAgentFromLua(L, 2)) : GetAgentSceneCamera(agent);
    lua_settop(L, 0);
    return PushAgentProjection(L, agent, camera, agent ? agent->GetWorldPosition() : Vector3(), false);
}

int luaAgentGetSelectionScreenPos(lua_State* L)
{
    Agent* agent = GetAgentFromLua(L, 1);
    lua_settop(L, 0);
    return PushAgentProjection(L, agent, GetAgentSceneCamera(agent), agent ? SelectionCentreInWorld(agent) : Vector3(),
                               false);
}

// Places the agent at the logical position and depth of the camera and answers true with the
// point in `out`. Nothing without agent or camera, and nothing for a position or depth that is not
// finite: the conversion would answer the origin, and the agent would jump there.
bool PlaceAgentOnScreen(Agent* agent, Camera* camera, const Vector2& position, float depth, Vector3& out)
{
    if (!agent || !camera)
        return false;
    depth = PlacementDepth(camera, agent, depth);
    if (!std::isfinite(position.x) || !std::isfinite(position.y) || !std::isfinite(depth))
        return false;
    out = camera->LogicalScreenPosToWorldPos(position.x, position.y, depth);
    agent->GetNode()->SetWorldPosition(out);
    return true;
}

int luaAgentSetWorldPosFromLogicalScreenPos(lua_State* L)
{
    Agent* agent = GetAgentFromLua(L, 1);
    const Vector2 position = ScreenPositionArgument(L, 2);
    const float depth = LuaReadNumber(L, 3);
    Camera* camera = lua_gettop(L) >= 4 ? GetAgentCamera(GetAgentFromLua(L, 4)) : GetAgentSceneCamera(agent);
    lua_settop(L, 0);
    Vector3 world;
    PlaceAgentOnScreen(agent, camera, position, depth, world);
    return 0;
}

int luaAgentSetWorldPosFromScreenPos(lua_State* L)
{
    Agent* agent = GetAgentFromLua(L, 1);
    const Vector2 position = ScreenPositionArgument(L, 2);
    const float depth = LuaReadNumber(L, 3);
    lua_settop(L, 0);
    Vector3 world;
    PlaceAgentOnScreen(agent, GetAgentSceneCamera(agent), position, depth, world);
    return 0;
}

// Moves the agent as the setter does (on the near plane unless a depth is given) and gives the point;
// nil when nothing was placed.
int luaAgentGetWorldPosFromScreenPos(lua_State* L)
{
    Agent* agent = GetAgentFromLua(L, 1);
    const Vector2 position = ScreenPositionArgument(L, 2);
    Camera* camera = GetAgentSceneCamera(agent);
    const bool bDepthGiven = !lua_isnoneornil(L, 3);
    const float depth = bDepthGiven ? LuaReadNumber(L, 3) : (camera ? camera->GetNearClip() : 0.0f);
    lua_settop(L, 0);
    Vector3 world;
    if (PlaceAgentOnScreen(agent, camera, position, depth, world))
        PushVector3(L, world);
    else
        lua_pushnil(L);
    return 1;
}

// The agent argument and the world point under the cursor at its depth; false without agent,
// scene camera or cursor.
bool AgentCursorArgument(lua_State* L, Agent*& agent, Vector3& world)
{
    agent = GetAgentFromLua(L, 1);
    lua_settop(L, 0);
    Camera* camera = GetAgentSceneCamera(agent);
    return camera && CursorWorldPoint(camera, agent, world);
}

int luaAgentSetWorldPosFromCursorPos(lua_State* L)
{
    Agent* agent = nullptr;
    Vector3 world;
    if (AgentCursorArgument(L, agent, world))
        agent->GetNode()->SetWorldPosition(world);
    return 0;
}

int luaAgentGetWorldPosFromCursorPos(lua_State* L)
{
    Agent* agent = nullptr;
    Vector3 world;
    if (AgentCursorArgument(L, agent, world))
        PushVector3(L, world);
    else
        lua_pushnil(L);
    return 1;
}

int luaAgentGetPixelScale(lua_State* L)
{
    Agent* agent = GetAgentFromLua(L, 1);
    lua_settop(L, 0);
    Camera* camera = GetAgentSceneCamera(agent);
    lua_pushnumber(L, camera ? camera->GetPixelScale(agent->GetWorldPosition()) : 1.0f);
    return 1;
}

// --- Distance to the box's outline on the screen ------------------------------------------------

float Cross2(const Vector2& u, const Vector2& v)
{
    return u.x * v.y - u.y * v.x;
}

float Dot2(const Vector2& u, const Vector2& v)
{
    return u.x * v.x + u.y * v.y;
}

// The box's edges by corner index (BoundingBox::GetCorners).
constexpr int kBoxEdges[12][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {5, 6},
                                  {6, 7}, {7, 4}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};

// The screen segments of the box's edges in front of the camera, an edge crossing the cut plane
// cut there; points in pairs.
std::vector<Vector2> ScreenOutlineSegments(Camera* camera, Agent* agent, const BoundingBox& box)
{
    Vector3 corners[8];
    box.GetCorners(corners);
    const Transform& world = agent->GetWorldTransform();
    Vector3 worldCorners[8];
    float depths[8];
    Vector2 screen[8];
    for (int i = 0; i < 8; ++i)
    {
        worldCorners[i] = world.mTrans + RotateVector(corners[i], world.mRot);
        depths[i] = CameraSpacePoint(camera, worldCorners[i]).z;
        const Vector3 s = camera->WorldPosToScreenPos(worldCorners[i]);
        screen[i] = Vector2(s.x, s.y);
    }
    std::vector<Vector2> points;
    points.reserve(24);
    for (const auto& edge : kBoxEdges)
    {
        int front = edge[0];
        int back = edge[1];
        const bool bFrontIn = depths[front] > kOutlineCutDepth;
        const bool bBackIn = depths[back] > kOutlineCutDepth;
        if (bFrontIn && bBackIn)
        {
            points.push_back(screen[front]);
            points.push_back(screen[back]);
            continue;
        }
        if (!bFrontIn && !bBackIn)
            continue;
        if (!bFrontIn)
            std::swap(front, back);
        const float t = (depths[front] - kOutlineCutDepth) / (depths[front] - depths[back]);
        const Vector3 cut =
            camera->WorldPosToScreenPos(worldCorners[front] + (worldCorners[back] - worldCorners[front]) * t);
        points.push_back(screen[front]);
        points.push_back(Vector2(cut.x, cut.y));
    }
    return points;
}

// 0 inside the outline (or with nothing of the box in front of the camera), else the distance to
// the nearest outline edge that has the position outside.
float DistanceToOutline(const std::vector<Vector2>& points, const Vector2& position)
{
    if (points.empty())
        return 0.0f;
    Vector2 centre;
    for (const Vector2& p : points)
        centre = centre + p;
    centre = centre * (1.0f / static_cast<float>(points.size()));
    float best = std::numeric_limits<float>::infinity();
    for (size_t i = 0; i + 1 < points.size(); i += 2)
    {
        Vector2 a = points[i];
        Vector2 b = points[i + 1];
        Vector2 e = b - a;
        if (Dot2(e, e) < 1e-6f * Dot2(a - centre, a - centre))
            continue;
        if (Cross2(e, a - centre) < 0.0f)
        {
            std::swap(a, b);
            e = b - a;
        }
        bool bOutline = true;
        for (const Vector2& r : points)
            if (Cross2(e, a - r) < -1e-6f)
            {
                bOutline = false;
                break;
            }
        if (!bOutline || Cross2(e, a - position) >= 0.0f)
            continue;
        const float length2 = Dot2(e, e);
        const float t = length2 > 0.0f ? std::fmin(std::fmax(Dot2(e, position - a) / length2, 0.0f), 1.0f) : 0.0f;
        const Vector2 nearest = a + e * t;
        best = std::fmin(best, std::sqrt(Dot2(position - nearest, position - nearest)));
    }
    return std::isinf(best) ? 0.0f : best;
}

int luaAgentDistanceToScreenPos(lua_State* L)
{
    Agent* agent = GetAgentFromLua(L, 1);
    Vector3 position;
    if (!GetVector3FromLuaCopy(L, 2, position))
        position = Vector3();
    lua_settop(L, 0);
    Camera* camera = GetAgentSceneCamera(agent);
    const Selectable* selectable = GetAgentSelectable(agent);
    if (!camera || !selectable)
    {
        lua_pushnumber(L, std::numeric_limits<float>::infinity());
        return 1;
    }
    const std::vector<Vector2> points = ScreenOutlineSegments(camera, agent, selectable->mBoundingBox);
    lua_pushnumber(L, DistanceToOutline(points, Vector2(position.x, position.y)));
    return 1;
}

// In the order of the interface's list of the agents category.
const ScriptFunctionEntry kAgentScreenScriptFunctionEntries[] = {
    {"AgentDistanceToScreenPos", &luaAgentDistanceToScreenPos},
    {"AgentGetPixelScale", &luaAgentGetPixelScale},
    {"AgentGetWorldPosFromCursorPos", &luaAgentGetWorldPosFromCursorPos},
    {"AgentSetWorldPosFromCursorPos", &luaAgentSetWorldPosFromCursorPos},
    {"AgentGetWorldPosFromScreenPos", &luaAgentGetWorldPosFromScreenPos},
    {"AgentSetWorldPosFromScreenPos", &luaAgentSetWorldPosFromScreenPos},
    {"AgentGetSelectionScreenPos", &luaAgentGetSelectionScreenPos},
    {"AgentSetWorldPosFromLogicalScreenPos", &luaAgentSetWorldPosFromLogicalScreenPos},
    {"AgentGetLogicalScreenPos", &luaAgentGetLogicalScreenPos},
    {"AgentGetScreenPos", &luaAgentGetScreenPos},
};
} // namespace

const ScriptFunctionCategory kAgentScreenScriptFunctions = {
    3, nullptr, kAgentScreenScriptFunctionEntries,
    static_cast<int32_t>(sizeof(kAgentScreenScriptFunctionEntries) / sizeof(kAgentScreenScriptFunctionEntries[0]))};

Selectable* GetAgentSelectable(Agent* pAgent)
{
    Node* node = pAgent ? pAgent->GetNode() : nullptr;
    return node ? node->GetObjData<Selectable>(Symbol()) : nullptr;
}

Camera* GetAgentSceneCamera(Agent* pAgent)
{
    Scene* scene = pAgent ? pAgent->GetScene() : nullptr;
    return scene ? scene->GetCamera() : nullptr;
}

void ContributeAgentScreenScriptFunctions()
{
    AddScriptFunctionContribution(kAgentScreenScriptFunctions);
    AddScriptFunctionContribution(kAgentPickScriptFunctions);
    AddScriptFunctionContribution(kAgentSelectionScriptFunctions);
}

void RemoveAgentScreenScriptFunctions()
{
    RemoveScriptFunctionContribution(kAgentSelectionScriptFunctions);
    RemoveScriptFunctionContribution(kAgentPickScriptFunctions);
    RemoveScriptFunctionContribution(kAgentScreenScriptFunctions);
}
