// A render texture's camera rendered for the frame: the scene item it draws (its own or the one
// named), the camera found by agent name and kept until a name changes, the targets' size by
// resolution class, one render per frame, the view's targets and clears, the view drawn only once a
// material asks for the target, the end of frame, and the frame build walking the scenes' records.

#include "render/frame/FrameGraphFixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "../SceneTestSupport.h"
#include "render/RenderDefaultRecords.h"
#include "render/config/RenderFeatures.h"
#include "render/d3d11/RenderTargetUsage.h"
#include "render/frame/RenderGraphRecords.h"
#include "scene/camera/Camera.h"
#include "scene/render/RenderFrameBuild.h"
#include "scene/render/RenderTexture.h"
#include "scene/render/RenderTextureCameras.h"

namespace render_texture_camera_test
{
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

class RenderTextureCameraTest : public FrameGraphFixture
{
protected:
    void SetUp() override
    {
        FrameGraphFixture::SetUp();
        mScene = mScenes.Make("monitor_room.scene");
        mOther = mScenes.Make("lab.scene");
        mpCamera = GiveCamera(scenetest::SceneHolder::AddAgent(mScene, "Watcher"));
        mpLabCamera = GiveCamera(scenetest::SceneHolder::AddAgent(mOther, "LabCam"));
        ASSERT_TRUE(mpCamera != nullptr && mpLabCamera != nullptr);
        MakeItems();
    }
    void TearDown() override
    {
        mTextures.clear();
        mScenes = scenetest::SceneHolder();
        FrameGraphFixture::TearDown();
    }
    void MakeItems()
    {
        RenderSceneItem::Request request;
        ASSERT_TRUE(mItems[0].Init(mBuildHeap, mGraph, *mScene, request));
        ASSERT_TRUE(mItems[1].Init(mBuildHeap, mGraph, *mOther, request));
    }
    RenderTextureFrame Frame(int32_t quality = 0)
    {
        RenderTextureFrame frame;
        frame.mpGraph = &mGraph;
        frame.mpTargets = &mTargets;
        frame.mpHeap = &mBuildHeap;
        frame.mpItems = mItems;
        frame.mItemCount = 2;
        frame.mQualityLevel = quality;
        return frame;
    }
    RenderTexture* MakeTexture(const char* camera, const char* scene = "")
    {
        mTextures.push_back(std::make_unique<RenderTexture>(mScene));
        RenderTexture* texture = mTextures.back().get();
        texture->SetCameraName(Symbol(camera));
        texture->SetSceneName(Symbol(scene));
        return texture;
    }
    int32_t CountViews() const
    {
        int32_t count = 0;
        for (const RenderView* view = mGraph.GetViews().mpHead; view != nullptr; view = view->mpNextInFrame)
            ++count;
        return count;
    }

    LinearHeap mBuildHeap{0x10000, -1, eMiscAlloc};
    scenetest::SceneHolder mScenes;
    Scene* mScene = nullptr;
    Scene* mOther = nullptr;
    Camera* mpCamera = nullptr;
    Camera* mpLabCamera = nullptr;
    RenderSceneItem mItems[2];
    std::vector<std::unique_ptr<RenderTexture>> mTextures;
};

TEST_F(RenderTextureCameraTest, TheTargetsTakeTheResolutionsShareOfTheRenderViewNeverBelow16)
{
    const struct
    {
        int32_t mViewWidth, mViewHeight, mResolution, mWidth, mHeight;
    } cases[] = {
        {1920, 1080, RenderTexture::kResolutionSmall, 480, 270},
        {1920, 1080, RenderTexture::kResolutionMedium, 960, 540},
        {1920, 1080, RenderTexture::kResolutionDefault, 1920, 1080},
        {40, 40, RenderTexture::kResolutionSmall, 16, 16},
        {40, 40, RenderTexture::kResolutionMedium, 20, 20},
        {70, 10, RenderTexture::kResolutionDefault, 70, 16},
        // An unknown class renders at full size.
        {640, 360, 7, 640, 360},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.mViewWidth) + " x " + std::to_string(c.mViewHeight) + " class " +
                     std::to_string(c.mResolution));
        RenderDevice::SetRenderViewSize(c.mViewWidth, c.mViewHeight);
        RenderTexture* texture = MakeTexture("Watcher");
        texture->SetResolution(c.mResolution);
        ASSERT_TRUE(texture->Render(Frame(), 0));
        RenderTargetDesc color;
        ASSERT_TRUE(mTargets.GetTargetDesc(texture->mTargetID, color));
        EXPECT_EQ(color.mWidth, c.mWidth);
        EXPECT_EQ(color.mHeight, c.mHeight);
        ASSERT_NE(texture->mpView, nullptr);
        const RenderPass* pass = texture->mpView->GetPass(3);
        ASSERT_NE(pass, nullptr);
        RenderTargetDesc depth;
        ASSERT_TRUE(mTargets.GetTargetDesc(pass->mParams.mTargets.mDepth.mID, depth));
        EXPECT_EQ(depth.mWidth, c.mWidth);
        EXPECT_EQ(depth.mHeight, c.mHeight);
        EXPECT_EQ(texture->mpView->mParams.mpCamera->mTargetWidth, c.mWidth);
        EXPECT_EQ(texture->mpView->mParams.mpCamera->mTargetHeight, c.mHeight);
    }
}

