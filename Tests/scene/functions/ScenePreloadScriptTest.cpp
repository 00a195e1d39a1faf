// The script function that preloads a scene's preload data ahead of time: queued for a named scene
// (and run once the scene and its data have loaded), at once for a scene object or when blocking,
// with the 1-based index handed on as the preload batch.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../SceneTestSupport.h"
#include "resources/HandleObjectInfo.h"
#include "resources/ObjCacheMgr.h"
#include "resources/preload/PreloadPackage.h"
#include "scene/ScenePreload.h"
#include "script/host/ScriptManager.h"

namespace
{
class ScenePreloadScriptTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        BootScripting(false, false);
        auto* scene = new Scene();
        scene->SetName("preload_street.scene");
        Cache("preload_street.scene", scene, GetMetaClassDescription<Scene>());
        auto* listed = static_cast<PropertySet*>(GetMetaClassDescription<PropertySet>()->New());
        Cache("preload_listed.prop", listed, GetMetaClassDescription<PropertySet>());
        auto* data = new PreloadPackage::RuntimeDataScene();
        PreloadPackage::ResourceKey key;
        key.mResourceName = Symbol("preload_listed.prop");
        key.mMetaClassDescriptionCrc = GetMetaClassDescription<PropertySet>()->mHash;
        data->mResources.Push(key);
        Cache("preload_street.scene.preloadpackagerts", data,
              GetMetaClassDescription<PreloadPackage::RuntimeDataScene>());
        mpListed = ObjCacheMgr::Get()->Find(scenetest::LocatorAddress("preload_listed.prop")).GetHandleObjectInfo();
    }
    void TearDown() override
    {
        for (const ResourceAddress& address : mAddresses)
            ObjCacheMgr::Get()->DropObjectByAddress(address);
        ShutdownScripting();
    }
    void Cache(const char* name, void* object, MetaClassDescription* type)
    {
        ObjCacheMgr::Get()->AddObject(scenetest::LocatorAddress(name), object, type);
        mAddresses.push_back(scenetest::LocatorAddress(name));
    }
    // The preload batch the listed resource was asked for by the call, relative to what a first
    // preload at index 1 asks.
    int32_t BatchAfter(const char* call)
    {
        mpListed->mPreloadBatch = -1000;
        mpListed->mLastTouchedFrame = -7;
        ScriptManager::ExecuteForResults(call);
        return mpListed->mLastTouchedFrame == -7 ? -1000 : mpListed->mPreloadBatch;
    }

    std::vector<ResourceAddress> mAddresses;
    HandleObjectInfo* mpListed = nullptr;
};

TEST_F(ScenePreloadScriptTest, EveryKindOfSceneArgumentPreloadsItsDataWithItsIndex)
{
    const int32_t base = BatchAfter("ScenePreload('preload_street')");
    ASSERT_NE(base, -1000) << "the listed resource was not preloaded";
    struct Case
    {
        const char* call;
        int32_t batchOffset; // -1: nothing preloaded
    };
    const Case cases[] = {
        {"ScenePreload('preload_street.scene', 5)", 0},
        {"ScenePreload('preload_street', 5, 3)", 2},
        {"ScenePreload(StringToSymbol('preload_street.scene'), 0, 4)", 3},
        {"ScenePreload('preload_street', 5, 3, true)", 2},
        {"ScenePreload('preload_street', 0, 2, false)", 1},
        {"ScenePreload('preload_absent', 0, 2, true)", -1},
        {"ScenePreload(nil, 0, 2)", -1},
        {"ScenePreload()", -1},
    };
    for (const Case& c : cases)
    {
        const int32_t batch = BatchAfter(c.call);
        if (c.batchOffset < 0)
            EXPECT_EQ(batch, -1000) << c.call;
        else
            EXPECT_EQ(batch, base + c.batchOffset) << c.call;
    }
}

TEST_F(ScenePreloadScriptTest, PreloadDataIsNamedAfterTheSceneAndNeededForAPreload)
{
    EXPECT_EQ(GetScenePreloadDataName(Symbol("street.scene")), Symbol("street.scene.preloadpackagerts"));
    Scene bare;
    bare.SetName("preload_bare.scene");
    EXPECT_EQ(bare.GetPreloadData().GetObjectName(), Symbol("preload_bare.scene.preloadpackagerts"));
    EXPECT_FALSE(PreloadSceneRuntimeData(&bare, 0.0f, 1, true));
    EXPECT_FALSE(PreloadSceneRuntimeData(nullptr, 0.0f, 1, true));
    Scene* street =
        static_cast<Scene*>(ObjCacheMgr::Get()->Find(scenetest::LocatorAddress("preload_street.scene")).GetObject());
    ASSERT_NE(street, nullptr);
    EXPECT_TRUE(PreloadSceneRuntimeData(street, 0.0f, 1, true));
}
} // namespace
