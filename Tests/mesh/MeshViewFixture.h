#pragma once

// Views for the mesh culling and per-view render tests: render views with camera values of their
// own (a view matrix looking from an eye at a target and a perspective projection), chained as the
// frame build chains an entry's views, on a heap of the test.

#include <deque>

#include "MeshObjectFixture.h"
#include "core/memory/LinearHeap.h"
#include "render/RenderDefaultRecords.h"
#include "render/frame/RenderGraphRecords.h"
#include "scene/render/RenderObjectInterface.h"

namespace meshtest
{
class MeshViewTest : public MeshObjectTest
{
protected:
    // A view of the kind, culling or not, whose camera stands at `eye` looking at `target`.
    RenderView& AddView(const Vector3& eye, const Vector3& target, bool cull = true, int32_t kind = 0)
    {
        CameraViewValues& camera = mCameras.emplace_back();
        camera.mView.LookAt(eye, target, Vector3(0.0f, 1.0f, 0.0f));
        camera.mProjection.Perspective(1.0f, 1.0f, 0.1f, 100.0f);
        camera.mVerticalFov = 1.0f;
        camera.mTargetHeight = 720;
        RenderView& view = mViews.emplace_back();
        view.mParams.mpCamera = &camera;
        view.mParams.mbCull = cull ? 1 : 0;
        view.mParams.mViewKind = kind;
        EXPECT_TRUE(mChain.Add(mHeap, &view));
        return view;
    }
    // A view that sees the origin, and one that looks away from it.
    RenderView& AddSeeing(bool cull = true, int32_t kind = 0)
    {
        return AddView(Vector3(0.0f, 0.0f, 10.0f), Vector3(0.0f, 0.0f, 0.0f), cull, kind);
    }
    RenderView& AddLookingAway(bool cull = true, int32_t kind = 0)
    {
        return AddView(Vector3(0.0f, 0.0f, 10.0f), Vector3(0.0f, 0.0f, 20.0f), cull, kind);
    }

    // A unit object at the agent's node (the origin).
    RenderObject_Mesh* AddUnitMesh(const char* name)
    {
        RenderObject_Mesh* mesh = AddMeshAgent(name);
        if (mesh == nullptr)
            return nullptr;
        mesh->mBoundingSphere = Sphere(Vector3(0.0f, 0.0f, 0.0f), 1.0f);
        mesh->mBoundingBox = BoundingBox{Vector3(-1.0f, -1.0f, -1.0f), Vector3(1.0f, 1.0f, 1.0f)};
        return mesh;
    }

    LinearHeap mHeap{0x10000, -1, eMiscAlloc};
    std::deque<CameraViewValues> mCameras;
    std::deque<RenderView> mViews;
    RenderViewChain mChain;
};
} // namespace meshtest
