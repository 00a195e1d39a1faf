// References between scenes: the agents a referenced scene brings, the scene properties they inherit
// down the chain, and the locks an open scene holds on every scene it reaches, cycles included.

#include <gtest/gtest.h>

#include <vector>

#include "SceneTestSupport.h"
#include "resources/HandleObjectInfo.h"
#include "resources/ObjCacheMgr.h"

namespace
{
class SceneReferencesTest : public ::testing::Test
{
protected:
    // A scene in the object cache with infos of the given names; it holds its own record as the
    // scene opener would give it.
    Handle<Scene> AddCachedScene(const char* name, std::initializer_list<const char*> agents)
    {
        auto* scene = new Scene();
        scene->SetName(name);
        for (const char* agent : agents)
            scene->AddAgentInfo(agent, Handle<PropertySet>());
        const ResourceAddress address(Symbol(name), ResourceAddress::eScheme_Locator);
        HandleBase added = ObjCacheMgr::Get()->AddObject(address, scene, GetMetaClassDescription<Scene>());
        scene->mpHandleObjectInfo = added.GetHandleObjectInfo();
        mAddresses.push_back(address);
        mScenes.push_back(scene);
        return Handle<Scene>(added.GetHandleObjectInfo());
    }
    static int32_t Locks(const Handle<Scene>& hScene) { return hScene.GetHandleObjectInfo()->GetLockCount(); }

    void TearDown() override
    {
        for (Scene* scene : mScenes)
        {
            if (scene->IsActive())
                scene->Delete();
        }
        for (const ResourceAddress& address : mAddresses)
            ObjCacheMgr::Get()->DropObjectByAddress(address);
        EXPECT_EQ(Agent::AllAgents().GetCount(), 0);
    }

