// Picking by selectable boxes: nearest hit, ties, scene priorities and switches, the camera inside a
// box, and occlusion.

#include <gtest/gtest.h>

#include <vector>

#include "SelectableTestSupport.h"
#include "os/PrivateHeap.h"
#include "scene/select/SelectablePick.h"

using selectabletest::SelectableFixture;

namespace
{
// The centre of the 1280 x 720 test view, looking straight along +z.
constexpr int32_t kCentreX = 640;
constexpr int32_t kCentreY = 360;

Vector3 Half(float h)
{
    return Vector3(h, h, h);
}
} // namespace

class SelectablePickTest : public SelectableFixture
{
protected:
    // A cube of half size h centred at `at`.
    Selectable* Cube(Scene* scene, const char* name, const Vector3& at, float h, bool bGame = true)
    {
        return AddSelectable(scene, name, -Half(h), Half(h), at, bGame);
    }
    static Agent* AgentOf(Selectable* s) { return s ? s->GetAgent() : nullptr; }
    static std::vector<Agent*> Agents(const AgentPickSet& set)
    {
        std::vector<Agent*> agents;
        for (const auto& entry : set)
            agents.push_back(entry.second.Get());
        return agents;
    }
};

TEST(SelectableClipSegment, FractionAtWhichTheSegmentEntersTheBox)
{
    const BoundingBox box(Vector3(-1, -1, -1), Vector3(1, 1, 1));
    struct Case
    {
        const char* name;
        Vector3 start, end;
        bool hit;
        float t;
    };
    const Case cases[] = {
        {"start inside", Vector3(0, 0, 0), Vector3(0, 0, 10), true, 0.0f},
        {"only the end inside", Vector3(0, 0, -9), Vector3(0, 0, 0.5f), true, 1.0f},
        {"through", Vector3(0, 0, -5), Vector3(0, 0, 5), true, 0.4f},
        {"both beyond one face", Vector3(2, 0, -5), Vector3(3, 0, 5), false, 0.0f},
        {"passing a corner", Vector3(-1, 3.5f, 0), Vector3(3.5f, -1, 0), false, 0.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        float t = -1.0f;
        EXPECT_EQ(box.ClipSegment(c.start, c.end, t), c.hit);
        if (c.hit)
            EXPECT_NEAR(t, c.t, 1e-6f);
        else
            EXPECT_EQ(t, -1.0f);
    }
}

TEST_F(SelectablePickTest, NearestHitWinsAndTiesKeepListOrder)
{
    Selectable* far = Cube(mScene, "far", Vector3(0, 0, 20), 1);
    Selectable* near = Cube(mScene, "near", Vector3(0, 0, 10), 1);
    Selectable* aside = Cube(mScene, "aside", Vector3(30, 0, 10), 1);
    ASSERT_TRUE(far && near && aside);
    EXPECT_EQ(PickSelectableAtScreenPos(kCentreX, kCentreY, true, nullptr), near);
    EXPECT_EQ(PickGameSelectableAtScreenPos(kCentreX, kCentreY), near);
    EXPECT_EQ(PickSelectableAtLogicalScreenPos(0.5f, 0.5f, true, nullptr), near);
    AgentPickSet agents;
    PickAgentsAtLogicalScreenPos(agents, 0.5f, 0.5f, true, nullptr);
    EXPECT_EQ(Agents(agents), (std::vector<Agent*>{AgentOf(near), AgentOf(far)}));

    // A twin of the near box at the same place: entered at the same fraction, so the one earlier in
    // the list (the newer game selectable) stays.
    Selectable* twin = Cube(mScene, "twin", Vector3(0, 0, 10), 1);
    ASSERT_EQ(Selectable::List().GetHead(), twin);
    EXPECT_EQ(PickSelectableAtScreenPos(kCentreX, kCentreY, true, nullptr), twin);
    EXPECT_EQ(PickSelectableAtLogicalScreenPos(0.5f, 0.5f, true, nullptr), twin);
    PickAgentsAtLogicalScreenPos(agents, 0.5f, 0.5f, true, nullptr);
    EXPECT_EQ(Agents(agents), (std::vector<Agent*>{AgentOf(twin), AgentOf(far)}));

    // Nothing under a corner of the view.
    EXPECT_EQ(PickSelectableAtScreenPos(0, 0, true, nullptr), nullptr);
    EXPECT_EQ(PickSelectableAtLogicalScreenPos(0.0f, 0.0f, true, nullptr), nullptr);
}

TEST_F(SelectablePickTest, HigherScenePriorityWinsInEitherListOrder)
{
    for (bool bHighFirst : {true, false})
    {
        SCOPED_TRACE(bHighFirst ? "high box created first" : "high box created last");
        mScenes = scenetest::SceneHolder();
        Scene* low = MakeSceneWithCamera("low.scene", "LowCam", 0);
        Scene* high = MakeSceneWithCamera("high.scene", "HighCam", 5);
        Selectable* farHigh = nullptr;
        Selectable* nearLow = nullptr;
        if (bHighFirst)
        {
            farHigh = Cube(high, "farHigh", Vector3(0, 0, 30), 1);
            nearLow = Cube(low, "nearLow", Vector3(0, 0, 10), 1);
        }
        else
        {
            nearLow = Cube(low, "nearLow", Vector3(0, 0, 10), 1);
            farHigh = Cube(high, "farHigh", Vector3(0, 0, 30), 1);
        }
        ASSERT_TRUE(farHigh && nearLow);
        EXPECT_EQ(PickSelectableAtScreenPos(kCentreX, kCentreY, true, nullptr), farHigh);
        EXPECT_EQ(PickSelectableAtLogicalScreenPos(0.5f, 0.5f, true, nullptr), farHigh);
        SelectablePickSet all;
        PickSelectablesAtScreenPos(all, kCentreX, kCentreY, true, nullptr, false);
        // The newer box leads the list; a lower priority after the best one found is skipped.
        EXPECT_EQ(all.size(), bHighFirst ? 2u : 1u);
        EXPECT_EQ(PickSelectableAtScreenPos(kCentreX, kCentreY, true, low), nearLow);
    }
}

// Within one frame, every way a box can come under the pixel or leave it between two picks reaches
// the next pick: its node or a parent node moved (once or twice before the pick), its box changed
// through its keys or in place. The mover rides on a carrier agent, 30 units to the side of the
// line through the centre; a box behind it on the line is the pick when the mover is away.
TEST_F(SelectablePickTest, PicksFollowBoxesChangedBetweenPicks)
{
    struct Case
    {
        const char* name;
        void (*bring)(Selectable* mover, Agent* carrier, bool bOnLine);
    };
    const Case cases[] = {
        {"its node moved",
         [](Selectable* mover, Agent*, bool bOnLine) {
             mover->GetAgent()->GetNode()->SetWorldPosition(Vector3(bOnLine ? 0.0f : 30.0f, 0, 10));
         }},
        {"its node moved twice",
         [](Selectable* mover, Agent*, bool bOnLine) {
             Node* node = mover->GetAgent()->GetNode();
             node->SetWorldPosition(Vector3(bOnLine ? 30.0f : 0.0f, 0, 10));
             node->SetWorldPosition(Vector3(bOnLine ? 0.0f : 30.0f, 0, 10));
         }},
        {"its parent moved",
         [](Selectable*, Agent* carrier, bool bOnLine) {
             carrier->GetNode()->SetWorldPosition(Vector3(bOnLine ? 0.0f : 30.0f, 0, 0));
         }},
        {"its box keys changed",
         [](Selectable* mover, Agent*, bool bOnLine) {
             SetKey(mover, "Extents Min", Vector3(bOnLine ? -31.0f : -1.0f, -1, -1));
         }},
        {"its box written in place",
         [](Selectable* mover, Agent*, bool bOnLine) { mover->mBoundingBox.mMin.x = bOnLine ? -31.0f : -1.0f; }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        mScenes = scenetest::SceneHolder();
        mScene = MakeSceneWithCamera("follow.scene", "FollowCam");
        // The mover is made first so that it is not at the head of the list.
        Selectable* mover = Cube(mScene, "mover", Vector3(30, 0, 10), 1);
        Selectable* back = Cube(mScene, "back", Vector3(0, 0, 20), 1);
        Agent* carrier = scenetest::SceneHolder::AddAgent(mScene, "carrier");
        ASSERT_TRUE(back && mover && carrier);
        carrier->GetNode()->SetWorldPosition(Vector3(30, 0, 0));
        mover->GetAgent()->GetNode()->SetParent(carrier->GetNode(), true);
        EXPECT_EQ(PickSelectableAtScreenPos(kCentreX, kCentreY, true, nullptr), back);
        for (bool bOnLine : {true, false, true})
        {
            c.bring(mover, carrier, bOnLine);
            EXPECT_EQ(PickSelectableAtScreenPos(kCentreX, kCentreY, true, nullptr), bOnLine ? mover : back);
        }

        // Gone between picks.
        mScene->DestroyAgent(mover->GetAgent());
        mScene->ProcessPendingAgentDeletes();
        EXPECT_EQ(PickSelectableAtScreenPos(kCentreX, kCentreY, true, nullptr), back);
    }
}

// Boxes on the line of the centre pixel but behind the camera or past the ray's end (10000 units)
// are not hit; a box across the end is.
TEST_F(SelectablePickTest, OnlyBoxesAlongTheRayAreHit)
{
    const struct
    {
        const char* name;
        float z;
        bool hit;
    } cases[] = {
        {"behind the camera", -10.0f, false},
        {"just behind the camera", -1.5f, false},
        {"across the end", 10000.0f, true},
        {"past the end", 10005.0f, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Selectable* s = Cube(mScene, c.name, Vector3(0, 0, c.z), 1);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(PickSelectableAtScreenPos(kCentreX, kCentreY, true, nullptr), c.hit ? s : nullptr);
        EXPECT_EQ(s->IsAtScreenPos(kCentreX, kCentreY), c.hit);
        s->GetAgent()->GetNode()->SetWorldPosition(Vector3(50, 0, c.z));
    }
}

// Two scenes whose cameras stand 100 units apart: each box is tested along the line of its own
// scene's camera, also when the list passes from one scene to the other.
TEST_F(SelectablePickTest, EachSceneTestsItsBoxesAlongItsOwnCameraLine)
{
    Scene* side = MakeSceneWithCamera("side.scene", "SideCam");
    side->GetCamera()->GetAgent()->GetNode()->SetWorldPosition(Vector3(100, 0, 0));
    // Newest first in the list: off, sideFar, sideNear.
    Selectable* sideNear = Cube(side, "sideNear", Vector3(100, 0, 10), 1);
    Selectable* sideFar = Cube(side, "sideFar", Vector3(100, 0, 20), 1);
    Selectable* off = Cube(mScene, "off", Vector3(0, 30, 20), 1);
    ASSERT_TRUE(sideNear && sideFar && off);
    for (int pick = 0; pick < 2; ++pick)
        EXPECT_EQ(PickSelectableAtScreenPos(kCentreX, kCentreY, true, nullptr), sideNear);
    // On the main camera's line now, and nearer than both.
    off->GetAgent()->GetNode()->SetWorldPosition(Vector3(0, 0, 5));
    EXPECT_EQ(PickSelectableAtScreenPos(kCentreX, kCentreY, true, nullptr), off);
    EXPECT_EQ(PickSelectableAtScreenPos(kCentreX, kCentreY, true, side), sideNear);
}

// Without memory for the flat copy, the pick walks the list itself and answers the same.
TEST_F(SelectablePickTest, PicksWalkTheListWhenTheCopyCannotBeMade)
{
    Selectable* front = Cube(mScene, "front", Vector3(0, 0, 10), 1, false);
    Selectable* middle = Cube(mScene, "middle", Vector3(0, 0, 20), 1);
    Selectable* back = Cube(mScene, "back", Vector3(0, 0, 30), 1);
    ASSERT_TRUE(front && middle && back);
    for (uint32_t failures : {2u, 0u})
    {
        SCOPED_TRACE(failures ? "without memory" : "with memory");
        os::PrivateHeapInjectFailures(failures);
        Selectable* gamePick = PickSelectableAtScreenPos(kCentreX, kCentreY, true, nullptr);
        Selectable* anyPick = PickSelectableAtScreenPos(kCentreX, kCentreY, false, nullptr);
        os::PrivateHeapInjectFailures(0);
        EXPECT_EQ(gamePick, middle);
        EXPECT_EQ(anyPick, front);
    }
}

TEST_F(SelectablePickTest, ScenesBelowTheLowestPriorityOnlyShowInTheMultiplePick)
{
    Scene* buried = MakeSceneWithCamera("buried.scene", "BuriedCam", -20000);
    Selectable* s = Cube(buried, "buried", Vector3(0, 0, 10), 1);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(PickSelectableAtScreenPos(kCentreX, kCentreY, true, nullptr), nullptr);
    EXPECT_EQ(PickSelectableAtLogicalScreenPos(0.5f, 0.5f, true, nullptr), nullptr);
    AgentPickSet agents;
    PickAgentsAtLogicalScreenPos(agents, 0.5f, 0.5f, true, nullptr);
    EXPECT_EQ(Agents(agents), (std::vector<Agent*>{AgentOf(s)}));
}

TEST_F(SelectablePickTest, HiddenInputlessNonGameAndCameraAgentsAreNotPicked)
{
    Selectable* back = Cube(mScene, "back", Vector3(0, 0, 40), 1);
    Selectable* front = Cube(mScene, "front", Vector3(0, 0, 10), 1, false);
    ASSERT_TRUE(back && front);
    // Not game-selectable: only an unrestricted pick takes it.
    EXPECT_EQ(PickSelectableAtScreenPos(kCentreX, kCentreY, true, nullptr), back);
    EXPECT_EQ(PickSelectableAtScreenPos(kCentreX, kCentreY, false, nullptr), front);

    front->GetAgent()->SetHidden(true);
    EXPECT_EQ(PickSelectableAtScreenPos(kCentreX, kCentreY, false, nullptr), back);
    front->GetAgent()->SetHidden(false);

    // The camera's own agent carries a box around the camera.
    Agent* cameraAgent = mScene->GetCamera()->GetAgent();
    Selectable* onCamera = new Selectable();
    cameraAgent->GetAgentProps()->SetKeyValue(Symbol("Extents Min"), -Half(1));
    cameraAgent->GetAgentProps()->SetKeyValue(Symbol("Extents Max"), Half(1));
    onCamera->AttachToAgent(cameraAgent);
    cameraAgent->GetNode()->AddObjData(Symbol(), onCamera);
    EXPECT_EQ(PickSelectableAtLogicalScreenPos(0.5f, 0.5f, false, nullptr), front);

    mScene->mbInputEnabled = false;
    EXPECT_EQ(PickSelectableAtScreenPos(kCentreX, kCentreY, false, nullptr), nullptr);
    mScene->mbInputEnabled = true;
    mScene->SetHidden(true);
    EXPECT_EQ(PickSelectableAtLogicalScreenPos(0.5f, 0.5f, false, nullptr), nullptr);
}

TEST_F(SelectablePickTest, CameraInsideABox)
{
    Selectable* around = Cube(mScene, "around", Vector3(0, 0, 0.5f), 2);
    Selectable* ahead = Cube(mScene, "ahead", Vector3(0, 0, 10), 1);
    ASSERT_TRUE(around && ahead);
    EXPECT_EQ(PickSelectableAtScreenPos(kCentreX, kCentreY, true, nullptr), ahead);
    EXPECT_EQ(PickSelectableAtLogicalScreenPos(0.5f, 0.5f, true, nullptr), around);
    AgentPickSet agents;
    PickAgentsAtLogicalScreenPos(agents, 0.5f, 0.5f, true, nullptr);
    ASSERT_FALSE(agents.empty());
    EXPECT_EQ(agents.begin()->first, 0.0f);
    EXPECT_EQ(agents.begin()->second.Get(), AgentOf(around));
    EXPECT_TRUE(around->IsAtLogicalScreenPos(0.5f, 0.5f));
    EXPECT_FALSE(around->IsAtScreenPos(kCentreX, kCentreY));
    EXPECT_TRUE(ahead->IsAtScreenPos(kCentreX, kCentreY));
    EXPECT_FALSE(ahead->IsAtScreenPos(0, 0));
    EXPECT_FALSE(ahead->IsAtLogicalScreenPos(0.0f, 0.0f));
}

TEST_F(SelectablePickTest, TheFarEndOfTheLogicalSegmentInsideABoxIsAHitAtOne)
{
    // The logical segment ends 500 units in front of the camera.
    Selectable* deep = Cube(mScene, "deep", Vector3(0, 0, 500), 2);
    ASSERT_NE(deep, nullptr);
    AgentPickSet agents;
    PickAgentsAtLogicalScreenPos(agents, 0.5f, 0.5f, true, nullptr);
    ASSERT_EQ(agents.size(), 1u);
    EXPECT_EQ(agents.begin()->first, 1.0f);
    EXPECT_TRUE(deep->IsAtLogicalScreenPos(0.5f, 0.5f));
}

TEST_F(SelectablePickTest, WithoutACameraNothingIsHitOrOccluded)
{
    Scene* dark = MakeSceneWithCamera("dark.scene", nullptr);
    Selectable* s = Cube(dark, "lost", Vector3(0, 0, 10), 1);
    Selectable* cover = Cube(dark, "cover", Vector3(0, 0, 5), 3);
    ASSERT_TRUE(s && cover);
    EXPECT_FALSE(s->IsAtScreenPos(kCentreX, kCentreY));
    EXPECT_FALSE(s->IsAtLogicalScreenPos(0.5f, 0.5f));
    EXPECT_FALSE(s->IsOccluded());
    s->GetAgent()->SetHidden(true);
    EXPECT_FALSE(s->IsOccluded());
    EXPECT_EQ(PickSelectableAtLogicalScreenPos(0.5f, 0.5f, false, nullptr), nullptr);
    Selectable detached;
    EXPECT_FALSE(detached.IsOccluded());
    EXPECT_FALSE(detached.IsAtScreenPos(kCentreX, kCentreY));
    EXPECT_FALSE(detached.IsAtLogicalScreenPos(0.5f, 0.5f));
    EXPECT_FALSE(detached.IsOnScreen());
}

TEST_F(SelectablePickTest, OcclusionNeedsAWholeCoverEnteredEarlier)
{
    Selectable* target = Cube(mScene, "target", Vector3(0, 0, 20), 1);
    Selectable* cover = Cube(mScene, "cover", Vector3(0, 0, 10), 2);
    ASSERT_TRUE(target && cover);
    EXPECT_TRUE(target->IsOccluded());
    EXPECT_FALSE(cover->IsOccluded());

    // Input off: the cover no longer counts.
    mScene->mbInputEnabled = false;
    EXPECT_FALSE(target->IsOccluded());
    mScene->mbInputEnabled = true;

    // Half covered, in the next frame.
    cover->GetAgent()->GetNode()->SetWorldPosition(Vector3(2, 0, 10));
    FrameTimer::Advance(0.0f);
    EXPECT_TRUE(target->IsOnScreen());
    EXPECT_FALSE(target->IsOccluded());

    // A cover behind the target does not hide it.
    cover->GetAgent()->GetNode()->SetWorldPosition(Vector3(0, 0, 19));
    FrameTimer::Advance(0.0f);
    SetKey(cover, "Extents Min", Vector3(-3, -3, 1.5f));
    SetKey(cover, "Extents Max", Vector3(3, 3, 3));
    EXPECT_FALSE(target->IsOccluded());

    // A hidden agent is occluded.
    target->GetAgent()->SetHidden(true);
    EXPECT_TRUE(target->IsOccluded());
}

TEST_F(SelectablePickTest, AnOffScreenBoxIsOccludedByAnyBoxEnteredEarlierOnItsLine)
{
    // Behind the camera: its outline is empty, so any cover passes the coverage test.
    Selectable* target = Cube(mScene, "behind", Vector3(0, 0, -20), 1);
    Selectable* cover = Cube(mScene, "cover", Vector3(0, 0, -10), 1);
    Selectable* visible = Cube(mScene, "visible", Vector3(0, 0, 10), 1);
    ASSERT_TRUE(target && cover && visible);
    EXPECT_FALSE(target->IsOnScreen());
    // The cover is itself off screen, so it has no outline and is no candidate; the visible box is
    // not on the line.
    EXPECT_FALSE(target->IsOccluded());
    cover->GetAgent()->GetNode()->SetWorldPosition(Vector3(0, 0, 0.2f));
    SetKey(cover, "Extents Min", Vector3(-1, -1, -1));
    SetKey(cover, "Extents Max", Vector3(1, 1, 1));
    FrameTimer::Advance(0.0f);
    EXPECT_TRUE(cover->IsOnScreen());
    EXPECT_TRUE(target->IsOccluded());
}
