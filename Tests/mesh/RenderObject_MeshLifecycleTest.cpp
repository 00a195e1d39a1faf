// The mesh render object's life: its pool, its defaults before and after attaching, the node
// events, the skinned meshes' place in the scene's list, the type glue, and what it lets go of.

#include <cmath>

#include "MeshObjectFixture.h"
#include "core/memory/ObjectPool.h"
#include "mesh/RenderObject_MeshKeys.h"
#include "scene/light/EnvironmentTile.h"
#include "scene/render/SceneRenderRecords.h"
#include "skeleton/SkeletonInstance.h"

namespace
{
using meshtest::MeshObjectTest;

uint64_t MeshPoolBytes()
{
    return ObjectPool::GetNamedPool(NamedPool::RenderObject_Mesh)->GetUsedBytes();
}

int32_t ListPosition(Scene* scene, RenderObjectInterface* object)
{
    int32_t position = 0;
    for (RenderObjectInterface* o = scene->GetRenderObjects().GetHead(); o != nullptr;
         o = LinkedList<RenderObjectInterface>::Next(o), ++position)
        if (o == object)
            return position;
    return -1;
}

TEST_F(MeshObjectTest, MadeObjectHoldsItsOwnDefaultsUntilAttached)
{
    const uint64_t before = MeshPoolBytes();
    auto* mesh = new RenderObject_Mesh(mScene);
    ASSERT_NE(mesh, nullptr);
    EXPECT_GT(MeshPoolBytes(), before) << "the object comes from the pool \"RenderObject_Mesh\"";
    EXPECT_EQ(ListPosition(mScene, mesh), 0);
    EXPECT_TRUE(mesh->HasCategory(RenderObjectInterface::kCategoryMesh | RenderObjectInterface::kCategoryVisible));
    EXPECT_EQ(mesh->mRenderDirty, RenderObjectInterface::kRenderDirtyAll);
    EXPECT_EQ(mesh->mDiffuseColor, Color(0.0f, 0.0f, 0.0f, 1.0f));
    EXPECT_EQ(mesh->mZFunc.mZTestType, 4);
    EXPECT_EQ(mesh->mAlphaStreamValue, -1.0f);
    EXPECT_FALSE(mesh->mbConstantAlpha);
    EXPECT_EQ(mesh->mMaskWrite.mVal, 1);
    EXPECT_EQ(mesh->mMaskTest.mVal, 1);
    EXPECT_EQ(mesh->mQualityLevel, 4);
    EXPECT_EQ(mesh->mTransformState, 1);
    EXPECT_EQ(mesh->mNPRLineFalloff, 25.0f);
    EXPECT_EQ(mesh->mNPRLineAlphaFalloff, 25.0f);
    EXPECT_FALSE(mesh->mbCastShadows);
    EXPECT_TRUE(mesh->mbReceiveShadowsNew);
    EXPECT_EQ(mesh->mpAgent.Get(), nullptr);
    delete mesh;
    EXPECT_EQ(MeshPoolBytes(), before) << "deleting gives the block back";
    EXPECT_EQ(ListPosition(mScene, mesh), -1);
}

TEST_F(MeshObjectTest, AttachingFiresEveryKeyOnce)
{
    Agent* agent = AddAgent("Hero");
    ASSERT_NE(agent, nullptr);
    agent->GetNode()->SetWorldTransform(Transform(Quaternion(), Vector3(1.0f, 2.0f, 3.0f)));
    RenderObject_Mesh* mesh = Attach(agent);
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->mpAgent.Get(), agent);
    EXPECT_EQ(mesh->mName, agent->GetNameSymbol());
    EXPECT_EQ(mesh->GetNode(), agent->GetNode());
    EXPECT_EQ(mesh->mQualityLevel, RenderFeatures::GetQualityLevel());
    EXPECT_EQ(mesh->mTransform.mTrans, Vector3(1.0f, 2.0f, 3.0f));
    EXPECT_FLOAT_EQ(mesh->mWorldMatrix.m[3][0], 1.0f);
    EXPECT_FLOAT_EQ(mesh->mInverseWorldMatrix.m[3][2], -3.0f);
    // The module's defaults, where they differ from the object's own.
    EXPECT_EQ(mesh->mDiffuseColor, Color(1.0f, 1.0f, 1.0f, 1.0f));
    EXPECT_EQ(mesh->mLightEnvIntensity, 1.0f);
    EXPECT_EQ(mesh->mLightEnvReflectionIntensity, 1.0f);
    EXPECT_EQ(mesh->mLightEnvNodeName, Symbol("head"));
    EXPECT_TRUE(mesh->mbFXColorActive);
    EXPECT_EQ(mesh->mConstantEmission, Color(0.0f, 0.0f, 0.0f, 0.0f));
    EXPECT_EQ(mesh->mBrushScale, 1.0f);
    EXPECT_TRUE(mesh->mbMotionBlurEnabled);
    EXPECT_FALSE(mesh->mbCameraFacing);
    // The module has no "Cast Shadow": the object keeps its own value.
    EXPECT_FALSE(mesh->mbCastShadows);
    EXPECT_EQ(mesh->mScale, Vector3(1.0f, 1.0f, 1.0f));
}

