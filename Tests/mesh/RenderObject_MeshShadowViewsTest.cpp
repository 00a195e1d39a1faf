// A caster listed in a shadow view draws its depth there: the shadow-map code makes the view (a
// shadow-caster pass, the light's groups as its view word) and lists it in the caster's entry; the
// mesh's view loop takes it from that list and the shadow batch set draws into its pass.

#include <memory>

#include "MeshViewFixture.h"
#include "mesh/MeshDrawRules.h"
#include "mesh/MeshViewContext.h"
#include "mesh/RenderObject_Mesh.h"
#include "render/RenderFrameGraph.h"
#include "render/RenderFrameTargets.h"
#include "render/RenderFrameUpdateList.h"
#include "render/d3d11/RenderTargetUsage.h"
#include "render/effects/QXEffectProgram.h"
#include "scene/camera/Camera.h"
#include "scene/light/ShadowFrameRecords.h"
#include "scene/light/ShadowMapCascades.h"
#include "scene/light/ShadowMapViews.h"
#include "scene/render/RenderFrameBuild.h"

namespace
{
class MeshShadowViewsTest : public meshtest::MeshViewTest
{
protected:
    void SetUp() override
    {
        MeshViewTest::SetUp();
        mRecord = mGraph.AddEmptySceneRecord();
        ASSERT_NE(mRecord, nullptr);
        mParent = mGraph.AddView(*mRecord, RenderViewParams());
        ASSERT_NE(mParent, nullptr);
        mArgs.mpGraph = &mGraph;
        mArgs.mpTargets = &mTargets;
        mArgs.mpHeap = &mHeap;
        mArgs.mpUpdates = &mUpdates;
        mArgs.mpEntries = mEntries;
        mArgs.mEntryCount = 1;
        mArgs.mpParentView = mParent;
        // A light above the origin looking down, boxed round the unit object.
        mCamera.SetPositionAndTarget(Vector3(0.0f, 10.0f, 0.0f), Vector3(0.0f, 0.0f, 0.0f));
        ShadowOrthoBox box;
        box.mLeft = box.mBottom = -2.0f;
        box.mRight = box.mTop = 2.0f;
        box.mNear = 1.0f;
        box.mFar = 20.0f;
        SetShadowOrtho(mCamera, box);
        RenderTargetDesc desc;
        desc.mWidth = desc.mHeight = 256;
        desc.mUsage = eRenderTargetUsage_ShadowMap24;
        mMap = mTargets.AddTarget(desc);

        mBucket = nullptr;
        mFakeSet.mBucketCount = 1;
        mFakeSet.mpBuckets = &mBucket;
        mFakeProgram.mpSet = &mFakeSet;
    }

    // The light's shadow view, listed for the caster of entry 0 when `listed`.
    RenderView* ShadowView(uint32_t groups, bool listed)
    {
        ShadowViewOutput output;
        output.mTarget = mMap;
        output.mSize = 256;
        output.mGroupMask = groups;
        RenderView* views[kMaxLightShadowViews];
        Camera* camera = &mCamera;
        EXPECT_EQ(CreateShadowViews(views, eShadowView_Plain, mArgs, *mParent, "Key", output, &camera, 1), 1);
        ShadowCasterEntry entry;
        entry.mKey = 0x42u | 1ull << ShadowCasterEntry::kViewBitShift;
        entry.mObjectIndex = 0;
        if (listed)
            EXPECT_TRUE(AssignCastersToShadowViews(mArgs, views, 1, nullptr, &entry, 1, false));
        return views[0];
    }

