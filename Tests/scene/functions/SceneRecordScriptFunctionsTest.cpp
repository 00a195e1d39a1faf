// A scene's agent records from scripts: start position and rotation, attachment, capture and
// restore, the records' scene property sets, adding and deleting records, references and the render
// priority, and the neutral result of every function given no usable scene or record.

#include <gtest/gtest.h>

#include <string>

#include "CachedSceneScriptFixture.h"
#include "properties/EnginePropertyKeys.h"
#include "scene/agent/LocationInfo.h"
#include "script/lua/LuaResourceArguments.h"

using scenetest::FirstScriptResult;

class SceneRecordScriptFunctionsTest : public agentscreentest::CachedSceneScriptFixture
{
protected:
    void SetUp() override
    {
        CachedSceneScriptFixture::SetUp();
        mBox = AddSelectable("Box", Vector3(0, 0, 10));
        ASSERT_NE(mBox, nullptr);
        SetAgentGlobal("box", mBox->GetAgent());
    }
    SceneAgentInfo* Record(const char* name) { return mScene->FindAgentInfo(Symbol(name)); }
    static const LocationInfo* LocalLocation(SceneAgentInfo* info)
    {
        return info ? info->mAgentSceneProps.GetKeyValue<LocationInfo>(PropertyKeys::SceneLocationInfo) : nullptr;
    }
    static int32_t RecordCount(Scene* scene) { return scene->GetAgentInfos().GetCount(); }

    Selectable* mBox = nullptr;
};

TEST_F(SceneRecordScriptFunctionsTest, EveryFunctionGivesItsNeutralResultWithoutAUsableSceneOrRecord)
{
    SetStaleAgentGlobal("staleAgent");
    AddCachedScene("street.scene");
    const int32_t records = RecordCount(mScene);
    const LocationInfo* before = LocalLocation(Record("Box"));
    const LocationInfo location = before ? *before : LocationInfo();

    // %1: the scene argument, %2: the record argument.
    ExpectNeutralResults(
        {
            {"nil", "'Box'"},
            {"7", "'Box'"},
            {"'missing'", "'Box'"},
            {"{}", "'Box'"},
            {"staleAgent", "'Box'"},
            {"box", "nil"},
            {"box", "7"},
            {"box", "'Nobody'"},
            {"box", "{}"},
            {"box", "staleAgent"},
        },
        {
            {"SceneGetAgentAttachAgent(%1, %2)", "1 nil"},
            {"SceneGetAgentScenePropNames(%1, %2)", "1 nil"},
            {"SceneGetAgentSceneProps(%1, %2)", "1 nil"},
            {"SceneSetAgentStartQuaternion(%1, %2, 0, 0, 0, 2)", "0"},
            {"SceneSetAgentStartPosition(%1, %2, 1, 2, 3)", "0"},
            {"SceneDeleteAgent(%1, %2)", "0"},
            {"SceneCaptureAgentInfo(%1, %2, 3)", "0"},
            {"SceneAddAgent(%1, %2, 'nothing.prop')", "0"},
            {"SceneAddReference(%1, %2)", "0"},
            {"SceneRestoreAllAgents(%1)", "0"},
            {"SceneSetRenderPriority(%1, 5)", "0"},
        });
    EXPECT_EQ(RecordCount(mScene), records);
    const LocationInfo* after = LocalLocation(Record("Box"));
    ASSERT_EQ(after != nullptr, before != nullptr);
    if (after)
    {
        EXPECT_EQ(after->mInitialLocalTransform, location.mInitialLocalTransform);
    }
    EXPECT_EQ(Agent::FindAgent(Symbol("Box")), mBox->GetAgent());
    EXPECT_EQ(mScene->GetReferencedScenes().GetSize(), 0);
}

