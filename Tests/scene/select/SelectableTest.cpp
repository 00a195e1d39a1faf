// Selectables: list order, module keys, copies, and the per-frame screen outline.

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <string>
#include <vector>

#include "SelectableTestSupport.h"
#include "properties/ModulePropertyFiles.h"
#include "resources/ObjCacheMgr.h"
#include "scene/agent/AgentModules.h"

using selectabletest::SelectableFixture;

namespace
{
std::vector<std::string> ListNames()
{
    std::vector<std::string> names;
    for (Selectable* s = Selectable::List().GetHead(); s; s = LinkedList<Selectable, 0>::Next(s))
        names.push_back(s->GetAgent() ? s->GetAgent()->GetName().c_str() : "");
    return names;
}

// Twice the signed area of (a, b, c) in screen x and y.
float Cross(const ScreenHullPoint& a, const ScreenHullPoint& b, const ScreenHullPoint& c)
{
    return (b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y);
}

// Whether p lies inside or on the closed convex outline (either winding).
bool InsideHull(const ScreenHullPoint* hull, int32_t count, const ScreenHullPoint& p)
{
    bool anyPositive = false, anyNegative = false;
    for (int32_t i = 0; i + 1 < count; ++i)
    {
        const float c = Cross(hull[i], hull[i + 1], p);
        anyPositive = anyPositive || c > 1e-6f;
        anyNegative = anyNegative || c < -1e-6f;
    }
    return !(anyPositive && anyNegative);
}

bool SamePoint(const ScreenHullPoint& a, const ScreenHullPoint& b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z;
}
} // namespace

class SelectableTest : public SelectableFixture
{
};

TEST_F(SelectableTest, ListPutsBlockersFirstNewestGameSelectablesNextAndOthersLast)
{
    struct Step
    {
        const char* name;
        bool bGame;
    };
    // "Blocker" with a capital letter is an ordinary name; entries that are not game-selectable go to
    // the tail as they come, like a trigger's box.
    const Step steps[] = {{"door", true},      {"blocker_a", true}, {"chair", true},   {"wall", false},
                          {"blocker_b", true}, {"Blocker_c", true}, {"trigger", false}};
    for (const Step& step : steps)
        ASSERT_NE(AddSelectable(mScene, step.name, Vector3(), Vector3(1, 1, 1), Vector3(), step.bGame), nullptr);
    EXPECT_EQ(ListNames(),
              (std::vector<std::string>{"blocker_a", "blocker_b", "Blocker_c", "chair", "door", "wall", "trigger"}));
    EXPECT_EQ(Selectable::List().GetCount(), 7);
}

TEST_F(SelectableTest, GameSelectableKeyRelinksOnlyOnChange)
{
    Selectable* blocker = AddSelectable("blocker_x");
    Selectable* door = AddSelectable("door");
    Selectable* chair = AddSelectable("chair");
    ASSERT_TRUE(blocker && door && chair);
    ASSERT_EQ(ListNames(), (std::vector<std::string>{"blocker_x", "chair", "door"}));

    SetKey(door, "Game Selectable", true);
    EXPECT_EQ(ListNames(), (std::vector<std::string>{"blocker_x", "chair", "door"}));

    SetKey(chair, "Game Selectable", false);
    EXPECT_FALSE(chair->mbGameSelectable);
    EXPECT_EQ(ListNames(), (std::vector<std::string>{"blocker_x", "door", "chair"}));

    SetKey(chair, "Game Selectable", true);
    EXPECT_EQ(ListNames(), (std::vector<std::string>{"blocker_x", "chair", "door"}));
    EXPECT_EQ(Selectable::List().GetCount(), 3);
}