TEST_F(MeshObjectTest, KeyTableBindsFiftyEightCallbacksAndNoCastShadow)
{
    size_t count = 0;
    const MeshKeyRow* rows = GetMeshKeyRows(count);
    ASSERT_EQ(count, 58u);
    EXPECT_STREQ(rows[0].mpKeyName, "Runtime: Visible");
    EXPECT_STREQ(rows[count - 1].mpKeyName, "Render CinLight Rig");
    int32_t npr = 0;
    for (size_t i = 0; i < count; ++i)
    {
        EXPECT_STRNE(rows[i].mpKeyName, "Cast Shadow");
        EXPECT_STRNE(rows[i].mpKeyName, "Render LightEnv Bake Enable");
        EXPECT_STRNE(rows[i].mpKeyName, "Render Lightmap Scale");
        EXPECT_STRNE(rows[i].mpKeyName, "Render Lightmap UV Generation");
        EXPECT_EQ(GetMeshKeyRowSymbol(i), Symbol(rows[i].mpKeyName));
        npr += std::string(rows[i].mpKeyName).rfind("Render NPR Line", 0) == 0 ? 1 : 0;
    }
    EXPECT_EQ(npr, 6);

    // A "Cast Shadow" key in the agent's set reaches nothing.
    Agent* agent = AddAgent("Shadowed");
    ASSERT_NE(agent, nullptr);
    agent->GetAgentProps()->SetKeyValue(Symbol("Cast Shadow"), true);
    RenderObject_Mesh* mesh = Attach(agent);
    ASSERT_NE(mesh, nullptr);
    SetKey(mesh, "Cast Shadow", true);
    EXPECT_FALSE(mesh->mbCastShadows);
}

TEST_F(MeshObjectTest, NodeEventsMarkTheTransformAndTheTile)
{
    RenderObject_Mesh* mesh = AddMeshAgent("Mover");
    ASSERT_NE(mesh, nullptr);
    Clean(mesh);
    Node* node = mesh->mpAgent->GetNode();
    node->SetWorldTransform(Transform(Quaternion(), Vector3(0.0f, 5.0f, 0.0f)));
    EXPECT_EQ(mesh->mTransformState, 2);
    EXPECT_GE(mesh->mChangeCount, 1);

    struct Case
    {
        bool hasSource;
        int32_t structural;
    };
    for (const Case& c : {Case{false, 1}, Case{true, 0}})
    {
        Clean(mesh);
        mesh->mTransformState = 0;
        mesh->OnNodeInvalidated(c.hasSource ? node : nullptr);
        EXPECT_EQ(mesh->mTransformState, 2);
        EXPECT_EQ(mesh->mChangeCount, 1);
        EXPECT_EQ(mesh->mStructuralChangeCount, c.structural) << "source " << c.hasSource;
    }

    // Re-parenting under a tile agent finds the tile from the new parent.
    ASSERT_NE(ModuleSet(ModuleId::EnvTile), nullptr);
    Agent* tileAgent = scenetest::SceneHolder::AddAgent(mScene, "Tile.NodeEvents");
    ASSERT_NE(tileAgent, nullptr);
    auto* tile = new EnvironmentTile();
    tile->Setup(tileAgent);
    ASSERT_TRUE(tileAgent->GetNode()->AddObjData(Symbol(), tile));
    EXPECT_EQ(mesh->mpEnvironmentTile, nullptr);
    node->SetParent(tileAgent->GetNode(), true, true);
    EXPECT_EQ(mesh->mpEnvironmentTile, tile);
    node->SetParent(nullptr, true, true);
    EXPECT_EQ(mesh->mpEnvironmentTile, nullptr);
}

TEST_F(MeshObjectTest, AttachedTileIsTakenFromTheParentChain)
{
    Agent* tileAgent = scenetest::SceneHolder::AddAgent(mScene, "Tile.Attached");
    ASSERT_NE(tileAgent, nullptr);
    auto* tile = new EnvironmentTile();
    tile->Setup(tileAgent);
    ASSERT_TRUE(tileAgent->GetNode()->AddObjData(Symbol(), tile));
    Agent* agent = AddAgent("Child");
    ASSERT_NE(agent, nullptr);
    agent->GetNode()->SetParent(tileAgent->GetNode(), true, true);
    RenderObject_Mesh* mesh = Attach(agent);
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->mpEnvironmentTile, tile);
}

