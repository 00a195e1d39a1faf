// The scene's render objects, dirty marking, lights, light groups and shadow layers.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "../SceneTestSupport.h"
#include "scene/render/SceneRenderRecords.h"
#include "scene/render/SceneTextHooks.h"
#include "support/SceneTestMesh.h"

namespace
{
struct NamedRenderObject : RenderObjectInterface
{
    explicit NamedRenderObject(char name) : mName(name) {}
    char mName;
};

std::string Order(Scene& scene)
{
    std::string order;
    for (RenderObjectInterface* object = scene.GetRenderObjects().GetHead(); object;
         object = LinkedList<RenderObjectInterface>::Next(object))
        order += static_cast<NamedRenderObject*>(object)->mName;
    return order;
}

TEST(SceneRenderObjectsTest, ModesOrderTheListAroundTheMark)
{
    Scene scene;
    NamedRenderObject a('A'), b('B'), c('C'), d('D'), e('E'), f('F');
    scene.mbShadowLayersDirty = false;
    scene.AddRenderObject(&a, 0);
    EXPECT_TRUE(scene.mbShadowLayersDirty);
    scene.AddRenderObject(&b, 0);
    scene.AddRenderObject(&c, 2);
    scene.AddRenderObject(&d, 2);
    scene.AddRenderObject(&e, 1);
    EXPECT_EQ(Order(scene), "DCEAB");

    // Removing the mark moves it to its successor: a mode-1 object goes before B then.
    scene.RemoveRenderObject(&a);
    scene.AddRenderObject(&f, 1);
    EXPECT_EQ(Order(scene), "DCEFB");
    scene.RemoveRenderObject(&b);
    scene.AddRenderObject(&a, 1); // no mark: at the tail
    EXPECT_EQ(Order(scene), "DCEFA");
    for (NamedRenderObject* object : {&a, &c, &d, &e, &f})
        scene.RemoveRenderObject(object);
    EXPECT_EQ(scene.GetRenderObjects().GetCount(), 0);
}

TEST(SceneRenderObjectsTest, DirtyBitsReachEachObjectOncePerFrame)
{
    Scene scene;
    NamedRenderObject a('A'), b('B');
    scene.AddRenderObject(&a, 0);
    scene.AddRenderObject(&b, 2);
    // As after a first draw: nothing dirty yet.
    a.ClearRenderFlags();
    b.ClearRenderFlags();
    struct Step
    {
        uint32_t mask;
        bool endFrameFirst;
        uint32_t expectedDirty;
        int32_t expectedChanges;
    };
    const Step steps[] = {
        {0x1, false, 0x1, 1},   {0x1, false, 0x1, 1}, {0x21, false, 0x21, 2},
        {0x20, false, 0x21, 2}, {0x1, true, 0x21, 3}, {0x88, false, 0xA9, 4},
    };
    for (const Step& step : steps)
    {
        if (step.endFrameFirst)
            scene.EndRenderFrame();
        scene.MarkRenderObjectsDirty(step.mask);
        for (NamedRenderObject* object : {&a, &b})
        {
            EXPECT_EQ(object->mRenderDirty, step.expectedDirty) << step.mask;
            EXPECT_EQ(object->mChangeCount, step.expectedChanges) << step.mask;
        }
    }
    scene.CountRenderObjectKind(1, true);
    EXPECT_TRUE(scene.HasRenderObjectKind(1));
    EXPECT_FALSE(scene.HasRenderObjectKind(0));
    scene.CountRenderObjectKind(1, false);
    EXPECT_FALSE(scene.HasRenderObjectKind(1));
    scene.RemoveRenderObject(&a);
    scene.RemoveRenderObject(&b);
}

// Groups with distinct sets of shadow casters get distinct layers; seven layers give four single
// bits and three counted masks above them. A group without casters, or with casters but nobody to
// receive their shadows, needs no layer.
TEST(SceneRenderObjectsTest, ShadowLayersShareEqualLightSetsAndMaskWithAtMostSixBits)
{
    Scene scene;
    RenderObject_Mesh receiver;
    std::vector<std::unique_ptr<LightInstance>> lights;
    for (int i = 0; i < 8; ++i)
    {
        lights.push_back(std::make_unique<LightInstance>());
        lights.back()->mLightType.mLightType = LightType::eDirectionalShadows;
        scene.AddLight(lights.back().get());
    }
    std::vector<LightGroup*> groups;
    for (int i = 0; i < 7; ++i)
    {
        LightGroup* group = scene.FindLightGroup(Symbol(("group" + std::to_string(i)).c_str()), true);
        group->AddLight(lights[i].get());
        group->AddLight(lights[7].get());
        group->AddMesh(LightGroup::eMeshRole_ShadowReceiver, &receiver);
        lights[i]->mGroups.insert(group->mName);
        lights[7]->mGroups.insert(group->mName); // the shared light is in every group
        groups.push_back(group);
    }
    LightGroup* same = scene.FindLightGroup(Symbol("same"), true);
    same->AddLight(lights[7].get());
    same->AddLight(lights[2].get());
    same->AddMesh(LightGroup::eMeshRole_ShadowReceiver, &receiver);
    LightGroup* dark = scene.FindLightGroup(Symbol("dark"), true);
    LightGroup* unseen = scene.FindLightGroup(Symbol("unseen"), true);
    unseen->AddLight(lights[0].get());
    EXPECT_EQ(scene.FindLightGroup(Symbol("GROUP0"), false), groups[0]);
    EXPECT_EQ(scene.FindLightGroup(Symbol("missing"), false), nullptr);

    ASSERT_TRUE(scene.UpdateShadowLayers());
    EXPECT_EQ(scene.GetShadowLayers().size(), 7u);
    EXPECT_EQ(scene.miShadowLayerSingleBits, 4);
    const uint32_t expected[] = {1, 2, 4, 8, 16, 32, 48};
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(groups[i]->mShadowLayerBits, expected[i]) << i;
    EXPECT_EQ(same->mShadowLayerIndex, 2);
    EXPECT_EQ(same->mShadowLayerBits, 4u);
    for (LightGroup* none : {dark, unseen})
    {
        EXPECT_EQ(none->mShadowLayerIndex, -1);
        EXPECT_EQ(none->mShadowLayerBits, 0u);
    }
    EXPECT_FALSE(scene.mbShadowLayersDirty);

    // Removing a light takes it out of its groups and the layers, and the layers go stale.
    scene.RemoveLight(lights[7].get());
    EXPECT_TRUE(scene.mbShadowLayersDirty);
    EXPECT_FALSE(groups[0]->ContainsLight(lights[7].get()));
    for (const ShadowLayer& layer : scene.GetShadowLayers())
        EXPECT_EQ(layer.mLights.count(Ptr<LightInstance>(lights[7].get())), 0u);
    for (int i = 0; i < 7; ++i)
        scene.RemoveLight(lights[i].get());
}

TEST(SceneRenderObjectsTest, SingleBitLayersShrinkAsLayersGrow)
{
    struct Case
    {
        int layers;
        int32_t singleBits;
    };
    const Case cases[] = {{0, 6}, {6, 6}, {7, 4}, {8, 3}, {10, 3}, {11, 2}, {18, 1}, {62, 0}, {63, 0}};
    for (const Case& c : cases)
    {
        Scene scene;
        RenderObject_Mesh receiver;
        std::vector<std::unique_ptr<LightInstance>> lights;
        for (int i = 0; i < c.layers; ++i)
        {
            lights.push_back(std::make_unique<LightInstance>());
            lights.back()->mLightType.mLightType = LightType::ePointShadows;
            LightGroup* group = scene.FindLightGroup(Symbol(("g" + std::to_string(i)).c_str()), true);
            group->AddLight(lights.back().get());
            group->AddMesh(LightGroup::eMeshRole_ShadowReceiver, &receiver);
        }
        EXPECT_EQ(scene.UpdateShadowLayers(), c.layers > 0);
        EXPECT_EQ(scene.miShadowLayerSingleBits, c.singleBits) << c.layers;
        EXPECT_EQ(scene.GetShadowLayers().size(), static_cast<size_t>(c.layers));
    }
}
} // namespace

