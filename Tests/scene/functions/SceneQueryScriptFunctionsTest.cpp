// Scene questions from scripts: open scenes by name, Symbol or scene, the bottom scene, a scene's
// own agent, references and hidden flag, its agents, names and selectable agents, its cameras and
// camera-change callbacks, the light report of the bottom scene, and the neutral result of every function given no
// usable scene.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../camera/CameraTestSupport.h"
#include "CachedSceneScriptFixture.h"
#include "scene/render/SceneRenderRecords.h"
#include "support/ConsoleCapture.h"

using scenetest::FirstScriptResult;

class SceneQueryScriptFunctionsTest : public agentscreentest::CachedSceneScriptFixture
{
};

TEST_F(SceneQueryScriptFunctionsTest, EveryFunctionGivesItsNeutralResultWithoutAUsableScene)
{
    SetStaleAgentGlobal("staleAgent");

    // %1: the scene argument.
    ExpectNeutralResults({{"nil", ""}, {"7", ""}, {"'missing'", ""}, {"{}", ""}, {"{x = 1}", ""}, {"staleAgent", ""}},
                         {
                             {"SceneIsActive(%1)", "1 false"},
                             {"SceneFind(%1)", "1 nil"},
                             {"SceneGetSceneAgent(%1)", "1 nil"},
                             {"SceneGetReferencedScene(%1, 0)", "1 nil"},
                             {"SceneIsHidden(%1)", "1 nil"},
                             {"SceneHide(%1, true)", "0"},
                             {"SceneGetAgents(%1)", "1 #0[]"},
                             {"SceneGetAgentNames(%1)", "0"},
                             {"SceneGetSelectableAgents(%1)", "1 #0[]"},
                             {"SceneGetSelectableAgentsInCamera(%1, 'TestCam')", "1 #0[]"},
                             {"SceneGetCamera(%1)", "1 nil"},
                             {"SceneGetSceneCamera(%1)", "1 nil"},
                             {"SceneAddOnCameraChangeCallback(%1, 'OnChange')", "0"},
                             {"SceneRemoveOnCameraChangeCallback(%1, 'OnChange')", "1 false"},
                         });
    EXPECT_EQ(Describe("SceneIsActiveByName({})"), "1 false");
    EXPECT_EQ(Describe("SceneIsActiveByName()"), "1 false");
    // A camera argument without a camera gives the empty table for a real scene too.
    SetAgentGlobal("camAgent", mScene->GetCamera()->GetAgent());
    EXPECT_EQ(Describe("SceneGetSelectableAgentsInCamera(camAgent, 'Nobody')"), "1 #0[]");
    EXPECT_FALSE(mScene->IsHidden());
}

