// Render textures of material instances: which key values make the record, what each key changes in
// it, its place in its scene's list, and that the instance's teardown destroys it.

#include "../scene/SceneTestSupport.h"
#include "QXMaterialInstanceFixture.h"
#include "core/math/Color.h"
#include "meta/EnumWrapperTables.h"
#include "scene/camera/Camera.h"
#include "scene/render/RenderTexture.h"

namespace
{
using matinsttest::MaterialInstanceTest;

EnumRenderTextureResolution Resolution(int32_t value)
{
    EnumRenderTextureResolution resolution;
    resolution.mVal = value;
    return resolution;
}

class RenderTextureTest : public MaterialInstanceTest
{
protected:
    void SetUp() override
    {
        MaterialInstanceTest::SetUp();
        mOwner.mpScene = mScenes.Make("render_texture.scene");
        mInstance.mLegacyRenderTextureProperty = Symbol("monitor");
        ASSERT_TRUE(SetUpStandard());
        mOwner.mRenderDirty = 0;
    }
    void TearDown() override
    {
        MaterialInstanceTest::TearDown();
        mOwner.mpScene = nullptr; // the owner never entered the scene's list
        mScenes = scenetest::SceneHolder();
    }

    int32_t CountInScene() const
    {
        int32_t count = 0;
        for (RenderTexture* texture = RenderTexture::GetFirst(mOwner.mpScene); texture != nullptr;
             texture = RenderTexture::GetNext(texture))
            ++count;
        return count;
    }

    scenetest::SceneHolder mScenes;
};

TEST_F(RenderTextureTest, OnlyAValueOtherThanTheDefaultMakesTheRecord)
{
    struct Case
    {
        const char* name;
        void (*set)(const Handle<PropertySet>&);
        bool creates;
    };
    const Case cases[] = {
        {"resolution 3",
         [](const Handle<PropertySet>& props) { SetKey(props, "monitor - Render Resolution", Resolution(3)); }, false},
        {"clear colour (0, 0, 0, 1)",
         [](const Handle<PropertySet>& props) {
             SetKey(props, "monitor - Render Clear Color", Color{0.0f, 0.0f, 0.0f, 1.0f});
         },
         false},
        {"empty scene", [](const Handle<PropertySet>& props) { SetKey(props, "monitor - Render Scene", Symbol()); },
         false},
        {"empty camera", [](const Handle<PropertySet>& props) { SetKey(props, "monitor - Render Camera", Symbol()); },
         false},
        {"resolution 1",
         [](const Handle<PropertySet>& props) { SetKey(props, "monitor - Render Resolution", Resolution(1)); }, true},
        {"clear colour (0, 0, 0, 0.5)",
         [](const Handle<PropertySet>& props) {
             SetKey(props, "monitor - Render Clear Color", Color{0.0f, 0.0f, 0.0f, 0.5f});
         },
         true},
        {"a scene", [](const Handle<PropertySet>& props) { SetKey(props, "monitor - Render Scene", Symbol("lab")); },
         true},
        {"a camera", [](const Handle<PropertySet>& props) { SetKey(props, "monitor - Render Camera", Symbol("cam")); },
         true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Handle<PropertySet> props = MakeSet((std::string(c.name) + ".prop").c_str());
        QXMaterialInstance instance;
        instance.mpOwner = &mOwner;
        instance.mhOwnerProps = props;
        instance.mLegacyRenderTextureProperty = Symbol("monitor");
        instance.mhMaterial = mMaterial;
        ASSERT_TRUE(instance.Setup({}, {}));
        mOwner.mRenderDirty = 0;
        c.set(props);
        EXPECT_EQ(instance.mpRenderTexture != nullptr, c.creates);
        EXPECT_EQ(mOwner.mRenderDirty, c.creates ? 4u : 0u);
        EXPECT_EQ(CountInScene(), c.creates ? 1 : 0);
    }
}

TEST_F(RenderTextureTest, ANewRecordHasTheDefaultsAndTakesLaterValues)
{
    SetKey(mOwnerProps, "monitor - Render Resolution", Resolution(1));
    RenderTexture* texture = mInstance.mpRenderTexture;
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->mResolution.mVal, 1);
    EXPECT_EQ(texture->mClearColor.a, 1.0f);
    EXPECT_EQ(texture->mpScene.Get(), mOwner.mpScene);
    EXPECT_EQ(texture->mTargetID, -1);
    EXPECT_EQ(texture->GetTargetID(), -1);

    // Values that would not create the record still reach it, and it stays.
    mOwner.mRenderDirty = 0;
    SetKey(mOwnerProps, "monitor - Render Resolution", Resolution(3));
    SetKey(mOwnerProps, "monitor - Render Clear Color", Color{0.0f, 0.0f, 0.0f, 1.0f});
    SetKey(mOwnerProps, "monitor - Render Clear Color", Color{0.0f, 0.0f, 0.0f, 0.5f});
    EXPECT_EQ(mInstance.mpRenderTexture, texture);
    EXPECT_EQ(texture->mResolution.mVal, 3);
    EXPECT_EQ(texture->mClearColor.a, 0.5f);
    EXPECT_EQ(mOwner.mRenderDirty, 0u);
    EXPECT_EQ(CountInScene(), 1);
}

TEST_F(RenderTextureTest, ANewSceneOrCameraNameDropsTheResolvedCamera)
{
    SetKey(mOwnerProps, "monitor - Render Camera", Symbol("cam"));
    RenderTexture* texture = mInstance.mpRenderTexture;
    ASSERT_NE(texture, nullptr);
    Camera camera;
    for (const char* key : {"monitor - Render Camera", "monitor - Render Scene"})
    {
        SCOPED_TRACE(key);
        texture->mpCamera = &camera;
        SetKey(mOwnerProps, key, Symbol(key == std::string("monitor - Render Camera") ? "cam" : "")); // unchanged
        EXPECT_EQ(texture->mpCamera.Get(), &camera);
        SetKey(mOwnerProps, key, Symbol("other"));
        EXPECT_EQ(texture->mpCamera.Get(), nullptr);
    }
    EXPECT_EQ(texture->mCameraAgentName, Symbol("other"));
    EXPECT_EQ(texture->mSceneName, Symbol("other"));
}

TEST_F(RenderTextureTest, WithoutALegacyPrefixTheMaterialNameIsThePrefix)
{
    QXMaterialInstance instance;
    instance.mpOwner = &mOwner;
    instance.mhOwnerProps = mOwnerProps;
    instance.mBaseMaterialName = Symbol("screen");
    instance.mhMaterial = mMaterial;
    ASSERT_TRUE(instance.Setup({}, {}));
    SetKey(mOwnerProps, "screen - Render Camera", Symbol("cam"));
    EXPECT_NE(instance.mpRenderTexture, nullptr);
}

TEST_F(RenderTextureTest, TeardownDestroysTheRecordAndItLeavesTheScene)
{
    SetKey(mOwnerProps, "monitor - Render Scene", Symbol("lab"));
    ASSERT_EQ(CountInScene(), 1);
    mInstance.Teardown();
    EXPECT_EQ(mInstance.mpRenderTexture, nullptr);
    EXPECT_EQ(CountInScene(), 0);
}
} // namespace
