// The mesh update: the lazy rebuild of mesh instances from the object's handles, their levels of
// detail and triangle-set parameter groups, the mesh's change callback, the texture instances, the
// batch buffer and the object's bounds.

#include <algorithm>
#include <cmath>
#include <cstring>

#include "MeshUpdateTestSupport.h"
#include "mesh/MeshModule.h"
#include "meta/MetaClassDescription.h"
#include "properties/ModulePropertyFiles.h"
#include "render/QXGFXBuffer.h"
#include "render/config/RenderFeatures.h"
#include "scene/agent/AgentModules.h"
#include "support/ConsoleCapture.h"

namespace
{
using meshtest::BatchShape;
using meshtest::LODShape;
using meshtest::MeshUpdateTest;
using meshtest::OneBatchLOD;

TEST_F(MeshUpdateTest, OneInstancePerDistinctLoadedMeshMainHandleFirst)
{
    RenderObject_Mesh* object = AddMeshAgent("Hero");
    ASSERT_NE(object, nullptr);
    D3DMesh* body = MakeMesh("body", {OneBatchLOD()});
    D3DMesh* head = MakeMesh("head", {OneBatchLOD(), OneBatchLOD()}, 2);
    SetKey(object, "D3D Mesh", HandleOf(head));
    DCArray<Handle<D3DMesh>> list;
    list.Push(HandleOf(body));
    list.Push(Handle<D3DMesh>());
    list.Push(HandleOf(head)); // named twice: one instance
    SetKey(object, "D3D Mesh List", list);

    EXPECT_TRUE(object->Update(mUpdates.get()));
    EXPECT_TRUE(object->mbPreparedToDraw);
    ASSERT_EQ(object->GetMeshInstanceCount(), 2);
    const D3DMesh* expected[] = {head, body};
    for (int32_t i = 0; i < 2; ++i)
    {
        const RenderObject_Mesh::MeshInstance& instance = object->mMeshInstanceList[i];
        EXPECT_EQ(instance.mhD3DMesh.GetObject(), expected[i]);
        EXPECT_TRUE(instance.mbSetUp);
        EXPECT_TRUE(instance.mbVisible);
        EXPECT_EQ(instance.mLODs.GetSize(), expected[i]->mMeshData.mLODs.GetSize());
        // The maps are as long as the mesh's lists and name valid instances.
        ASSERT_EQ(instance.mMaterialInstanceIndices.GetSize(), expected[i]->mMeshData.mMaterials.GetSize());
        for (int32_t j = 0; j < instance.mMaterialInstanceIndices.GetSize(); ++j)
        {
            const int32_t index = instance.mMaterialInstanceIndices[j];
            ASSERT_GE(index, 0);
            ASSERT_LT(index, object->mMaterialInstances.GetSize());
            EXPECT_EQ(object->mMaterialInstances[index].mhDefaultMaterial,
                      expected[i]->mMeshData.mMaterials[j].mhMaterial);
        }
        // The mesh's property set hangs under the agent's.
        EXPECT_TRUE(object->mpAgent->GetAgentProps()->IsMyParent(expected[i]->mhMeshProperties, false));
    }
    EXPECT_EQ(object->mMaterialInstances.GetSize(), 3);
    EXPECT_NE(object->mpObjectUniformBuffer.Get(), nullptr);
}

TEST_F(MeshUpdateTest, APreparedObjectReturnsAtOnceAndRebuildsNothing)
{
    RenderObject_Mesh* object = AddMeshAgent("Hero");
    ASSERT_NE(object, nullptr);
    SetKey(object, "D3D Mesh", HandleOf(MakeMesh("body", {OneBatchLOD()})));
    ASSERT_TRUE(object->Update(mUpdates.get()));
    const QXEffectParameterBuffer* batchBuffer = object->mpMeshBatchBuffer.Get();
    const void* lods = object->mMeshInstanceList[0].mLODs.mpStorage;
    const int32_t updates = mUpdates->GetBufferUpdates().GetCount();
    ASSERT_NE(batchBuffer, nullptr);

    EXPECT_TRUE(object->Update(mUpdates.get()));
    EXPECT_EQ(object->mpMeshBatchBuffer.Get(), batchBuffer);
    EXPECT_EQ(object->mMeshInstanceList[0].mLODs.mpStorage, lods);
    EXPECT_EQ(mUpdates->GetBufferUpdates().GetCount(), updates);

    // Not prepared with the same meshes: the instances stay, the light environments are assigned again.
    object->mbPreparedToDraw = false;
    EXPECT_TRUE(object->Update(mUpdates.get()));
    EXPECT_EQ(object->mMeshInstanceList[0].mLODs.mpStorage, lods);
    EXPECT_EQ(object->mpMeshBatchBuffer.Get(), batchBuffer);
}

TEST_F(MeshUpdateTest, AMeshThatFailedToLoadMakesTheResultFalseAndTheOthersStillDraw)
{
    RenderObject_Mesh* object = AddMeshAgent("Hero");
    ASSERT_NE(object, nullptr);
    D3DMesh* body = MakeMesh("body", {OneBatchLOD()});
    Handle<D3DMesh> missing = meshtest::MeshNamed("missing_update.d3dmesh");
    missing.GetHandleObjectInfo()->SetLoadFailed();
    SetKey(object, "D3D Mesh", missing);
    DCArray<Handle<D3DMesh>> list;
    list.Push(HandleOf(body));
    SetKey(object, "D3D Mesh List", list);

    EXPECT_FALSE(object->Update(mUpdates.get()));
    EXPECT_TRUE(object->mbPreparedToDraw);
    ASSERT_EQ(object->GetMeshInstanceCount(), 1);
    EXPECT_EQ(object->mMeshInstanceList[0].mhD3DMesh.GetObject(), body);
    // Prepared: the failure is not reported again until something changes.
    EXPECT_TRUE(object->Update(mUpdates.get()));
}

TEST_F(MeshUpdateTest, TheSharedEmptyHandleNamesNoMeshAndFailsNothing)
{
    // The shared empty record carries the load-failed flag, yet it is the null handle of stored data.
    ASSERT_NE(HandleObjectInfo::GetSharedEmptyRecord(), nullptr);
    const Handle<D3DMesh> empty(HandleObjectInfo::GetSharedEmptyRecord());
    RenderObject_Mesh* object = AddMeshAgent("Hero");
    ASSERT_NE(object, nullptr);
    D3DMesh* body = MakeMesh("body", {OneBatchLOD()});
    SetKey(object, "D3D Mesh", empty);
    DCArray<Handle<D3DMesh>> list;
    list.Push(empty);
    list.Push(HandleOf(body));
    SetKey(object, "D3D Mesh List", list);
    EXPECT_TRUE(object->Update(mUpdates.get()));
    ASSERT_EQ(object->GetMeshInstanceCount(), 1);
    EXPECT_EQ(object->mMeshInstanceList[0].mhD3DMesh.GetObject(), body);
}

TEST_F(MeshUpdateTest, AMeshReloadReleasesItsInstanceAndTheNextUpdateRebuildsInHandleOrder)
{
    RenderObject_Mesh* object = AddMeshAgent("Hero");
    ASSERT_NE(object, nullptr);
    D3DMesh* body = MakeMesh("body", {OneBatchLOD()});
    D3DMesh* head = MakeMesh("head", {OneBatchLOD()});
    SetKey(object, "D3D Mesh", HandleOf(body));
    DCArray<Handle<D3DMesh>> list;
    list.Push(HandleOf(head));
    SetKey(object, "D3D Mesh List", list);
    ASSERT_TRUE(object->Update(mUpdates.get()));
    ASSERT_EQ(object->mMaterialInstances.GetSize(), 2);
    Clean(object);

    // The mesh tells its listeners when its data goes.
    head->mUnloadCallbacks.Call(head, GetMetaClassDescription<D3DMesh>());
    EXPECT_TRUE(object->mMeshInstanceList[0].mbSetUp);
    EXPECT_FALSE(object->mMeshInstanceList[1].mbSetUp);
    EXPECT_TRUE(object->mMeshInstanceList[1].mLODs.GetSize() == 0);
    EXPECT_EQ(object->mMaterialInstances.GetSize(), 0);
    EXPECT_FALSE(object->mbPreparedToDraw);
    EXPECT_EQ(object->mRenderDirty, 511u);
    EXPECT_FALSE(object->mpAgent->GetAgentProps()->IsMyParent(head->mhMeshProperties, false));
    // A mesh the object does not draw changes nothing.
    D3DMesh* other = MakeMesh("other", {OneBatchLOD()});
    object->mbPreparedToDraw = true;
    object->OnMeshChanged(other);
    EXPECT_TRUE(object->mbPreparedToDraw);
    object->mbPreparedToDraw = false;

    EXPECT_TRUE(object->Update(mUpdates.get()));
    ASSERT_EQ(object->GetMeshInstanceCount(), 2);
    EXPECT_EQ(object->mMeshInstanceList[0].mhD3DMesh.GetObject(), body);
    EXPECT_EQ(object->mMeshInstanceList[1].mhD3DMesh.GetObject(), head);
    EXPECT_TRUE(object->mMeshInstanceList[1].mbSetUp);
    EXPECT_EQ(object->mMaterialInstances.GetSize(), 2);
}

TEST_F(MeshUpdateTest, TheObjectLeavesTheMeshListenersWhenItGoes)
{
    RenderObject_Mesh* object = AddMeshAgent("Hero");
    ASSERT_NE(object, nullptr);
    D3DMesh* body = MakeMesh("body", {OneBatchLOD()});
    SetKey(object, "D3D Mesh", HandleOf(body));
    ASSERT_TRUE(object->Update(mUpdates.get()));
    EXPECT_EQ(body->mUnloadCallbacks.Count(), 1);
    mScenes = scenetest::SceneHolder();
    // Nothing of the object is left to be called when the mesh goes.
    EXPECT_EQ(body->mUnloadCallbacks.Count(), 0);
}

TEST_F(MeshUpdateTest, TheMeshVisibleKeyDrivesItsInstance)
{
    RenderObject_Mesh* object = AddMeshAgent("Hero");
    ASSERT_NE(object, nullptr);
    SetKey(object, "D3D Mesh", HandleOf(MakeMesh("body", {OneBatchLOD()})));
    ASSERT_TRUE(object->Update(mUpdates.get()));
    const Symbol key = MakeMeshPropertyKey(Symbol("body"), "Visible");
    for (bool visible : {false, true, false})
    {
        SetKey(object, "body - Visible", visible);
        EXPECT_EQ(object->mMeshInstanceList[0].mbVisible, visible);
    }
    EXPECT_EQ(key, Symbol("body - Visible"));
}

TEST_F(MeshUpdateTest, TriangleSetsHoldTheBatchBuffersAndTheLightmapSamplersOfTextureSlotsThatExist)
{
    struct Case
    {
        int32_t mTexture0;
        int32_t mTexture1;
        bool mLightMap;
        bool mStaticShadow;
    };
    // The mesh has one texture: index 1 names nothing and counts as absent.
    const Case cases[] = {{-1, -1, false, false}, {0, -1, true, false},  {-1, 0, false, true},
                          {0, 0, true, true},     {1, -1, false, false}, {-1, 7, false, false}};
    LODShape lod;
    for (const Case& c : cases)
        lod.mSets[0].push_back(BatchShape{0, 1, 0, 0, c.mTexture0, c.mTexture1});
    lod.mSets[1].push_back(BatchShape{});
    D3DMesh* mesh = MakeMesh("body", {lod});
    QXMeshTexture* texture = mesh->mMeshData.mTextures.AddDefault();
    texture->mhTexture = MakeTexture("skin");
    RenderObject_Mesh* object = AddMeshAgent("Hero");
    ASSERT_NE(object, nullptr);
    SetKey(object, "D3D Mesh", HandleOf(mesh));
    ConsoleCapture console;
    ASSERT_TRUE(object->Update(mUpdates.get()));
    // The two indices that name nothing are reported once for the mesh.
    EXPECT_EQ(console.TextsOf("Render").size(), 1u);

    const MeshLODInstance& instance = object->mMeshInstanceList[0].mLODs[0];
    ASSERT_EQ(instance.mTriangleSets[0].GetSize(), static_cast<int32_t>(std::size(cases)));
    ASSERT_EQ(instance.mTriangleSets[1].GetSize(), 1);
    const auto* blockStart = static_cast<const uint8_t*>(instance.mParameterData.mpData);
    const uint8_t* blockEnd = blockStart + instance.mParameterData.mDataSize;
    const uint32_t* previous = nullptr;
    for (int32_t i = 0; i < static_cast<int32_t>(std::size(cases)); ++i)
    {
        SCOPED_TRACE(i);
        const EffectParameterGroup& group = instance.mTriangleSets[0][i].mParameters;
        for (int32_t type : {4, 5, 22})
            EXPECT_GE(group.FindIndex(type), 0) << type;
        EXPECT_EQ(group.FindIndex(85) >= 0, cases[i].mLightMap);
        EXPECT_EQ(group.FindIndex(44) >= 0, cases[i].mStaticShadow);
        EXPECT_EQ(group.mCount, 3 + cases[i].mLightMap + cases[i].mStaticShadow);
        // Every group lies in the level's block, after the one before.
        const auto* start = reinterpret_cast<const uint8_t*>(group.mpBlock);
        EXPECT_GE(start, blockStart);
        EXPECT_LE(start + group.mBlockSize * 4, blockEnd);
        EXPECT_GT(group.mpBlock, previous);
        previous = group.mpBlock;
    }
    EXPECT_GT(instance.mTriangleSets[1][0].mParameters.mpBlock, previous);
}

TEST_F(MeshUpdateTest, TheBatchBufferHoldsOneSlotPerBatchInInstanceLevelSetOrder)
{
    LODShape lod0;
    lod0.mSets[0] = {BatchShape{0, 10, 100}, BatchShape{30, 20, 200}};
    lod0.mSets[1] = {BatchShape{90, 5, 300}};
    LODShape lod1;
    lod1.mSets[0] = {BatchShape{6, 2, 400}};
    D3DMesh* body = MakeMesh("body", {lod0, lod1});
    LODShape headLod;
    headLod.mSets[1] = {BatchShape{12, 4, 500}};
    D3DMesh* head = MakeMesh("head", {headLod});
    RenderObject_Mesh* object = AddMeshAgent("Hero");
    ASSERT_NE(object, nullptr);
    SetKey(object, "D3D Mesh", HandleOf(body));
    DCArray<Handle<D3DMesh>> list;
    list.Push(HandleOf(head));
    SetKey(object, "D3D Mesh List", list);
    ASSERT_TRUE(object->Update(mUpdates.get()));

    QXEffectParameterBuffer* buffer = object->mpMeshBatchBuffer.Get();
    ASSERT_NE(buffer, nullptr);
    const uint32_t slot = RenderObject_Mesh::kMeshBatchSlotWords;
    EXPECT_EQ(slot * 4, 256u);
    EXPECT_EQ(buffer->mSize, 5 * slot);
    uint32_t size = 0;
    const uint32_t* words = RecordedWords(buffer, &size);
    ASSERT_NE(words, nullptr);
    EXPECT_EQ(size, 5 * slot * 4);

    // (instance, level, set, batch) in the order the slots follow.
    struct Expected
    {
        int32_t mInstance, mLOD, mSet, mBatch;
    };
    const Expected order[] = {{0, 0, 0, 0}, {0, 0, 0, 1}, {0, 0, 1, 0}, {0, 1, 0, 0}, {1, 0, 1, 0}};
    for (uint32_t k = 0; k < std::size(order); ++k)
    {
        SCOPED_TRACE(k);
        const Expected& e = order[k];
        const D3DMesh* mesh = e.mInstance == 0 ? body : head;
        const QXMeshBatch& batch = mesh->mMeshData.mLODs[e.mLOD].mBatches[e.mSet][e.mBatch];
        const uint32_t* slotWords = words + k * slot;
        EXPECT_EQ(slotWords[0], static_cast<uint32_t>(e.mBatch));
        EXPECT_EQ(slotWords[1], batch.mStartIndex);
        EXPECT_EQ(slotWords[2], batch.mNumPrimitives);
        EXPECT_EQ(slotWords[3], batch.mAdjacencyStartIndex);
        const EffectParameterGroup& group =
            object->mMeshInstanceList[e.mInstance].mLODs[e.mLOD].mTriangleSets[e.mSet][e.mBatch].mParameters;
        const int32_t header = group.FindIndex(22);
        ASSERT_GE(header, 0);
        EXPECT_EQ(group.GetBinding(header), eEffectBinding_BufferRange);
        EXPECT_EQ(GetSlotPointer<QXEffectParameterBuffer>(group.GetSlot(header), 0), buffer);
        EXPECT_EQ(GetSlotField(group.GetSlot(header), 1), k * slot);
    }
}

TEST_F(MeshUpdateTest, BoundsAreTheUnionOfTheMeshesAndMeshesWithoutBatchesMakeNoBatchBuffer)
{
    D3DMesh* body = MakeMesh("body", {});
    body->mMeshData.mBoundingBox = BoundingBox(Vector3(-1, 0, -1), Vector3(1, 2, 1));
    body->mMeshData.mBoundingSphere = Sphere(Vector3(0, 1, 0), 1.5f);
    D3DMesh* hat = MakeMesh("hat", {LODShape{}});
    hat->mMeshData.mBoundingBox = BoundingBox(Vector3(-0.5f, 2, -0.5f), Vector3(0.5f, 3, 0.5f));
    hat->mMeshData.mBoundingSphere = Sphere(Vector3(0, 2.5f, 0), 0.75f);
    hat->mMeshData.mFlags.mFlags = 1; // deformable
    RenderObject_Mesh* object = AddMeshAgent("Hero");
    ASSERT_NE(object, nullptr);
    SetKey(object, "D3D Mesh", HandleOf(body));
    ASSERT_TRUE(object->Update(mUpdates.get()));
    EXPECT_EQ(object->mpMeshBatchBuffer.Get(), nullptr);
    EXPECT_EQ(object->mBoundingBox.mMin, Vector3(-1, 0, -1));
    EXPECT_EQ(object->mBoundingBox.mMax, Vector3(1, 2, 1));
    EXPECT_FALSE(object->HasCategory(RenderObjectInterface::kCategoryDeformable));

    DCArray<Handle<D3DMesh>> list;
    list.Push(HandleOf(hat));
    SetKey(object, "D3D Mesh List", list);
    ASSERT_TRUE(object->Update(mUpdates.get()));
    EXPECT_EQ(object->mpMeshBatchBuffer.Get(), nullptr);
    EXPECT_EQ(object->mBoundingBox.mMin, Vector3(-1, 0, -1));
    EXPECT_EQ(object->mBoundingBox.mMax, Vector3(1, 3, 1));
    EXPECT_EQ(object->mSkeletonBoundingBox.mMax, object->mBoundingBox.mMax);
    Sphere expected = body->mMeshData.mBoundingSphere;
    expected.Merge(hat->mMeshData.mBoundingSphere);
    EXPECT_EQ(object->mBoundingSphere.mCenter, expected.mCenter);
    EXPECT_EQ(object->mBoundingSphere.mRadius, expected.mRadius);
    EXPECT_TRUE(object->mMeshInstanceList[1].mbDeformable);
    EXPECT_TRUE(object->HasCategory(RenderObjectInterface::kCategoryDeformable));

    // With no mesh at all the bounds keep what they were.
    SetKey(object, "D3D Mesh", Handle<D3DMesh>());
    SetKey(object, "D3D Mesh List", DCArray<Handle<D3DMesh>>());
    ASSERT_TRUE(object->Update(mUpdates.get()));
    EXPECT_EQ(object->GetMeshInstanceCount(), 0);
    EXPECT_EQ(object->mBoundingBox.mMax, Vector3(1, 3, 1));
}

TEST_F(MeshUpdateTest, TextureInstancesMergeUsesOfTheSameTypeAndTexture)
{
    const Handle<QXTexture> skin = MakeTexture("skin");
    const Handle<QXTexture> cloth = MakeTexture("cloth");
    struct Use
    {
        int32_t mMesh;
        int32_t mType;
        const Handle<QXTexture>* mpTexture;
        float mArea;
        float mMaxX;
        int32_t mInstance;
    };
    // Same handle and type: one instance; another type of the same handle: another instance.
    const Use uses[] = {{0, 0, &skin, 2.0f, 1.0f, 0},
                        {0, 1, &skin, 1.0f, 1.0f, 1},
                        {1, 0, &skin, 5.0f, 4.0f, 0},
                        {1, 0, &cloth, 1.0f, 1.0f, 2},
                        {1, 1, &skin, 0.5f, 2.0f, 1}};
    D3DMesh* meshes[2] = {MakeMesh("body", {OneBatchLOD()}), MakeMesh("coat", {OneBatchLOD()})};
    for (const Use& use : uses)
    {
        QXMeshTexture* texture = meshes[use.mMesh]->mMeshData.mTextures.AddDefault();
        texture->mTextureType = use.mType;
        texture->mhTexture = *use.mpTexture;
        texture->mMaxObjAreaPerUVArea = use.mArea;
        texture->mBoundingBox = BoundingBox(Vector3(0, 0, 0), Vector3(use.mMaxX, 1, 1));
    }
    RenderObject_Mesh* object = AddMeshAgent("Hero");
    ASSERT_NE(object, nullptr);
    SetKey(object, "D3D Mesh", HandleOf(meshes[0]));
    DCArray<Handle<D3DMesh>> list;
    list.Push(HandleOf(meshes[1]));
    SetKey(object, "D3D Mesh List", list);
    Clean(object);
    ASSERT_TRUE(object->Update(mUpdates.get()));
    EXPECT_NE(object->mRenderDirty & 0x4, 0u);

    ASSERT_EQ(object->mTextureInstances.GetSize(), 3);
    int32_t next[2] = {0, 0};
    for (const Use& use : uses)
    {
        const int32_t j = next[use.mMesh]++;
        EXPECT_EQ(object->mMeshInstanceList[use.mMesh].mTextureInstanceIndices[j], use.mInstance);
    }
    const RenderObject_Mesh::TextureInstance& merged = object->mTextureInstances[0];
    EXPECT_EQ(merged.mpOwner, object);
    EXPECT_EQ(merged.mTextureType, 0);
    EXPECT_EQ(merged.mhTexture, skin);
    EXPECT_EQ(merged.mMaxObjAreaPerUVArea, 5.0f);
    EXPECT_EQ(merged.mBoundingBox.mMax.x, 4.0f);
    EXPECT_EQ(object->mTextureInstances[1].mMaxObjAreaPerUVArea, 1.0f);
    EXPECT_EQ(object->mTextureInstances[1].mBoundingBox.mMax.x, 2.0f);
    EXPECT_EQ(object->mTextureInstances[2].mhTexture, cloth);
}

TEST_F(MeshUpdateTest, BatchCullingBuffersFollowTheComputeCapability)
{
    LODShape lod;
    lod.mSphere = Sphere(Vector3(1, 2, 3), 4.0f);
    lod.mSets[0] = {BatchShape{7, 3}, BatchShape{40, 9}};
    D3DMesh* body = MakeMesh("body", {lod});
    const bool made = !RenderFeatures::Exists();
    if (made)
        RenderFeatures::Create();
    const int32_t before = RenderFeatures::GetQualityLevel();
    for (int32_t level : {eRenderQuality_Mid, eRenderQuality_High})
    {
        SCOPED_TRACE(level);
        RenderFeatures::SetQualityLevel(level);
        const bool culling = RenderFeatures::GetCapability7AtLevel0();
        EXPECT_EQ(culling, level == eRenderQuality_High);
        mUpdates = std::make_unique<RenderFrameUpdateList>(mHeap.get(), nullptr, 2, 0);
        RenderObject_Mesh* object = AddMeshAgent(level == eRenderQuality_High ? "High" : "Mid");
        ASSERT_NE(object, nullptr);
        SetKey(object, "D3D Mesh", HandleOf(body));
        ASSERT_TRUE(object->Update(mUpdates.get()));
        const MeshLODInstance& instance = object->mMeshInstanceList[0].mLODs[0];
        EXPECT_EQ(instance.mBatchBuffers[1].Get() != nullptr, culling);
        if (!culling)
        {
            EXPECT_EQ(instance.mBatchBuffers[0].Get(), nullptr);
            continue;
        }
        ASSERT_NE(instance.mBatchBuffers[0].Get(), nullptr);
        const auto* contents = mUpdates->GetBufferContents().GetHead();
        while (contents != nullptr && contents->mpBuffer != static_cast<QXGFXBuffer*>(instance.mBatchBuffers[0].Get()))
            contents = contents->ListNode<RenderFrameUpdateList::BufferContents, 0>::mpNext;
        ASSERT_NE(contents, nullptr);
        EXPECT_EQ(contents->mCount, 4u);
        const auto* words = static_cast<const uint32_t*>(contents->mpData);
        for (int32_t m = 0; m < 2; ++m)
        {
            float sphere[4];
            std::memcpy(sphere, words + 8 * m, sizeof(sphere));
            EXPECT_EQ(sphere[0], lod.mSphere.mCenter.x);
            EXPECT_EQ(sphere[1], lod.mSphere.mCenter.y);
            EXPECT_EQ(sphere[2], lod.mSphere.mCenter.z);
            EXPECT_EQ(sphere[3], lod.mSphere.mRadius);
            EXPECT_EQ(words[8 * m + 4], lod.mSets[0][m].mStart);
            EXPECT_EQ(words[8 * m + 5], lod.mSets[0][m].mPrimitives);
            EXPECT_EQ(words[8 * m + 6], 0u);
            EXPECT_EQ(words[8 * m + 7], 0u);
        }
    }
    if (made)
        RenderFeatures::Destroy();
    else
        RenderFeatures::SetQualityLevel(before);
}
} // namespace

