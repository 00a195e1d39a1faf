// Culling of the mesh render object: one mask bit per view that culls, in list order, set when the
// object's sphere and then its box pass the view camera's frustum; the skeleton's "root" node
// moves what is tested; past 64 culled views there is no bit left.

#include <algorithm>

#include "MeshViewFixture.h"
#include "core/Assert.h"
#include "core/geometry/Frustum.h"
#include "mesh/MeshCulling.h"
#include "scene/render/RenderView.h"
#include "skeleton/SkeletonInstance.h"

namespace
{
using meshtest::MeshViewTest;

void AnswerNoWindow(RenderViewArea& area)
{
    area = RenderViewArea();
    area.mbHasWindow = false;
}

TEST_F(MeshViewTest, CullSetsOneBitPerCullingViewInListOrder)
{
    RenderObject_Mesh* mesh = AddUnitMesh("CullOrder");
    ASSERT_NE(mesh, nullptr);
    // Four views in one block, in the order added: away, (not culling), seeing, away.
    AddLookingAway();
    AddSeeing(false);
    AddSeeing();
    AddLookingAway();
    uint64_t mask = 0;
    mesh->Cull(mChain, &mask);
    EXPECT_EQ(mask, 2u) << "only the second culling view sees the object; views that do not cull take no bit";
}

TEST_F(MeshViewTest, CullLeavesTheMaskAloneWhenNothingCulls)
{
    struct Case
    {
        const char* mName;
        bool mDraw;
        bool mCulling;
        bool mViewCulls;
        bool mWindow;
        uint64_t mMask;
    };
    const Case cases[] = {
        {"Culls", true, true, true, true, 1u},       {"NoDraw", false, true, true, true, 0u},
        {"CullingOff", true, false, true, true, 0u}, {"ViewNoCull", true, true, false, true, 0u},
        {"NoWindow", true, true, true, false, 0u},
    };
    for (const Case& c : cases)
    {
        RenderObject_Mesh* mesh = AddUnitMesh(c.mName);
        ASSERT_NE(mesh, nullptr);
        mChain.Clear();
        AddSeeing(c.mViewCulls);
        mesh->mbDraw = c.mDraw;
        mesh->mbCulling = c.mCulling;
        if (!c.mWindow)
            SetRenderViewQuery(&AnswerNoWindow);
        uint64_t mask = 0;
        mesh->Cull(mChain, &mask);
        SetRenderViewQuery(nullptr);
        EXPECT_EQ(mask, c.mMask) << c.mName;
    }
    // An empty list changes nothing either.
    RenderObject_Mesh* mesh = AddUnitMesh("EmptyList");
    ASSERT_NE(mesh, nullptr);
    uint64_t mask = 0x80;
    mesh->Cull(RenderViewChain(), &mask);
    EXPECT_EQ(mask, 0x80u);
}

TEST_F(MeshViewTest, CullRejectsBySphereAndByBox)
{
    // The seeing camera stands at z = 10 looking down -z; x = 30 is far outside its sides.
    struct Case
    {
        const char* mName;
        Sphere mSphere;
        BoundingBox mBox;
        float mMaxScale;
        bool mVisible;
    };
    const BoundingBox inBox{Vector3(-1.0f, -1.0f, -1.0f), Vector3(1.0f, 1.0f, 1.0f)};
    const BoundingBox outBox{Vector3(29.0f, -1.0f, -1.0f), Vector3(31.0f, 1.0f, 1.0f)};
    const Case cases[] = {
        {"BothInside", Sphere(Vector3(0.0f, 0.0f, 0.0f), 1.0f), inBox, 1.0f, true},
        {"SphereOutside", Sphere(Vector3(30.0f, 0.0f, 0.0f), 1.0f), inBox, 1.0f, false},
        {"BoxOutside", Sphere(Vector3(0.0f, 0.0f, 0.0f), 1.0f), outBox, 1.0f, false},
        // The sphere is tested scaled by the largest scale: the centre moves to 15 x 2 = 30.
        {"ScaledSphereOutside", Sphere(Vector3(15.0f, 0.0f, 0.0f), 0.5f), inBox, 2.0f, false},
        // A sphere beside the frustum (x = 8 against a half width of 5.5) comes in at half scale.
        {"UnscaledBeside", Sphere(Vector3(8.0f, 0.0f, 0.0f), 1.0f), inBox, 1.0f, false},
        {"HalfScaleInside", Sphere(Vector3(8.0f, 0.0f, 0.0f), 1.0f), inBox, 0.5f, true},
    };
    for (const Case& c : cases)
    {
        RenderObject_Mesh* mesh = AddUnitMesh(c.mName);
        ASSERT_NE(mesh, nullptr);
        mChain.Clear();
        AddSeeing();
        mesh->mBoundingSphere = c.mSphere;
        mesh->mBoundingBox = c.mBox;
        mesh->mMaxScale = c.mMaxScale;
        uint64_t mask = 0;
        mesh->Cull(mChain, &mask);
        EXPECT_EQ(mask, c.mVisible ? 1u : 0u) << c.mName;
    }
}

TEST_F(MeshViewTest, CullFollowsTheAgentAndTheSkeletonRoot)
{
    RenderObject_Mesh* mesh = AddUnitMesh("CullRoot");
    ASSERT_NE(mesh, nullptr);
    AddSeeing();
    uint64_t mask = 0;
    mesh->Cull(mChain, &mask);
    ASSERT_EQ(mask, 1u);

    // The agent moves far to the side: the object leaves the view.
    Node* node = mesh->mpAgent->GetNode();
    node->SetWorldTransform(Transform(Quaternion(), Vector3(40.0f, 0.0f, 0.0f)));
    mask = 0;
    mesh->Cull(mChain, &mask);
    EXPECT_EQ(mask, 0u);

    // A skeleton whose "root" node brings it back is read before the agent's transform.
    auto* skeleton = new SkeletonInstance();
    ASSERT_NE(skeleton->mNodes.AddDefault(), nullptr);
    skeleton->mNodes[0].GetNode().mName = Symbol("root");
    skeleton->mNodes[0].GetNode().mLocalXform = Transform(Quaternion(), Vector3(-40.0f, 0.0f, 0.0f));
    ASSERT_TRUE(node->AddObjData(Symbol(), skeleton));
    mask = 0;
    mesh->Cull(mChain, &mask);
    EXPECT_EQ(mask, 1u);

    // A node of another name is not the root.
    skeleton->mNodes[0].GetNode().mName = Symbol("pelvis");
    mask = 0;
    mesh->Cull(mChain, &mask);
    EXPECT_EQ(mask, 0u);
}

TEST(MeshCulling, PlanesCarriedIntoObjectSpaceKeepEveryPlaneValue)
{
    Vector4 world[6];
    for (int32_t i = 0; i < 6; ++i)
        world[i] = Vector4(0.1f * i, 1.0f - 0.2f * i, 0.5f, -3.0f + i);
    Matrix4 m;
    m.FromScaleRotationTranslation(Vector3(2.0f, 3.0f, 0.5f), Quaternion(0.0f, 0.6f, 0.0f, 0.8f),
                                   Vector3(5.0f, -1.0f, 2.0f));
    Vector4 local[6];
    TransformPlanesToObject(world, m, local);
    const Vector3 points[] = {Vector3(0.0f, 0.0f, 0.0f), Vector3(1.0f, -2.0f, 3.0f), Vector3(-4.0f, 0.5f, 7.0f)};
    for (const Vector3& p : points)
        for (int32_t i = 0; i < 6; ++i)
            EXPECT_NEAR(PlaneValue(local[i], p), PlaneValue(world[i], p * m), 1e-4f) << i;
}

TEST(MeshCulling, BestCornerBoxTestAnswersAsTheCornerByCornerTest)
{
    // Planes and boxes from a small generator, unsorted boxes and planes through corners included.
    uint32_t seed = 12345;
    auto next = [&seed](float lo, float hi) {
        seed = seed * 1664525u + 1013904223u;
        return lo + (hi - lo) * static_cast<float>(seed >> 8) / 16777216.0f;
    };
    int32_t inside = 0;
    for (int32_t trial = 0; trial < 2000; ++trial)
    {
        Vector4 planes[6];
        for (Vector4& p : planes)
            p = Vector4(next(-1.0f, 1.0f), next(-1.0f, 1.0f), next(-1.0f, 1.0f), next(-2.0f, 2.0f));
        BoundingBox box{Vector3(next(-3.0f, 3.0f), next(-3.0f, 3.0f), next(-3.0f, 3.0f)),
                        Vector3(next(-3.0f, 3.0f), next(-3.0f, 3.0f), next(-3.0f, 3.0f))};
        if (trial % 7 == 0)
        {
            // A plane through the best corner: its value there is exactly 0, which fails.
            planes[0] = Vector4(1.0f, 0.0f, 0.0f, -std::max(box.mMin.x, box.mMax.x));
        }
        const bool expected = TestBoxAgainstFrustum(planes, box);
        EXPECT_EQ(IsBoxInsidePlanes(planes, box), expected) << trial;
        inside += expected;
    }
    EXPECT_GT(inside, 0) << "the cases reach both answers";
    EXPECT_LT(inside, 2000);
}

TEST_F(MeshViewTest, ViewPlanesComeFromTheSceneCameraOrTheViewMatrices)
{
    RenderView& own = AddSeeing();
    Vector4 planes[6];
    ASSERT_TRUE(GetViewFrustumPlanes(own, planes));
    // Inside: the point the camera looks at; outside: behind it.
    EXPECT_TRUE(FrustumContainsPoint(planes, Vector3(0.0f, 0.0f, 0.0f)));
    EXPECT_FALSE(FrustumContainsPoint(planes, Vector3(0.0f, 0.0f, 20.0f)));

    // A view made from a scene camera reads the camera's planes.
    Camera camera;
    camera.SetNearClip(0.1f);
    camera.SetFarClip(100.0f);
    camera.SetFOV(60.0f);
    camera.SetPositionAndTarget(Vector3(0.0f, 0.0f, -10.0f), Vector3(0.0f, 0.0f, 0.0f));
    mCameras.back().mpSourceCamera = &camera;
    ASSERT_TRUE(GetViewFrustumPlanes(own, planes));
    const Vector4(&cameraPlanes)[6] = camera.GetFrustumPlanes();
    for (int32_t i = 0; i < 6; ++i)
        EXPECT_EQ(planes[i], cameraPlanes[i]) << i;

    // A view without camera values has no planes.
    RenderView bare;
    EXPECT_FALSE(GetViewFrustumPlanes(bare, planes));
    EXPECT_EQ(planes[0], Vector4(0.0f, 0.0f, 0.0f, 0.0f));
}

TEST_F(MeshViewTest, CullGivesNoBitPastSixtyFourCulledViews)
{
    RenderObject_Mesh* mesh = AddUnitMesh("CullMany");
    ASSERT_NE(mesh, nullptr);
    for (int32_t i = 0; i < RenderObject_Mesh::kMaxCulledViews; ++i)
        AddSeeing();
    uint64_t mask = 0;
    mesh->Cull(mChain, &mask);
    EXPECT_EQ(mask, ~uint64_t{0}) << "64 culled views fill the mask";

    AddSeeing();
#if ENGINE_ASSERTS_ENABLED
    EXPECT_DEATH(mesh->Cull(mChain, &mask), "kMaxCulledViews");
#else
    mask = 0;
    mesh->Cull(mChain, &mask);
    EXPECT_EQ(mask, ~uint64_t{0}) << "the 65th view takes no bit and shifts nothing";
#endif
}
} // namespace