TEST_F(SceneRecordScriptFunctionsTest, StartPositionAndRotationReplaceOnePartOfTheRecordsLocation)
{
    // The class set carries a location with an attachment; a record of that class without a
    // location of its own inherits it.
    Handle<PropertySet> shelved = scenetest::MakeClassSet("scene_record_test_shelved.prop");
    LocationInfo inherited;
    inherited.mAttachmentAgent = "Shelf";
    inherited.mInitialLocalTransform.mTrans = Vector3(7, 8, 9);
    shelved.GetObject()->SetKeyValue(PropertyKeys::SceneLocationInfo, inherited);
    ASSERT_NE(mScene->AddAgentInfo("Book", shelved), nullptr);
    // A new record is placed at the origin; take its own location off, as in a record read without one.
    ASSERT_TRUE(Record("Book")->mAgentSceneProps.RemoveKey(PropertyKeys::SceneLocationInfo));
    struct Case
    {
        const char* call;
        Vector3 trans;
        Quaternion rot;
    };
    const Case cases[] = {
        {"SceneSetAgentStartPosition(box, 'Book', 1, 2, 3)", Vector3(1, 2, 3), Quaternion()},
        {"SceneSetAgentStartQuaternion(box, 'Book', 0, 0, 0, 2)", Vector3(1, 2, 3), Quaternion(0, 0, 0, 2)},
        {"SceneSetAgentStartPosition(box, 'book', -1, 0.5)", Vector3(-1, 0.5f, 0), Quaternion(0, 0, 0, 2)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.call);
        EXPECT_EQ(Describe(c.call), "0");
        const LocationInfo* local = LocalLocation(Record("Book"));
        ASSERT_NE(local, nullptr);
        EXPECT_EQ(std::string(local->mAttachmentAgent.c_str()), "Shelf");
        EXPECT_EQ(local->mInitialLocalTransform.mTrans, c.trans);
        EXPECT_EQ(local->mInitialLocalTransform.mRot, c.rot);
    }
    EXPECT_EQ(
        shelved.GetObject()->GetKeyValue<LocationInfo>(PropertyKeys::SceneLocationInfo)->mInitialLocalTransform.mTrans,
        Vector3(7, 8, 9));
    // The living agent stays where it is.
    FirstScriptResult("SceneSetAgentStartPosition(box, 'Box', 1, 2, 3)");
    EXPECT_EQ(LocalLocation(Record("Box"))->mInitialLocalTransform.mTrans, Vector3(1, 2, 3));
    EXPECT_EQ(mBox->GetAgent()->GetWorldPosition(), Vector3(0, 0, 10));

    // A record without any location starts from the empty one.
    ASSERT_NE(mScene->AddAgentInfo("Bare", Handle<PropertySet>()), nullptr);
    FirstScriptResult("SceneSetAgentStartQuaternion(box, 'Bare', 0, 1, 0, 0)");
    const LocationInfo* bare = LocalLocation(Record("Bare"));
    ASSERT_NE(bare, nullptr);
    EXPECT_TRUE(bare->mAttachmentAgent.empty());
    EXPECT_EQ(bare->mInitialLocalTransform.mTrans, Vector3());
    EXPECT_EQ(bare->mInitialLocalTransform.mRot, Quaternion(0, 1, 0, 0));
}

TEST_F(SceneRecordScriptFunctionsTest, TheAttachmentAgentIsLookedUpByName)
{
    ASSERT_NE(AddSelectable("Shelf", Vector3(0, 0, 20)), nullptr);
    const std::pair<const char*, const char*> cases[] = {
        {"Shelf", "1 @Shelf"},
        {"Cupboard", "1 nil"},
        {"", "1 nil"},
    };
    for (const auto& c : cases)
    {
        LocationInfo location;
        location.mAttachmentAgent = c.first;
        Record("Box")->mAgentSceneProps.SetKeyValue(PropertyKeys::SceneLocationInfo, location);
        EXPECT_EQ(Describe("SceneGetAgentAttachAgent(box, 'Box')"), c.second) << c.first;
    }
}