TEST_F(MeshObjectTest, SkinnedMeshMovesBeforeOrdinaryMeshesOnlyAtAttach)
{
    RenderObject_Mesh* plain = AddMeshAgent("Plain");
    ASSERT_NE(plain, nullptr);
    Agent* skinnedAgent = AddAgent("Skinned");
    ASSERT_NE(skinnedAgent, nullptr);
    ASSERT_TRUE(skinnedAgent->GetNode()->AddObjData(Symbol(), new SkeletonInstance()));
    RenderObject_Mesh* skinned = Attach(skinnedAgent);
    ASSERT_NE(skinned, nullptr);
    EXPECT_LT(ListPosition(mScene, skinned), ListPosition(mScene, plain));

    // A skeleton that comes after attaching leaves the object where it was.
    Agent* lateAgent = AddAgent("Late");
    ASSERT_NE(lateAgent, nullptr);
    RenderObject_Mesh* late = Attach(lateAgent);
    ASSERT_NE(late, nullptr);
    const int32_t position = ListPosition(mScene, late);
    ASSERT_TRUE(lateAgent->GetNode()->AddObjData(Symbol(), new SkeletonInstance()));
    EXPECT_EQ(ListPosition(mScene, late), position);
    EXPECT_GT(position, ListPosition(mScene, plain));
}

TEST_F(MeshObjectTest, DestroyedObjectLeavesKeysSceneAndFocus)
{
    Agent* agent = AddAgent("Gone");
    ASSERT_NE(agent, nullptr);
    RenderObject_Mesh* mesh = Attach(agent);
    ASSERT_NE(mesh, nullptr);
    SetKey(mesh, "Render Auto Focus Enable", true);
    mesh->mbPreparedToDraw = true;
    mesh->mBoundingSphere = Sphere{Vector3(0.0f, 0.0f, -10.0f), 1.0f};
    CameraFocusView view;
    view.mFarClip = 100.0f;
    float nearDepth = 0.0f;
    float farDepth = 0.0f;
    mScene->GetAutoFocusDepthRange(view, &nearDepth, &farDepth);
    ASSERT_LT(nearDepth, view.mFarClip) << "the focus set reads the object";

    const uint64_t before = MeshPoolBytes();
    ASSERT_TRUE(agent->GetNode()->RemoveObjData<RenderObject_Mesh>(Symbol()));
    EXPECT_LT(MeshPoolBytes(), before);
    EXPECT_EQ(agent->GetNode()->mpFirstListener, nullptr);
    EXPECT_EQ(mScene->GetRenderObjects().GetCount(), 0);
    mScene->GetAutoFocusDepthRange(view, &nearDepth, &farDepth);
    EXPECT_EQ(nearDepth, view.mFarClip) << "the focus set let go of the object";
    EXPECT_EQ(farDepth, -1.0f);
    // Its callbacks went with it: a key change reaches nothing.
    PropertySet* props = agent->GetAgentProps();
    props->SetKeyValue(Symbol("Render Brush Scale"), 3.0f);
    props->CallPendingKeyCallbacks(true);
    props->SetKeyValue(Symbol("Runtime: Visible"), false);
    props->CallPendingKeyCallbacks(true);
}

TEST_F(MeshObjectTest, TypeGlueAnswersTheMeshAndMakesNoObject)
{
    RenderObject_Mesh* mesh = AddMeshAgent("Glue");
    ASSERT_NE(mesh, nullptr);
    RenderObjectInterface* base = mesh;
    ASSERT_NE(static_cast<void*>(base), static_cast<void*>(mesh)) << "the interface is not the first base";
    EXPECT_EQ(base->GetObjectPointer(), static_cast<void*>(mesh));
    EXPECT_EQ(base->GetMesh(), mesh);
    MetaClassDescription* d = base->GetMetaClassDescription();
    ASSERT_EQ(d, GetMetaClassDescription<RenderObject_Mesh>());
    EXPECT_EQ(d->mClassSize, static_cast<int32_t>(sizeof(RenderObject_Mesh)));
    EXPECT_EQ(d->New(), nullptr);
    int32_t described = 0;
    for (const char* name :
         {"mMeshInstanceList", "mTextureInstances", "mLightGroupInstances", "mLODScale", "mZFunc", "mAlphaStreamValue",
          "mLightGroups", "mbShowBounds", "mbRecieveShadowsDoublesided", "mNPRLineAlphaFalloffBiasOverride"})
    {
        const MetaMemberDescription* member = d->FindMember(name);
        ASSERT_NE(member, nullptr) << name;
        ++described;
    }
    EXPECT_EQ(described, 10);
    EXPECT_EQ(d->FindMember("mMeshInstanceList")->mpMemberDesc,
              GetMetaClassDescription<DCArray<RenderObject_Mesh::MeshInstance>>());
    EXPECT_EQ(d->FindMember("mAlphaStreamValue")->mOffset,
              reinterpret_cast<const char*>(&mesh->mAlphaStreamValue) - reinterpret_cast<const char*>(mesh));

    // Destroying in place runs the destructor and keeps the block.
    const uint64_t before = MeshPoolBytes();
    void* block = RenderObject_Mesh::operator new(sizeof(RenderObject_Mesh));
    ASSERT_NE(block, nullptr);
    auto* placed = new (block) RenderObject_Mesh(mScene);
    EXPECT_EQ(ListPosition(mScene, placed), 1);
    d->Destroy(placed);
    EXPECT_EQ(ListPosition(mScene, placed), -1);
    EXPECT_GT(MeshPoolBytes(), before) << "the block stays taken";
    RenderObject_Mesh::operator delete(block);
    EXPECT_EQ(MeshPoolBytes(), before);
}
} // namespace