namespace
{
TEST_F(MeshUpdateTest, TheCollectOperationUpdatesFirstAndNamesEveryMeshDrawn)
{
    D3DMesh* body = MakeMesh("body", {OneBatchLOD()});
    D3DMesh* head = MakeMesh("head", {OneBatchLOD()});
    RenderObject_Mesh* object = AddMeshAgent("Hero");
    ASSERT_NE(object, nullptr);
    SetKey(object, "D3D Mesh", HandleOf(body));
    DCArray<Handle<D3DMesh>> list;
    list.Push(HandleOf(head));
    SetKey(object, "D3D Mesh List", list);
    ASSERT_FALSE(object->mbPreparedToDraw);

    MetaClassDescription* type = GetMetaClassDescription<RenderObject_Mesh>();
    const MetaOperation collect = type->GetOperation(eMetaOpId_CollectReferencedHandles);
    ASSERT_NE(collect, nullptr);
    Set<HandleObjectInfo*> records;
    EXPECT_EQ(collect(object, type, nullptr, &records), eMetaOp_Succeed);
    EXPECT_TRUE(object->mbPreparedToDraw);
    EXPECT_EQ(object->GetMeshInstanceCount(), 2);
    for (D3DMesh* mesh : {body, head})
        EXPECT_TRUE(records.find(HandleOf(mesh).GetHandleObjectInfo()) != records.end());

    const MetaOperation preload = type->GetOperation(eMetaOpId_PreloadReferences);
    ASSERT_NE(preload, nullptr);
    EXPECT_EQ(preload(object, type, nullptr, nullptr), eMetaOp_Succeed);
}
} // namespace

