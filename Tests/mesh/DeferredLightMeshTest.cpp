// The deferred lights of a scene whose meshes cast shadows: no mesh answers a light's light test
// at this platform level (meshes have no light groups of their own here), so lights of the kinds
// shadowed through casters ("Directional shadows", "Point shadows", "Directional scene shadows")
// make no entries, however the meshes stand.

#include "MeshObjectFixture.h"

#include <gtest/gtest.h>

#include "core/memory/LinearHeap.h"
#include "mesh/RenderObject_Mesh.h"
#include "render/RenderFrameGraph.h"
#include "render/RenderFrameTargets.h"
#include "render/frame/RenderGraphRecords.h"
#include "scene/camera/Camera.h"
#include "scene/light/DeferredLightEntry.h"
#include "scene/light/LightInstance.h"
#include "scene/render/DeferredLightFrame.h"
#include "scene/render/RenderFrameBuild.h"
#include "scene/render/RenderJobBatch.h"
#include "scene/render/SceneMeshHooks.h"

namespace
{
using meshtest::MeshObjectTest;

TEST_F(MeshObjectTest, CasterLightKindsMakeNoDeferredEntries)
{
    RenderObject_Mesh* mesh = AddMeshAgent("Caster");
    ASSERT_NE(mesh, nullptr);
    mesh->mbCastShadows = true;
    const SceneMeshHooks& hooks = GetSceneMeshHooks();
    ASSERT_NE(hooks.castsShadows, nullptr);
    ASSERT_NE(hooks.isLitByLight, nullptr);
    ASSERT_NE(hooks.isLitByLight2, nullptr);
    ASSERT_NE(hooks.getShadowBounds, nullptr);
    EXPECT_TRUE(hooks.castsShadows(mesh));

    Camera camera;
    camera.SetNearClip(0.5f);
    camera.SetFarClip(50.0f);
    camera.SetPositionAndTarget(Vector3(0, 1, -5), Vector3(0, 0, 0));

    LinearHeap heap(0x40000, -1, eMiscAlloc);
    RenderFrameGraph graph(heap, 3, nullptr);
    RenderFrameTargets targets(heap);
    RenderSceneRecordRequest request;
    request.mpScene = mScene;
    request.mQualityLevel = 1;
    RenderSceneRecord* record = graph.AddSceneRecord(request);
    ASSERT_NE(record, nullptr);
    RenderView* view = graph.AddView(*record, RenderViewParams{});
    ASSERT_NE(view, nullptr);

    for (int32_t kind : {LightType::eDirectionalShadows, LightType::ePointShadows, LightType::eDirectionalSceneShadows})
    {
        SCOPED_TRACE(kind);
        LightInstance light;
        light.mLightType.mLightType = kind;
        mScene->AddLight(&light);
        EXPECT_FALSE(hooks.isLitByLight(mesh, &light));
        EXPECT_FALSE(hooks.isLitByLight2(mesh, &light));

        RenderSceneItem::Request itemRequest;
        itemRequest.mRequiredMask = 0;
        RenderSceneItem item;
        ASSERT_TRUE(item.Init(heap, graph, *mScene, itemRequest));
        item.mpCamera = &camera;
        ASSERT_GE(item.mEntryCount, 1) << "the mesh is an entry of the item";
        DeferredLightFrame frame;
        RenderJobBatch batch(heap);
        batch.Reset();
        EXPECT_FALSE(BuildDeferredLights(item, *view, targets, frame, batch));
        batch.Finish();
        EXPECT_TRUE(frame.mLists[0].IsEmpty());
        EXPECT_TRUE(frame.mLists[1].IsEmpty());
        EXPECT_EQ(frame.mJobs.GetCount(), 0);
        EXPECT_EQ(item.mpEntries[0].mViews.GetCount(), 0) << "no shadow-map view to draw into";
        mScene->RemoveLight(&light);
    }
}
} // namespace
