// Scenes: the open list and its render order, agent infos, deferred agent deletes and what becomes
// of a destroyed agent's runtime set, and the script host's view of agents and scenes.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SceneTestSupport.h"
#include "meta/MetaOperations.h"
#include "properties/EnginePropertyKeys.h"
#include "scene/agent/AgentRegistry.h"
#include "scene/agent/LocationInfo.h"
#include "script/ScriptHostHooks.h"
#include "script/host/ScriptObject.h"

using scenetest::SceneHolder;

namespace
{
std::vector<std::string> OpenSceneNames()
{
    std::vector<std::string> names;
    for (Scene* scene = Scene::OpenScenes().GetHead(); scene; scene = LinkedList<Scene>::Next(scene))
        names.emplace_back(scene->GetName().c_str());
    return names;
}

std::vector<std::string> InfoNames(Scene* scene)
{
    std::vector<std::string> names;
    for (Scene::AgentInfo* info = scene->GetAgentInfos().GetHead(); info;
         info = LinkedList<Scene::AgentInfo>::Next(info))
        names.emplace_back(info->mAgentName.c_str());
    return names;
}

class SceneTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        mScenes = SceneHolder();
        EXPECT_EQ(Scene::OpenScenes().GetCount(), 0);
        EXPECT_EQ(Agent::AllAgents().GetCount(), 0);
    }
    SceneHolder mScenes;
};

TEST_F(SceneTest, OpenScenesRunInRenderOrderAndEqualOrdersKeepTheirArrival)
{
    Scene* a = mScenes.Make("a", 0, 5);
    Scene* b = mScenes.Make("b", 0, 1);
    Scene* c = mScenes.Make("c", 0, 5);
    Scene* d = mScenes.Make("d", 0, 3);
    for (Scene* scene : {a, b, c, d})
        scene->InsertIntoOpenScenes();
    EXPECT_EQ(OpenSceneNames(), (std::vector<std::string>{"b", "d", "a", "c"}));
    EXPECT_TRUE(a->IsActive());

    // Re-sorting goes after the scenes of equal order.
    b->SetRenderOrder(5);
    EXPECT_EQ(OpenSceneNames(), (std::vector<std::string>{"d", "a", "c", "b"}));
    EXPECT_EQ(Scene::FindScene(Symbol("C")), c);
    EXPECT_TRUE(Scene::IsSceneOpen(Symbol("a")));
    EXPECT_FALSE(Scene::IsSceneOpen(Symbol("e")));

    // The bottom scene skips hidden ones; none when all are hidden.
    EXPECT_EQ(Scene::GetBottomScene(), d);
    d->SetHidden(true);
    EXPECT_EQ(Scene::GetBottomScene(), a);
    for (Scene* scene : {a, b, c})
        scene->SetHidden(true);
    EXPECT_EQ(Scene::GetBottomScene(), nullptr);

    // An inactive scene only stores its order.
    c->RemoveFromOpenScenes();
    EXPECT_FALSE(c->IsActive());
    c->SetRenderOrder(-1);
    EXPECT_EQ(OpenSceneNames(), (std::vector<std::string>{"d", "a", "b"}));
}

