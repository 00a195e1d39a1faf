// The mesh render object's per-frame upkeep: the transform counter and the world matrices, the
// object scale, the light-probe sample and its movement threshold, texture residency, the refresh
// flags of the triangle sets and the two look-ups.

#include <cstring>

#include "MeshUpdateTestSupport.h"
#include "mesh/MeshLightEnvSample.h"
#include "resources/ObjCacheMgr.h"
#include "scene/light/LightProbeData.h"
#include "skeleton/Skeleton.h"
#include "skeleton/SkeletonInstance.h"
#include "skeleton/SkeletonTestSupport.h"

namespace
{
using meshtest::MeshUpdateTest;
using meshtest::OneBatchLOD;

void ExpectMatrix(const Matrix4& actual, const Transform& transform)
{
    Matrix4 expected;
    expected.FromRotationTranslation(transform.mRot, transform.mTrans);
    EXPECT_EQ(0, std::memcmp(&actual, &expected, sizeof(Matrix4)));
}

class MeshUpkeepTest : public MeshUpdateTest
{
protected:
    // The scene's probe data: an empty set answers the zero lighting wherever it is asked.
    void GiveSceneProbes()
    {
        auto* probes = static_cast<LightProbeData*>(GetMetaClassDescription<LightProbeData>()->New());
        const std::string name =
            std::string("upkeep.") + ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".probe";
        HandleBase record = ObjCacheMgr::Get()->AddObject(ResourceAddress(Symbol(name.c_str())), probes,
                                                          GetMetaClassDescription<LightProbeData>());
        mCached.push_back(record);
        mScene->mhLightEnvProbeData = Handle<LightProbeData>(record.GetHandleObjectInfo());
    }
    void TearDown() override
    {
        if (mScene != nullptr)
            mScene->mhLightEnvProbeData.Clear();
        MeshUpdateTest::TearDown();
    }
    // Whether the last sampling wrote the sample: the zero answer replaces the record's defaults,
    // which the test puts back before each step.
    static bool Resampled(RenderObject_Mesh* object)
    {
        return object->mpLightEnvData != nullptr && object->mpLightEnvData->mSample.mCoefficients[0][3] == 0.0f;
    }
    static void MarkSample(RenderObject_Mesh* object)
    {
        if (object->mpLightEnvData != nullptr)
            object->mpLightEnvData->mSample.mCoefficients[0][3] = 1.0f;
    }
};

TEST_F(MeshUpkeepTest, TheTransformCounterIsOneThenTwoAfterANodeChange)
{
    RenderObject_Mesh* object = AddMeshAgent("Hero");
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->mTransformState, 1);
    Transform first;
    first.mTrans = Vector3(1, 2, 3);
    Clean(object);
    object->UpdateTransform(first);
    EXPECT_EQ(object->mTransformState, 0);
    ExpectMatrix(object->mWorldMatrix, first);
    EXPECT_NE(object->mRenderDirty & 0x1, 0u);
    EXPECT_EQ(object->mChangeCount, 0); // the mark counts no change

    // Counter at 0: nothing more is done.
    Transform second;
    second.mTrans = Vector3(4, 5, 6);
    object->UpdateTransform(second);
    ExpectMatrix(object->mWorldMatrix, first);

    object->OnNodeInvalidated(nullptr);
    EXPECT_EQ(object->mTransformState, 2);
    object->UpdateTransform(second);
    EXPECT_EQ(object->mTransformState, 1);
    ExpectMatrix(object->mWorldMatrix, second);
    ExpectMatrix(object->mPrevWorldMatrix, first);
    Matrix4 inverse;
    object->mWorldMatrix.Inverse(inverse);
    for (int32_t i = 0; i < 16; ++i)
        EXPECT_NEAR((&object->mInverseWorldMatrix.m[0][0])[i], (&inverse.m[0][0])[i], 1e-6f) << i;
    // The second frame lets the previous matrix catch up.
    object->UpdateTransform(second);
    EXPECT_EQ(object->mTransformState, 0);
    ExpectMatrix(object->mPrevWorldMatrix, second);
}

