// The viewport render object and its module: "module_viewport.prop"'s defaults, one viewport per
// agent inheriting it (a second set-up makes nothing), the four keys, the camera found by name and
// kept until the name changes, the kind-6 view over the rectangle (size, then origin, as stored),
// and the frame's views of the viewports of shown agents in the order they were made.

#include "render/frame/FrameGraphFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "../SceneTestSupport.h"
#include "properties/ModulePropertyFiles.h"
#include "properties/PropertyFileIO.h"
#include "render/RenderDefaultRecords.h"
#include "render/frame/RenderGraphRecords.h"
#include "scene/agent/AgentModules.h"
#include "scene/camera/Camera.h"
#include "scene/light/EnvLightShadowCache.h"
#include "scene/render/RenderFrameBuild.h"
#include "scene/render/RenderModuleKeys.h"
#include "scene/render/RenderObject_Viewport.h"
#include "support/ModulePropertySetsSupport.h"
#include "support/TestFolderLocation.h"

namespace
{
// An agent holding a camera of the empty name, as the camera module makes one.
Camera* GiveCamera(Agent* agent)
{
    auto* camera = new Camera();
    camera->mpAgent = agent;
    if (!agent->GetNode()->AddObjData(Symbol(), camera))
    {
        delete camera;
        return nullptr;
    }
    return camera;
}

template <class T>
void SetAgentKey(Agent* agent, const Symbol& key, const T& value)
{
    PropertySet* props = agent->GetAgentProps();
    props->SetKeyValue(key, value);
    props->CallPendingKeyCallbacks(true);
}

class ViewportModuleTest : public ModulePropertySetsTest
{
protected:
    void SetUp() override
    {
        ModulePropertySetsTest::SetUp();
        PropertySet* module = ModuleSet(ModuleId::Viewport);
        ASSERT_NE(module, nullptr);
        module->SetKeyValue(ViewportKeys::kOrigin, Vector2(0.75f, 0.7f));
        module->SetKeyValue(ViewportKeys::kSize, ViewportKeys::kDefaultSize);
        module->SetKeyValue(ViewportKeys::kCamera, Symbol("Watcher"));
        module->SetKeyValue(ViewportKeys::kRelative, false);
        // A scene of the test's own name: the agents' runtime property sets are cached by scene and
        // agent name, and a set another test changed would hand its values on.
        mScene = mScenes.Make(scenetest::PerTestSceneName("viewport").c_str());
    }
    void TearDown() override
    {
        mScenes = scenetest::SceneHolder();
        EXPECT_EQ(Agent::AllAgents().GetCount(), 0);
        ModulePropertySetsTest::TearDown();
    }
    Agent* AddAgent(const char* name, bool withModule)
    {
        const std::string className = std::string("viewport_") + name + ".prop";
        Handle<PropertySet> classSet = scenetest::MakeClassSet(className.c_str());
        classSet.GetObject()->ClearParents(0);
        if (withModule && !AddModule(*classSet.GetObject(), ModuleId::Viewport))
            return nullptr;
        Agent* agent = scenetest::SceneHolder::AddAgent(mScene, name, classSet);
        if (agent != nullptr)
            SetupAllAgentModules(agent);
        return agent;
    }
    static RenderObject_Viewport* ViewportOf(Agent* agent)
    {
        return agent->GetNode()->GetObjData<RenderObject_Viewport>(Symbol());
    }