TEST_F(RenderTextureCameraTest, TheViewDrawsTheCameraIntoAColourAndADepthTargetClearedWithTheClearColour)
{
    const Color clear{0.25f, 0.5f, 0.75f, 1.0f};
    const struct
    {
        int32_t mQuality;
        int32_t mUsage;
    } cases[] = {{0, eRenderTargetUsage_sRGBA8},
                 {3, eRenderTargetUsage_sRGBA8},
                 {1, eRenderTargetUsage_sRGB565},
                 {2, eRenderTargetUsage_sRGB565}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mQuality);
        RenderTexture* texture = MakeTexture("Watcher");
        texture->SetClearColor(clear);
        ASSERT_TRUE(texture->Render(Frame(c.mQuality), 0));
        const RenderFrameTargets::Node* color = mTargets.FindTarget(texture->mTargetID);
        ASSERT_NE(color, nullptr);
        EXPECT_STREQ(color->mpName, "RenderTexture");
        EXPECT_EQ(color->mDesc.mUsage, c.mUsage);
        EXPECT_EQ(color->mDesc.mClearColor[1], 0.5f);
        RenderView* view = texture->mpView;
        ASSERT_NE(view, nullptr);
        EXPECT_STREQ(view->mpName, "\"Watcher\" RenderTexture View");
        EXPECT_EQ(view->mpSceneRecord, mItems[0].mpSceneRecord);
        EXPECT_EQ(view->mParams.mpCamera->mpSourceCamera, mpCamera);
        const RenderPass* first = view->GetPass(3);
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(first->mParams.mTargets.mColor[0].mID, texture->mTargetID);
        const RenderFrameTargets::Node* depth = mTargets.FindTarget(first->mParams.mTargets.mDepth.mID);
        ASSERT_NE(depth, nullptr);
        EXPECT_EQ(depth->mDesc.mUsage, eRenderTargetUsage_WriteOnlyDepthStencil);
        EXPECT_EQ(first->mParams.mbClearColor, 1);
        EXPECT_EQ(first->mParams.mbClearDepth, 1);
        EXPECT_EQ(first->mParams.mClearColor[2], 0.75f);
        EXPECT_EQ(view->GetPass(5)->mParams.mTargets.mColor[0].mID, texture->mTargetID);
        EXPECT_EQ(first->mParams.mbBackBuffer, 0);
    }
}

