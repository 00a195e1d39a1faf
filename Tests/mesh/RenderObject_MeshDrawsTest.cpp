// One batch's draws through a hand-built frame graph: which views and passes receive them, the
// refreshed render state, the template's geometry and ranges, per-batch culling, and batches whose
// material cannot be found.

#include <gtest/gtest.h>

#include "scene/light/SceneLightFrameData.h"

#include <memory>
#include <vector>

#include "core/memory/LinearHeap.h"
#include "mesh/MeshDrawRules.h"
#include "mesh/MeshViewContext.h"
#include "mesh/RenderObject_Mesh.h"
#include "render/RenderDefaultRecords.h"
#include "render/RenderFrameGraph.h"
#include "render/RenderFrameTargets.h"
#include "render/RenderFrameUpdateList.h"
#include "render/effects/QXEffectProgram.h"
#include "render/frame/DrawSortKeys.h"
#include "render/frame/RenderGraphRecords.h"
#include "scene/camera/Camera.h"
#include "scene/render/RenderFrameBuild.h"
#include "scene/render/RenderTexture.h"

namespace
{
using RS = QXRenderStateBlock;

struct DeleteMesh
{
    void operator()(RenderObject_Mesh* mesh) const { delete mesh; }
};

class MeshBatchDrawsTest : public ::testing::Test
{
protected:
    static constexpr int32_t kFrame = 9;

    void SetUp() override
    {
        mObject.reset(new RenderObject_Mesh(nullptr));
        ASSERT_NE(mObject, nullptr);
        QXMaterialInstance* material = mObject->mMaterialInstances.AddDefault();
        ASSERT_NE(material, nullptr);
        material->mFlags = QXMaterialInstance::kFlagVisible | QXMaterialInstance::kFlagSetUp;
        material->mAppliedBlendMode = 0;
        mInstance.mMaterialInstanceIndices.Push(0);

        mBatch.mMaterialIndex = 0;
        mBatch.mStartIndex = 30;
        mBatch.mNumPrimitives = 12;
        mBatch.mMinVertIndex = 4;
        mBatch.mMaxVertIndex = 40;
        mBatch.mBoundingSphere = Sphere(Vector3(0.0f, 0.0f, 0.0f), 1.0f);
        mLOD.mNumPrimitives = 12;

        mRecord = mGraph.AddEmptySceneRecord();
        ASSERT_NE(mRecord, nullptr);
        mContext.mpGraph = &mGraph;
        mContext.mFrameNumber = kFrame;

        // The shadow slot holds a program the cache does not know: the draw is made, unprepared.
        mBucket = nullptr;
        mFakeSet.mBucketCount = 1;
        mFakeSet.mpBuckets = &mBucket;
        mFakeProgram.mpSet = &mFakeSet;
    }

    RenderView* AddView(std::initializer_list<int32_t> passTypes, int32_t kind = 0)
    {
        RenderViewParams params;
        params.mViewKind = kind;
        RenderView* view = mGraph.AddView(*mRecord, params);
        for (int32_t type : passTypes)
            view->AddPass(RenderPassParams(type), mTargets);
        return view;
    }

    MeshViewContext Context(RenderView* view, uint32_t passWord, float distance = 10.0f)
    {
        MeshViewContext context;
        context.mpView = view;
        context.mPassWord = passWord;
        context.mDistance = distance;
        return context;
    }

    void Emit(int32_t setIndex, MeshViewContext* views, int32_t viewCount)
    {
        MeshBatchDrawArgs args;
        args.mSetIndex = setIndex;
        args.mpInstance = &mInstance;
        args.mpLODInstance = &mLODInstance;
        args.mpLOD = &mLOD;
        args.mpMeshData = &mMeshData;
        args.mpBatch = &mBatch;
        args.mpTriangleSet = &mSet;
        args.mpDrawRecord = &mDrawRecord;
        args.mpViews = views;
        args.mViewCount = viewCount;
        args.mBatchIndex = 0;
        args.mOrder = 2;
        mObject->EmitBatchDraws(mContext, args);
    }

    static uint32_t DrawCount(const RenderView* view, int32_t passType)
    {
        const RenderPass* pass = view->GetPass(passType);
        return pass != nullptr ? pass->mRecords.mDrawCount : 0;
    }

