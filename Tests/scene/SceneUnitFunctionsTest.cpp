// The small functions beside the scene: names for duplicated agents, node positions measured in
// another node's space, and cameras ordered by their distance from an agent.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SceneTestSupport.h"
#include "core/MathTestUtil.h"
#include "core/geometry/BoundingBox.h"
#include "core/math/Quaternion.h"
#include "scene/agent/Agent.h"
#include "scene/agent/Node.h"
#include "scene/agent/NodeBounds.h"
#include "scene/agent/UniqueAgentName.h"
#include "scene/camera/Camera.h"
#include "scene/camera/CameraDistance.h"

using mathtest::VecNear;

namespace
{
TEST(UniqueAgentNameTest, FirstFreeNameAfterThePrefixedName)
{
    struct Case
    {
        std::vector<const char*> existing;
        const char* expected;
    };
    const Case cases[] = {
        {{}, "Copy_Guard"},
        {{"Copy_Guard"}, "Copy_Guard1"},
        {{"Copy_Guard", "Copy_Guard1"}, "Copy_Guard2"},
        {{"Copy_Guard1"}, "Copy_Guard"},
        {{"Copy_Guard", "Copy_Guard2"}, "Copy_Guard1"},
    };
    for (const Case& c : cases)
    {
        scenetest::SceneHolder holder;
        Scene* scene = holder.Make("unique_names.scene");
        for (const char* name : c.existing)
            ASSERT_NE(scenetest::SceneHolder::AddAgent(scene, name), nullptr) << name;
        String out("left over");
        EXPECT_EQ(&MakeUniqueAgentName(out, String("Guard"), String("Copy")), &out);
        EXPECT_STREQ(out.c_str(), c.expected) << c.existing.size();
    }
}

class NodeBoundsTest : public ::testing::Test
{
protected:
    // reference (turned and moved) > ... ; parent > first, second, third; first > child > grandchild
    void SetUp() override
    {
        for (Ptr<Node>* node : {&mReference, &mParent, &mFirst, &mSecond, &mThird, &mChild, &mGrandchild})
        {
            *node = Node::Create();
            ASSERT_TRUE(*node);
        }
        Quaternion turn;
        QuaternionFromEuler(turn, 0.3f, 1.2f, -0.4f);
        mReference->SetWorldTransform(Transform(turn, Vector3(3.0f, -1.0f, 2.0f)));
        mParent->SetWorldPosition(Vector3(10.0f, 0.0f, 0.0f));
        // New children go to the front: attach the last sibling first.
        for (Node* sibling : {mThird.Get(), mSecond.Get(), mFirst.Get()})
            sibling->SetParent(mParent.Get(), false);
        mChild->SetParent(mFirst.Get(), false);
        mGrandchild->SetParent(mChild.Get(), false);
        const Vector3 offsets[] = {{1.0f, 2.0f, 0.0f},
                                   {-4.0f, 0.5f, 1.0f},
                                   {40.0f, 40.0f, 40.0f},
                                   {0.0f, -3.0f, 2.5f},
                                   {-50.0f, -50.0f, -50.0f}};
        Node* nodes[] = {mFirst.Get(), mSecond.Get(), mThird.Get(), mChild.Get(), mGrandchild.Get()};
        for (int i = 0; i < 5; ++i)
            nodes[i]->SetWorldPosition(mParent->GetGlobalPosition() + offsets[i]);
    }

    // The world position of a point of the reference node's space.
    Vector3 ToWorld(const Vector3& local) { return mReference->GetGlobalTransform().TransformPoint(local); }

    static BoundingBox Empty()
    {
        BoundingBox box;
        box.SetEmpty();
        return box;
    }

    Ptr<Node> mReference, mParent, mFirst, mSecond, mThird, mChild, mGrandchild;
};

TEST_F(NodeBoundsTest, ANodeIsTakenIntoTheReferenceSpace)
{
    BoundingBox box = Empty();
    AddNodePositions(box, mReference.Get(), mFirst.Get(), false);
    EXPECT_TRUE(VecNear(box.mMin, box.mMax, 0.0f));
    EXPECT_TRUE(VecNear(ToWorld(box.mMin), mFirst->GetGlobalPosition(), 1e-4f));
}

TEST_F(NodeBoundsTest, NeighboursAddTheNextSiblingAndFirstChildOnly)
{
    BoundingBox box = Empty();
    AddNodePositions(box, mReference.Get(), mFirst.Get(), true);
    BoundingBox expected = Empty();
    for (Node* node : {mFirst.Get(), mSecond.Get(), mChild.Get()})
    {
        BoundingBox one = Empty();
        AddNodePositions(one, mReference.Get(), node, false);
        expected.Merge(one.mMin);
    }
    EXPECT_TRUE(VecNear(box.mMin, expected.mMin, 1e-5f));
    EXPECT_TRUE(VecNear(box.mMax, expected.mMax, 1e-5f));
    // The later sibling and the grandchild lie far outside.
    for (Node* node : {mThird.Get(), mGrandchild.Get()})
    {
        BoundingBox far = Empty();
        AddNodePositions(far, mReference.Get(), node, false);
        EXPECT_NE(box.ComputeOutcode(far.mMin), 0u);
    }
}

TEST(CameraDistanceTest, CamerasSortNearestFirstAndCamerasWithoutAgentsLast)
{
    scenetest::SceneHolder holder;
    Scene* scene = holder.Make("camera_distance.scene");
    Agent* viewer = scenetest::SceneHolder::AddAgent(scene, "DistanceViewer");
    ASSERT_NE(viewer, nullptr);
    viewer->GetNode()->SetWorldPosition(Vector3(1.0f, 0.0f, 0.0f));
    const float distances[] = {7.0f, 2.0f, 5.0f};
    std::vector<Camera> cameras;
    cameras.reserve(4);
    for (int i = 0; i < 3; ++i)
    {
        Agent* carrier = scenetest::SceneHolder::AddAgent(scene, ("DistanceCamera" + std::to_string(i)).c_str());
        ASSERT_NE(carrier, nullptr);
        carrier->GetNode()->SetWorldPosition(Vector3(1.0f, distances[i], 0.0f));
        cameras.emplace_back(carrier);
    }
    cameras.emplace_back(nullptr);
    std::vector<Camera*> order = {&cameras[3], &cameras[0], &cameras[1], &cameras[2]};

    EXPECT_TRUE(CompareCamerasByDistance(viewer, &cameras[1], &cameras[0]));
    EXPECT_FALSE(CompareCamerasByDistance(viewer, &cameras[0], &cameras[1]));
    EXPECT_FALSE(CompareCamerasByDistance(viewer, &cameras[0], &cameras[0])) << "strictly nearer";
    SortCamerasByDistance(order.data(), order.data() + order.size(), viewer);
    const std::vector<Camera*> expected = {&cameras[1], &cameras[2], &cameras[0], &cameras[3]};
    EXPECT_EQ(order, expected);
}
} // namespace