TEST_F(RenderTextureCameraTest, TwoRendersInOneFrameRenderOnceAndTheViewRunsOnlyOnceItsTargetIsAskedFor)
{
    RenderTexture* texture = MakeTexture("Watcher");
    const int32_t viewsBefore = CountViews();
    ASSERT_TRUE(texture->Render(Frame(), 0));
    const int32_t target = texture->mTargetID;
    RenderView* view = texture->mpView;
    const int32_t nextTarget = mTargets.GetNextID();
    EXPECT_TRUE(texture->Render(Frame(), 0));
    EXPECT_EQ(texture->mTargetID, target);
    EXPECT_EQ(texture->mpView, view);
    EXPECT_EQ(mTargets.GetNextID(), nextTarget) << "no second pair of targets";
    EXPECT_EQ(CountViews(), viewsBefore + 1);

    EXPECT_EQ(view->mParams.mbEnabled, 0);
    EXPECT_EQ(texture->GetTargetID(), target);
    EXPECT_EQ(view->mParams.mbEnabled, 1);

    // The end of the frame forgets both, and the camera keeps its matrices as the previous frame's.
    mpCamera->SetPositionAndTarget(Vector3(1, 2, 3), Vector3(1, 2, 10));
    const Matrix4 world = mpCamera->mWorldMatrix;
    texture->EndFrame();
    EXPECT_EQ(texture->mTargetID, -1);
    EXPECT_EQ(texture->mpView, nullptr);
    EXPECT_EQ(texture->GetTargetID(), -1);
    EXPECT_EQ(std::memcmp(&mpCamera->mPrevWorldMatrix, &world, sizeof(Matrix4)), 0);
    // The next frame renders again.
    EXPECT_TRUE(texture->Render(Frame(), 0));
    EXPECT_NE(texture->mTargetID, -1);
    EXPECT_NE(texture->mTargetID, target);
}

TEST_F(RenderTextureCameraTest, RenamingTheCameraAgentDropsTheCameraAndTheNextFrameFindsTheNewOne)
{
    RenderTexture* texture = MakeTexture("Watcher");
    ASSERT_TRUE(texture->Render(Frame(), 0));
    EXPECT_EQ(texture->mpCamera.Get(), mpCamera);
    Camera* second = GiveCamera(scenetest::SceneHolder::AddAgent(mScene, "Second"));
    ASSERT_NE(second, nullptr);
    texture->SetCameraName(Symbol("Watcher"));
    EXPECT_EQ(texture->mpCamera.Get(), mpCamera) << "the same name keeps the camera";
    texture->SetCameraName(Symbol("Second"));
    EXPECT_EQ(texture->mpCamera.Get(), nullptr);
    texture->EndFrame();
    ASSERT_TRUE(texture->Render(Frame(), 0));
    EXPECT_EQ(texture->mpCamera.Get(), second);
    EXPECT_EQ(texture->mpView->mParams.mpCamera->mpSourceCamera, second);
    EXPECT_STREQ(texture->mpView->mpName, "\"Second\" RenderTexture View");
}

TEST_F(RenderTextureCameraTest, ANamedSceneIsDrawnThroughItsOwnItemAndMissingPiecesRenderNothing)
{
    RenderTexture* lab = MakeTexture("LabCam", "lab.scene");
    ASSERT_TRUE(lab->Render(Frame(), 0));
    EXPECT_EQ(lab->mpView->mpSceneRecord, mItems[1].mpSceneRecord);
    EXPECT_EQ(lab->mpCamera.Get(), mpLabCamera);

    const int32_t views = CountViews();
    const int32_t nextTarget = mTargets.GetNextID();
    const struct
    {
        const char* mCamera;
        const char* mScene;
        int32_t mOwnItem;
    } missing[] = {
        {"LabCam", "", 0},               // the agent is in another scene
        {"Watcher", "nowhere.scene", 0}, // no such scene in the frame
        {"Nobody", "", 0},               // no such agent
        {"Watcher", "", 5},              // the own item is not in the frame
    };
    for (const auto& c : missing)
    {
        SCOPED_TRACE(std::string(c.mCamera) + " in '" + c.mScene + "'");
        RenderTexture* texture = MakeTexture(c.mCamera, c.mScene);
        EXPECT_FALSE(texture->Render(Frame(), c.mOwnItem));
        EXPECT_EQ(texture->mTargetID, -1);
        EXPECT_EQ(texture->GetTargetID(), -1);
        EXPECT_EQ(texture->mpView, nullptr);
    }
    // An agent without a camera finds none either.
    scenetest::SceneHolder::AddAgent(mScene, "Lamp");
    EXPECT_FALSE(MakeTexture("Lamp")->Render(Frame(), 0));
    EXPECT_EQ(CountViews(), views);
    EXPECT_EQ(mTargets.GetNextID(), nextTarget);
}