    LinearHeap mHeap{0x40000, -1, eMiscAlloc};
    RenderFrameUpdateList mUpdates{&mHeap, nullptr, kFrame, 0};
    RenderFrameGraph mGraph{mHeap, kFrame, &mUpdates};
    RenderFrameTargets mTargets{mHeap};
    RenderSceneRecord* mRecord = nullptr;
    RenderContext mContext;
    std::unique_ptr<RenderObject_Mesh, DeleteMesh> mObject;
    QXMeshData mMeshData;
    QXMeshLOD mLOD;
    QXMeshBatch mBatch;
    MeshInstance mInstance;
    MeshLODInstance mLODInstance;
    MeshTriangleSetInstance mSet;
    MeshObjectDrawRecord mDrawRecord;
    QXEffectProgramNode* mBucket = nullptr;
    QXEffectVariantSet mFakeSet;
    QXEffectProgram mFakeProgram;
};

TEST_F(MeshBatchDrawsTest, OpaqueBatchDrawsPrePassAndMainWithItsRefreshedState)
{
    RenderView* view = AddView({0, 5});
    MeshViewContext views[1] = {Context(view, ~0u)};
    Emit(0, views, 1);

    ASSERT_EQ(DrawCount(view, 0), 1u);
    ASSERT_EQ(DrawCount(view, 5), 1u);
    const DrawCall& main = *view->GetPass(5)->mRecords.mpDraws;
    // The pre-pass wrote the depth, so the main draw tests for equal depth and sorts at 1000.
    EXPECT_EQ(
        main.mSortKey,
        MakeProgramSortKey(0, 0, 1000.0f, 0, GetMeshGeometrySortId(mInstance.mhD3DMesh.GetObjectName().GetCRC(), 0)));
    EXPECT_EQ(RS::GetField(main.mRenderState, eRSField_DepthFunc), 2u);
    EXPECT_EQ(main.mPrimitiveKind, 4u);
    EXPECT_EQ(main.mFirst, 30u);
    EXPECT_EQ(main.mCount, 12u);
    EXPECT_EQ(main.mInstanceCount, 1u);
    EXPECT_EQ(main.mMinVertex, 4u);
    EXPECT_EQ(main.mMaxVertex, 40u);

    const DrawCall& prePass = *view->GetPass(0)->mRecords.mpDraws;
    EXPECT_EQ(RS::GetField(prePass.mRenderState, eRSField_DepthWrite), 1u);
    EXPECT_EQ(RS::GetField(prePass.mRenderState, eRSField_Stencil), 1u);
    // The state was rebuilt from the object's depth comparison, and its refresh bit served.
    EXPECT_EQ(RS::GetField(mSet.mRenderState, eRSField_DepthFunc),
              static_cast<uint32_t>(mObject->mZFunc.mZTestType - 1));
    EXPECT_EQ(mSet.mFlags & 0x10u, 0u);
    EXPECT_EQ(mSet.mFlags & 0x4u, 0u);
}

TEST_F(MeshBatchDrawsTest, OpaqueWithoutDepthWriteSortsAtOneThousandInTheMainPass)
{
    mObject->mbZWrite = false;
    mObject->mZFunc.mZTestType = 6;
    RenderView* view = AddView({0, 5});
    MeshViewContext views[1] = {Context(view, ~0u, 3.0f)};
    Emit(0, views, 1);
    EXPECT_EQ(DrawCount(view, 0), 0u);
    ASSERT_EQ(DrawCount(view, 5), 1u);
    const DrawCall& main = *view->GetPass(5)->mRecords.mpDraws;
    EXPECT_EQ(
        main.mSortKey,
        MakeProgramSortKey(0, 0, 1000.0f, 0, GetMeshGeometrySortId(mInstance.mhD3DMesh.GetObjectName().GetCRC(), 0)));
    EXPECT_EQ(RS::GetField(main.mRenderState, eRSField_DepthFunc), 5u);
    EXPECT_EQ(RS::GetField(main.mRenderState, eRSField_DepthWrite), 0u);
}

TEST_F(MeshBatchDrawsTest, BatchSetsGoOnlyToTheViewsThatAcceptTheirFlags)
{
    mObject->mMaterialInstances[0].mFlags |= QXMaterialInstance::kFlagCastsShadows;
    mSet.mPassPrograms[eMeshSlot_ShadowCaster] = &mFakeProgram;
    RenderView* shadow = AddView({12}, 2);
    RenderView* main = AddView({0, 5, 12});
    MeshViewContext views[2] = {Context(shadow, 0x1000), Context(main, 0x21)};

    Emit(1, views, 2);
    EXPECT_EQ(DrawCount(shadow, 12), 1u);
    EXPECT_EQ(DrawCount(main, 0) + DrawCount(main, 5) + DrawCount(main, 12), 0u);

    Emit(0, views, 2);
    EXPECT_EQ(DrawCount(shadow, 12), 1u);
    EXPECT_EQ(DrawCount(main, 0), 1u);
    EXPECT_EQ(DrawCount(main, 5), 1u);
    // Set 0 draws no shadow: its rule drops pass flag 0x1000.
    EXPECT_EQ(DrawCount(main, 12), 0u);
}

TEST_F(MeshBatchDrawsTest, UnskinnedBatchesCullPerViewAndSkinnedOnesNever)
{
    RenderView* culled = AddView({5});
    RenderView* kept = AddView({5});
    MeshViewContext views[2] = {Context(culled, ~0u), Context(kept, ~0u)};
    for (MeshViewContext& v : views)
        for (Vector4& plane : v.mPlanes)
            plane = Vector4(0.0f, 0.0f, 0.0f, 1.0f);
    // x >= 5 only: the unit sphere at the origin is behind it.
    views[0].mPlanes[0] = Vector4(1.0f, 0.0f, 0.0f, -5.0f);
    views[0].mbCulled = 1;
    views[1].mPlanes[0] = views[0].mPlanes[0];
    views[1].mbCulled = 0; // this view does not cull

    Emit(0, views, 2);
    EXPECT_EQ(DrawCount(culled, 5), 0u);
    EXPECT_EQ(DrawCount(kept, 5), 1u);

    mMeshData.mFlags.mFlags |= 0x1; // skinned
    Emit(0, views, 2);
    EXPECT_EQ(DrawCount(culled, 5), 1u);
    EXPECT_EQ(DrawCount(kept, 5), 2u);
}

TEST_F(MeshBatchDrawsTest, MissingOrHiddenMaterialsDrawNothing)
{
    RenderView* view = AddView({0, 5});
    MeshViewContext views[1] = {Context(view, ~0u)};
    struct Case
    {
        const char* mName;
        int32_t mBatchMaterial;
        int32_t mMappedInstance;
        uint32_t mFlags;
    };
    const uint32_t shown = QXMaterialInstance::kFlagVisible | QXMaterialInstance::kFlagSetUp;
    const Case cases[] = {
        {"negative index", -1, 0, shown},
        {"index past the map", 3, 0, shown},
        {"map past the instances", 0, 5, shown},
        {"negative map entry", 0, -4, shown},
        {"not visible", 0, 0, QXMaterialInstance::kFlagSetUp},
        {"not set up", 0, 0, QXMaterialInstance::kFlagVisible},
    };
    for (const Case& c : cases)
    {
        mBatch.mMaterialIndex = c.mBatchMaterial;
        mInstance.mMaterialInstanceIndices[0] = c.mMappedInstance;
        mObject->mMaterialInstances[0].mFlags = c.mFlags;
        Emit(0, views, 1);
        EXPECT_EQ(DrawCount(view, 0) + DrawCount(view, 5), 0u) << c.mName;
    }
}
TEST_F(MeshBatchDrawsTest, ViewsPastTheSixtyFourthAreSelectedAsTheOthers)
{
    constexpr int32_t kViews = 70;
    std::vector<RenderView*> views;
    std::vector<MeshViewContext> contexts;
    for (int32_t v = 0; v < kViews; ++v)
    {
        views.push_back(AddView({5}));
        contexts.push_back(Context(views.back(), ~0u));
        for (Vector4& plane : contexts.back().mPlanes)
            plane = Vector4(0.0f, 0.0f, 0.0f, 1.0f);
    }
    // View 66 culls the batch away; view 67 accepts no pass flag of set 0.
    contexts[66].mPlanes[0] = Vector4(1.0f, 0.0f, 0.0f, -5.0f);
    contexts[66].mbCulled = 1;
    contexts[67].mPassWord = 0x1000;
    Emit(0, contexts.data(), kViews);
    for (int32_t v = 0; v < kViews; ++v)
        EXPECT_EQ(DrawCount(views[v], 5), v == 66 || v == 67 ? 0u : 1u) << v;

    // Only a view past the 64th takes the batch: it is still drawn there.
    for (int32_t v = 0; v < kViews; ++v)
        contexts[v].mPassWord = v == 69 ? ~0u : 0x1000;
    Emit(0, contexts.data(), kViews);
    EXPECT_EQ(DrawCount(views[69], 5), 2u);
    EXPECT_EQ(DrawCount(views[0], 5), 1u);
}
TEST_F(MeshBatchDrawsTest, IndicesPastTheMeshRecordsCountAsAbsent)
{
    RenderView* view = AddView({5});
    MeshViewContext views[1] = {Context(view, ~0u)};
    mSet.mBatchData0 = 0x2; // resolved with skinning
    mSet.mFlags = 0x1FF;
    mBatch.mBonePaletteIndex = 5;
    mBatch.mLocalTransformIndex = 3;
    mBatch.mTextureIndices.mIndex[0] = 9;
    mBatch.mTextureIndices.mIndex[1] = -7;
    EffectParameterGroup palette;
    EffectParameterGroup* groups[1] = {&palette};

    MeshBatchDrawArgs args;
    args.mpInstance = &mInstance;
    args.mpLODInstance = &mLODInstance;
    args.mpLOD = &mLOD;
    args.mpMeshData = &mMeshData;
    args.mpBatch = &mBatch;
    args.mpTriangleSet = &mSet;
    args.mpDrawRecord = &mDrawRecord;
    args.mpViews = views;
    args.mViewCount = 1;
    args.mpSkinningGroups = groups;
    args.mSkinningGroupCount = 1;
    mLODInstance.mVertexStateIndex = 2; // the instance has no vertex states
    mObject->EmitBatchDraws(mContext, args);

    // Drawn, without the palette group, geometry or textures the indices would name.
    ASSERT_EQ(DrawCount(view, 5), 1u);
    const DrawCall& draw = *view->GetPass(5)->mRecords.mpDraws;
    EXPECT_EQ(draw.mpGeometry, nullptr);
    for (const DrawParameters* node = &draw.mParameters; node != nullptr; node = node->mpNext)
        EXPECT_NE(node->mpGroup, &palette);
    EXPECT_EQ(mSet.mFlags & 0x14u, 0u);
}
} // namespace