TEST_F(MeshUpkeepTest, ARotationAloneStillUpdatesTheMatrices)
{
    RenderObject_Mesh* object = AddMeshAgent("Hero");
    ASSERT_NE(object, nullptr);
    object->UpdateTransform(Transform());
    Transform turned;
    turned.mRot = Quaternion(0.0f, 0.70710677f, 0.0f, 0.70710677f);
    object->OnNodeInvalidated(nullptr);
    object->UpdateTransform(turned);
    ExpectMatrix(object->mWorldMatrix, turned);
    EXPECT_EQ(object->mTransform.mRot.y, turned.mRot.y);
}

TEST_F(MeshUpkeepTest, ProbesAreResampledOnlyPastTheMovementThresholdUnlessForced)
{
    RenderObject_Mesh* object = AddMeshAgent("Hero");
    ASSERT_NE(object, nullptr);
    Node* node = object->mpAgent->GetNode();
    // Without probe data nothing is made.
    object->SampleLightProbes(mScene);
    EXPECT_EQ(object->mpLightEnvData, nullptr);

    GiveSceneProbes();
    object->SampleLightProbes(mScene); // a new object is dirty everywhere: the first sample is taken
    ASSERT_NE(object->mpLightEnvData, nullptr);
    EXPECT_TRUE(Resampled(object));
    EXPECT_EQ(object->mpLightEnvNode.Get(), node);

    struct Case
    {
        float mMove;
        bool mForce;
        bool mResampled;
    };
    const Case cases[] = {{0.03f, false, false}, {0.04f, false, true}, {0.0f, true, true}, {0.0f, false, false}};
    Vector3 position = object->mLightEnvSamplePosition;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << c.mMove << (c.mForce ? " forced" : ""));
        Clean(object);
        if (c.mForce)
            object->SetRenderDirty(0x80, 0);
        MarkSample(object);
        const Vector3 target = position + Vector3(c.mMove, 0.0f, 0.0f);
        node->SetWorldPosition(target);
        object->SampleLightProbes(mScene);
        EXPECT_EQ(Resampled(object), c.mResampled);
        EXPECT_EQ((object->mRenderDirty & 0x8) != 0, c.mResampled);
        if (c.mResampled)
            position = target;
        EXPECT_EQ(object->mLightEnvSamplePosition, position);
    }
}

TEST_F(MeshUpkeepTest, TheProbeNodeIsTheNamedJointWhenTheSkeletonHasIt)
{
    RenderObject_Mesh* object = AddMeshAgent("Hero");
    ASSERT_NE(object, nullptr);
    auto* skeleton = new Skeleton();
    skeletontest::AddJoints(*skeleton, {{"root", -1, Vector3(0, 0, 0)}, {"head", 0, Vector3(0, 2, 0)}});
    skeleton->ComputeRestData();
    const Handle<Skeleton> hSkeleton = skeletontest::HeldSkeleton("upkeep_probe.skl", skeleton);
    SkeletonInstance* instance = skeleton->CreateInstance(object->mpAgent, object->mpAgent->GetNode(), hSkeleton);
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(object->FindSkeletonInstance(), instance);
    GiveSceneProbes();

    SetKey(object, "Render LightEnv Node", Symbol("head"));
    object->SampleLightProbes(mScene);
    const Node& head = instance->FindNodeData(Symbol("head"))->GetNode();
    EXPECT_EQ(object->mLightEnvSamplePosition, const_cast<Node&>(head).GetGlobalPosition());
    // A joint lives in the skeleton instance: it is not held by the object.
    EXPECT_EQ(object->mpLightEnvNode.Get(), nullptr);

    // A name the skeleton lacks falls back to the agent's node.
    SetKey(object, "Render LightEnv Node", Symbol("tail"));
    object->SetRenderDirty(0x80, 0);
    object->SampleLightProbes(mScene);
    EXPECT_EQ(object->mpLightEnvNode.Get(), object->mpAgent->GetNode());
}

TEST_F(MeshUpkeepTest, TheScaleIsPerAxisAndTheLargestComponentIsAbsolute)
{
    RenderObject_Mesh* object = AddMeshAgent("Hero");
    ASSERT_NE(object, nullptr);
    struct Case
    {
        float mScale;
        Vector3 mAxis;
        float mLargest;
        bool mUp;
    };
    const Case cases[] = {{1.0f, Vector3(1, 1, 1), 1.0f, false},
                          {-2.0f, Vector3(1, 0.5f, 1), 2.0f, true},
                          {0.5f, Vector3(1, -3, 1), 1.5f, true},
                          {0.5f, Vector3(1, 1, 1), 0.5f, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mScale);
        SetKey(object, "Render Global Scale", c.mScale);
        SetKey(object, "Render Axis Scale", c.mAxis);
        EXPECT_EQ(object->mScale, Vector3(c.mScale * c.mAxis.x, c.mScale * c.mAxis.y, c.mScale * c.mAxis.z));
        EXPECT_EQ(object->mMaxScale, c.mLargest);
        EXPECT_EQ(object->mbScaledUp, c.mUp);
        Clean(object);
        object->UpdateObjectScale();
        EXPECT_EQ(object->mRenderDirty, 0x1u);
    }
}

