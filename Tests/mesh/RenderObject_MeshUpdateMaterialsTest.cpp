// The mesh update's material instances (one per distinct material, the maps, the material sets
// hung under the agent's set, the block layout in the material buffer and storage, the flags), the
// staged release, the constant-alpha mode and the light-environment assignments of the groups in use.

#include "MeshUpdateTestSupport.h"
#include "render/QXGFXVertexState.h"
#include "scene/light/LightManager.h"

namespace
{
using meshtest::BatchShape;
using meshtest::LODShape;
using meshtest::MakeEnum;
using meshtest::MeshUpdateTest;
using meshtest::OneBatchLOD;

class MeshMaterialsTest : public MeshUpdateTest
{
protected:
    // An object drawing `meshes` meshes of `materials` materials each.
    RenderObject_Mesh* MakeObject(int32_t meshes, int32_t materials)
    {
        RenderObject_Mesh* object = AddMeshAgent("Hero");
        if (object == nullptr)
            return nullptr;
        DCArray<Handle<D3DMesh>> list;
        for (int32_t m = 0; m < meshes; ++m)
            list.Push(HandleOf(MakeMesh(("mesh" + std::to_string(m)).c_str(), {OneBatchLOD()}, materials)));
        SetKey(object, "D3D Mesh List", list);
        return object->Update(mUpdates.get()) ? object : nullptr;
    }
};

TEST_F(MeshMaterialsTest, OneInstancePerDistinctMaterialHungUnderTheAgentSetUntilCleared)
{
    const Handle<PropertySet> shared = MakeMaterial("shared");
    D3DMesh* body = MakeMesh("body", {OneBatchLOD()}, 2);
    D3DMesh* coat = MakeMesh("coat", {OneBatchLOD()}, 1);
    body->mMeshData.mMaterials[1].mhMaterial = shared;
    coat->mMeshData.mMaterials[0].mhMaterial = shared;
    body->mMeshData.mMaterials[0].mBaseMaterialName = Symbol("skin");
    body->mMeshData.mMaterials[0].mBoundingBox = BoundingBox(Vector3(0, 0, 0), Vector3(2, 2, 2));
    RenderObject_Mesh* object = AddMeshAgent("Hero");
    ASSERT_NE(object, nullptr);
    SetKey(object, "D3D Mesh", HandleOf(body));
    DCArray<Handle<D3DMesh>> list;
    list.Push(HandleOf(coat));
    SetKey(object, "D3D Mesh List", list);
    ASSERT_TRUE(object->Update(mUpdates.get()));

    ASSERT_EQ(object->mMaterialInstances.GetSize(), 2);
    EXPECT_EQ(object->mMeshInstanceList[0].mMaterialInstanceIndices[0], 0);
    EXPECT_EQ(object->mMeshInstanceList[0].mMaterialInstanceIndices[1], 1);
    EXPECT_EQ(object->mMeshInstanceList[1].mMaterialInstanceIndices[0], 1);
    const QXMaterialInstance& first = object->mMaterialInstances[0];
    EXPECT_EQ(first.mpOwner, static_cast<RenderObjectInterface*>(object));
    EXPECT_EQ(first.mhOwnerProps.GetObject(), object->mpAgent->GetAgentProps());
    EXPECT_EQ(first.mBaseMaterialName, Symbol("skin"));
    EXPECT_EQ(first.mhMaterial, body->mMeshData.mMaterials[0].mhMaterial);
    EXPECT_EQ(first.mBoundingBox.mMax, Vector3(2, 2, 2));

    // The agent's set inherits exactly the materials in use.
    PropertySet* agentProps = object->mpAgent->GetAgentProps();
    EXPECT_EQ(object->mPropertySetParents.size(), 2u);
    for (const Handle<PropertySet>& material : {body->mMeshData.mMaterials[0].mhMaterial, shared})
    {
        EXPECT_TRUE(object->mPropertySetParents.find(material) != object->mPropertySetParents.end());
        EXPECT_TRUE(agentProps->IsMyParent(material, false));
    }
    object->ClearMaterialInstances();
    EXPECT_EQ(object->mMaterialInstances.GetSize(), 0);
    EXPECT_TRUE(object->mPropertySetParents.empty());
    EXPECT_FALSE(agentProps->IsMyParent(shared, false));
}

TEST_F(MeshMaterialsTest, BlocksTakeSixtyFourWordStepsAndTheirBuffersAreBound)
{
    RenderObject_Mesh* object = MakeObject(1, 2);
    ASSERT_NE(object, nullptr);
    // The sizes and types a material's set-up gives.
    const uint32_t sizes[2][4] = {{10, 64, 0, 65}, {1, 0, 0, 0}};
    const uint32_t extra[2] = {3, 5};
    for (int32_t i = 0; i < 2; ++i)
    {
        QXMaterialInstance& material = object->mMaterialInstances[i];
        for (int32_t j = 0; j < 4; ++j)
        {
            material.mStageData[j].mSize = sizes[i][j];
            if (sizes[i][j] != 0)
                material.mParameterTypes.Set(26 + j);
        }
        material.mExtraData.mSize = extra[i];
        material.mParameterTypes.Set(17);
    }
    Set<const void*> owners;
    object->SetupMaterialParameters(mUpdates.get(), object->mpAgent->GetAgentProps(), &owners);

    uint32_t expectedOffset = 0;
    const auto* storage = static_cast<const uint8_t*>(object->mMaterialParameterData.mpData);
    const uint8_t* storageEnd = storage + object->mMaterialParameterData.mDataSize;
    for (int32_t i = 0; i < 2; ++i)
    {
        SCOPED_TRACE(i);
        QXMaterialInstance& material = object->mMaterialInstances[i];
        EXPECT_TRUE(owners.find(&material) != owners.end());
        EXPECT_EQ(material.mFlags & 0x1FE000u, 0x1FE000u);
        for (int32_t j = 0; j < 4; ++j)
        {
            const QXMaterialInstance::StageData& stage = material.mStageData[j];
            EXPECT_EQ(stage.mOffset, expectedOffset) << j;
            expectedOffset += (sizes[i][j] + 63) / 64 * 64;
            // Every block lies in the object's storage.
            const auto* start = reinterpret_cast<const uint8_t*>(stage.mpData);
            EXPECT_GE(start, storage);
            EXPECT_LE(start + stage.mSize * 4, storageEnd);
            const int32_t header = material.mParameters.FindIndex(26 + j);
            EXPECT_EQ(header >= 0, sizes[i][j] != 0);
            if (header < 0)
                continue;
            EXPECT_EQ(GetSlotPointer<QXGFXResource>(material.mParameters.GetSlot(header), 0),
                      object->mpMaterialUniformBuffer.Get());
            EXPECT_EQ(GetSlotField(material.mParameters.GetSlot(header), 1), stage.mOffset);
        }
        EXPECT_GE(material.mParameters.FindIndex(17), 0);
    }
    // The extra words follow one another.
    EXPECT_EQ(object->mMaterialInstances[1].mExtraData.mpData - object->mMaterialInstances[0].mExtraData.mpData, 3);
    ASSERT_NE(object->mpMaterialUniformBuffer.Get(), nullptr);
    EXPECT_EQ(static_cast<QXEffectParameterBuffer*>(object->mpMaterialUniformBuffer.Get())->mSize, expectedOffset);
    EXPECT_TRUE(owners.size() >= 2u);
}

TEST_F(MeshMaterialsTest, MaterialFlagsAndTheLineLayoutFollowThePassesOfEachMesh)
{
    RenderObject_Mesh* object = MakeObject(2, 1);
    ASSERT_NE(object, nullptr);
    object->mMaterialInstances[0].mMaterialPasses = 0x801; // the line pass
    object->mMaterialInstances[1].mMaterialPasses = 0x4;
    object->SetupMaterialParameters(mUpdates.get(), object->mpAgent->GetAgentProps(), nullptr);
    EXPECT_EQ(object->mMeshInstanceList[0].mMaterialFlags, 0x801u);
    EXPECT_EQ(object->mMeshInstanceList[1].mMaterialFlags, 0x4u);
    EXPECT_EQ(object->mMaterialFlags, 0x805u);

    const MeshLODInstance& lines = object->mMeshInstanceList[0].mLODs[0];
    ASSERT_EQ(lines.mLineVertexAttributeCount, 2);
    const MeshLineVertexAttribute expected[2] = {{6, 0, 0}, {4, 6, 7}};
    GFXPlatformVertexAttributeDesc descs[2];
    for (int32_t i = 0; i < 2; ++i)
    {
        EXPECT_EQ(lines.mLineVertexLayout[i].mFormat, expected[i].mFormat);
        EXPECT_EQ(lines.mLineVertexLayout[i].mSemantic, expected[i].mSemantic);
        EXPECT_EQ(lines.mLineVertexLayout[i].mSemanticIndex, expected[i].mSemanticIndex);
        descs[i] = {static_cast<uint32_t>(expected[i].mFormat), static_cast<uint32_t>(expected[i].mSemantic),
                    static_cast<uint32_t>(expected[i].mSemanticIndex)};
    }
    EXPECT_EQ(lines.mLineVertexAttributeHash, HashVertexAttributes(descs, 2));
    EXPECT_NE(lines.mLineVertexAttributeHash, 0u);
    EXPECT_EQ(object->mMeshInstanceList[1].mLODs[0].mLineVertexAttributeCount, 0);
    EXPECT_EQ(object->mMeshInstanceList[1].mLODs[0].mLineVertexAttributeHash, 0u);
}

TEST_F(MeshMaterialsTest, ShadowCastingMaterialsAddTheirGroupsToTheBaseMask)
{
    struct Case
    {
        int32_t mObjectGroup;
        int32_t mMaterialGroup;
        bool mCasts;
        uint32_t mBase;
        uint32_t mMask;
    };
    const Case cases[] = {
        {3, -1, true, 0, 1u << 3},                                 // follows the object's group
        {3, 5, true, 0x1, 0x1 | 1u << 5}, {3, 5, false, 0x1, 0x1}, // casts nothing
        {3, -2, true, 0x2, 0x2},                                   // no group
        {3, 40, true, 0, 1u << 16},                                // clamped to 16
        {-2, -1, true, 0x4, 0x4},                                  // the object's group is none
    };
    RenderObject_Mesh* object = MakeObject(1, 1);
    ASSERT_NE(object, nullptr);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << c.mObjectGroup << " " << c.mMaterialGroup);
        object->mEnvLightGroup.mVal = c.mObjectGroup;
        object->mEnvLightShadowCastGroups.mFlags.mFlags = c.mBase;
        QXMaterialInstance& material = object->mMaterialInstances[0];
        material.mLightEnvGroup = c.mMaterialGroup;
        material.mFlags = c.mCasts ? QXMaterialInstance::kFlagCastsShadows : 0;
        object->SetupMaterialParameters(mUpdates.get(), nullptr, nullptr);
        EXPECT_EQ(object->mEnvLightShadowGroupMask, c.mMask);
        object->mEnvLightShadowGroupMask = 0;
        object->RecomputeLightEnvMask();
        EXPECT_EQ(object->mEnvLightShadowGroupMask, c.mMask);
    }
}