namespace
{
// A draw lit by a light-environment group carries the group's own parameter group (its key light,
// ambient set and shadow) with the frame's light tables; a draw of no group carries none of them.
TEST_F(MeshBatchDrawsTest, ADrawOfALightEnvironmentGroupCarriesTheGroupsParameters)
{
    LinearHeap heap(0x10000, -1, eMiscAlloc);
    SceneLightFrameData* lights = SceneLightFrameData::Create(heap);
    ASSERT_NE(lights, nullptr);
    EffectParameterGroup groupParameters;
    lights->mGroupRecords[0].mpParameters = &groupParameters;
    mContext.mpLightFrameData = lights;
    for (const int32_t group : {0, RenderObject_Mesh::kLightEnvGroupNone})
    {
        SCOPED_TRACE(group);
        mObject->mEnvLightGroup.mVal = group;
        RenderView* view = AddView({0, 5});
        MeshViewContext views[1] = {Context(view, ~0u)};
        Emit(0, views, 1);
        ASSERT_EQ(DrawCount(view, 5), 1u);
        bool carried = false;
        for (const DrawParameters* node = &view->GetPass(5)->mRecords.mpDraws->mParameters; node != nullptr;
             node = node->mpNext)
            carried = carried || node->mpGroup == &groupParameters;
        EXPECT_EQ(carried, group == 0);
    }
    mContext.mpLightFrameData = nullptr;
}
} // namespace