namespace
{
TEST_F(MeshUpdateTest, ABudgetedPreparationCollectsTheObjectsWhoseCallbacksAreStillToFire)
{
    D3DMesh* body = MakeMesh("body", {OneBatchLOD()});
    RenderObject_Mesh* object = AddMeshAgent("Hero");
    ASSERT_NE(object, nullptr);
    SetKey(object, "D3D Mesh", HandleOf(body));
    // The agent's set hides the mesh: the instance learns so only when its callbacks fire.
    object->mpAgent->GetAgentProps()->SetKeyValue(MakeMeshPropertyKey(Symbol("body"), "Visible"), false);

    AgentSetupState state;
    PrepareRenderObject_Mesh(object->mpAgent, GetModulePropertyHandle(ModuleId::Renderable), true, &state);
    EXPECT_TRUE(state.mbPending);
    ASSERT_EQ(object->GetMeshInstanceCount(), 1);
    const RenderObject_Mesh::MeshInstance* instance = &object->mMeshInstanceList[0];
    auto pending = [&state](const void* p) {
        return std::find(state.mPendingObjects.begin(), state.mPendingObjects.end(), p) != state.mPendingObjects.end();
    };
    EXPECT_TRUE(pending(object));
    EXPECT_TRUE(pending(instance));
    EXPECT_TRUE(instance->mbVisible);
    // The later budgeted steps fire them one object at a time.
    for (const void* owner : state.mPendingObjects)
        object->mpAgent->GetAgentProps()->CallAllCallbacks(owner);
    EXPECT_FALSE(instance->mbVisible);

    // Unbudgeted, the update fires them itself.
    object->mbPreparedToDraw = false;
    object->mMeshInstanceList[0].mbSetUp = false;
    PrepareRenderObject_Mesh(object->mpAgent, GetModulePropertyHandle(ModuleId::Renderable), false, nullptr);
    ASSERT_EQ(object->GetMeshInstanceCount(), 1);
    EXPECT_FALSE(object->mMeshInstanceList[0].mbVisible);
}
} // namespace