TEST_F(SceneTest, AFreshSceneHasItsDocumentedDefaultsAndDescription)
{
    Scene scene;
    scene.SetName("town.scene");
    EXPECT_EQ(scene.mTimeScale, 1.0f);
    EXPECT_TRUE(scene.mbInputEnabled);
    EXPECT_TRUE(scene.mbPreloadReferences);
    EXPECT_FALSE(scene.mbActive);
    EXPECT_FALSE(scene.mbHidden);
    EXPECT_FALSE(scene.mbAsync);
    EXPECT_FALSE(scene.mbDeleting);
    EXPECT_EQ(scene.mSceneTime, 0.0f);
    EXPECT_EQ(scene.mWrappedTime, 0.0f);
    EXPECT_EQ(scene.mAgentPriority, 0);
    EXPECT_EQ(scene.mRenderOrder, 0);
    EXPECT_EQ(scene.mAsyncState, 0);
    EXPECT_TRUE(scene.mbShadowLayersDirty);
    Scene other;
    EXPECT_NE(other.miSceneId, scene.miSceneId);

    MetaClassDescription* d = GetMetaClassDescription<Scene>();
    EXPECT_STREQ(d->mpExt, "scene");
    String name;
    EXPECT_EQ(PerformMetaOperation(&scene, d, nullptr, eMetaOpId_GetName, nullptr, &name), eMetaOp_Succeed);
    EXPECT_EQ(name, String("Scene: town.scene"));
    float length = 0.0f;
    EXPECT_EQ(PerformMetaOperation(&scene, d, nullptr, eMetaOpId_GetLength, nullptr, &length), eMetaOp_Succeed);
    EXPECT_EQ(length, 1.0f);
    std::vector<std::string> members;
    for (MetaMemberDescription* m = d->mpFirstMember; m; m = m->mpNextMember)
        members.push_back(std::string(m->mpName) + ":" + std::to_string(m->mFlags));
    EXPECT_EQ(members, (std::vector<std::string>{"mTimeScale:1", "mbActive:1", "mbHidden:0", "mName:0", "mAgentList:1",
                                                 "mReferencedScenes:0"}));
    auto* made = static_cast<Scene*>(d->New());
    ASSERT_NE(made, nullptr);
    d->Delete(made);
}

TEST_F(SceneTest, AgentInfosStartWithTheirDefaultsAndAreFoundOnce)
{
    Scene* scene = mScenes.Make("infos.scene");
    Handle<PropertySet> classSet = scenetest::MakeClassSet("scene_test_class.prop");
    Scene::AgentInfo* info = scene->AddAgentInfo("Door", classSet);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(scene->AddAgentInfo("DOOR", Handle<PropertySet>()), info);
    EXPECT_EQ(scene->AddAgentInfo("", Handle<PropertySet>()), nullptr);
    EXPECT_EQ(scene->FindAgentInfo(Symbol("door")), info);
    EXPECT_EQ(info->mpAgent.Get(), nullptr);

    PropertySet& props = info->mAgentSceneProps;
    ASSERT_NE(props.GetKeyValue<bool>(PropertyKeys::SceneStartVisibility), nullptr);
    EXPECT_TRUE(*props.GetKeyValue<bool>(PropertyKeys::SceneStartVisibility));
    EXPECT_FALSE(*props.GetKeyValue<bool>(PropertyKeys::SceneTransient));
    const LocationInfo* location = props.GetKeyValue<LocationInfo>(PropertyKeys::SceneLocationInfo);
    ASSERT_NE(location, nullptr);
    EXPECT_TRUE(location->mAttachmentAgent.empty());
    EXPECT_EQ(location->mInitialLocalTransform, Transform());
    EXPECT_TRUE(props.IsMyParent(classSet, false));
}

TEST_F(SceneTest, CreatingAnAgentOfAnExistingInfoOnlyMovesTransientRequests)
{
    Scene* scene = mScenes.Make("create.scene");
    Agent* guard = scene->CreateAgent("Guard", Handle<PropertySet>(), Vector3(1, 2, 3), Quaternion(), false, true);
    ASSERT_NE(guard, nullptr);
    EXPECT_EQ(guard->GetWorldPosition(), Vector3(1, 2, 3));
    EXPECT_TRUE(guard->IsHidden()); // created hidden: its start visibility is false
    EXPECT_EQ(Agent::NewAgents().GetCount(), 0);

    // Not transient: the existing info and agent are returned unchanged.
    EXPECT_EQ(scene->CreateAgent("GUARD", Handle<PropertySet>(), Vector3(9, 9, 9), Quaternion(), false, false), guard);
    const LocationInfo* location = scene->FindAgentInfo(Symbol("Guard"))
                                       ->mAgentSceneProps.GetKeyValue<LocationInfo>(PropertyKeys::SceneLocationInfo);
    EXPECT_EQ(location->mInitialLocalTransform.mTrans, Vector3(1, 2, 3));
    // Transient: the info takes the new place and becomes transient.
    scene->CreateAgentInternal("Guard", Handle<PropertySet>(), Vector3(7, 0, 0), Quaternion(), true, false);
    location = scene->FindAgentInfo(Symbol("Guard"))
                   ->mAgentSceneProps.GetKeyValue<LocationInfo>(PropertyKeys::SceneLocationInfo);
    EXPECT_EQ(location->mInitialLocalTransform.mTrans, Vector3(7, 0, 0));
    EXPECT_TRUE(Scene::IsTransient(*scene->FindAgentInfo(Symbol("Guard"))));
}

