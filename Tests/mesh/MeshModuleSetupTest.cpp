// The mesh module's set-up step and the preparation of a new agent's mesh object, as the engine's
// start-up installs them: the object made for an agent that has the module (and for no other), and
// the scene's incremental renderable set-up around it.

#include <gtest/gtest.h>

#include "MeshObjectFixture.h"
#include "core/memory/ObjectPool.h"
#include "mesh/MeshModule.h"
#include "resources/ObjCacheMgr.h"
#include "scene/Scene.h"
#include "scene/agent/AgentModules.h"

namespace
{
class MeshModuleSetupTest : public meshtest::MeshObjectTest
{
protected:
    Agent* AddPlainAgent(const char* baseName)
    {
        const std::string name =
            std::string(baseName) + "." + ::testing::UnitTest::GetInstance()->current_test_info()->name();
        return scenetest::SceneHolder::AddAgent(mScene, name.c_str());
    }
    static RenderObject_Mesh* MeshOf(Agent* agent) { return agent->GetNode()->GetObjData<RenderObject_Mesh>(Symbol()); }
    bool InSceneList(RenderObjectInterface* object)
    {
        for (RenderObjectInterface* o = mScene->GetRenderObjects().GetHead(); o != nullptr;
             o = LinkedList<RenderObjectInterface>::Next(o))
            if (o == object)
                return true;
        return false;
    }
};

TEST_F(MeshModuleSetupTest, TheSetUpGivesAMeshObjectOnlyToAnAgentWithTheModule)
{
    struct Row
    {
        const char* mpName;
        bool mbWithModule;
    };
    const Row rows[] = {{"Drawn", true}, {"Plain", false}};
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.mpName);
        Agent* agent = row.mbWithModule ? AddAgent(row.mpName) : AddPlainAgent(row.mpName);
        ASSERT_NE(agent, nullptr);
        const int32_t before = mScene->GetRenderObjects().GetCount();
        EXPECT_EQ(MeshOf(agent), nullptr);
        SetupAgentModulesFully(agent);
        RenderObject_Mesh* mesh = MeshOf(agent);
        if (!row.mbWithModule)
        {
            EXPECT_EQ(mesh, nullptr);
            EXPECT_EQ(agent->GetNode()->GetObjDataCount(), 0);
            EXPECT_EQ(mScene->GetRenderObjects().GetCount(), before);
            continue;
        }
        ASSERT_NE(mesh, nullptr);
        // Attached: bound to the agent's keys (the diffuse colour is the key's white, not the
        // constructor's black) and in the agent's scene.
        EXPECT_EQ(mesh->mpAgent.Get(), agent);
        EXPECT_EQ(mesh->mDiffuseColor.r, 1.0f);
        EXPECT_EQ(mesh->mDiffuseColor.a, 1.0f);
        EXPECT_EQ(mesh->mZFunc.mZTestType, 4);
        EXPECT_EQ(mesh->mAlphaStreamValue, -1.0f);
        EXPECT_TRUE(InSceneList(mesh));
        EXPECT_EQ(mScene->GetRenderObjects().GetCount(), before + 1);
        SetKey(mesh, "Render Diffuse Color", Color(0.25f, 0.5f, 0.75f, 1.0f));
        EXPECT_EQ(mesh->mDiffuseColor.g, 0.5f);
    }
}

// The object is a block of the pool "RenderObject_Mesh" that the node owns: removing it takes it
// out of the scene's list and gives the block back.
TEST_F(MeshModuleSetupTest, TheNodesObjectDataOwnsTheObjectAndItsPoolBlock)
{
    ObjectPool* pool = ObjectPool::GetNamedPool(NamedPool::RenderObject_Mesh);
    ASSERT_NE(pool, nullptr);
    const uint64_t block = static_cast<uint64_t>(pool->GetElementSize());
    Agent* agent = AddAgent("Owned");
    ASSERT_NE(agent, nullptr);
    const uint64_t before = pool->GetUsedBytes();
    SetupAgentModulesFully(agent);
    RenderObject_Mesh* mesh = MeshOf(agent);
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(pool->GetUsedBytes(), before + block);
    const int32_t with = mScene->GetRenderObjects().GetCount();
    EXPECT_TRUE(agent->GetNode()->RemoveObjData<RenderObject_Mesh>(Symbol()));
    EXPECT_EQ(MeshOf(agent), nullptr);
    EXPECT_EQ(mScene->GetRenderObjects().GetCount(), with - 1);
    EXPECT_EQ(pool->GetUsedBytes(), before);
}