TEST_F(RenderTextureCameraTest, TheWalkRendersEveryTextureOfTheItemsScene)
{
    MakeTexture("Watcher");
    MakeTexture("Nobody");
    MakeTexture("LabCam", "lab.scene");
    EXPECT_EQ(RenderTextureCameras(Frame(), 0), 2);
    EXPECT_EQ(RenderTextureCameras(Frame(), 1), 0) << "the lab has no render textures of its own";
    EXPECT_EQ(RenderTextureCameras(Frame(), 2), 0);
    // The views joined the items' objects' view chains: the scene's objects draw into them.
    EXPECT_NE(mTextures[0]->mpView, nullptr);
    EXPECT_EQ(mTextures[1]->mpView, nullptr);
    EXPECT_NE(mTextures[2]->mpView, nullptr);
}

// Notes the views the frame hands it.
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

class RenderTextureFrameTest : public RenderTextureCameraTest
{
protected:
    void SetUp() override
    {
        RenderTextureCameraTest::SetUp();
        ASSERT_FALSE(RenderFeatures::Exists());
        RenderFeatures::Create();
        Scene::SetLegacyChoreCameraLayers(true);
        GetRenderFrameBuildSettings() = RenderFrameBuildSettings();
        ResetCameraVelocityHistory();
        mScene->InsertIntoOpenScenes();
        mMainCamera.SetPositionAndTarget(Vector3(0, 1, -5), Vector3(0, 1, 5));
        mScene->FindOrCreateCameraLayer("monitor_room.scene", 0);
        mScene->ActivateCamera(&mMainCamera);
    }
    void TearDown() override
    {
        mObject.reset();
        while (GetRequestedFrameGraphCount() > 0)
            Build();
        RenderTextureCameraTest::TearDown();
        GetRenderFrameBuildSettings() = RenderFrameBuildSettings();
        ResetCameraVelocityHistory();
        RenderFeatures::Destroy();
    }
    bool Build()
    {
        mFrames.push_back(
            std::make_unique<RenderFrameGraph>(mHeap, kFrame + static_cast<int32_t>(mFrames.size()), nullptr));
        const bool visible = BuildRenderFrame(*mFrames.back(), mTargets, mFrameHeap, 1.0f / 30.0f);
        mFrameHeap.Reset();
        return visible;
    }

    LinearHeap mFrameHeap{0x80000, -1, eMiscAlloc};
    std::vector<std::unique_ptr<RenderFrameGraph>> mFrames;
    Camera mMainCamera;
    std::unique_ptr<ViewNotingObject> mObject;
};

TEST_F(RenderTextureFrameTest, TheFrameDrawsEachRenderTextureBeforeTheScenesOwnViewsUntilTheSceneEndsItsFrame)
{
    RenderTexture* texture = MakeTexture("Watcher");
    mObject = std::make_unique<ViewNotingObject>(mScene);
    ASSERT_TRUE(Build());
    ASSERT_NE(texture->mTargetID, -1);
    ASSERT_NE(texture->mpView, nullptr);
    // The scene's objects draw into the texture's view, which comes before the main view.
    ASSERT_EQ(mObject->mViews.size(), 2u);
    EXPECT_EQ(mObject->mViews[0], texture->mpView);
    EXPECT_STREQ(mObject->mViews[0]->mpName, "\"Watcher\" RenderTexture View");
    bool textureViewFirst = false;
    for (const RenderView* v = mFrames.back()->GetViews().mpHead; v != nullptr; v = v->mpNextInFrame)
    {
        if (v == texture->mpView)
            textureViewFirst = true;
        if (v == mObject->mViews[1])
            break;
    }
    EXPECT_TRUE(textureViewFirst);

    mScene->EndRenderFrame();
    EXPECT_EQ(texture->mTargetID, -1);
    EXPECT_EQ(texture->mpView, nullptr);
}
} // namespace render_texture_camera_test
