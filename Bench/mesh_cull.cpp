// Mesh culling: RenderObject_Mesh::Cull of 2,000 objects against a list of 4 culling views (the
// frame's view chain, each view's camera planes carried into the object's space, the sphere test,
// then the box test, one mask bit per view), beside a hand-written loop doing the same work on the
// same objects and planes: the object's matrix, the six planes moved into its space, the scaled
// sphere against them and then the eight box corners. About half the objects are in view of each
// camera. Times are per object.

// bench goal: MeshCull HandSphereThenBox <= 1.5

#include <benchmark/benchmark.h>

#include <cstdint>
#include <deque>
#include <vector>

#include "BenchRandom.h"
#include "BenchScale.h"
#include "core/geometry/BoundingBox.h"
#include "core/math/Matrix4.h"
#include "core/memory/LinearHeap.h"
#include "mesh/MeshStartUp.h"
#include "mesh/RenderObject_Mesh.h"
#include "render/RenderDefaultRecords.h"
#include "render/frame/RenderGraphRecords.h"
#include "scene/camera/Camera.h"

namespace
{
constexpr int32_t kMeshCullViews = 4;

struct MeshCullBench
{
    std::vector<RenderObject_Mesh*> mMeshes;
    std::deque<Camera> mCameras;
    std::deque<CameraViewValues> mValues;
    std::deque<RenderView> mViews;
    RenderViewChain mChain;
    LinearHeap mHeap{0x1000, -1, eMiscAlloc};
};

MeshCullBench& MeshCullWorld()
{
    static MeshCullBench* sBench = [] {
        StartUpToMesh();
        auto* bench = new MeshCullBench();
        // Four cameras at the origin looking along +z, +x, -z and -x.
        const Vector3 targets[kMeshCullViews] = {Vector3(0.0f, 0.0f, 1.0f), Vector3(1.0f, 0.0f, 0.0f),
                                                 Vector3(0.0f, 0.0f, -1.0f), Vector3(-1.0f, 0.0f, 0.0f)};
        for (const Vector3& target : targets)
        {
            Camera& camera = bench->mCameras.emplace_back();
            camera.SetFOV(90.0f);
            camera.SetAspectRatio(16.0f / 9.0f);
            camera.SetNearClip(0.1f);
            camera.SetFarClip(200.0f);
            camera.SetPositionAndTarget(Vector3(0.0f, 0.0f, 0.0f), target);
            camera.GetFrustumPlanes();
            CameraViewValues& values = bench->mValues.emplace_back();
            values.mpSourceCamera = &camera;
            RenderView& view = bench->mViews.emplace_back();
            view.mParams.mpCamera = &values;
            bench->mChain.Add(bench->mHeap, &view);
        }
        BenchRandom random;
        const size_t count = BenchSize(2000);
        for (size_t i = 0; i < count; ++i)
        {
            auto* mesh = new RenderObject_Mesh(nullptr);
            const Vector3 half(random.Next(0.2f, 3.0f), random.Next(0.2f, 3.0f), random.Next(0.2f, 3.0f));
            mesh->mBoundingBox = BoundingBox(-half, half);
            mesh->mBoundingSphere = Sphere(Vector3(0.0f, 0.0f, 0.0f), half.Length());
            mesh->mMaxScale = random.Next(0.5f, 2.0f);
            Quaternion rotation(random.Next(-1.0f, 1.0f), random.Next(-1.0f, 1.0f), random.Next(-1.0f, 1.0f),
                                random.Next(-1.0f, 1.0f));
            rotation.Normalize();
            mesh->mTransform = Transform(rotation, Vector3(random.Next(-150.0f, 150.0f), random.Next(-150.0f, 150.0f),
                                                           random.Next(-150.0f, 150.0f)));
            bench->mMeshes.push_back(mesh);
        }
        return bench;
    }();
    return *sBench;
}

bool HandVisible(const Vector4 (&world)[6], const Matrix4& m, const RenderObject_Mesh& mesh);

// The visible (object, view) pairs of one pass, by the engine or by the hand loop.
int32_t CountBits(MeshCullBench& b, bool engine)
{
    int32_t count = 0;
    for (RenderObject_Mesh* mesh : b.mMeshes)
    {
        uint64_t mask = 0;
        if (engine)
            mesh->Cull(b.mChain, &mask);
        else
        {
            Matrix4 m;
            m.FromRotationTranslation(mesh->mTransform.mRot, mesh->mTransform.mTrans);
            for (int32_t v = 0; v < kMeshCullViews; ++v)
                if (HandVisible(b.mCameras[v].GetFrustumPlanes(), m, *mesh))
                    mask |= uint64_t{1} << v;
        }
        count += __builtin_popcountll(mask);
    }
    return count;
}

void BM_MeshCull_Engine(benchmark::State& state)
{
    MeshCullBench& b = MeshCullWorld();
    uint64_t seen = 0;
    for (auto _ : state)
        for (RenderObject_Mesh* mesh : b.mMeshes)
        {
            uint64_t mask = 0;
            mesh->Cull(b.mChain, &mask);
            seen += mask;
        }
    benchmark::DoNotOptimize(seen);
    // Both loops see the same objects: the counter of visible (object, view) pairs per pass agrees.
    state.counters["visible"] = static_cast<double>(CountBits(b, true));
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(b.mMeshes.size()));
}
BENCHMARK(BM_MeshCull_Engine);