TEST_F(MeshMaterialsTest, AStagedReleaseEmptiesTheListAtTheLastIndex)
{
    RenderObject_Mesh* object = MakeObject(3, 1);
    ASSERT_NE(object, nullptr);
    ASSERT_EQ(object->mMaterialInstances.GetSize(), 3);
    EXPECT_FALSE(object->UpdateMaterialInstances(0));
    EXPECT_EQ(object->mMaterialInstances.GetSize(), 3);
    EXPECT_FALSE(object->UpdateMaterialInstances(1));
    EXPECT_TRUE(object->UpdateMaterialInstances(2));
    EXPECT_EQ(object->mMaterialInstances.GetSize(), 0);
    EXPECT_TRUE(object->UpdateMaterialInstances(0));
}

TEST_F(MeshMaterialsTest, ConstantAlphaIsOnOnlyBelowOneAndNotNegative)
{
    RenderObject_Mesh* object = MakeObject(1, 1);
    ASSERT_NE(object, nullptr);
    struct Case
    {
        float mAlpha;
        float mMultiply;
        bool mOn;
    };
    const Case cases[] = {{0.5f, 1.0f, true}, {1.0f, 1.0f, false},  {0.5f, 2.0f, false},
                          {0.0f, 1.0f, true}, {0.5f, -1.0f, false}, {-1.0f, 1.0f, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << c.mAlpha << " x " << c.mMultiply);
        SetKey(object, "Render Constant Alpha", c.mAlpha);
        SetKey(object, "Render Constant Alpha Multiply", c.mMultiply);
        EXPECT_EQ(object->IsConstantAlphaBlended(), c.mOn);
        EXPECT_EQ((object->mMaterialInstances[0].mFlags & QXMaterialInstance::kFlagSeeThrough) != 0, c.mOn);
    }
}