TEST_F(SelectableTest, DegenerateBoxIsWidenedOnceAtSetup)
{
    Selectable* s = AddSelectable(mScene, "flat", Vector3(1, 2, 3), Vector3(1, 5, 2));
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->mBoundingBox.mMin, Vector3(1, 2, 3));
    EXPECT_EQ(s->mBoundingBox.mMax, Vector3(1 + Selectable::kMinExtent, 5, 3 + Selectable::kMinExtent));

    SetKey(s, "Extents Max", Vector3(0, 0, 0));
    EXPECT_EQ(s->mBoundingBox.mMax, Vector3(0, 0, 0));
    SetKey(s, "Extents Min", Vector3(-2, -2, -2));
    EXPECT_EQ(s->mBoundingBox.mMin, Vector3(-2, -2, -2));
}

TEST_F(SelectableTest, ModuleDefaultsGiveAUnitGameSelectableBox)
{
    Agent* agent = scenetest::SceneHolder::AddAgent(mScene, "plain", mModule);
    ASSERT_NE(agent, nullptr);
    Selectable* s = new Selectable();
    s->AttachToAgent(agent);
    agent->GetNode()->AddObjData(Symbol(), s);
    EXPECT_EQ(s->mBoundingBox.mMin, Vector3(-0.5f, -0.5f, -0.5f));
    EXPECT_EQ(s->mBoundingBox.mMax, Vector3(0.5f, 0.5f, 0.5f));
    EXPECT_TRUE(s->mbGameSelectable);
    EXPECT_EQ(agent->GetNode()->GetObjData<Selectable>(Symbol()), s);
    EXPECT_NE(GetMetaClassDescription<Selectable>(), nullptr);
}

TEST_F(SelectableTest, CopyHasNoIdentityAndLeavesTheListAlone)
{
    Selectable* original = AddSelectable("original");
    ASSERT_NE(original, nullptr);
    WeakPtr<Selectable> weakOriginal(original);
    {
        Selectable copy(*original);
        EXPECT_EQ(copy.mBoundingBox.mMin, original->mBoundingBox.mMin);
        EXPECT_EQ(copy.mpPrev, nullptr);
        EXPECT_EQ(copy.mpNext, nullptr);
        EXPECT_EQ(Selectable::List().GetCount(), 1);
        WeakPtr<Selectable> weakCopy(&copy);
        EXPECT_EQ(weakCopy.Get(), &copy);
        EXPECT_EQ(weakOriginal.Get(), original);
    }
    EXPECT_EQ(Selectable::List().GetCount(), 1);
    EXPECT_EQ(Selectable::List().GetHead(), original);
    // The original's key bindings survived the copy's destruction.
    SetKey(original, "Extents Min", Vector3(-3, -3, -3));
    EXPECT_EQ(original->mBoundingBox.mMin, Vector3(-3, -3, -3));
}