    scenetest::SceneHolder mScenes;
    Scene* mScene = nullptr;
};

TEST_F(ViewportModuleTest, TheModuleFileHoldsTheFourDefaults)
{
    TempFolder temp("viewport_module");
    Ptr<TestFolderLocation> folder(new TestFolderLocation(temp.mPath, "<viewport module>/"));
    const Ptr<ResourceConcreteLocation> location(folder.Get());
    ASSERT_TRUE(RenderObject_Viewport::CreateModuleProps(location));
    EXPECT_TRUE(std::filesystem::exists(temp.mPath / "module_viewport.prop"));
    PropertySet read;
    ASSERT_TRUE(ReadPrefsFile(location, String("module_viewport.prop"), read));
    EXPECT_EQ(read.GetNumKeys(false), 4);
    const Vector2* origin = read.GetKeyValue<Vector2>(ViewportKeys::kOrigin);
    const Vector2* size = read.GetKeyValue<Vector2>(ViewportKeys::kSize);
    const Symbol* camera = read.GetKeyValue<Symbol>(ViewportKeys::kCamera);
    const bool* relative = read.GetKeyValue<bool>(ViewportKeys::kRelative);
    ASSERT_TRUE(origin != nullptr && size != nullptr && camera != nullptr && relative != nullptr);
    EXPECT_EQ(origin->x, 0.0f);
    EXPECT_EQ(origin->y, 0.0f);
    EXPECT_EQ(size->x, 0.2f);
    EXPECT_EQ(size->y, 0.2f);
    EXPECT_EQ(*camera, Symbol("cam_default"));
    EXPECT_TRUE(*relative);
}

TEST_F(ViewportModuleTest, AnAgentInheritingTheModuleGetsOneViewportFirstInItsObjectsASecondSetUpMakesNothing)
{
    Agent* plain = AddAgent("Plain", false);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(ViewportOf(plain), nullptr);
    EXPECT_EQ(mScene->GetViewports().GetCount(), 0);

    Agent* agent = AddAgent("Screen", true);
    ASSERT_NE(agent, nullptr);
    RenderObject_Viewport* viewport = ViewportOf(agent);
    ASSERT_NE(viewport, nullptr);
    EXPECT_EQ(viewport->mpAgent.Get(), agent);
    EXPECT_EQ(viewport->mpScene.Get(), mScene);
    EXPECT_EQ(mScene->GetViewports().GetHead(), viewport);
    // The keys' values were taken at once.
    EXPECT_EQ(viewport->mViewportOrigin.x, 0.75f);
    EXPECT_EQ(viewport->mViewportOrigin.y, 0.7f);
    EXPECT_EQ(viewport->mViewportSize.x, 0.2f);
    EXPECT_EQ(viewport->mViewportSize.y, 0.2f);
    EXPECT_EQ(viewport->mCameraName, Symbol("Watcher"));
    EXPECT_FALSE(viewport->mbViewportRelative);
    // The object data's head record is the viewport.
    Node* node = agent->GetNode();
    const int32_t records = node->GetObjDataCount();
    EXPECT_EQ(node->GetObjDataOfType(GetMetaClassDescription<RenderObject_Viewport>()), viewport);

    EXPECT_EQ(RenderObject_Viewport::OnSetupAgent(agent, GetModulePropertyHandle(ModuleId::Viewport)), nullptr);
    SetupAllAgentModules(agent);
    EXPECT_EQ(node->GetObjDataCount(), records);
    EXPECT_EQ(ViewportOf(agent), viewport);
    EXPECT_EQ(mScene->GetViewports().GetCount(), 1);

    // Destroying the agent destroys the viewport, which leaves the scene's list.
    mScene->DestroyAgent(agent);
    mScene->ProcessPendingAgentDeletes();
    EXPECT_EQ(mScene->GetViewports().GetCount(), 0);
}

TEST_F(ViewportModuleTest, TheKeysSteerTheFieldsAndOnlyANewCameraNameDropsTheCamera)
{
    Agent* watcher = AddAgent("Watcher", false);
    Agent* other = AddAgent("Other", false);
    Agent* agent = AddAgent("Screen", true);
    ASSERT_NE(agent, nullptr);
    Camera* camera = GiveCamera(watcher);
    Camera* otherCamera = GiveCamera(other);
    ASSERT_TRUE(camera != nullptr && otherCamera != nullptr);
    RenderObject_Viewport* viewport = ViewportOf(agent);
    LinearHeap heap{0x4000, -1, eMiscAlloc};
    RenderSceneRecord record;
    record.mpHeap = &heap;
    ASSERT_NE(viewport->AddView(record), nullptr);
    EXPECT_EQ(viewport->mpCamera.Get(), camera);

    SetAgentKey(agent, ViewportKeys::kOrigin, Vector2(0.1f, 0.2f));
    SetAgentKey(agent, ViewportKeys::kSize, Vector2(0.3f, 0.4f));
    SetAgentKey(agent, ViewportKeys::kRelative, true);
    EXPECT_EQ(viewport->mViewportOrigin.x, 0.1f);
    EXPECT_EQ(viewport->mViewportOrigin.y, 0.2f);
    EXPECT_EQ(viewport->mViewportSize.x, 0.3f);
    EXPECT_EQ(viewport->mViewportSize.y, 0.4f);
    EXPECT_TRUE(viewport->mbViewportRelative);

    // The name it has keeps the camera; another drops it, and the next view finds the new one.
    viewport->SetCameraName(Symbol("Watcher"));
    EXPECT_EQ(viewport->mpCamera.Get(), camera);
    SetAgentKey(agent, ViewportKeys::kCamera, Symbol("Other"));
    EXPECT_EQ(viewport->mCameraName, Symbol("Other"));
    EXPECT_EQ(viewport->mpCamera.Get(), nullptr);
    RenderView* view = viewport->AddView(record);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(viewport->mpCamera.Get(), otherCamera);
    EXPECT_EQ(view->mParams.mpCamera->mpSourceCamera, otherCamera);
}

TEST_F(ViewportModuleTest, TheDescriptionListsTheFourFieldsAndMakesAndDeletesViewports)
{
    MetaClassDescription* d = GetMetaClassDescription<RenderObject_Viewport>();
    ASSERT_NE(d, nullptr);
    EXPECT_STREQ(d->GetName().c_str(), "RenderObject_Viewport");
    EXPECT_EQ(d->mClassSize, static_cast<int32_t>(sizeof(RenderObject_Viewport)));
    const struct
    {
        const char* name;
        MetaClassDescription* type;
    } members[] = {
        {"mViewportOrigin", GetMetaClassDescription<Vector2>()},
        {"mViewportSize", GetMetaClassDescription<Vector2>()},
        {"mbViewportRelative", GetMetaClassDescription<bool>()},
        {"mCameraName", GetMetaClassDescription<Symbol>()},
    };
    MetaMemberDescription* member = d->mpFirstMember;
    for (const auto& wanted : members)
    {
        ASSERT_NE(member, nullptr) << wanted.name;
        EXPECT_STREQ(member->mpName, wanted.name);
        EXPECT_EQ(member->mpMemberDesc, wanted.type) << wanted.name;
        member = member->mpNextMember;
    }
    EXPECT_EQ(member, nullptr);

    // Made by the type system: the fields as at construction, in no scene.
    auto* made = static_cast<RenderObject_Viewport*>(d->New());
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->mpScene.Get(), nullptr);
    EXPECT_EQ(made->mViewportSize.x, 0.0f);
    EXPECT_TRUE(made->mbViewportRelative);
    EXPECT_EQ(made->mCameraName, Symbol());
    d->Delete(made);