TEST_F(SceneRecordScriptFunctionsTest, CaptureTakesWhatTheThirdArgumentChoosesAndRestorePutsItBack)
{
    struct Case
    {
        const char* what;
        bool bLocation;
        bool bVisibility;
    };
    const Case cases[] = {
        {"", true, true}, {", 3", true, true}, {", 2.7", false, true}, {", 1", true, false}, {", 0", true, true},
    };
    Agent* agent = mBox->GetAgent();
    PropertySet* runtime = agent->GetRuntimeProps();
    ASSERT_NE(runtime, nullptr);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        PropertySet& props = Record("Box")->mAgentSceneProps;
        LocationInfo sentinel;
        sentinel.mInitialLocalTransform.mTrans = Vector3(-7, -7, -7);
        props.SetKeyValue(PropertyKeys::SceneLocationInfo, sentinel);
        props.RemoveKey(PropertyKeys::SceneStartVisibility);
        runtime->SetKeyValue(PropertyKeys::SceneLocationInfo, LocationInfo());
        agent->GetNode()->SetWorldPosition(Vector3(4, 5, 6));
        agent->SetHidden(true);
        FirstScriptResult((std::string("SceneCaptureAgentInfo(box, box") + c.what + ")").c_str());
        const LocationInfo* location = props.GetKeyValue<LocationInfo>(PropertyKeys::SceneLocationInfo);
        ASSERT_NE(location, nullptr);
        EXPECT_EQ(location->mInitialLocalTransform.mTrans, c.bLocation ? Vector3(4, 5, 6) : Vector3(-7, -7, -7));
        const bool* visible = props.ExistKey(PropertyKeys::SceneStartVisibility, false)
                                  ? props.GetKeyValue<bool>(PropertyKeys::SceneStartVisibility)
                                  : nullptr;
        EXPECT_EQ(visible != nullptr, c.bVisibility);
        if (visible)
        {
            EXPECT_FALSE(*visible);
        }
        agent->SetHidden(false);
    }
    // Restoring writes the record's location back into the agent's runtime set.
    FirstScriptResult("SceneSetAgentStartPosition(box, 'Box', 1, 2, 3) SceneRestoreAllAgents(box)");
    const LocationInfo* restored = runtime->GetKeyValue<LocationInfo>(PropertyKeys::SceneLocationInfo);
    ASSERT_NE(restored, nullptr);
    EXPECT_EQ(restored->mInitialLocalTransform.mTrans, Vector3(1, 2, 3));
}

TEST_F(SceneRecordScriptFunctionsTest, ARecordsScenePropertySetAndTheNamesOfItsParents)
{
    ASSERT_NE(mScene->AddAgentInfo("Orphan", Handle<PropertySet>()), nullptr);
    const std::pair<const char*, const char*> cases[] = {
        {"return select('#', SceneGetAgentScenePropNames(box, 'Box'))", "1"},
        {"return SceneGetAgentScenePropNames(box, box) == StringToSymbol('selectable_test_module.prop')", "true"},
        {"return SceneGetAgentScenePropNames(box, 'Box') == StringToSymbol('selectable_test_module.prop')", "true"},
        {"return select('#', SceneGetAgentScenePropNames(box, 'Orphan'))", "0"},
        {"return SceneGetAgentSceneProps(box, 'Box') ~= nil", "true"},
        {"return SceneGetAgentSceneProps(box, box) == SceneGetAgentSceneProps(box, 'Box')", "true"},
        {"return SceneGetAgentSceneProps(box, 'Orphan') ~= nil", "true"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FirstScriptResult(c.first), c.second) << c.first;
}

TEST_F(SceneRecordScriptFunctionsTest, EveryParentNameComesBackEvenPastTheUncheckedStackRoom)
{
    // Lua promises a C function room for 20 values without asking; these names need more.
    ASSERT_NE(mScene->AddAgentInfo("Crowd", Handle<PropertySet>()), nullptr);
    PropertySet& props = Record("Crowd")->mAgentSceneProps;
    constexpr int kParents = 45;
    for (int i = 0; i < kParents; ++i)
    {
        const std::string name = "scene_record_test_parent_" + std::to_string(i) + ".prop";
        ASSERT_TRUE(props.AddParent(scenetest::MakeClassSet(name.c_str()), false, false, false, false));
    }
    EXPECT_EQ(FirstScriptResult("return select('#', SceneGetAgentScenePropNames(box, 'Crowd'))"),
              std::to_string(kParents));
    EXPECT_EQ(FirstScriptResult("local n = 0 for _, name in ipairs({SceneGetAgentScenePropNames(box, 'Crowd')}) do "
                                "if name == StringToSymbol('scene_record_test_parent_44.prop') then n = n + 1 end end "
                                "return n"),
              "1");
}

TEST_F(SceneRecordScriptFunctionsTest, AddingAndDeletingRecords)
{
    const int32_t records = RecordCount(mScene);
    lua_State* L = GetLuaState();
    PushHandle(L, mModule);
    lua_setglobal(L, "moduleSet");
    FirstScriptResult("SceneAddAgent(box, 'Newcomer', moduleSet)");
    SceneAgentInfo* added = Record("Newcomer");
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->mpAgent.Get(), nullptr);
    EXPECT_EQ(RecordCount(mScene), records + 1);
    // A property set that cannot be had adds nothing.
    FirstScriptResult("SceneAddAgent(box, 'Ghost', 'no_such_set.prop')");
    EXPECT_EQ(Record("Ghost"), nullptr);

    // Deleting a record with a living agent destroys the agent and its selectable; an add over
    // frames standing on the record moves on to the next one.
    const int32_t selectables = Selectable::List().GetCount();
    mScene->mpNextAgentInfo = Record("Box");
    SceneAgentInfo* next = LinkedList<SceneAgentInfo>::Next(Record("Box"));
    ASSERT_NE(next, nullptr);
    FirstScriptResult("SceneDeleteAgent(box, 'Box')");
    EXPECT_EQ(mScene->mpNextAgentInfo, next);
    mScene->mpNextAgentInfo = nullptr;
    EXPECT_EQ(Record("Box"), nullptr);
    EXPECT_EQ(Agent::FindAgent(Symbol("Box")), nullptr);
    EXPECT_EQ(Selectable::List().GetCount(), selectables - 1);
    SetAgentGlobal("cam", mScene->GetCamera()->GetAgent());
    FirstScriptResult("SceneDeleteAgent(cam, 'newcomer')");
    EXPECT_EQ(Record("Newcomer"), nullptr);
    EXPECT_EQ(RecordCount(mScene), records - 1);
}