TEST_F(SelectableTest, ConvexHullTable)
{
    struct Case
    {
        const char* name;
        std::vector<ScreenHullPoint> points; // sorted by x, then y
        std::vector<ScreenHullPoint> hull;
    };
    const Case cases[] = {
        {"one point", {{1, 1, 0}, {1, 1, 1}}, {{1, 1, 0}, {1, 1, 0}}},
        {"vertical line", {{1, 0, 0}, {1, 1, 0}, {1, 2, 0}}, {{1, 0, 0}, {1, 2, 0}, {1, 0, 0}}},
        {"square with an edge point and an inner point",
         {{0, 0, 0}, {0, 2, 0}, {1, 0, 0}, {1, 1, 0}, {2, 0, 0}, {2, 2, 0}},
         {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}, {0, 0, 0}}},
        {"triangle", {{0, 0, 5}, {1, 3, 6}, {2, 0, 7}}, {{0, 0, 5}, {2, 0, 7}, {1, 3, 6}, {0, 0, 5}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ScreenHullPoint out[Selectable::kMaxHullPoints];
        const int32_t count = ConvexHull2D(c.points.data(), static_cast<int32_t>(c.points.size()), out);
        ASSERT_EQ(count, static_cast<int32_t>(c.hull.size()));
        for (int32_t i = 0; i < count; ++i)
            EXPECT_TRUE(SamePoint(out[i], c.hull[i])) << i;
    }
}

TEST_F(SelectableTest, HullOutlinesTheProjectedCornersOncePerFrame)
{
    Selectable* s = AddSelectable(mScene, "box", Vector3(-1, -0.5f, -2), Vector3(2, 1, 1), Vector3(4, 3, 12));
    ASSERT_NE(s, nullptr);
    Camera* camera = mScene->GetCamera();
    ASSERT_NE(camera, nullptr);

    ScreenHullPoint hull[Selectable::kMaxHullPoints];
    float minDepth = 0.0f, maxDepth = 0.0f;
    const int32_t count = s->GetScreenHull(hull, minDepth, maxDepth);
    ASSERT_GE(count, 5);
    ASSERT_LE(count, 9);
    EXPECT_TRUE(s->IsOnScreen());
    EXPECT_TRUE(SamePoint(hull[0], hull[count - 1]));

    // Every corner projects inside the outline; every outline vertex is a projected corner.
    const BoundingBox& box = s->mBoundingBox;
    const Vector3 at = s->GetAgent()->GetWorldPosition();
    std::vector<ScreenHullPoint> corners;
    for (int i = 0; i < 8; ++i)
    {
        const Vector3 c(i & 1 ? box.mMax.x : box.mMin.x, i & 2 ? box.mMax.y : box.mMin.y,
                        i & 4 ? box.mMax.z : box.mMin.z);
        const Vector3 screen = camera->WorldPosToScreenPos(c + at);
        corners.push_back({screen.x, screen.y, screen.z});
        EXPECT_TRUE(InsideHull(hull, count, corners.back())) << i;
    }
    float expectedMin = FLT_MAX, expectedMax = FLT_MIN;
    for (int32_t i = 0; i < count; ++i)
    {
        auto near = [&](const ScreenHullPoint& c) {
            return std::fabs(c.x - hull[i].x) < 1e-5f && std::fabs(c.y - hull[i].y) < 1e-5f &&
                   std::fabs(c.z - hull[i].z) < 1e-4f;
        };
        EXPECT_TRUE(std::any_of(corners.begin(), corners.end(), near)) << i;
        expectedMin = std::min(expectedMin, hull[i].z);
        expectedMax = std::max(expectedMax, hull[i].z);
    }
    EXPECT_EQ(minDepth, expectedMin);
    EXPECT_EQ(maxDepth, expectedMax);
    EXPECT_GT(maxDepth, minDepth);

    // Moving the agent changes nothing until the next frame. (World +x is screen left for a camera
    // facing +z.)
    const ScreenHullPoint first = hull[0];
    s->GetAgent()->GetNode()->SetWorldPosition(Vector3(-4, 3, 12));
    s->UpdateScreenHull();
    EXPECT_TRUE(SamePoint(s->mScreenHull[0], first));
    FrameTimer::Advance(0.0f);
    s->UpdateScreenHull();
    EXPECT_GT(s->mScreenHull[0].x, first.x);
}

TEST_F(SelectableTest, FlatBoxesGiveTwoOrThreeEntries)
{
    struct Case
    {
        const char* name;
        Vector3 min, max;
        int32_t count;
    };
    // Extents set after set-up are stored as they come, so the box may have no size.
    const Case cases[] = {
        {"a point", Vector3(0.3f, 0.2f, 10), Vector3(0.3f, 0.2f, 10), 2},
        {"a vertical segment on the axis", Vector3(0, -1, 10), Vector3(0, 1, 10), 3},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Selectable* s = AddSelectable(c.name, Vector3());
        ASSERT_NE(s, nullptr);
        SetKey(s, "Extents Min", c.min);
        SetKey(s, "Extents Max", c.max);
        s->UpdateScreenHull();
        EXPECT_EQ(s->mHullCount, c.count);
        EXPECT_TRUE(SamePoint(s->mScreenHull[0], s->mScreenHull[c.count - 1]));
    }
}

TEST_F(SelectableTest, OffScreenOrCameralessBoxesHaveEmptyHullsAndAreRetested)
{
    Selectable* behind = AddSelectable("behind", Vector3(0, 0, -10));
    Scene* dark = MakeSceneWithCamera("dark.scene", nullptr);
    Selectable* noCamera = AddSelectable(dark, "nocam", Vector3(-1, -1, -1), Vector3(1, 1, 1), Vector3(0, 0, 10));
    ASSERT_TRUE(behind && noCamera);
    for (Selectable* s : {behind, noCamera})
    {
        ScreenHullPoint hull[Selectable::kMaxHullPoints];
        float minDepth = 0.0f, maxDepth = 0.0f;
        EXPECT_EQ(s->GetScreenHull(hull, minDepth, maxDepth), 0);
        EXPECT_FALSE(s->IsOnScreen());
        EXPECT_FALSE(s->mbOnScreen);
        EXPECT_EQ(minDepth, FLT_MAX);
        EXPECT_EQ(maxDepth, FLT_MIN);
    }
    // In the same frame, the box that came into view is tested again.
    behind->GetAgent()->GetNode()->SetWorldPosition(Vector3(0, 0, 10));
    EXPECT_TRUE(behind->IsOnScreen());
}

TEST_F(SelectableTest, CornersBehindTheCameraAreMovedJustInFrontOfIt)
{
    // A long box through the camera plane: its near corners lie behind the camera. Moved onto the
    // plane they project far out and enclose the far corners, so every outline vertex is one of them.
    Selectable* s = AddSelectable(mScene, "long", Vector3(-1, -1, -5), Vector3(1, 1, 5), Vector3(0, 0, 3));
    ASSERT_NE(s, nullptr);
    ScreenHullPoint hull[Selectable::kMaxHullPoints];
    float minDepth = 0.0f, maxDepth = 0.0f;
    const int32_t count = s->GetScreenHull(hull, minDepth, maxDepth);
    ASSERT_GT(count, 0);
    for (int32_t i = 0; i < count; ++i)
        EXPECT_TRUE(std::isfinite(hull[i].x) && std::isfinite(hull[i].y)) << i;
    EXPECT_NEAR(minDepth, 0.01f, 1e-4f);
    EXPECT_NEAR(maxDepth, 0.01f, 1e-4f);
}

TEST_F(SelectableTest, ModuleSetupGivesOnlyAgentsOfTheModuleASelectable)
{
    // The module's file as the game data would give it: a loaded set under its name.
    ObjCacheMgr::Get()->AddObject(ResourceAddress(Symbol("module_selectable.prop"), ResourceAddress::eScheme_Locator),
                                  GetMetaClassDescription<PropertySet>()->New(),
                                  GetMetaClassDescription<PropertySet>());
    ASSERT_TRUE(LoadModulePropertySets());
    Handle<PropertySet>& module = GetModulePropertyHandle(ModuleId::Selectable);
    ASSERT_NE(module.GetObject(), nullptr);
    WriteSelectableModuleDefaults(*module.GetObject());
    module.GetObject()->SetKeyValue(Symbol("Extents Max"), Vector3(2, -0.8f, 1)); // y below the minimum
    Handle<PropertySet> crate = scenetest::MakeClassSet("selectable_test_crate.prop");
    crate.GetObject()->AddParent(module, false, false, false, false);

    Agent* withModule = scenetest::SceneHolder::AddAgent(mScene, "crate", crate);
    Agent* without = scenetest::SceneHolder::AddAgent(mScene, "plain");
    ASSERT_TRUE(withModule && without);
    SetupSelectableModule(withModule);
    SetupSelectableModule(without);
    SetupSelectableModule(nullptr);

    EXPECT_EQ(Selectable::List().GetCount(), 1);
    Selectable* s = withModule->GetNode()->GetObjData<Selectable>(Symbol());
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->GetAgent(), withModule);
    EXPECT_EQ(s->mBoundingBox.mMin, Vector3(-0.5f, -0.5f, -0.5f));
    EXPECT_EQ(s->mBoundingBox.mMax, Vector3(2, -0.5f + Selectable::kMinExtent, 1));
    EXPECT_EQ(without->GetNode()->GetObjData<Selectable>(Symbol()), nullptr);
}