    // Deleted through the description, a viewport of a scene leaves its list.
    auto* listed = new RenderObject_Viewport(mScene);
    EXPECT_EQ(mScene->GetViewports().GetCount(), 1);
    d->Delete(listed);
    EXPECT_EQ(mScene->GetViewports().GetCount(), 0);
}

// ---- the view ---------------------------------------------------------------------------------------

class ViewportViewTest : public FrameGraphFixture
{
protected:
    void SetUp() override
    {
        FrameGraphFixture::SetUp();
        mpRecord = mGraph.AddEmptySceneRecord();
        ASSERT_NE(mpRecord, nullptr);
        mScene = mScenes.Make("viewport_view.scene");
    }
    void TearDown() override
    {
        mViewports.clear();
        mScenes = scenetest::SceneHolder();
        ReleaseEnvLightShadowCache();
        FrameGraphFixture::TearDown();
    }
    RenderObject_Viewport* MakeViewport(Agent* agent, const char* cameraName)
    {
        mViewports.push_back(std::make_unique<RenderObject_Viewport>(mScene));
        RenderObject_Viewport* viewport = mViewports.back().get();
        viewport->SetAgent(agent);
        viewport->SetCameraName(Symbol(cameraName));
        return viewport;
    }

    scenetest::SceneHolder mScenes;
    Scene* mScene = nullptr;
    std::vector<std::unique_ptr<RenderObject_Viewport>> mViewports;
};