TEST_F(SceneTest, RenamingGoesThroughTheSceneForItsOwnAgentAndTheInfoForOthers)
{
    Scene* scene = mScenes.Make("Old Town");
    Agent* own = SceneHolder::AddAgent(scene, "Old Town");
    Agent* guard = SceneHolder::AddAgent(scene, "Guard");
    guard->SetName("Captain");
    EXPECT_EQ(scene->FindAgentInfo(Symbol("Guard")), nullptr);
    ASSERT_NE(scene->FindAgentInfo(Symbol("Captain")), nullptr);
    EXPECT_EQ(scene->FindAgentInfo(Symbol("Captain"))->mpAgent.Get(), guard);
    EXPECT_EQ(Agent::FindAgent(Symbol("Captain")), guard);
    // The runtime set moved to the name built from the new agent name.
    EXPECT_EQ(guard->mhRuntimeProps.GetObjectName(), RuntimePropertySetName("Captain", "Old Town"));

    own->SetName("New Town");
    EXPECT_EQ(scene->GetName(), String("New Town"));
    EXPECT_EQ(scene->GetSceneAgent(), own);
    EXPECT_EQ(own->GetName(), String("New Town"));
}

TEST_F(SceneTest, ClassSetsThatForwardTheirParentsGiveThoseInstead)
{
    Handle<PropertySet> base = scenetest::MakeClassSet("scene_test_base.prop");
    Handle<PropertySet> forwarding = scenetest::MakeClassSet("scene_test_forwarding.prop");
    forwarding.GetObject()->AddParent(base, false, false, false, false);
    forwarding.GetObject()->mPropertyFlags.Set(kClassSetForwardsParents);
    Scene* scene = mScenes.Make("forward.scene");
    Scene::AgentInfo* info = scene->AddAgentInfo("Door", forwarding);
    EXPECT_TRUE(info->mAgentSceneProps.IsMyParent(base, false));
    EXPECT_FALSE(info->mAgentSceneProps.IsMyParent(forwarding, false));
    forwarding.GetObject()->mPropertyFlags.Clear(kClassSetForwardsParents);
}

TEST_F(SceneTest, MovingAnInfoBeforeAnotherNeedsBothAndAnExactName)
{
    Scene* scene = mScenes.Make("order.scene");
    for (const char* name : {"A", "B", "C", "D"})
        scene->AddAgentInfo(name, Handle<PropertySet>());
    struct Case
    {
        const char* name;
        const char* before;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"D", "B", {"A", "D", "B", "C"}}, {"A", "C", {"D", "B", "A", "C"}},
        {"A", "c", {"D", "B", "A", "C"}}, // the other name compares exactly
        {"X", "A", {"D", "B", "A", "C"}}, {"B", "B", {"D", "B", "A", "C"}},
    };
    for (const Case& c : cases)
    {
        scene->MoveAgentInfoBefore(c.name, c.before);
        EXPECT_EQ(InfoNames(scene), c.expected) << c.name << " before " << c.before;
    }
}

TEST_F(SceneTest, AgentDeletesWaitForTheNextPassAndTakeTheirInfo)
{
    Scene* scene = mScenes.Make("delete.scene");
    Agent* guard = SceneHolder::AddAgent(scene, "Guard");
    Agent* cook = SceneHolder::AddAgent(scene, "Cook");
    scene->DestroyAgent(guard);
    scene->DestroyAgent(guard);
    scene->DestroyAgent(nullptr);
    EXPECT_EQ(Agent::FindAgent(Symbol("Guard")), guard);

    scene->ProcessPendingAgentDeletes();
    EXPECT_EQ(Agent::FindAgent(Symbol("Guard")), nullptr);
    EXPECT_EQ(scene->FindAgentInfo(Symbol("Guard")), nullptr);
    EXPECT_EQ(InfoNames(scene), std::vector<std::string>{"Cook"});
    // The queue is empty again.
    scene->ProcessPendingAgentDeletes();
    EXPECT_EQ(Agent::FindAgent(Symbol("Cook")), cook);

    // An agent destroyed before the pass drops out of the queue; a scene being deleted queues none.
    scene->DestroyAgent(cook);
    Ptr<Agent> direct = cook;
    DestroyAgent(direct);
    scene->ProcessPendingAgentDeletes();
    EXPECT_EQ(InfoNames(scene), std::vector<std::string>{"Cook"});
    EXPECT_EQ(scene->FindAgentInfo(Symbol("Cook"))->mpAgent.Get(), nullptr);
    Agent* late = scene->CreateAgentFromInfo(scene->FindAgentInfo(Symbol("Cook")), false);
    scene->mbDeleting = true;
    scene->DestroyAgent(late);
    scene->mbDeleting = false;
    scene->ProcessPendingAgentDeletes();
    EXPECT_EQ(Agent::FindAgent(Symbol("Cook")), late);
}