    // The object's draws of its shadow batch set through the views its entry lists.
    void DrawShadowBatch(RenderObject_Mesh& mesh)
    {
        mesh.mMaterialInstances.AddDefault()->mFlags =
            QXMaterialInstance::kFlagVisible | QXMaterialInstance::kFlagSetUp | QXMaterialInstance::kFlagCastsShadows;
        mInstance.mMaterialInstanceIndices.Push(0);
        mBatch.mMaterialIndex = 0;
        mBatch.mNumPrimitives = 4;
        mBatch.mBoundingSphere = Sphere(Vector3(0.0f, 0.0f, 0.0f), 1.0f);
        mSet.mPassPrograms[eMeshSlot_ShadowCaster] = &mFakeProgram;

        uint64_t mask = 0;
        mesh.Cull(mEntries[0].mViews, &mask);
        Matrix4 base;
        ObjectRenderValues values;
        RenderObject_Mesh::MeshViewLoopInput input;
        input.mpVisibility = &mask;
        input.mpDrawBase = &base;
        input.mpValues = &values;
        RenderObject_Mesh::MeshViewLoopResult result;
        MeshViewContext contexts[8];
        const int32_t count = mesh.BuildViewContexts(mEntries[0].mViews, input, mHeap, mUpdates, contexts, result);

        RenderContext context;
        context.mpGraph = &mGraph;
        MeshBatchDrawArgs args;
        args.mSetIndex = 1;
        args.mpInstance = &mInstance;
        args.mpLODInstance = &mLODInstance;
        args.mpLOD = &mLOD;
        args.mpMeshData = &mMeshData;
        args.mpBatch = &mBatch;
        args.mpTriangleSet = &mSet;
        args.mpDrawRecord = &mDrawRecord;
        args.mpViews = contexts;
        args.mViewCount = count;
        args.mOrder = 2;
        mesh.EmitBatchDraws(context, args);
    }

    static int32_t PassCount(const RenderView& view)
    {
        int32_t count = 0;
        for (const RenderViewEntry* entry = view.mEntries.mpHead; entry != nullptr; entry = entry->mpNext)
            count += entry->mEntryKind == RenderViewEntry::eKind_Pass ? 1 : 0;
        return count;
    }
    static uint32_t ShadowDraws(const RenderView* view)
    {
        const RenderPass* pass = view->GetPass(kShadowCasterPassType);
        return pass != nullptr ? pass->mRecords.mDrawCount : 0;
    }

    RenderFrameUpdateList mUpdates{&mHeap, nullptr, 3, 0};
    RenderFrameGraph mGraph{mHeap, 3, &mUpdates};
    RenderFrameTargets mTargets{mHeap};
    RenderSceneRecord* mRecord = nullptr;
    RenderView* mParent = nullptr;
    RenderObjectEntry mEntries[1];
    ShadowFrameArgs mArgs;
    Camera mCamera;
    int32_t mMap = -1;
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

TEST_F(MeshShadowViewsTest, ListedCasterDrawsItsDepthInTheShadowView)
{
    RenderObject_Mesh* mesh = AddUnitMesh("Caster");
    ASSERT_NE(mesh, nullptr);
    RenderView* view = ShadowView(1u, true);
    ASSERT_EQ(mEntries[0].mViews.GetCount(), 1);
    DrawShadowBatch(*mesh);
    ASSERT_EQ(ShadowDraws(view), 1u);
    // Only the shadow-caster pass exists in the view: no other draw went anywhere.
    EXPECT_EQ(PassCount(*view), 1);
}

TEST_F(MeshShadowViewsTest, UnlistedOrOtherGroupsDrawNothing)
{
    RenderObject_Mesh* mesh = AddUnitMesh("Other");
    ASSERT_NE(mesh, nullptr);
    RenderView* unlisted = ShadowView(1u, false);
    // The light lights only group 5, which the object casts for neither by its own group nor by
    // its shadow-cast groups.
    RenderView* otherGroup = ShadowView(1u << 5, true);
    ASSERT_EQ(mEntries[0].mViews.GetCount(), 1);
    DrawShadowBatch(*mesh);
    EXPECT_EQ(ShadowDraws(unlisted), 0u);
    EXPECT_EQ(ShadowDraws(otherGroup), 0u);
}
} // namespace