TEST_F(MeshMaterialsTest, LightEnvironmentsAreAssignedPerGroupInUse)
{
    struct Case
    {
        int32_t mObjectGroup;
        int32_t mMaterialGroups[3];
        int32_t mSlots[RenderObject_Mesh::kLightEnvSlotCount]; // groups 0 to 5
    };
    const Case cases[] = {
        {0, {-1, -1, -2}, {0, -1, -1, -1, -1, -1}},
        {2, {4, -1, 9}, {-1, -1, 0, -1, 1, -1}},      // 9 is clamped but has no assignment
        {-2, {-1, -2, -2}, {-1, -1, -1, -1, -1, -1}}, // -1 follows the object's none
        {-2, {5, 1, -2}, {-1, 0, -1, -1, -1, 1}},
        {7, {-2, -2, -2}, {-1, -1, -1, -1, -1, -1}},
        {1, {-1, 0, 3}, {0, 1, -1, 2, -1, -1}},
    };
    RenderObject_Mesh* object = MakeObject(3, 1);
    ASSERT_NE(object, nullptr);
    ASSERT_EQ(object->mMaterialInstances.GetSize(), 3);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << c.mObjectGroup << ": " << c.mMaterialGroups[0] << " "
                                          << c.mMaterialGroups[1] << " " << c.mMaterialGroups[2]);
        object->mEnvLightGroup.mVal = c.mObjectGroup;
        for (int32_t i = 0; i < 3; ++i)
            object->mMaterialInstances[i].mLightEnvGroup = c.mMaterialGroups[i];
        object->AssignLightEnvironments();
        int32_t assigned = 0;
        for (int32_t g = 0; g < RenderObject_Mesh::kLightEnvSlotCount; ++g)
        {
            EXPECT_EQ(object->mLightEnvSlots[g], c.mSlots[g]) << g;
            assigned += c.mSlots[g] >= 0;
        }
        EXPECT_EQ(object->mLightEnvGroupInstances.GetSize(), assigned);
    }
    object->ClearLightEnvAssignments();
    EXPECT_EQ(object->mLightEnvGroupInstances.GetSize(), 0);
}

TEST_F(MeshMaterialsTest, ARefreshWithoutChangesKeepsTheParentsAndAForcedOneDropsThem)
{
    RenderObject_Mesh* object = MakeObject(1, 1);
    ASSERT_NE(object, nullptr);
    PropertySet* agentProps = object->mpAgent->GetAgentProps();
    const Handle<PropertySet> material = object->mMaterialInstances[0].mhMaterial;
    ASSERT_TRUE(agentProps->IsMyParent(material, false));
    object->mMaterialInstances[0].mFlags = 0;

    object->RefreshMaterials(mUpdates.get(), false);
    EXPECT_EQ(object->mMaterialInstances[0].mFlags & 0x1FE000u, 0u); // nothing was laid out again

    // Forced: the parents go and the layout runs again, which collects them anew.
    object->RefreshMaterials(mUpdates.get(), true);
    EXPECT_EQ(object->mMaterialInstances[0].mFlags & 0x1FE000u, 0x1FE000u);
    EXPECT_TRUE(agentProps->IsMyParent(material, false));
    EXPECT_EQ(object->mPropertySetParents.size(), 1u);
}
} // namespace
