// Where the line of sight through the cursor meets an agent's selection box: the clipping over a
// table of segments and placements, and CursorGetPointOnAgent from Lua over a scene camera.

#include "GameWindowTestSupport.h"

#include "app/input/InputScriptFunctions.h"
#include "app/window/CursorPointOnAgent.h"
#include "core/geometry/BoundingBox.h"
#include "core/math/Transform.h"
#include "scene/agent/Node.h"
#include "scene/camera/Camera.h"
#include "scene/select/Selectable.h"

#include <cstdio>

namespace
{
using inputtest::InputScriptResult;

constexpr float kHalfSqrt2 = 0.70710678f;

TEST(CursorPointOnAgent, SegmentEntersTheBoxInItsPlacement)
{
    BoundingBox box;
    box.mMin = Vector3(-1.0f, -1.0f, -3.0f);
    box.mMax = Vector3(1.0f, 1.0f, 3.0f);
    const Transform still;
    // A quarter turn about y: the box's long z side lies along world x.
    const Transform turned(Quaternion(0.0f, kHalfSqrt2, 0.0f, kHalfSqrt2), Vector3(10.0f, 0.0f, 0.0f));
    const struct
    {
        const char* what;
        Transform placement;
        Vector3 start;
        Vector3 end;
        bool hit;
        Vector3 point;
    } cases[] = {
        {"through the near face", still, {0, 0, -10}, {0, 0, 10}, true, {0, 0, -3}},
        {"start inside is the point", still, {0.5f, 0.25f, 2}, {0, 0, 10}, true, {0.5f, 0.25f, 2}},
        {"end inside still gives the entry", still, {0, 0, -10}, {0, 0, 0}, true, {0, 0, -3}},
        {"across the side faces", still, {-10, 0.5f, 0}, {10, 0.5f, 0}, true, {-1, 0.5f, 0}},
        {"both ends beyond one face", still, {5, 0, -10}, {5, 0, 10}, false, {}},
        {"passing beside a corner", still, {-10, 0, -10}, {10, 2, -10}, false, {}},
        {"turned and moved box", turned, {10, 0, -10}, {10, 0, 10}, true, {10, 0, -1}},
        {"turned box along its long side", turned, {0, 0, 0}, {20, 0, 0}, true, {7, 0, 0}},
    };
    for (const auto& c : cases)
    {
        Vector3 point(99.0f, 99.0f, 99.0f);
        EXPECT_EQ(FindSegmentEntryIntoBox(box, c.placement, c.start, c.end, point), c.hit) << c.what;
        if (!c.hit)
            continue;
        EXPECT_NEAR(point.x, c.point.x, 1e-4f) << c.what;
        EXPECT_NEAR(point.y, c.point.y, 1e-4f) << c.what;
        EXPECT_NEAR(point.z, c.point.z, 1e-4f) << c.what;
    }
}

class CursorPointOnAgentFromLua : public inputtest::InputScriptFixture
{
protected:
    // An agent holding a selectable of the box (-1, -1, -1)..(1, 1, 1) standing at `position`.
    Selectable* MakeBoxAgent(const char* name, const Vector3& position, bool bGameSelectable)
    {
        Agent* agent = MakeAgent(name);
        if (agent == nullptr)
            return nullptr;
        agent->GetNode()->SetWorldPosition(position);
        Selectable* selectable = new Selectable();
        selectable->mBoundingBox.mMin = Vector3(-1.0f, -1.0f, -1.0f);
        selectable->mBoundingBox.mMax = Vector3(1.0f, 1.0f, 1.0f);
        selectable->mbGameSelectable = bGameSelectable;
        agent->GetNode()->AddObjData(Symbol(), selectable);
        return selectable;
    }

    // The scene's camera on an agent at `position`, looking along -z.
    Camera* MakeCamera(const Vector3& position)
    {
        Agent* agent = MakeAgent("PointCam");
        if (agent == nullptr)
            return nullptr;
        agent->GetNode()->SetWorldPosition(position);
        Camera* camera = new Camera();
        agent->GetNode()->AddObjData(Symbol(), camera);
        camera->BindToAgent(agent);
        mScene->FindOrCreateCameraLayer(String("point_test_layer"), 0);
        mScene->ActivateCamera(camera);
        return camera;
    }

    static Vector3 PointOn(const char* agentName)
    {
        const std::string chunk = std::string("local p = CursorGetPointOnAgent('") + agentName +
                                  "') return string.format('%.9g %.9g %.9g', p.x, p.y, p.z)";
        Vector3 point(99.0f, 99.0f, 99.0f);
        std::sscanf(InputScriptResult(chunk.c_str()).c_str(), "%f %f %f", &point.x, &point.y, &point.z);
        return point;
    }

    static void ExpectNear(const Vector3& actual, const Vector3& expected)
    {
        EXPECT_NEAR(actual.x, expected.x, 1e-3f);
        EXPECT_NEAR(actual.y, expected.y, 1e-3f);
        EXPECT_NEAR(actual.z, expected.z, 1e-3f);
    }
};

TEST_F(CursorPointOnAgentFromLua, NothingWithoutAGameSelectableBoxOrACamera)
{
    ASSERT_NE(MakeAgent("Bare"), nullptr);
    ASSERT_NE(MakeBoxAgent("Hidden", Vector3(0.0f, 0.0f, -5.0f), false), nullptr);
    ASSERT_NE(MakeBoxAgent("Door", Vector3(0.0f, 0.0f, -5.0f), true), nullptr);
    const Vector3 zero(0.0f, 0.0f, 0.0f);
    EXPECT_EQ(PointOn("Bare"), zero);
    EXPECT_EQ(PointOn("Door"), zero); // no camera yet
    Camera* camera = MakeCamera(Vector3(0.0f, 0.0f, 0.0f));
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(PointOn("Hidden"), zero);
    // The ray through the cursor's pixel enters the box at its near face, z = -4.
    const PixelPosition cursor = GetCursorPosition(0);
    const Vector3 ray = camera->ScreenPosToWorldRay(cursor.x, cursor.y);
    ASSERT_LT(ray.z, -0.9f);
    ExpectNear(PointOn("Door"), ray * (-4.0f / ray.z));
}

TEST_F(CursorPointOnAgentFromLua, CameraInsideGivesItsPositionAndAMissGivesZero)
{
    ASSERT_NE(MakeBoxAgent("Around", Vector3(0.5f, 0.0f, 0.0f), true), nullptr);
    ASSERT_NE(MakeBoxAgent("Aside", Vector3(5.0f, 0.0f, -5.0f), true), nullptr);
    ASSERT_NE(MakeCamera(Vector3(0.25f, 0.5f, 0.0f)), nullptr);
    EXPECT_EQ(PointOn("Around"), Vector3(0.25f, 0.5f, 0.0f));
    EXPECT_EQ(PointOn("Aside"), Vector3(0.0f, 0.0f, 0.0f));
}

} // namespace