namespace
{
// A material showing a render texture samples its target from the flagged slot's input type, in
// ordinary views other than the one drawing that target, and the view reads the target; a texture
// with no target binds nothing.
TEST_F(MeshBatchDrawsTest, ARenderTextureIsSampledFromItsSlotInOrdinaryViews)
{
    RenderTexture texture(nullptr);
    QXMaterialInstance& material = mObject->mMaterialInstances[0];
    material.mpRenderTexture = &texture;
    material.mFirstFlaggedTexture = 2;
    mContext.mpTargets = &mTargets;
    const struct
    {
        int32_t mTarget;
        int32_t mViewKind;
        bool mbBound;
        bool mbTexturesOwnView = false;
    } cases[] = {{7, 0, true}, {7, 1, false}, {-1, 0, false}, {7, 0, false, true}};
    for (const auto& c : cases)
    {
        texture.mTargetID = c.mTarget;
        RenderView* view = AddView({5}, c.mViewKind);
        // The view drawing the texture's target does not read it.
        texture.mpView = c.mbTexturesOwnView ? view : nullptr;
        MeshViewContext views[1] = {Context(view, ~0u)};
        Emit(0, views, 1);
        ASSERT_EQ(DrawCount(view, 5), 1u) << c.mTarget << " kind " << c.mViewKind;
        const DrawCall& main = *view->GetPass(5)->mRecords.mpDraws;
        EXPECT_EQ(main.mParameters.mMask.Test(88 + 2), c.mbBound) << c.mTarget << " kind " << c.mViewKind;
        EXPECT_EQ(view->mTargetDependencies.mCount, c.mbBound ? 1u : 0u) << c.mTarget << " kind " << c.mViewKind;
    }
    material.mpRenderTexture = nullptr;
}
TEST_F(MeshBatchDrawsTest, ThePrePassWritesNormalsWhenTheViewCamerasOcclusionReadsThem)
{
    // Slots 1 and 3 hold programs of their own, so the pre-pass key tells which one it draws with.
    QXEffectVariantSet depthSet = mFakeSet;
    QXEffectVariantSet normalsSet = mFakeSet;
    depthSet.mEffectType = 1;
    normalsSet.mEffectType = 3;
    QXEffectProgram depthProgram;
    QXEffectProgram normalsProgram;
    depthProgram.mpSet = &depthSet;
    normalsProgram.mpSet = &normalsSet;
    mSet.mPassPrograms[eMeshSlot_DepthMask] = &depthProgram;
    mSet.mPassPrograms[eMeshSlot_PrePassNormals] = &normalsProgram;
    ASSERT_NE(GetMeshProgramSortId(&depthProgram), GetMeshProgramSortId(&normalsProgram));
    mDrawRecord.mbBrush = 0;
    mDrawRecord.mbLinearDepth = 1;

    const struct
    {
        bool mbCamera;
        bool mbHBAO;
        int32_t mNormalsType;
        bool mbNormals;
    } cases[] = {{true, true, 0, true},
                 {true, true, 1, false},
                 {true, false, 0, false},
                 {false, true, 0, false}, // no camera and no scene: occlusion is off
                 {true, true, 2, false}};
    for (const auto& c : cases)
    {
        Camera camera;
        camera.mbHBAOEnabled = c.mbHBAO;
        camera.mHBAONormalsType = c.mNormalsType;
        CameraViewValues values;
        values.mpSourceCamera = &camera;
        RenderViewParams params;
        params.mpCamera = c.mbCamera ? &values : nullptr;
        RenderView* view = mGraph.AddView(*mRecord, params);
        view->AddPass(RenderPassParams(0), mTargets);
        view->AddPass(RenderPassParams(5), mTargets);
        MeshViewContext views[1] = {Context(view, ~0u)};
        Emit(0, views, 1);
        ASSERT_EQ(DrawCount(view, 0), 1u) << c.mNormalsType;
        const QXEffectProgram& expected = c.mbNormals ? normalsProgram : depthProgram;
        EXPECT_EQ(view->GetPass(0)->mRecords.mpDraws->mSortKey,
                  MakeProgramSortKeyFlags(false, mObject->mRenderLayer, false, 10.0f, GetMeshProgramSortId(&expected)))
            << "camera " << c.mbCamera << " hbao " << c.mbHBAO << " type " << c.mNormalsType;
    }
    mSet.mPassPrograms[eMeshSlot_DepthMask] = nullptr;
    mSet.mPassPrograms[eMeshSlot_PrePassNormals] = nullptr;
}

TEST_F(MeshBatchDrawsTest, AVelocityDecisionAddsTheExtraPassDrawInOrdinaryViews)
{
    mSet.mPassPrograms[eMeshSlot_ExtraPass] = &mFakeProgram;
    const struct
    {
        uint8_t mbVelocity;
        int32_t mViewKind;
        uint32_t mDraws;
    } cases[] = {{1, 0, 1}, {0, 0, 0}, {1, 1, 0}};
    for (const auto& c : cases)
    {
        mDrawRecord.mbVelocity = c.mbVelocity;
        RenderView* view = AddView({5, 11}, c.mViewKind);
        MeshViewContext views[1] = {Context(view, ~0u)};
        Emit(0, views, 1);
        EXPECT_EQ(DrawCount(view, 11), c.mDraws) << "velocity " << int(c.mbVelocity) << " kind " << c.mViewKind;
    }
    mSet.mPassPrograms[eMeshSlot_ExtraPass] = nullptr;
}
} // namespace
