// The per-view render of the mesh render object: view contexts (visibility from the culling mask,
// planes, distances, the reference camera and the main view, camera-facing blocks), the level-of-
// detail projection, the velocity hold after camera cuts, the state a complete render leaves and
// what an early return keeps, the skeleton hand-off and the world bounds.

#include <cmath>

#include "MeshViewFixture.h"
#include "core/jobs/Job.h"
#include "core/memory/ThreadTempAlloc.h"
#include "core/thread/FrameTimer.h"
#include "mesh/MeshDrawRules.h"
#include "mesh/MeshFrameAlloc.h"
#include "mesh/MeshViewContext.h"
#include "meta/MetaClassDescription.h"
#include "render/D3DMesh.h"
#include "render/RenderFrameUpdateList.h"
#include "render/effects/DrawParameters.h"
#include "resources/ObjCacheMgr.h"
#include "scene/camera/Camera.h"
#include "scene/light/ShadowFrameRecords.h"
#include "scene/render/RenderFrameBuild.h"
#include "scene/render/RenderJobBatch.h"
#include "skeleton/SkeletonInstance.h"

namespace
{
using meshtest::MeshViewTest;

class MeshRenderTest : public MeshViewTest
{
protected:
    void SetUp() override
    {
        MeshViewTest::SetUp();
        mContext.mpHeap = &mHeap;
        mContext.mpUpdateList = &mUpdates;
        mContext.mQualityLevel = 4;
        mContext.mFrameNumber = 2;
    }

    // Runs the view loop of the object over the chain with the mask.
    int32_t Contexts(RenderObject_Mesh& mesh, const uint64_t* pMask, RenderObject_Mesh::MeshViewLoopResult& result)
    {
        Matrix4 base;
        RenderObject_Mesh::MeshViewLoopInput input;
        input.mpVisibility = pMask;
        input.mpDrawBase = &base;
        input.mpValues = &mValues;
        return mesh.BuildViewContexts(mChain, input, mHeap, mUpdates, mContexts, result);
    }
    // An object with one (default) mesh instance, as the update leaves a loaded one.
    RenderObject_Mesh* AddDrawnMesh(const char* name)
    {
        RenderObject_Mesh* mesh = AddUnitMesh(name);
        if (mesh != nullptr && mesh->mMeshInstanceList.AddDefault() == nullptr)
            return nullptr;
        // The hand-made instance stands: the update finds the object prepared.
        if (mesh != nullptr)
            mesh->mbPreparedToDraw = true;
        return mesh;
    }