TEST_F(SceneRecordScriptFunctionsTest, DeletingTheScenesOwnRecordForgetsTheSceneAgent)
{
    Agent* own = scenetest::SceneHolder::AddAgent(mScene, "selectable_test.scene");
    ASSERT_NE(own, nullptr);
    mScene->mpSceneAgent = own;
    FirstScriptResult("SceneDeleteAgent(box, 'selectable_test.scene')");
    EXPECT_EQ(mScene->mpSceneAgent.Get(), nullptr);
    EXPECT_EQ(mScene->GetSceneAgent(), nullptr);
}

TEST_F(SceneRecordScriptFunctionsTest, RenderPriorityGoesIntoTheSceneAgentsSet)
{
    FirstScriptResult("SceneSetRenderPriority(box, 4)");
    Agent* own = scenetest::SceneHolder::AddAgent(mScene, "selectable_test.scene");
    ASSERT_NE(own, nullptr);
    const Symbol key("Scene Render Priority");
    EXPECT_EQ(own->GetAgentProps()->GetKeyValue<int32_t>(key), nullptr);
    for (const auto& c : {std::pair<const char*, int32_t>{"7.9", 7}, {"-2.5", -2}, {"'3'", 3}})
    {
        FirstScriptResult((std::string("SceneSetRenderPriority(box, ") + c.first + ")").c_str());
        const int32_t* value = own->GetAgentProps()->GetKeyValue<int32_t>(key);
        ASSERT_NE(value, nullptr) << c.first;
        EXPECT_EQ(*value, c.second) << c.first;
    }
}

TEST_F(SceneRecordScriptFunctionsTest, AReferenceIsAddedOnce)
{
    Scene* street = AddCachedScene("street.scene");
    Scene* park = AddCachedScene("park.scene");
    ASSERT_TRUE(street && park);
    FirstScriptResult("SceneAddReference('street', 'park') SceneAddReference('street', 'park')");
    ASSERT_EQ(street->GetReferencedScenes().GetSize(), 1);
    EXPECT_EQ(street->GetReferencedScenes()[0].GetObject(), park);
    FirstScriptResult("SceneAddReference('street', 'nowhere') SceneAddReference('street', 'street')");
    EXPECT_EQ(street->GetReferencedScenes().GetSize(), 1);
}