TEST_F(MeshModuleSetupTest, FreeingABlockReturnsItToThePool)
{
    ObjectPool* pool = ObjectPool::GetNamedPool(NamedPool::RenderObject_Mesh);
    ASSERT_NE(pool, nullptr);
    const uint64_t before = pool->GetUsedBytes();
    void* block = pool->Allocate(sizeof(RenderObject_Mesh), "RenderObject_Mesh");
    ASSERT_NE(block, nullptr);
    EXPECT_GT(pool->GetUsedBytes(), before);
    FreeRenderObject_Mesh(block);
    EXPECT_EQ(pool->GetUsedBytes(), before);
    FreeRenderObject_Mesh(nullptr);
    EXPECT_EQ(pool->GetUsedBytes(), before);
}

// The incremental set-up: the first step prepares (pending for an agent with the module, whose
// update collects nothing yet), the next finishes; an agent without the module is done at once.
TEST_F(MeshModuleSetupTest, ABudgetedSetUpThatCollectsNothingFinishesOnItsFirstContinuingStep)
{
    Agent* drawn = AddAgent("Budgeted");
    Agent* plain = AddPlainAgent("Unbudgeted");
    ASSERT_NE(drawn, nullptr);
    ASSERT_NE(plain, nullptr);

    AgentSetupState state;
    drawn->PrepareSetup(state);
    ASSERT_NE(MeshOf(drawn), nullptr) << "the core set-up attaches the object";
    EXPECT_FALSE(drawn->StepSetup(state));
    EXPECT_TRUE(state.mbStarted);
    EXPECT_TRUE(state.mbPending);
    EXPECT_TRUE(state.mPendingObjects.empty());
    EXPECT_EQ(state.mNext, 0u);
    EXPECT_TRUE(drawn->StepSetup(state));

    AgentSetupState other;
    plain->PrepareSetup(other);
    EXPECT_TRUE(plain->StepSetup(other));
    EXPECT_FALSE(other.mbPending);
}

// Each continuing step fires every callback bound to one collected object with the key's value,
// then moves on; the set-up is done once the last has been fired.
TEST_F(MeshModuleSetupTest, EachContinuingStepFiresTheCallbacksOfOneCollectedObject)
{
    Agent* first = AddAgent("First");
    Agent* second = AddAgent("Second");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    SetupAgentModulesFully(second);
    RenderObject_Mesh* secondMesh = MeshOf(second);
    ASSERT_NE(secondMesh, nullptr);

    AgentSetupState state;
    first->PrepareSetup(state);
    RenderObject_Mesh* mesh = MeshOf(first);
    ASSERT_NE(mesh, nullptr);
    ASSERT_FALSE(first->StepSetup(state));
    // What an update that collects would leave: two objects still to be fired.
    state.mPendingObjects = {mesh, mesh};
    mesh->mDiffuseColor = Color(0.0f, 0.0f, 0.0f, 1.0f);
    mesh->mZFunc.mZTestType = 7;
    secondMesh->mDiffuseColor = Color(0.0f, 0.0f, 0.0f, 1.0f);

    EXPECT_FALSE(first->StepSetup(state));
    EXPECT_EQ(state.mNext, 1u);
    EXPECT_EQ(mesh->mDiffuseColor.r, 1.0f) << "the key's value was not delivered";
    EXPECT_EQ(mesh->mZFunc.mZTestType, 4);
    EXPECT_EQ(secondMesh->mDiffuseColor.r, 0.0f) << "another agent's object was fired";
    EXPECT_TRUE(first->StepSetup(state));
    EXPECT_EQ(state.mNext, 2u);
    EXPECT_TRUE(first->StepSetup(state));
}