// The same test written out: each plane moved into the object's space and tested against the
// scaled sphere at once, then the eight corners against the planes, each plane stopping at its
// first corner inside.
bool HandVisible(const Vector4 (&world)[6], const Matrix4& m, const RenderObject_Mesh& mesh)
{
    const float s = mesh.mMaxScale;
    const Vector3 c = mesh.mBoundingSphere.mCenter * s;
    const float r = mesh.mBoundingSphere.mRadius * s;
    Vector4 p[6];
    for (int32_t i = 0; i < 6; ++i)
    {
        const Vector4& w = world[i];
        const Vector4 q(m.m[0][0] * w.x + m.m[0][1] * w.y + m.m[0][2] * w.z + m.m[0][3] * w.w,
                        m.m[1][0] * w.x + m.m[1][1] * w.y + m.m[1][2] * w.z + m.m[1][3] * w.w,
                        m.m[2][0] * w.x + m.m[2][1] * w.y + m.m[2][2] * w.z + m.m[2][3] * w.w,
                        m.m[3][0] * w.x + m.m[3][1] * w.y + m.m[3][2] * w.z + m.m[3][3] * w.w);
        if (q.x * c.x + q.y * c.y + q.z * c.z + q.w < -r)
            return false;
        p[i] = q;
    }
    const Vector3& lo = mesh.mBoundingBox.mMin;
    const Vector3& hi = mesh.mBoundingBox.mMax;
    for (const Vector4& q : p)
    {
        bool inside = false;
        for (int32_t corner = 0; corner < 8 && !inside; ++corner)
        {
            const Vector3 v((corner & 4) ? hi.x : lo.x, (corner & 2) ? hi.y : lo.y, (corner & 1) ? hi.z : lo.z);
            inside = q.x * v.x + q.y * v.y + q.z * v.z + q.w > 0.0f;
        }
        if (!inside)
            return false;
    }
    return true;
}

void BM_MeshCull_HandSphereThenBox(benchmark::State& state)
{
    MeshCullBench& b = MeshCullWorld();
    Vector4 planes[kMeshCullViews][6];
    for (int32_t v = 0; v < kMeshCullViews; ++v)
        for (int32_t i = 0; i < 6; ++i)
            planes[v][i] = b.mCameras[v].GetFrustumPlanes()[i];
    uint64_t seen = 0;
    for (auto _ : state)
        for (RenderObject_Mesh* mesh : b.mMeshes)
        {
            Matrix4 m;
            m.FromRotationTranslation(mesh->mTransform.mRot, mesh->mTransform.mTrans);
            uint64_t mask = 0;
            for (int32_t v = 0; v < kMeshCullViews; ++v)
                if (HandVisible(planes[v], m, *mesh))
                    mask |= uint64_t{1} << v;
            seen += mask;
        }
    benchmark::DoNotOptimize(seen);
    state.counters["visible"] = static_cast<double>(CountBits(b, false));
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(b.mMeshes.size()));
}
BENCHMARK(BM_MeshCull_HandSphereThenBox);
} // namespace
