// The render-object interface: what a new object starts with, its place in its scene's list, its
// unique ids, change levels, kind bits, the per-view render and the environment tile's visibility.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../SceneTestSupport.h"
#include "core/memory/LinearHeap.h"
#include "properties/PropertySet.h"
#include "render/frame/RenderGraphRecords.h"
#include "scene/render/RenderFrameBuild.h"
#include "scene/render/SceneRenderRecords.h"

namespace
{
struct TaggedObject : RenderObjectInterface
{
    TaggedObject(Scene* scene, char tag, uint32_t category, int32_t mode)
        : RenderObjectInterface(scene, category, mode), mTag(tag)
    {
    }
    char mTag;
};

std::string TaggedOrder(Scene& scene)
{
    std::string order;
    for (RenderObjectInterface* object = scene.GetRenderObjects().GetHead(); object;
         object = LinkedList<RenderObjectInterface>::Next(object))
        order += static_cast<TaggedObject*>(object)->mTag;
    return order;
}

// Draws once per view, noting the views' names.
struct PerViewObject : RenderObjectBase_PerView
{
    explicit PerViewObject(Scene* scene) : RenderObjectBase_PerView(scene, kCategoryMovie) {}
    void RenderForView(RenderView& view) override { mDrawn.push_back(view.mpName); }
    std::vector<std::string> mDrawn;
};

TEST(RenderObjectInterfaceTest, ANewObjectIsDirtyVisibleAndListedByItsMode)
{
    Scene scene;
    TaggedObject mesh(&scene, 'M', RenderObjectInterface::kCategoryMesh, 0);
    EXPECT_EQ(mesh.mRenderDirty, 0x1FFu);
    EXPECT_EQ(mesh.mRenderCategory, 0x10001u);
    EXPECT_EQ(mesh.mRenderCategoryMask, 0xFFFFFFFFu);
    EXPECT_EQ(mesh.mpScene, &scene);
    EXPECT_EQ(static_cast<void*>(mesh.GetMesh()), mesh.GetObjectPointer());
    {
        TaggedObject text(&scene, 'T', RenderObjectInterface::kCategoryText, 0);
        TaggedObject skinned(&scene, 'S', RenderObjectInterface::kCategoryMesh, 1);
        TaggedObject bucket(&scene, 'P', RenderObjectInterface::kCategoryParticles, 2);
        EXPECT_EQ(text.GetMesh(), nullptr);
        // Particle buckets first, then mode 1 before every mode-0 object, then mode 0 in arrival order.
        EXPECT_EQ(TaggedOrder(scene), "PSMT");
        EXPECT_EQ(text.mRenderObjectID, mesh.mRenderObjectID + 1);
        EXPECT_EQ(bucket.mRenderObjectID, mesh.mRenderObjectID + 3);
    }
    // Destruction leaves the list.
    EXPECT_EQ(TaggedOrder(scene), "M");
}

TEST(RenderObjectInterfaceTest, RemovingTheMarkMovesItTowardTheTail)
{
    Scene scene;
    TaggedObject a(&scene, 'A', 1, 0);
    auto* b = new TaggedObject(&scene, 'B', 1, 0);
    {
        TaggedObject c(&scene, 'C', 1, 0);
        delete new TaggedObject(nullptr, 'x', 1, 0); // no scene: nothing listed
        {
            // A is the mark; once it goes, B is.
            TaggedObject* doomed = new TaggedObject(&scene, 'D', 1, 1);
            EXPECT_EQ(TaggedOrder(scene), "DABC");
            delete doomed;
        }
        scene.RemoveRenderObject(&a);
        TaggedObject e(&scene, 'E', 1, 1);
        EXPECT_EQ(TaggedOrder(scene), "EBC");
        scene.AddRenderObject(&a, 0);
    }
    delete b;
    // The last listed objects went: no mark remains, so mode 1 appends.
    scene.RemoveRenderObject(&a);
    TaggedObject f(&scene, 'F', 1, 1);
    TaggedObject g(&scene, 'G', 1, 0);
    TaggedObject h(&scene, 'H', 1, 1);
    EXPECT_EQ(TaggedOrder(scene), "FHG");
}

TEST(RenderObjectInterfaceTest, UniqueIdsNeverGiveZeroAfterTheWrap)
{
    RenderObjectInterface::SetNextRenderObjectID(-2);
    RenderObjectInterface first;
    RenderObjectInterface second;
    RenderObjectInterface third;
    EXPECT_EQ(first.mRenderObjectID, -2);
    EXPECT_EQ(second.mRenderObjectID, -1);
    EXPECT_EQ(third.mRenderObjectID, 1);
}

TEST(RenderObjectInterfaceTest, ChangeLevelsCountEvenWhenTheBitsAreSet)
{
    struct Case
    {
        uint32_t flags;
        int32_t level;
        uint32_t dirty;
        int32_t changes;
        int32_t structural;
    };
    const Case cases[] = {
        {0x1, 0, 0x1, 0, 0}, {0x1, 1, 0x1, 1, 0}, {0x1, 2, 0x1, 2, 1}, {0x30, 2, 0x31, 3, 2}, {0x10, 1, 0x31, 4, 2},
    };
    RenderObjectInterface object;
    object.ClearRenderFlags();
    for (const Case& c : cases)
    {
        object.SetRenderDirty(c.flags, c.level);
        EXPECT_EQ(object.mRenderDirty, c.dirty) << c.flags << "/" << c.level;
        EXPECT_EQ(object.mChangeCount, c.changes) << c.flags << "/" << c.level;
        EXPECT_EQ(object.mStructuralChangeCount, c.structural) << c.flags << "/" << c.level;
    }
    object.MarkChanged(2);
    EXPECT_EQ(object.mRenderDirty, 0x31u);
    EXPECT_EQ(object.mStructuralChangeCount, 3);
    object.ClearRenderDirty(0x10);
    EXPECT_EQ(object.mRenderDirty, 0x21u);
}

TEST(RenderObjectInterfaceTest, KindBitsAreCountedByTheSceneUntilTheObjectGoes)
{
    Scene scene;
    {
        RenderObjectInterface a(&scene, 1, 0);
        RenderObjectInterface b(&scene, 4, 2);
        a.SetKindBit(0, true);
        a.SetKindBit(0, true); // no change: counted once
        b.SetKindBit(1, true);
        EXPECT_TRUE(scene.HasRenderObjectKind(0));
        EXPECT_TRUE(scene.HasRenderObjectKind(1));
        a.SetKindBit(0, false);
        EXPECT_FALSE(scene.HasRenderObjectKind(0));
        EXPECT_EQ(scene.mRenderObjectFeatureCounts[1], 1);
        a.SetKindBit(1, true);
        EXPECT_EQ(scene.mRenderObjectFeatureCounts[1], 2);
    }
    EXPECT_EQ(scene.mRenderObjectFeatureCounts[0], 0);
    EXPECT_EQ(scene.mRenderObjectFeatureCounts[1], 0);
    EXPECT_EQ(scene.GetRenderObjects().GetCount(), 0);
}

TEST(RenderObjectInterfaceTest, APerViewObjectDrawsEachViewNewestBlockFirstThenClearsItsDirtyWord)
{
    LinearHeap heap(0x1000, -1, eMiscAlloc);
    RenderView views[6];
    const char* names[6] = {"v0", "v1", "v2", "v3", "v4", "v5"};
    PerViewObject object(nullptr);
    RenderContext context;

    RenderViewChain chain;
    object.Render(chain, nullptr, context);
    EXPECT_TRUE(object.mDrawn.empty());
    EXPECT_EQ(object.mRenderDirty, 0u);

    for (int i = 0; i < 6; ++i)
    {
        views[i].mpName = names[i];
        ASSERT_TRUE(chain.Add(heap, &views[i]));
    }
    EXPECT_EQ(chain.GetCount(), 6);
    object.mRenderDirty = 0x5;
    object.Render(chain, nullptr, context);
    EXPECT_EQ(object.mDrawn, (std::vector<std::string>{"v4", "v5", "v0", "v1", "v2", "v3"}));
    EXPECT_EQ(object.mRenderDirty, 0u);
}

class RenderObjectTileTest : public scenetest::SceneHolderTest
{
};

TEST_F(RenderObjectTileTest, TheTilesRuntimeVisibleShowsAndHidesTheObjectUntilItLeaves)
{
    Scene* scene = mScenes.Make("tile_visibility.scene");
    Agent* tileAgent = scenetest::SceneHolder::AddAgent(scene, "tile");
    ASSERT_NE(tileAgent, nullptr);
    PropertySet* props = tileAgent->GetAgentProps();
    ASSERT_NE(props, nullptr);
    props->SetKeyValue<bool>(Symbol("Runtime: Visible"), false, true);
    EnvironmentTile tile;
    tile.mpAgent = tileAgent;

    RenderObjectInterface object(scene, 1, 0);
    object.SetEnvironmentTile(&tile);
    EXPECT_FALSE(object.HasCategory(RenderObjectInterface::kCategoryVisible));
    EXPECT_EQ(object.mStructuralChangeCount, 1);
    object.SetEnvironmentTile(&tile); // the same tile: nothing
    EXPECT_EQ(object.mStructuralChangeCount, 1);

    props->SetKeyValue<bool>(Symbol("Runtime: Visible"), true, true);
    PropertySet::ProcessModifiedSets();
    EXPECT_TRUE(object.HasCategory(RenderObjectInterface::kCategoryVisible));

    object.mRenderCategoryMask = 0xFFFF;
    object.SetEnvironmentTile(nullptr);
    EXPECT_EQ(object.mRenderCategoryMask, 0xFFFFFFFFu);
    EXPECT_EQ(object.mChangeCount, 2);
    // Released: the key no longer reaches the object.
    props->SetKeyValue<bool>(Symbol("Runtime: Visible"), false, true);
    PropertySet::ProcessModifiedSets();
    EXPECT_TRUE(object.HasCategory(RenderObjectInterface::kCategoryVisible));
}
} // namespace