// What the runtime set of a destroyed agent keeps: only state of its own survives.
TEST_F(SceneTest, ARuntimeSetHoldingOnlyTheStartVisibilityIsReleased)
{
    struct Case
    {
        const char* what;
        bool setOwnKey;
        bool visible;
        bool transient;
        bool kept;
    };
    const Case cases[] = {
        {"visibility equal to the start", false, true, false, false},
        {"visibility differs from the start", false, false, false, true},
        {"another key of its own", true, true, false, true},
        {"transient info", true, false, true, false},
    };
    int index = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const std::string name = "release" + std::to_string(index++) + ".scene";
        Scene* scene = mScenes.Make(name.c_str());
        Scene::AgentInfo* info = scene->AddAgentInfo("Hero", Handle<PropertySet>());
        info->mAgentSceneProps.SetKeyValue(PropertyKeys::SceneTransient, c.transient);
        Agent* agent = scene->CreateAgentFromInfo(info, false);
        PropertySet* runtime = agent->GetRuntimeProps();
        runtime->SetKeyValue(PropertyKeys::RuntimeVisible, c.visible);
        if (c.setOwnKey)
            runtime->SetKeyValue(Symbol("Mood"), 3);
        // Keep the info: destroy the agent directly, then release as the pass would.
        Ptr<Agent> doomed = agent;
        DestroyAgent(doomed);
        ReleaseAgentRuntimeProps(*info, false);
        EXPECT_EQ(info->mhRuntimeProps.GetObject() != nullptr, c.kept);
        if (c.kept)
        {
            EXPECT_FALSE(runtime->IsMyParent(info->mAgentSceneProps.GetHandle(), false));
            EXPECT_TRUE(runtime->ExistKey(PropertyKeys::RuntimeVisible, false));
        }
    }
}

TEST_F(SceneTest, TheScriptHostSeesRealAgentsAndScenes)
{
    ScriptSceneHooks& hooks = GetScriptHostHooks().scene;
    ASSERT_NE(hooks.getAgentName, nullptr);
    ASSERT_NE(hooks.isSceneStalled, nullptr);
    Scene* scene = mScenes.Make("hooks.scene");
    Agent* agent = SceneHolder::AddAgent(scene, "Hero");

    Ptr<ScriptObject> object = agent->GetScriptObject();
    ASSERT_TRUE(object);
    EXPECT_EQ(agent->GetScriptObject().Get(), object.Get());
    EXPECT_EQ(object->GetAgent(nullptr), agent);
    EXPECT_EQ(hooks.getAgentName(agent), String("Hero"));
    EXPECT_EQ(hooks.getSceneName(scene), String("hooks.scene"));

    struct Case
    {
        bool open;
        float timeScale;
        bool stalled;
    };
    const Case cases[] = {{false, 1.0f, true}, {true, 1.0f, false}, {true, 0.0f, true}};
    for (const Case& c : cases)
    {
        if (c.open && !scene->IsActive())
            scene->InsertIntoOpenScenes();
        scene->mTimeScale = c.timeScale;
        EXPECT_EQ(hooks.isSceneStalled(scene), c.stalled) << c.open << " " << c.timeScale;
    }
    ScriptObject* raw = object.Get();
    object = nullptr;
    DeleteScriptObject(raw);
}
} // namespace