// A pending state whose agent has the module but no object (or no module) is left not pending.
TEST_F(MeshModuleSetupTest, APendingStateWithoutAMeshObjectIsMarkedNotPending)
{
    Agent* drawn = AddAgent("WithoutObject");
    Agent* plain = AddPlainAgent("WithoutModule");
    ASSERT_NE(drawn, nullptr);
    ASSERT_NE(plain, nullptr);
    for (Agent* agent : {drawn, plain})
    {
        SCOPED_TRACE(agent->GetName().c_str());
        AgentSetupState state;
        state.mbPending = true;
        PrepareRenderObject_Mesh(agent, GetModulePropertyHandle(ModuleId::Renderable), true, &state);
        EXPECT_FALSE(state.mbPending);
        EXPECT_EQ(MeshOf(agent), nullptr) << "the preparation made an object";
    }
    // Unbudgeted, with no state to mark, it only finds nothing to update.
    PrepareRenderObject_Mesh(drawn, GetModulePropertyHandle(ModuleId::Renderable), false, nullptr);
    EXPECT_EQ(MeshOf(drawn), nullptr);
}

// A preparation whose update is not done (a mesh that failed to load) clears the object cache's
// current-activity marker, budgeted or not; a finished one leaves it as it was.
TEST_F(MeshModuleSetupTest, APreparationThatIsNotDoneClearsTheCacheMarker)
{
    ObjCacheMgr* cache = ObjCacheMgr::Get();
    ASSERT_NE(cache, nullptr);
    Handle<D3DMesh> failed = meshtest::MeshNamed("failed_prepare.d3dmesh");
    failed.GetHandleObjectInfo()->SetLoadFailed();
    const struct
    {
        const char* mName;
        bool mbFailed;
        bool mbBudgeted;
    } cases[] = {{"FailedAtOnce", true, false}, {"FailedBudgeted", true, true}, {"Empty", false, false}};
    int marked = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mName);
        Agent* agent = AddAgent(c.mName);
        ASSERT_NE(agent, nullptr);
        SetupAgentModulesFully(agent);
        RenderObject_Mesh* mesh = MeshOf(agent);
        ASSERT_NE(mesh, nullptr);
        SetKey(mesh, "D3D Mesh", c.mbFailed ? failed : Handle<D3DMesh>());
        mesh->mbPreparedToDraw = false; // the preparation rebuilds
        cache->SetCurrentActivity(7, &marked);
        AgentSetupState state;
        PrepareRenderObject_Mesh(agent, GetModulePropertyHandle(ModuleId::Renderable), c.mbBudgeted,
                                 c.mbBudgeted ? &state : nullptr);
        EXPECT_EQ(cache->GetCurrentActivity().mKind, c.mbFailed ? 0u : 7u);
        EXPECT_EQ(cache->GetCurrentActivity().mpObject, c.mbFailed ? nullptr : &marked);
    }
    cache->ClearCurrentActivity();
}

// The layer's stop empties both slots: agents set up then get no object, and the renderable
// set-up has nothing pending; its start fills them again.
TEST_F(MeshModuleSetupTest, RemovingTheModuleLeavesAgentsWithoutObjects)
{
    RemoveMeshModule();
    Agent* agent = AddAgent("AfterStop");
    ASSERT_NE(agent, nullptr);
    SetupAgentModulesFully(agent);
    EXPECT_EQ(MeshOf(agent), nullptr);
    AgentSetupState state;
    agent->PrepareSetup(state);
    EXPECT_TRUE(agent->StepSetup(state));

    ASSERT_TRUE(InstallMeshModule());
    Agent* again = AddAgent("AfterStart");
    ASSERT_NE(again, nullptr);
    SetupAgentModulesFully(again);
    EXPECT_NE(MeshOf(again), nullptr);
}
} // namespace