TEST_F(MeshUpkeepTest, RefreshFlagsReachEveryTriangleSet)
{
    meshtest::LODShape lod = OneBatchLOD();
    lod.mSets[1].push_back(meshtest::BatchShape{});
    D3DMesh* body = MakeMesh("body", {lod, OneBatchLOD()});
    RenderObject_Mesh* object = AddMeshAgent("Hero");
    ASSERT_NE(object, nullptr);
    SetKey(object, "D3D Mesh", HandleOf(body));
    ASSERT_TRUE(object->Update(mUpdates.get()));
    auto forEachSet = [object](auto&& visit) {
        DCArray<MeshLODInstance>& levels = object->mMeshInstanceList[0].mLODs;
        for (int32_t l = 0; l < levels.GetSize(); ++l)
            for (DCArray<MeshTriangleSetInstance>& array : levels[l].mTriangleSets)
                for (int32_t b = 0; b < array.GetSize(); ++b)
                    visit(array[b]);
    };
    int32_t sets = 0;
    forEachSet([&sets](MeshTriangleSetInstance& set) {
        set.mFlags = 0x100;
        ++sets;
    });
    EXPECT_EQ(sets, 3);
    Clean(object);
    object->SetRenderDirty(0x14, 0);
    object->PropagateRefreshFlags();
    forEachSet([](MeshTriangleSetInstance& set) { EXPECT_EQ(set.mFlags, 0x114u); });
}

TEST_F(MeshUpkeepTest, RequestedTexturesAreStampedAndResolved)
{
    D3DMesh* body = MakeMesh("body", {OneBatchLOD()});
    QXMeshTexture* texture = body->mMeshData.mTextures.AddDefault();
    texture->mhTexture = MakeTexture("skin");
    RenderObject_Mesh* object = AddMeshAgent("Hero");
    ASSERT_NE(object, nullptr);
    SetKey(object, "D3D Mesh", HandleOf(body));
    ASSERT_TRUE(object->Update(mUpdates.get()));
    ASSERT_EQ(object->mTextureInstances.GetSize(), 1);
    RenderObject_Mesh::TextureInstance& entry = object->mTextureInstances[0];
    HandleObjectInfo* record = entry.mhTexture.GetHandleObjectInfo();
    record->mLastRenderedFrame = -5;

    object->RequestTextures(mUpdates.get(), false);
    EXPECT_EQ(record->mLastRenderedFrame, HandleObjectInfo::smRenderFrame.load());
    EXPECT_EQ(entry.mpTexture, nullptr); // only stamped
    object->RequestTextures(mUpdates.get(), true);
    EXPECT_EQ(entry.mpTexture, texture->mhTexture.GetObject());
}

TEST_F(MeshUpkeepTest, AMeshInstanceIsFoundByItsMeshName)
{
    D3DMesh* body = MakeMesh("body", {OneBatchLOD()});
    D3DMesh* coat = MakeMesh("coat", {OneBatchLOD()});
    RenderObject_Mesh* object = AddMeshAgent("Hero");
    ASSERT_NE(object, nullptr);
    SetKey(object, "D3D Mesh", HandleOf(body));
    DCArray<Handle<D3DMesh>> list;
    list.Push(HandleOf(coat));
    SetKey(object, "D3D Mesh List", list);
    ASSERT_TRUE(object->Update(mUpdates.get()));
    EXPECT_EQ(object->FindMeshInstanceByName(HandleOf(coat).GetObjectName()), &object->mMeshInstanceList[1]);
    EXPECT_EQ(object->FindMeshInstanceByName(HandleOf(body).GetObjectName()), &object->mMeshInstanceList[0]);
    EXPECT_EQ(object->FindMeshInstanceByName(Symbol("nothing.d3dmesh")), nullptr);
    EXPECT_EQ(object->FindSkeletonInstance(), nullptr);
}
} // namespace