TEST_F(SceneQueryScriptFunctionsTest, OpenScenesByNameSymbolOrScene)
{
    Scene* street = AddCachedScene("street.scene");
    Scene* park = AddCachedScene("park.scene", true, 3);
    AddCachedScene("attic.scene", false);
    ASSERT_TRUE(street && park);
    struct Case
    {
        const char* call;
        const char* result;
    };
    const Case cases[] = {
        {"SceneIsActive('street')", "1 true"},
        {"SceneIsActive('street.scene')", "1 true"},
        {"SceneIsActive('STREET')", "1 true"},
        {"SceneIsActive(StringToSymbol('street.scene'))", "1 true"},
        {"SceneIsActive(StringToSymbol('street'))", "1 false"},
        {"SceneIsActive('attic')", "1 false"},
        {"SceneIsActive(SceneFind('park'))", "1 true"},
        {"SceneIsActive(SceneFind('attic'))", "1 false"},
        {"SceneIsActiveByName('street.scene')", "1 true"},
        {"SceneIsActiveByName('street')", "1 false"},
        {"SceneGetActiveSceneNames()", "1 #2[street.scene,park.scene]"},
        {"SceneGetBottomScene()", "1 @street.scene"},
        {"SceneFind('attic')", "1 @attic.scene"},
        {"SceneIsHidden('street')", "1 false"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Describe(c.call), Expect(c.result)) << c.call;

    FirstScriptResult("SceneHide('street', true)");
    EXPECT_TRUE(street->IsHidden());
    EXPECT_EQ(Describe("SceneIsHidden('street')"), "1 true");
    EXPECT_EQ(Describe("SceneGetBottomScene()"), Expect("1 @park.scene"));
    FirstScriptResult("SceneHide('park', 1)");
    EXPECT_EQ(Describe("SceneGetBottomScene()"), "1 nil");
    FirstScriptResult("SceneHide('street')");
    EXPECT_FALSE(street->IsHidden());
}

TEST_F(SceneQueryScriptFunctionsTest, TheScenesOwnAgentAndItsReferences)
{
    Scene* street = AddCachedScene("street.scene");
    Scene* park = AddCachedScene("park.scene");
    AddCachedScene("attic.scene", false);
    ASSERT_NE(scenetest::SceneHolder::AddAgent(street, "street.scene"), nullptr);
    ASSERT_TRUE(street->AddReference(park->GetSceneHandle()));
    ASSERT_TRUE(street->AddReference(Handle<Scene>(mCachedScenes[2]->mpHandleObjectInfo)));
    const std::pair<const char*, const char*> cases[] = {
        {"SceneGetSceneAgent('park')", "1 nil"},
        {"SceneGetReferencedScene('street')", "1 @park.scene"},
        {"SceneGetReferencedScene('street', 0)", "1 @park.scene"},
        {"SceneGetReferencedScene('street', 1)", "1 @attic.scene"},
        {"SceneGetReferencedScene('street', 1.9)", "1 @attic.scene"},
        {"SceneGetReferencedScene('street', 2)", "1 nil"},
        {"SceneGetReferencedScene('street', -1)", "1 nil"},
        {"SceneGetReferencedScene('park')", "1 nil"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Describe(c.first), Expect(c.second)) << c.first;
    // The scene's own agent bears the scene's name.
    EXPECT_EQ(Describe("SceneGetSceneAgent('street')"), "1 @street.scene");
}

TEST_F(SceneQueryScriptFunctionsTest, AgentsNamesAndSelectableAgentsOfAScene)
{
    ASSERT_TRUE(AddSelectable("Front", Vector3(0, 0, 10)) && AddSelectable("Back", Vector3(0, 0, -10)));
    ASSERT_NE(AddSelectable("Plain", Vector3(0, 0, 10), false), nullptr);
    Selectable* hidden = AddSelectable("Hidden", Vector3(0, 0, 10));
    ASSERT_NE(hidden, nullptr);
    hidden->GetAgent()->SetHidden(true);
    Scene* other = MakeSceneWithCamera("scene_query_other.scene", "OtherCam");
    ASSERT_NE(AddSelectable(other, "Stranger", Vector3(-1, -1, -1), Vector3(1, 1, 1), Vector3(0, 0, 10)), nullptr);
    // Records without an agent (yet) have names but no agents.
    ASSERT_NE(mScene->AddAgentInfo("zed", Handle<PropertySet>()), nullptr);
    ASSERT_NE(mScene->AddAgentInfo("Abe", Handle<PropertySet>()), nullptr);
    SetAgentGlobal("front", Agent::FindAgent(Symbol("Front")));
    SetAgentGlobal("stranger", Agent::FindAgent(Symbol("Stranger")));
    const std::pair<const char*, const char*> cases[] = {
        {"SceneGetAgents(front)", "1 #5[TestCam,Front,Back,Plain,Hidden]"},
        {"SceneGetAgentNames(front)", "1 #7[Abe,Back,Front,Hidden,Plain,TestCam,zed]"},
        // Game selectables only, newest first.
        {"SceneGetSelectableAgents(front)", "1 #3[Hidden,Back,Front]"},
        {"SceneGetSelectableAgents(stranger)", "1 #1[Stranger]"},
        // Shown ones in front of the camera.
        {"SceneGetSelectableAgentsInCamera(front, 'TestCam')", "1 #1[Front]"},
        {"SceneGetSelectableAgentsInCamera(stranger, 'TestCam')", "1 #1[Stranger]"},
        {"SceneGetSelectableAgentsInCamera(front, 'Front')", "1 #0[]"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Describe(c.first), c.second) << c.first;
}

TEST_F(SceneQueryScriptFunctionsTest, TheCurrentCameraAndTheScenesOwnCamera)
{
    SetAgentGlobal("cam", mScene->GetCamera()->GetAgent());
    EXPECT_EQ(Describe("SceneGetCamera(cam)"), "1 @TestCam");
    EXPECT_EQ(Describe("SceneGetSceneCamera(cam)"), "1 @TestCam");
    // A newer layer's camera becomes current; the first layer's top stays the scene's own.
    Camera* close = scenetest::AddBoundCamera(mScene, "CloseUp", mCameraModule);
    ASSERT_NE(close, nullptr);
    CameraLayer* layer = mScene->FindOrCreateCameraLayer("close up", 7);
    ASSERT_NE(layer, nullptr);
    layer->PushCamera(close);
    EXPECT_EQ(Describe("SceneGetCamera(cam)"), "1 @CloseUp");
    EXPECT_EQ(Describe("SceneGetSceneCamera(cam)"), "1 @TestCam");
}

TEST_F(SceneQueryScriptFunctionsTest, CameraChangeCallbacksRunOncePerEntryAndGoOneAtATime)
{
    SetAgentGlobal("cam", mScene->GetCamera()->GetAgent());
    FirstScriptResult("changes = '' function OnQueryCameraChange(name) changes = changes .. name .. ';' end");
    struct Case
    {
        const char* call;
        const char* result;
        const char* changes; // after a refresh of the active camera
    };
    const Case cases[] = {
        {"SceneAddOnCameraChangeCallback(cam, 'OnQueryCameraChange')", "0", "TestCam;"},
        {"SceneAddOnCameraChangeCallback(cam, 'OnQueryCameraChange')", "0", "TestCam;TestCam;"},
        {"SceneRemoveOnCameraChangeCallback(cam, 'onquerycamerachange')", "1 false", "TestCam;TestCam;"},
        {"SceneRemoveOnCameraChangeCallback(cam, 'OnQueryCameraChange')", "1 true", "TestCam;"},
        {"SceneRemoveOnCameraChangeCallback(cam, 'OnQueryCameraChange')", "1 true", ""},
        {"SceneRemoveOnCameraChangeCallback(cam, 'OnQueryCameraChange')", "1 false", ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.call);
        EXPECT_EQ(Describe(c.call), c.result);
        FirstScriptResult("changes = ''");
        mScene->RefreshActiveCamera();
        EXPECT_EQ(FirstScriptResult("return changes"), c.changes);
    }
    // A list that only grows is kept whole (past the reporting mark too).
    for (int i = 0; i < 70; ++i)
        FirstScriptResult("SceneAddOnCameraChangeCallback(cam, 'OnQueryCameraChange')");
    EXPECT_EQ(mScene->mCameraChangeCallbacks.size(), 70u);
}

TEST_F(SceneQueryScriptFunctionsTest, LightReportListsTheBottomScenesLightsOnTheConsole)
{
    Scene* street = AddCachedScene("street.scene");
    ASSERT_EQ(Scene::GetBottomScene(), street);
    const std::string sceneName = "street.scene";
    LightInstance shadowed;
    shadowed.mLightType.mLightType = LightType::ePointShadows;
    shadowed.mGroups.insert(Symbol("key"));
    shadowed.mGroups.insert(Symbol("rim"));
    LightInstance plain;
    // The groups are listed in the order of the light's set of names.
    std::string groups;
    for (const Symbol& group : shadowed.mGroups)
        groups += std::string(" ") + group.AsString();
    struct Case
    {
        const char* name;
        std::vector<LightInstance*> lights;
        bool bHidden;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"no lights", {}, false, {"scene " + sceneName + ": 0 lights"}},
        {"two lights in order",
         {&shadowed, &plain},
         false,
         {"scene " + sceneName + ": 2 lights", "light 0: casts shadows, groups:" + groups,
          "light 1: no shadows, groups:"}},
        // Without a shown scene there is no bottom scene and nothing is reported.
        {"hidden scene", {&plain}, true, {}},
    };
    for (const Case& c : cases)
    {
        for (LightInstance* light : c.lights)
            street->AddLight(light);
        street->SetHidden(c.bHidden);
        ConsoleCapture console;
        EXPECT_EQ(Describe("DbgSceneDumpLightInfo()"), "0") << c.name;
        EXPECT_EQ(console.TextsOf(""), c.lines) << c.name;
        street->SetHidden(false);
        for (LightInstance* light : c.lights)
            street->RemoveLight(light);
    }
}