TEST_F(ViewportViewTest, TheViewIsKind6OverTheSizeThenTheOriginAsStored)
{
    Agent* watcher = scenetest::SceneHolder::AddAgent(mScene, "Watcher");
    Camera* camera = GiveCamera(watcher);
    ASSERT_NE(camera, nullptr);
    RenderObject_Viewport* viewport = MakeViewport(scenetest::SceneHolder::AddAgent(mScene, "Screen"), "Watcher");
    // Values outside 0..1, and a negative size, are handed on untouched.
    viewport->SetViewportOrigin(Vector2(0.75f, -0.25f));
    viewport->SetViewportSize(Vector2(0.2f, 1.5f));
    RenderView* view = viewport->AddView(*mpRecord);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->mParams.mViewKind, RenderObject_Viewport::kViewKind);
    EXPECT_EQ(view->mParams.mViewKind, 6);
    EXPECT_EQ(view->mParams.mViewport.mWidth, 0.2f);
    EXPECT_EQ(view->mParams.mViewport.mHeight, 1.5f);
    EXPECT_EQ(view->mParams.mViewport.mX, 0.75f);
    EXPECT_EQ(view->mParams.mViewport.mY, -0.25f);
    EXPECT_EQ(view->mParams.mViewport.mMinDepth, 0.0f);
    EXPECT_EQ(view->mParams.mViewport.mMaxDepth, 1.0f);
    EXPECT_EQ(view->mpSceneRecord, mpRecord);
    ASSERT_NE(view->mParams.mpCamera, nullptr);
    EXPECT_EQ(view->mParams.mpCamera->mpSourceCamera, camera);
    // Every other field as the frame's own views take it.
    const RenderViewParams defaults;
    EXPECT_EQ(view->mParams.mbCull, defaults.mbCull);
    EXPECT_EQ(view->mParams.mbEnabled, defaults.mbEnabled);
    EXPECT_EQ(view->mParams.mFlags, defaults.mFlags);
    EXPECT_EQ(view->mParams.mViewportInset, defaults.mViewportInset);
}

TEST_F(ViewportViewTest, WithoutTheCameraNoViewIsAddedAndTheLookUpIsTriedEveryFrame)
{
    RenderObject_Viewport* viewport = MakeViewport(scenetest::SceneHolder::AddAgent(mScene, "Screen"), "Late");
    EXPECT_EQ(viewport->AddView(*mpRecord), nullptr) << "no agent of the name";
    Agent* late = scenetest::SceneHolder::AddAgent(mScene, "Late");
    EXPECT_EQ(viewport->AddView(*mpRecord), nullptr) << "an agent without a camera";
    Camera* camera = GiveCamera(late);
    RenderView* view = viewport->AddView(*mpRecord);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->mParams.mpCamera->mpSourceCamera, camera);

    // A viewport of no scene adds nothing.
    RenderObject_Viewport orphan;
    orphan.SetCameraName(Symbol("Late"));
    EXPECT_EQ(orphan.AddView(*mpRecord), nullptr);
}

// Notes the kind and camera of each view the frame hands it.
struct ViewNotingObject : RenderObjectInterface
{
    explicit ViewNotingObject(Scene* scene) : RenderObjectInterface(scene, kCategoryMesh, 0) {}
    void Render(const RenderViewChain& views, uint64_t*, const RenderContext&) override
    {
        mViews.clear();
        views.ForEach([this](RenderView& view) { mViews.push_back(&view); });
        ClearRenderFlags();
    }
    std::vector<RenderView*> mViews;
};

class ViewportFrameTest : public ViewportViewTest
{
protected:
    void SetUp() override
    {
        ViewportViewTest::SetUp();
        ASSERT_FALSE(RenderFeatures::Exists());
        RenderFeatures::Create();
        Scene::SetLegacyChoreCameraLayers(true);
        GetRenderFrameBuildSettings() = RenderFrameBuildSettings();
        ResetCameraVelocityHistory();
        mScene->mbAfterEffectsEnabled = true;
        mScene->InsertIntoOpenScenes();
        mMainCamera.SetPositionAndTarget(Vector3(0, 1, -5), Vector3(0, 1, 5));
        mScene->FindOrCreateCameraLayer("viewport_view.scene", 0);
        mScene->ActivateCamera(&mMainCamera);
    }
    void TearDown() override
    {
        mObject.reset();
        while (GetRequestedFrameGraphCount() > 0)
            Build();
        ViewportViewTest::TearDown();
        GetRenderFrameBuildSettings() = RenderFrameBuildSettings();
        ResetCameraVelocityHistory();
        RenderFeatures::Destroy();
    }
    bool Build()
    {
        mFrames.push_back(
            std::make_unique<RenderFrameGraph>(mHeap, kFrame + static_cast<int32_t>(mFrames.size()), nullptr));
        const bool visible = BuildRenderFrame(*mFrames.back(), mTargets, mBuildHeap, 1.0f / 30.0f);
        mBuildHeap.Reset();
        return visible;
    }

    LinearHeap mBuildHeap{0x80000, -1, eMiscAlloc};
    std::vector<std::unique_ptr<RenderFrameGraph>> mFrames;
    Camera mMainCamera;
    std::unique_ptr<ViewNotingObject> mObject;
};