// The changes that reach every open scene at once: render flags (each scene once per frame per
// bit), light invalidations, and the text layouts of every agent that has a text object.
TEST(SceneRenderObjectsTest, ChangesForEveryOpenSceneReachOnlyOpenScenes)
{
    scenetest::SceneHolder scenes;
    Scene* first = scenes.Make("RenderAllFirst");
    Scene* second = scenes.Make("RenderAllSecond");
    Scene* closed = scenes.Make("RenderAllClosed");
    first->InsertIntoOpenScenes();
    second->InsertIntoOpenScenes();
    RenderObjectInterface objects[3];
    LightInstance lights[3];
    Scene* owners[3] = {first, second, closed};
    for (int i = 0; i < 3; ++i)
    {
        // Invalidating recomputes the final colour: a changed intensity shows which lights were.
        lights[i].mIntensity = 0.5f;
        objects[i].ClearRenderFlags(); // as after a first draw
        owners[i]->AddRenderObject(&objects[i], 0);
        owners[i]->AddLight(&lights[i]);
    }

    second->MarkRenderObjectsDirty(0x2);
    Scene::AddRenderFlagsToAll(0x2 | 0x8);
    Scene::AddRenderFlagsToAll(0x8);
    EXPECT_EQ(objects[0].mRenderDirty, 0xAu);
    EXPECT_EQ(objects[0].mChangeCount, 1);
    EXPECT_EQ(objects[1].mRenderDirty, 0xAu);
    EXPECT_EQ(objects[1].mChangeCount, 2);
    EXPECT_EQ(objects[2].mRenderDirty, 0u);
    EXPECT_EQ(first->mRenderDirtyDone, 0xAu);

    Scene::InvalidateAllLights(0x2);
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(lights[i].mFinalColor.r, 0.5f) << i;
    EXPECT_EQ(lights[2].mFinalColor.r, 1.0f);

    // Every agent counts, whatever its scene.
    Agent* reader = scenetest::SceneHolder::AddAgent(closed, "RenderAllReader");
    Agent* plain = scenetest::SceneHolder::AddAgent(first, "RenderAllPlain");
    ASSERT_NE(reader, nullptr);
    ASSERT_NE(plain, nullptr);
    // The text layer's slot is asked about each agent; an empty slot is never called.
    static std::vector<Agent*> sReached;
    sReached.clear();
    SceneTextHooks& hooks = GetSceneTextHooks();
    const SceneTextHooks saved = hooks;
    hooks.invalidateAgentTextLayout = nullptr;
    Scene::InvalidateAllTextLayouts();
    hooks.invalidateAgentTextLayout = [](Agent* agent) { sReached.push_back(agent); };
    Scene::InvalidateAllTextLayouts();
    hooks = saved;
    EXPECT_EQ(std::count(sReached.begin(), sReached.end(), reader), 1);
    EXPECT_EQ(std::count(sReached.begin(), sReached.end(), plain), 1);
    EXPECT_EQ(sReached.size(), static_cast<size_t>(Agent::AllAgents().GetCount()));

    for (int i = 0; i < 3; ++i)
    {
        owners[i]->RemoveRenderObject(&objects[i]);
        owners[i]->RemoveLight(&lights[i]);
    }
    first->RemoveFromOpenScenes();
    second->RemoveFromOpenScenes();
}