    std::vector<ResourceAddress> mAddresses;
    std::vector<Scene*> mScenes;
};

TEST_F(SceneReferencesTest, ACycleEndsAndEachOpenSceneLocksEveryOtherSceneOnce)
{
    Handle<Scene> hA = AddCachedScene("ref_a.scene", {"Hero"});
    Handle<Scene> hB = AddCachedScene("ref_b.scene", {"Guard"});
    Scene* a = hA.GetObject();
    Scene* b = hB.GetObject();
    const Symbol key("ref test key");
    b->FindAgentInfo(Symbol("Guard"))->mAgentSceneProps.SetKeyValue(key, 5);

    EXPECT_TRUE(a->AddReference(hB));
    EXPECT_FALSE(a->AddReference(hB)); // referenced once
    EXPECT_TRUE(b->AddReference(hA));
    EXPECT_FALSE(a->AddReference(hA)); // never itself
    EXPECT_FALSE(a->AddReference(Handle<Scene>()));
    EXPECT_EQ(a->CollectReferencedScenes(), std::vector<Scene*>{b});
    EXPECT_EQ(b->CollectReferencedScenes(), std::vector<Scene*>{a});
    // A closed scene gets the referenced agents only when it opens.
    EXPECT_EQ(a->FindAgentInfo(Symbol("Guard")), nullptr);

    const int32_t locksA = Locks(hA);
    const int32_t locksB = Locks(hB);
    a->StartAdd(false, false, String());
    ASSERT_TRUE(a->IsActive());
    EXPECT_EQ(Locks(hA), locksA + 1); // its own hold, not one through the cycle
    EXPECT_EQ(Locks(hB), locksB + 1);

    // The referenced agent lives in the referencing scene and inherits the referenced info.
    Scene::AgentInfo* guard = a->FindAgentInfo(Symbol("Guard"));
    ASSERT_NE(guard, nullptr);
    ASSERT_NE(guard->mpAgent.Get(), nullptr);
    EXPECT_EQ(guard->mpAgent->GetScene(), a);
    EXPECT_TRUE(guard->mpAgent->mbReferenced);
    EXPECT_EQ(guard->mhReferencedScene, hB);
    ASSERT_NE(guard->mAgentSceneProps.GetKeyValue<int32_t>(key), nullptr);
    EXPECT_EQ(*guard->mAgentSceneProps.GetKeyValue<int32_t>(key), 5);
    EXPECT_NE(a->FindAgentInfo(Symbol("Hero"))->mpAgent.Get(), nullptr);

    b->StartAdd(false, false, String());
    EXPECT_EQ(Locks(hA), locksA + 2);
    EXPECT_EQ(Locks(hB), locksB + 2);

    // Deleting releases exactly what opening took and takes the inherited parents off.
    a->Delete();
    EXPECT_EQ(Locks(hA), locksA + 1);
    EXPECT_EQ(Locks(hB), locksB + 1);
    EXPECT_EQ(guard->mAgentSceneProps.GetKeyValue<int32_t>(key), nullptr);
    b->Delete();
    EXPECT_EQ(Locks(hA), locksA);
    EXPECT_EQ(Locks(hB), locksB);

    // Opening again gives the same agents and locks.
    a->StartAdd(false, false, String());
    EXPECT_EQ(Locks(hB), locksB + 1);
    ASSERT_NE(a->FindAgentInfo(Symbol("Guard"))->mpAgent.Get(), nullptr);
    EXPECT_EQ(*guard->mAgentSceneProps.GetKeyValue<int32_t>(key), 5);
}

TEST_F(SceneReferencesTest, AReferenceAddedToAnOpenSceneBringsItsAgentsAndLocksWhatItNewlyReaches)
{
    Handle<Scene> hTop = AddCachedScene("ref_top.scene", {"Top"});
    Handle<Scene> hMiddle = AddCachedScene("ref_middle.scene", {"Clerk"});
    Handle<Scene> hBottom = AddCachedScene("ref_bottom.scene", {"Clerk", "Cat"});
    Scene* top = hTop.GetObject();
    const Symbol key("ref chain key");
    hBottom->FindAgentInfo(Symbol("Clerk"))->mAgentSceneProps.SetKeyValue(key, 1);
    hBottom->FindAgentInfo(Symbol("Cat"))->mAgentSceneProps.SetKeyValue(key, 2);
    hMiddle->FindAgentInfo(Symbol("Clerk"))->mAgentSceneProps.SetKeyValue(Symbol("ref middle key"), 3);
    ASSERT_TRUE(hMiddle->AddReference(hBottom));
    ASSERT_TRUE(top->AddReference(hBottom));

    top->StartAdd(false, false, String());
    const int32_t locksMiddle = Locks(hMiddle);
    const int32_t locksBottom = Locks(hBottom);
    ASSERT_NE(top->FindAgentInfo(Symbol("Cat")), nullptr);
    EXPECT_EQ(top->FindAgentInfo(Symbol("Clerk"))->mhReferencedScene, hBottom);

    // The middle scene is new to the open scene; the bottom one it reaches already.
    ASSERT_TRUE(top->AddReference(hMiddle));
    EXPECT_EQ(Locks(hMiddle), locksMiddle + 2); // the reference's own lock and the open scene's
    EXPECT_EQ(Locks(hBottom), locksBottom);
    EXPECT_EQ(top->CollectReferencedScenes().size(), 2u);

    // A chain is walked to its end: the clerk created from the bottom scene keeps its agent; the
    // bottom scene's info learns it has a same-named info further down only from its own references.
    Scene::AgentInfo* clerk = top->FindAgentInfo(Symbol("Clerk"));
    ASSERT_NE(clerk->mpAgent.Get(), nullptr);
    EXPECT_EQ(*clerk->mAgentSceneProps.GetKeyValue<int32_t>(key), 1);
    EXPECT_EQ(hMiddle->FindAgentInfo(Symbol("Clerk"))->mhReferencedScene, hBottom);

    top->Delete();
    EXPECT_EQ(Locks(hMiddle), locksMiddle + 1);
    EXPECT_EQ(Locks(hBottom), locksBottom - 1);
}
} // namespace