TEST_F(ViewportFrameTest, ViewportsOfShownAgentsAddTheirViewsInTheOrderTheyWereMade)
{
    Camera* first = GiveCamera(scenetest::SceneHolder::AddAgent(mScene, "CamA"));
    Camera* second = GiveCamera(scenetest::SceneHolder::AddAgent(mScene, "CamB"));
    ASSERT_TRUE(first != nullptr && second != nullptr);
    Agent* hiddenScreen = scenetest::SceneHolder::AddAgent(mScene, "Hidden");
    MakeViewport(scenetest::SceneHolder::AddAgent(mScene, "ScreenB"), "CamB");
    MakeViewport(hiddenScreen, "CamA");
    MakeViewport(scenetest::SceneHolder::AddAgent(mScene, "ScreenA"), "CamA");
    MakeViewport(scenetest::SceneHolder::AddAgent(mScene, "NoCamera"), "Nobody");
    hiddenScreen->SetHidden(true);
    mObject = std::make_unique<ViewNotingObject>(mScene);

    ASSERT_TRUE(Build());
    // The main view, then the viewports of shown agents that found their camera, as made.
    ASSERT_EQ(mObject->mViews.size(), 3u);
    // The viewports' views are views of the frame and of the scene's record, named after their camera.
    const RenderFrameGraph& graph = *mFrames.back();
    for (RenderView* view : {mObject->mViews[1], mObject->mViews[2]})
    {
        bool inFrame = false;
        for (const RenderView* v = graph.GetViews().mpHead; v != nullptr; v = v->mpNextInFrame)
            inFrame = inFrame || v == view;
        EXPECT_TRUE(inFrame);
        bool inRecord = false;
        for (const RenderView* v = view->mpSceneRecord->mSceneViews.mpHead; v != nullptr; v = v->mpNextInRecord)
            inRecord = inRecord || v == view;
        EXPECT_TRUE(inRecord);
    }
    EXPECT_STREQ(mObject->mViews[1]->mpName, "Viewport \"CamB\"");
    EXPECT_EQ(mObject->mViews[0]->mParams.mViewKind, 0);
    EXPECT_EQ(mObject->mViews[1]->mParams.mViewKind, 6);
    EXPECT_EQ(mObject->mViews[1]->mParams.mpCamera->mpSourceCamera, second);
    EXPECT_EQ(mObject->mViews[2]->mParams.mViewKind, 6);
    EXPECT_EQ(mObject->mViews[2]->mParams.mpCamera->mpSourceCamera, first);

    // Shown again, its view comes from the next frame on, in its place.
    hiddenScreen->SetHidden(false);
    ASSERT_TRUE(Build());
    ASSERT_EQ(mObject->mViews.size(), 4u);
    EXPECT_EQ(mObject->mViews[2]->mParams.mpCamera->mpSourceCamera, first);
    EXPECT_EQ(mObject->mViews[3]->mParams.mpCamera->mpSourceCamera, first);
    EXPECT_EQ(mObject->mViews[1]->mParams.mpCamera->mpSourceCamera, second);
}
TEST_F(ViewportFrameTest, EachViewLeavesOutWhatItsOwnCameraExcludes)
{
    Camera* watcher = GiveCamera(scenetest::SceneHolder::AddAgent(mScene, "Watcher"));
    ASSERT_NE(watcher, nullptr);
    MakeViewport(scenetest::SceneHolder::AddAgent(mScene, "Screen"), "Watcher");
    mObject = std::make_unique<ViewNotingObject>(mScene);
    mObject->mName = Symbol("Shy");
    Set<Symbol> shy;
    shy.insert(Symbol("Shy"));

    struct Case
    {
        const char* what;
        bool mainExcludes;
        bool viewportExcludes;
        std::vector<int32_t> kinds; // of the views the object is handed
    };
    const Case cases[] = {
        {"no camera excludes it", false, false, {0, 6}},
        {"the viewport's camera excludes it", false, true, {0}},
        {"the scene's camera excludes it", true, false, {6}},
    };
    for (const Case& c : cases)
    {
        mMainCamera.SetExcludedAgents(c.mainExcludes ? shy : Set<Symbol>());
        watcher->SetExcludedAgents(c.viewportExcludes ? shy : Set<Symbol>());
        mObject->mViews.clear();
        ASSERT_TRUE(Build()) << c.what;
        std::vector<int32_t> kinds;
        for (RenderView* view : mObject->mViews)
            kinds.push_back(view->mParams.mViewKind);
        EXPECT_EQ(kinds, c.kinds) << c.what;
    }
}
} // namespace