    RenderFrameUpdateList mUpdates{&mHeap, nullptr, 2, 0};
    RenderContext mContext;
    ObjectRenderValues mValues;
    MeshViewContext mContexts[80];
};

TEST_F(MeshRenderTest, OnlyViewsWithTheirMaskBitOrNoCullingGetContexts)
{
    RenderObject_Mesh* mesh = AddUnitMesh("Contexts");
    ASSERT_NE(mesh, nullptr);
    RenderView& first = AddSeeing();
    RenderView& open = AddSeeing(false);
    RenderView& second = AddSeeing();
    AddSeeing();
    const uint64_t mask = 2; // only the second culled view
    RenderObject_Mesh::MeshViewLoopResult result;
    ASSERT_EQ(Contexts(*mesh, &mask, result), 2);
    EXPECT_EQ(mContexts[0].mpView, &open);
    EXPECT_EQ(mContexts[0].mbCulled, 0);
    EXPECT_EQ(mContexts[0].mPlanes[0], Vector4(0.0f, 0.0f, 0.0f, 0.0f)) << "views that do not cull keep zero planes";
    EXPECT_EQ(mContexts[1].mpView, &second);
    EXPECT_EQ(mContexts[1].mbCulled, 1);
    EXPECT_NE(mContexts[1].mPlanes[0], Vector4(0.0f, 0.0f, 0.0f, 0.0f));
    EXPECT_FLOAT_EQ(mContexts[1].mDistance, 10.0f) << "the view-space depth of the sphere centre";
    (void)first;

    // With culling off on the object no view culls: the mask is not read and every view counts.
    mesh->mbCulling = false;
    const uint64_t none = 0;
    EXPECT_EQ(Contexts(*mesh, &none, result), 4);
}

TEST_F(MeshRenderTest, CulledViewsPastTheMaskCountAsVisible)
{
    RenderObject_Mesh* mesh = AddUnitMesh("PastTheMask");
    ASSERT_NE(mesh, nullptr);
    for (int32_t i = 0; i <= RenderObject_Mesh::kMaxCulledViews; ++i)
        AddSeeing();
    // Every bit but the first: the first culled view is hidden, the 65th has no bit and is seen.
    const uint64_t mask = ~uint64_t{1};
    RenderObject_Mesh::MeshViewLoopResult result;
    EXPECT_EQ(Contexts(*mesh, &mask, result), RenderObject_Mesh::kMaxCulledViews);
}

TEST_F(MeshRenderTest, ContextsCopyTheViewWordsAndMaskTheReflectionFlag)
{
    RenderObject_Mesh* mesh = AddUnitMesh("Words");
    ASSERT_NE(mesh, nullptr);
    RenderView& view = AddSeeing(false);
    view.mFlags = 0x4 | 0x100;
    view.mPassTypeBits[0] = 0x812;
    view.mParams.mValueB = 77;
    RenderObject_Mesh::MeshViewLoopResult result;
    for (const bool reflection : {false, true})
    {
        mesh->mbLightEnvReflectionEnable = reflection;
        RenderObject_Mesh::MeshViewLoopInput input;
        Matrix4 base;
        input.mpDrawBase = &base;
        input.mpValues = &mValues;
        input.mRigFlags = 0x20;
        ASSERT_EQ(mesh->BuildViewContexts(mChain, input, mHeap, mUpdates, mContexts, result), 1);
        EXPECT_EQ(mContexts[0].mFlags, reflection ? 0x124u : 0x120u) << reflection;
        EXPECT_EQ(mContexts[0].mPassWord, 0x812u);
        EXPECT_EQ(mContexts[0].mViewWord, 77u);
    }
}

// The scene camera's mark tells texts where to draw; it never reaches a mesh's draw features, where
// it would ask every program for a dynamic feature of its bit.
TEST_F(MeshRenderTest, ContextsLeaveOutTheSceneCameraMark)
{
    RenderObject_Mesh* mesh = AddUnitMesh("SceneCamera");
    ASSERT_NE(mesh, nullptr);
    RenderView& view = AddSeeing(false);
    view.mFlags = RenderView::kFlagSceneCamera | 0x100;
    RenderObject_Mesh::MeshViewLoopInput input;
    Matrix4 base;
    input.mpDrawBase = &base;
    input.mpValues = &mValues;
    input.mRigFlags = 0x20;
    RenderObject_Mesh::MeshViewLoopResult result;
    ASSERT_EQ(mesh->BuildViewContexts(mChain, input, mHeap, mUpdates, mContexts, result), 1);
    EXPECT_EQ(mContexts[0].mFlags, 0x120u);
    EXPECT_EQ(view.mFlags & RenderView::kFlagSceneCamera, RenderView::kFlagSceneCamera) << "the view keeps it";
}

TEST_F(MeshRenderTest, ReferenceCameraIsTheLastMainViewOrTheNearestView)
{
    RenderObject_Mesh* mesh = AddUnitMesh("Reference");
    ASSERT_NE(mesh, nullptr);
    struct Case
    {
        const char* mName;
        int32_t mKinds[3];
        float mDistances[3];
        int32_t mReference; // index of the view whose camera is taken
        int32_t mMain;      // index of the main view's context, -1 for none
    };
    const Case cases[] = {
        {"TwoMainsLaterFarther", {0, 2, 0}, {5.0f, 3.0f, 20.0f}, 2, 2},
        {"NoMainNearest", {2, 1, 4}, {8.0f, 3.0f, 6.0f}, 1, -1},
        {"MainAfterNearerShadow", {2, 0, 2}, {2.0f, 9.0f, 1.0f}, 1, 1},
        {"NearerShadowAfterMain", {0, 3, 1}, {9.0f, 2.0f, 1.0f}, 0, 0},
    };
    for (const Case& c : cases)
    {
        mChain.Clear();
        for (int32_t i = 0; i < 3; ++i)
            AddView(Vector3(0.0f, 0.0f, c.mDistances[i]), Vector3(0.0f, 0.0f, 0.0f), false, c.mKinds[i]);
        RenderObject_Mesh::MeshViewLoopResult result;
        ASSERT_EQ(Contexts(*mesh, nullptr, result), 3) << c.mName;
        EXPECT_EQ(result.mpReferenceCamera, mContexts[c.mReference].mpView->mParams.mpCamera) << c.mName;
        EXPECT_FLOAT_EQ(result.mReferenceDistance, c.mDistances[c.mReference]) << c.mName;
        EXPECT_EQ(result.mMainViewIndex, c.mMain) << c.mName;
        EXPECT_EQ(result.mbOnlySecondary, c.mMain < 0) << c.mName;
    }
}

TEST_F(MeshRenderTest, CameraFacingObjectsGetABlockInEveryVisibleView)
{
    for (const bool facing : {false, true})
    {
        RenderObject_Mesh* mesh = AddUnitMesh(facing ? "Facing" : "NotFacing");
        ASSERT_NE(mesh, nullptr);
        mesh->mbCameraFacing = facing;
        mChain.Clear();
        AddSeeing(false);
        AddView(Vector3(10.0f, 0.0f, 0.0f), Vector3(0.0f, 0.0f, 0.0f), false, 2);
        AddLookingAway();
        const uint64_t mask = 0;
        RenderObject_Mesh::MeshViewLoopResult result;
        ASSERT_EQ(Contexts(*mesh, &mask, result), 2);
        for (int32_t i = 0; i < 2; ++i)
        {
            EXPECT_EQ(mContexts[i].mbCameraFacing, facing ? 1 : 0) << i;
            EXPECT_EQ(mContexts[i].mpViewParameters != nullptr, facing) << i;
        }
        if (facing)
        {
            EXPECT_NE(mContexts[0].mpViewParameters, mContexts[1].mpViewParameters);
        }
    }
}

TEST(MeshLODProjection, TripleOfTheReferenceCamera)
{
    struct Case
    {
        bool mCamera;
        float mFov;
        int32_t mHeight;
        float mDistance;
        float mK, mS, mH;
    };
    const float s1 = 1.0f / std::tan(0.5f);
    const Case cases[] = {
        {true, 1.0f, 720, 10.0f, 0.1f, s1, 720.0f},
        {true, 1.0f, 720, 0.0f, 1e6f, s1, 720.0f},  // distance held at 1e-6
        {true, 1.0f, 720, -3.0f, 1e6f, s1, 720.0f}, // behind the camera too
        {true, 0.0f, 720, 10.0f, 0.0f, 0.0f, 0.0f}, // no valid projection
        {true, std::nanf(""), 720, 10.0f, 0.0f, 0.0f, 0.0f},
        {false, 1.0f, 720, 10.0f, 0.0f, 0.0f, 0.0f}, // no camera
    };
    for (const Case& c : cases)
    {
        CameraViewValues camera;
        camera.mVerticalFov = c.mFov;
        camera.mTargetHeight = c.mHeight;
        const MeshLODProjection p = MakeMeshLODProjection(c.mCamera ? &camera : nullptr, c.mDistance);
        EXPECT_FLOAT_EQ(p.mInverseDistance, c.mK) << c.mFov << " " << c.mDistance;
        EXPECT_FLOAT_EQ(p.mProjectionScale, c.mS) << c.mFov << " " << c.mDistance;
        EXPECT_FLOAT_EQ(p.mScreenSize, c.mH) << c.mFov << " " << c.mDistance;
    }
}

TEST(MeshLODProjection, ProjectedSizeOfABoundingRadius)
{
    const float s1 = 1.0f / std::tan(0.5f);
    struct Case
    {
        float mRadius;
        MeshLODProjection mProjection;
        float mSize;
    };
    const Case cases[] = {
        {1.0f, {0.1f, s1, 720.0f}, 132.459076f}, // radius 1 at 10, vertical fov 1 rad, 720 high
        {9.99f, {0.1f, s1, 720.0f}, 720.0f},     // r k at 0.999: the whole height
        {1.0f, {0.0f, s1, 720.0f}, 0.0f},        // no projection
        {-1.0f, {0.1f, s1, 720.0f}, 0.0f},       // a negative radius counts as 0
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(GetMeshProjectedSize(c.mRadius, c.mProjection), c.mSize) << c.mRadius;
}

TEST(MeshLODProjection, LevelOfDetailByPixelSizeScaleAndBias)
{
    QXMeshData data;
    data.mBoundingSphere = Sphere(Vector3(0.0f, 0.0f, 0.0f), 1.0f);
    for (const float pixelSize : {0.0f, 100.0f, 50.0f, 10.0f})
        data.mLODs.AddDefault()->mPixelSize = pixelSize;
    const float s1 = 1.0f / std::tan(0.5f);
    const MeshLODProjection at10{0.1f, s1, 720.0f}; // 132 pixels
    struct Case
    {
        const char* mName;
        MeshLODProjection mProjection;
        float mScale;
        int32_t mBias;
        int32_t mLOD;
    };
    const Case cases[] = {
        {"Near", at10, 1.0f, 0, 0},      // 132 > 100
        {"HalfScale", at10, 0.5f, 0, 1}, // 66 > 50
        {"Tenth", at10, 0.1f, 0, 2},     // 13 > 10
        {"Tiny", at10, 0.05f, 0, 3},     // 6.6: the last
        {"BiasUp", at10, 0.5f, 1, 2},
        {"BiasClampedHigh", at10, 0.05f, 5, 3},
        {"BiasClampedLow", at10, 1.0f, -3, 0},
        {"NoProjection", {0.0f, 0.0f, 0.0f}, 1.0f, 1, 1}, // the first, then the bias
        {"NaNScale", at10, std::nanf(""), 0, 0},
        {"BelowOnePixel", {0.0001f, s1, 720.0f}, 1.0f, 0, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ChooseSkeletonMeshLOD(data, c.mProjection, c.mScale, c.mBias), c.mLOD) << c.mName;
    QXMeshData empty;
    EXPECT_EQ(ChooseSkeletonMeshLOD(empty, at10, 1.0f, 0), -1);
}

TEST_F(MeshRenderTest, EachMeshRequestsTheBonesOfItsLevelOfDetail)
{
    RenderObject_Mesh* mesh = AddUnitMesh("SkeletonLOD");
    ASSERT_NE(mesh, nullptr);
    auto* d3dMesh = static_cast<D3DMesh*>(GetMetaClassDescription<D3DMesh>()->New());
    ASSERT_NE(d3dMesh, nullptr);
    HandleBase record = ObjCacheMgr::Get()->AddObject(ResourceAddress(Symbol("skeleton_lod.d3dmesh")), d3dMesh,
                                                      GetMetaClassDescription<D3DMesh>());
    QXMeshData& data = d3dMesh->mMeshData;
    data.mBoundingSphere = Sphere(Vector3(0.0f, 0.0f, 0.0f), 1.0f);
    for (int32_t i = 0; i < 2; ++i)
    {
        QXMeshLOD* lod = data.mLODs.AddDefault();
        lod->mPixelSize = i == 0 ? 0.0f : 100.0f;
        lod->mBones.Push(Symbol(i == 0 ? "spine" : "hips"));
    }
    for (int32_t i = 0; i < 2; ++i)
        mesh->mMeshInstanceList.AddDefault()->mhD3DMesh = Handle<D3DMesh>(record.GetHandleObjectInfo());
    SkeletonInstance skeleton;

    const float s1 = 1.0f / std::tan(0.5f);
    mesh->ChooseSkeletonLODs(skeleton, MeshLODProjection{0.1f, s1, 720.0f}); // 132 pixels: level 0
    ASSERT_EQ(skeleton.mDefaultJointRequest.mRows.size(), 2u);
    EXPECT_EQ(skeleton.mDefaultJointRequest.mRows[1].mLOD, 0);
    ASSERT_EQ(skeleton.mDefaultJointRequest.mRows[1].mJoints.GetSize(), 1);
    EXPECT_EQ(skeleton.mDefaultJointRequest.mRows[1].mJoints[0], Symbol("spine"));

    mesh->mLODBias = 1;
    mesh->ChooseSkeletonLODs(skeleton, MeshLODProjection{0.1f, s1, 720.0f});
    EXPECT_EQ(skeleton.mDefaultJointRequest.mRows[0].mLOD, 1);
    EXPECT_EQ(skeleton.mDefaultJointRequest.mRows[0].mJoints[0], Symbol("hips"));

    // Below one pixel a mesh asks for no level's bones.
    mesh->ChooseSkeletonLODs(skeleton, MeshLODProjection{0.0001f, s1, 720.0f});
    EXPECT_EQ(skeleton.mDefaultJointRequest.mRows[0].mLOD, -1);
    EXPECT_EQ(skeleton.mDefaultJointRequest.mRows[0].mJoints.GetSize(), 0);

    mesh->mMeshInstanceList.ClearElements();
    ObjCacheMgr::Get()->ReleaseHandleObject(record);
}

// ---- velocity ----------------------------------------------------------------------------------

class MeshVelocityTest : public MeshRenderTest
{
protected:
    void SetUp() override
    {
        MeshRenderTest::SetUp();
        mMain.mPassTypeBits[0] = 1u << 11; // the velocity pass
        for (Camera* camera : {&mCamera, &mOther})
        {
            camera->mbFXMotionBlurEnabled = true;
            camera->SetPositionAndTarget(Vector3(0.0f, 0.0f, 10.0f), Vector3(0.0f, 0.0f, 0.0f));
            camera->StorePreviousWorldMatrix();
        }
    }
    // One render's decision with the camera, which then keeps its matrix as the previous one.
    bool Frame(RenderObject_Mesh& mesh, Camera& camera)
    {
        const bool velocity = mesh.DecideVelocity(&mMain, &camera);
        mesh.mLastMainCamera = &camera;
        camera.StorePreviousWorldMatrix();
        return velocity;
    }
    // Renders until the velocity comes back; the count of renders without it.
    int32_t HeldFrames(RenderObject_Mesh& mesh, Camera& camera)
    {
        int32_t held = 0;
        while (held < 100 && !Frame(mesh, camera))
            ++held;
        return held;
    }

    RenderView mMain;
    Camera mCamera;
    Camera mOther;
};

TEST_F(MeshVelocityTest, ACameraCutHoldsVelocityForFortyFrames)
{
    RenderObject_Mesh* mesh = AddUnitMesh("Velocity");
    ASSERT_NE(mesh, nullptr);
    // The first camera counts as a cut.
    EXPECT_EQ(HeldFrames(*mesh, mCamera), RenderObject_Mesh::kMotionBlurHoldFrames);
    EXPECT_TRUE(Frame(*mesh, mCamera)) << "a steady camera writes velocity";

    // Switching the main view to another camera.
    EXPECT_EQ(HeldFrames(*mesh, mOther), 40);

    // A jump past the movement threshold.
    mOther.mbFXMotionBlurMovementThresholdEnabled = true;
    mOther.mFXMotionBlurMovementThreshold = 1.0f;
    mOther.SetPositionAndTarget(Vector3(0.5f, 0.0f, 10.0f), Vector3(0.5f, 0.0f, 0.0f));
    EXPECT_TRUE(Frame(*mesh, mOther)) << "a move within the threshold is no cut";
    mOther.SetPositionAndTarget(Vector3(3.0f, 0.0f, 10.0f), Vector3(3.0f, 0.0f, 0.0f));
    EXPECT_EQ(HeldFrames(*mesh, mOther), 40);

    // A turn past the rotation threshold (30 degrees; a negative threshold counts by its size).
    mOther.mbFXMotionBlurRotationThresholdEnabled = true;
    mOther.mFXMotionBlurRotationThreshold = -30.0f;
    mOther.SetPositionAndTarget(Vector3(3.0f, 0.0f, 10.0f), Vector3(3.0f + 10.0f * std::tan(0.4f), 0.0f, 0.0f));
    EXPECT_TRUE(Frame(*mesh, mOther)) << "about 23 degrees";
    mOther.SetPositionAndTarget(Vector3(3.0f, 0.0f, 10.0f), Vector3(3.0f + 10.0f, 10.0f, 0.0f));
    EXPECT_EQ(HeldFrames(*mesh, mOther), 40);
}

TEST_F(MeshVelocityTest, TheHoldCountsOnlyWithAMainVelocityView)
{
    RenderObject_Mesh* mesh = AddUnitMesh("VelocityGate");
    ASSERT_NE(mesh, nullptr);
    mesh->mLastMainCamera = &mCamera;
    struct Case
    {
        const char* mName;
        bool mMainView;
        bool mVelocityPass;
        bool mObjectBlur;
        bool mCameraBlur;
        int32_t mHoldAfter; // from 10
    };
    const Case cases[] = {
        {"NoMainView", false, true, true, true, 10},
        {"NoVelocityPass", true, false, true, true, 10},
        {"ObjectBlurOff", true, true, false, true, 10},
        {"CameraBlurOff", true, true, true, false, 9}, // no velocity, but the hold counts down
        {"Steady", true, true, true, true, 9},
    };
    for (const Case& c : cases)
    {
        mMain.mPassTypeBits[0] = c.mVelocityPass ? 1u << 11 : 0u;
        mesh->mbMotionBlurEnabled = c.mObjectBlur;
        mCamera.mbFXMotionBlurEnabled = c.mCameraBlur;
        mesh->mMotionBlurHoldFrames = 10;
        EXPECT_FALSE(mesh->DecideVelocity(c.mMainView ? &mMain : nullptr, &mCamera)) << c.mName;
        EXPECT_EQ(mesh->mMotionBlurHoldFrames, c.mHoldAfter) << c.mName;
    }
}

// ---- the render call ---------------------------------------------------------------------------

TEST_F(MeshRenderTest, ACompleteRenderLeavesTheObjectCleanAndCurrent)
{
    RenderObject_Mesh* mesh = AddDrawnMesh("Complete");
    ASSERT_NE(mesh, nullptr);
    Camera camera;
    camera.SetNearClip(0.1f);
    camera.SetFarClip(100.0f);
    camera.SetFOV(60.0f);
    AddSeeing();
    mCameras.back().mpSourceCamera = &camera;
    camera.SetPositionAndTarget(Vector3(0.0f, 0.0f, 10.0f), Vector3(0.0f, 0.0f, 0.0f));
    mesh->mWorldMatrix.FromTranslation(Vector3(1.0f, 2.0f, 3.0f));
    mesh->mbDrawnInMainView = false;
    uint64_t mask = 0;
    mesh->Cull(mChain, &mask);
    ASSERT_EQ(mask, 1u);
    const uint32_t mark = ThreadTempGetMark();
    mesh->Render(mChain, &mask, mContext);
    EXPECT_EQ(ThreadTempGetMark(), mark) << "the view contexts went back with the mark";
    EXPECT_EQ(mesh->mRenderDirty, 0u);
    EXPECT_EQ(mesh->mPrevWorldMatrix, mesh->mWorldMatrix);
    EXPECT_TRUE(mesh->mbDrawnInMainView);
    EXPECT_EQ(mesh->mLastMainCamera.Get(), &camera);
    EXPECT_EQ(mesh->mProgramGeneration, mContext.mProgramGeneration);
}

TEST_F(MeshRenderTest, SecondaryViewsOnlyLeaveTheObjectUndrawnInAMainView)
{
    RenderObject_Mesh* mesh = AddDrawnMesh("Secondary");
    ASSERT_NE(mesh, nullptr);
    AddSeeing(false, 2);
    AddSeeing(false, 4);
    mesh->Render(mChain, nullptr, mContext);
    EXPECT_FALSE(mesh->mbDrawnInMainView);
    EXPECT_EQ(mesh->mRenderDirty, 0u) << "the object was drawn";
    EXPECT_EQ(mesh->mLastMainCamera.Get(), nullptr);
}

TEST_F(MeshRenderTest, ARenderThatReturnsEarlyKeepsTheDirtyWord)
{
    struct Case
    {
        const char* mName;
        bool mDraw;
        bool mInstance;
        bool mVisible;
        bool mDrawnAfter;
    };
    const Case cases[] = {
        {"NoDraw", false, true, true, true},
        {"NoInstance", true, false, true, true},
        {"NoVisibleView", true, true, false, false},
    };
    for (const Case& c : cases)
    {
        RenderObject_Mesh* mesh = c.mInstance ? AddDrawnMesh(c.mName) : AddUnitMesh(c.mName);
        ASSERT_NE(mesh, nullptr);
        mesh->mbDraw = c.mDraw;
        mesh->SetRenderDirty(0x41, 0);
        mesh->mWorldMatrix.FromTranslation(Vector3(4.0f, 0.0f, 0.0f));
        mChain.Clear();
        AddSeeing();
        const uint64_t mask = c.mVisible ? 1 : 0;
        uint64_t visibility = mask;
        mesh->Render(mChain, &visibility, mContext);
        EXPECT_EQ(mesh->mRenderDirty & 0x41u, 0x41u) << c.mName;
        EXPECT_NE(mesh->mPrevWorldMatrix, mesh->mWorldMatrix) << c.mName;
        EXPECT_EQ(mesh->mbDrawnInMainView, c.mDrawnAfter) << c.mName;
    }
}

TEST_F(MeshRenderTest, ANewQualityLevelReappliesTheLightmapsAndForcesEverything)
{
    RenderObject_Mesh* mesh = AddDrawnMesh("Quality");
    ASSERT_NE(mesh, nullptr);
    mesh->mbPreparedToDraw = true;
    AddSeeing(false);
    PropertySet* props = mesh->mpAgent->GetAgentProps();
    mContext.mQualityLevel = mesh->mQualityLevel;
    MeshInstance& instance = mesh->mMeshInstanceList[0];
    ASSERT_NE(instance.mVertexStates.AddDefault(), nullptr);
    instance.mLightmapScale = 1.0f;

    // The level the object already has: the lightmap key is not announced, nothing is dropped.
    mesh->Render(mChain, nullptr, mContext);
    props->CallPendingKeyCallbacks(true);
    EXPECT_EQ(instance.mLightmapScale, 1.0f);
    EXPECT_EQ(instance.mVertexStates.GetSize(), 1);

    mContext.mQualityLevel = mesh->mQualityLevel == 1 ? 2 : 1;
    mesh->Render(mChain, nullptr, mContext);
    EXPECT_EQ(mesh->mQualityLevel, mContext.mQualityLevel);
    EXPECT_EQ(instance.mVertexStates.GetSize(), 0) << "vertex states are made again for the new level";
    // The announced key reaches the lightmap setter, which applies the lightmaps of the new level.
    props->CallPendingKeyCallbacks(true);
    EXPECT_EQ(instance.mLightmapScale, RenderObject_Mesh::kDefaultLightmapScale);
}

// ---- skeleton hand-off -------------------------------------------------------------------------

class CountedJob : public Job
{
public:
    Job* Execute(JobWorker*) override { return nullptr; }
    void* GetResult() override { return nullptr; }
    uint64_t HandleReferences() const { return references.load() & kHandleMask; }
};

TEST_F(MeshRenderTest, SkeletonJobsJoinTheListWhenAViewNeedsThem)
{
    RenderObject_Mesh* mesh = AddUnitMesh("Skeleton");
    ASSERT_NE(mesh, nullptr);
    CountedJob* job = new CountedJob();
    ASSERT_NE(job, nullptr);
    mesh->mpSkeletonJob = job;
    // The job is this frame's: the skeleton was brought up to date in it already.
    mesh->mLastSkeletonFrame = mesh->mLastPartialSkeletonFrame = FrameTimer::GetFrameNumber();
    struct Case
    {
        bool mSecondPass;
        bool mDrawnInMain;
        bool mHasViews;
        int32_t mAdded;
    };
    const Case cases[] = {
        {false, true, false, 1}, {false, false, false, 1}, // the first pass always hands the job over
        {true, false, true, 1},                            // not drawn in a main view, needed now
        {true, true, true, 0},   {true, false, false, 0},
    };
    for (const Case& c : cases)
    {
        RenderJobHandleList jobs(mHeap);
        mesh->mbDrawnInMainView = c.mDrawnInMain;
        mesh->UpdateSkeleton(jobs, mHeap, c.mSecondPass, c.mHasViews);
        EXPECT_EQ(jobs.GetCount(), c.mAdded) << c.mSecondPass << c.mDrawnInMain << c.mHasViews;
        EXPECT_EQ(job->HandleReferences(), 1u + c.mAdded) << "the list holds a reference of its own";
    }
    EXPECT_EQ(job->HandleReferences(), 1u) << "each list let go of its handles";
    mesh->mpSkeletonJob = nullptr;
    job->Release();
}

TEST_F(MeshRenderTest, JobHandleListKeepsThirtyTwoHandlesAChunk)
{
    CountedJob* job = new CountedJob();
    ASSERT_NE(job, nullptr);
    {
        RenderJobHandleList jobs(mHeap);
        const JobHandleBase handle(job);
        EXPECT_TRUE(jobs.Add(mHeap, JobHandleBase())) << "an empty handle is accepted and not kept";
        EXPECT_EQ(jobs.GetCount(), 0);
        for (int32_t i = 0; i < 33; ++i)
            ASSERT_TRUE(jobs.Add(mHeap, handle));
        EXPECT_EQ(jobs.GetCount(), 33);
        EXPECT_EQ(jobs.GetChunkCount(), 2);
        EXPECT_EQ(jobs.GetNewestChunkCount(), 1);
        EXPECT_EQ(job->HandleReferences(), 2u + 33u);
        jobs.Release();
        EXPECT_EQ(job->HandleReferences(), 2u);
        EXPECT_EQ(jobs.GetChunkCount(), 0);
    }
    EXPECT_EQ(job->HandleReferences(), 1u);
    job->Release();
}

// ---- world bounds ------------------------------------------------------------------------------

TEST_F(MeshRenderTest, WorldSphereTurnsAndMovesButIgnoresScale)
{
    RenderObject_Mesh* mesh = AddUnitMesh("WorldSphere");
    ASSERT_NE(mesh, nullptr);
    mesh->mBoundingSphere = Sphere(Vector3(1.0f, 0.0f, 0.0f), 2.0f);
    mesh->mScale = Vector3(3.0f, 3.0f, 3.0f);
    mesh->mMaxScale = 3.0f;
    // A quarter turn about y takes +x to -z.
    const float h = std::sqrt(0.5f);
    mesh->mpAgent->GetNode()->SetWorldTransform(Transform(Quaternion(0.0f, h, 0.0f, h), Vector3(10.0f, 0.0f, 0.0f)));
    Sphere sphere;
    mesh->GetWorldBoundingSphere(sphere);
    EXPECT_NEAR(sphere.mCenter.x, 10.0f, 1e-5f);
    EXPECT_NEAR(sphere.mCenter.y, 0.0f, 1e-5f);
    EXPECT_NEAR(sphere.mCenter.z, -1.0f, 1e-5f);
    EXPECT_EQ(sphere.mRadius, 2.0f);
}

TEST_F(MeshRenderTest, ShadowBoundsPlaceTheSkinnedBoxWithScaleThenTheAgent)
{
    RenderObject_Mesh* mesh = AddUnitMesh("Shadow");
    ASSERT_NE(mesh, nullptr);
    mesh->mSkeletonBoundingBox = BoundingBox{Vector3(0.0f, 0.0f, 0.0f), Vector3(1.0f, 2.0f, 3.0f)};
    mesh->mBoundingSphere = Sphere(Vector3(1.0f, 1.0f, 1.0f), 2.0f);
    mesh->mScale = Vector3(-4.0f, 2.0f, 1.0f); // the largest component by signed comparison is 2
    mesh->mpAgent->GetNode()->SetWorldTransform(Transform(Quaternion(), Vector3(0.0f, 5.0f, 0.0f)));
    Vector3 center;
    Vector3 corners[8];
    Sphere sphere;
    ASSERT_TRUE(mesh->GetShadowBounds(nullptr, center, corners, &sphere));
    // Corner 2 is (min.x, max.y, max.z), corner 7 (max.x, max.y, min.z).
    EXPECT_EQ(corners[2], Vector3(0.0f, 9.0f, 3.0f));
    EXPECT_EQ(corners[7], Vector3(-4.0f, 9.0f, 0.0f));
    EXPECT_EQ(center, Vector3(-2.0f, 7.0f, 1.5f));
    EXPECT_EQ(sphere.mCenter, Vector3(-4.0f, 7.0f, 1.0f));
    EXPECT_EQ(sphere.mRadius, 4.0f);

    // Without a sphere asked for, only the box is written.
    EXPECT_TRUE(mesh->GetShadowBounds(nullptr, center, corners));
    EXPECT_EQ(center, Vector3(-2.0f, 7.0f, 1.5f));
}

// The light environment's caster query: the object's world box, its flag words with the mesh kind
// bit, its change counters and identity, its shadow groups, and no tile unless it is static.
TEST_F(MeshRenderTest, TheShadowCasterQueryGivesTheWorldBoxFlagsKeysAndGroups)
{
    RenderObject_Mesh* mesh = AddUnitMesh("Caster");
    ASSERT_NE(mesh, nullptr);
    mesh->mSkeletonBoundingBox = BoundingBox{Vector3(0.0f, 0.0f, 0.0f), Vector3(1.0f, 2.0f, 3.0f)};
    mesh->mScale = Vector3(1.0f, 1.0f, 1.0f);
    mesh->mpAgent->GetNode()->SetWorldTransform(Transform(Quaternion(), Vector3(0.0f, 5.0f, 0.0f)));
    mesh->mStructuralChangeCount = 3;
    mesh->mChangeCount = 9;
    mesh->mRenderObjectID = 77;
    mesh->mEnvLightShadowGroupMask = 0x5;
    ShadowCasterQuery query;
    ASSERT_TRUE(mesh->PrepareShadowCaster(query));
    EXPECT_EQ(query.mCorners[2], Vector3(0.0f, 7.0f, 3.0f));
    EXPECT_EQ(query.mCorners[7], Vector3(1.0f, 7.0f, 0.0f));
    EXPECT_EQ(query.mFlagWords[0] & query.mFlagWords[1] & RenderObjectInterface::kCategoryMesh,
              RenderObjectInterface::kCategoryMesh);
    EXPECT_EQ(query.mStaticCounter, 3u);
    EXPECT_EQ(query.mDynamicCounter, 9u);
    EXPECT_EQ(query.mIdentity, 77u);
    EXPECT_EQ(query.mGroupMask, 0x5u);
    EXPECT_EQ(query.mpTile, nullptr);
    EXPECT_EQ(query.mpRig, nullptr);
    // Casting switched off: the object still answers, as a mesh that casts no shadow.
    mesh->SetEnvLightShadowCastEnable(false);
    ASSERT_TRUE(mesh->PrepareShadowCaster(query));
    EXPECT_FALSE(query.mbCastsShadows);
}

// ---- frame memory ------------------------------------------------------------------------------

TEST_F(MeshRenderTest, FrameAllocationsAreClearedAndRefuseBadCounts)
{
    uint64_t* words = NewZeroedArray(mHeap, 5, 16);
    ASSERT_NE(words, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(words) % 16, 0u);
    for (int32_t i = 0; i < 5; ++i)
        EXPECT_EQ(words[i], 0u);
    uint64_t* records = NewZeroedRecords32(mHeap, 3, 8);
    ASSERT_NE(records, nullptr);
    for (int32_t i = 0; i < 12; ++i)
        EXPECT_EQ(records[i], 0u);
    DrawParameters* refs = NewParameterRefs(mHeap, 2, 8);
    ASSERT_NE(refs, nullptr);
    EXPECT_EQ(refs[1].mpGroup, nullptr);
    EXPECT_EQ(refs[1].mpNext, nullptr);
    EXPECT_NE(NewParameterRef(mHeap, 8), nullptr);
    for (const int32_t bad : {-1, 0x7FFFFFFF})
    {
        EXPECT_EQ(NewZeroedArray(mHeap, bad, 8), nullptr) << bad;
        EXPECT_EQ(NewZeroedRecords32(mHeap, bad, 8), nullptr) << bad;
        EXPECT_EQ(NewParameterRefs(mHeap, bad, 8), nullptr) << bad;
        EXPECT_EQ(NewThreadViewContexts(bad), nullptr) << bad;
    }

    const uint32_t mark = ThreadTempGetMark();
    uint64_t* masks = NewThreadMaskRecords504(2);
    ASSERT_NE(masks, nullptr);
    for (int32_t r = 0; r < 2; ++r)
        for (int32_t i = 0; i < 63; ++i)
            EXPECT_EQ(masks[r * 63 + i], i < 61 ? ~uint64_t{0} : 0u) << r << " " << i;
    uint64_t* eleven = NewThreadZeroedRecords88(2);
    ASSERT_NE(eleven, nullptr);
    EXPECT_EQ(eleven[21], 0u);
    MeshViewContext* contexts = NewThreadViewContexts(3);
    ASSERT_NE(contexts, nullptr);
    EXPECT_EQ(contexts[2].mpView, nullptr);
    EXPECT_EQ(contexts[2].mbCameraFacing, 0);
    ThreadTempSetMark(mark);
}
} // namespace
