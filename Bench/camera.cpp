// Camera culling: Camera::IsVisible (the eight moved corners against the six frustum planes) beside
// the usual centre/extent test of the same moved boxes against the same planes. Both are given
// 10,000 random boxes, each with its own rotation, translation and scale; the camera's planes are
// built once (nothing dirties them in the loop). Times are per box.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "BenchRandom.h"
#include "BenchScale.h"
#include "core/geometry/BoundingBox.h"
#include "core/math/Matrix4.h"
#include "core/math/Transform.h"
#include "scene/SceneStartUp.h"
#include "scene/camera/Camera.h"

namespace
{
struct PlacedBox
{
    BoundingBox box;
    Transform transform;
    Vector3 scale;
};

// Boxes scattered around and mostly in front of a camera at the origin looking along +Z.
const std::vector<PlacedBox>& CullingBoxes()
{
    static const std::vector<PlacedBox> sBoxes = [] {
        std::vector<PlacedBox> boxes(BenchSize(10000));
        BenchRandom random;
        for (PlacedBox& placed : boxes)
        {
            const Vector3 half(random.Next(0.1f, 5.0f), random.Next(0.1f, 5.0f), random.Next(0.1f, 5.0f));
            const Vector3 offset(random.Next(-1.0f, 1.0f), random.Next(-1.0f, 1.0f), random.Next(-1.0f, 1.0f));
            placed.box = BoundingBox(offset - half, offset + half);
            Quaternion rotation(random.Next(-1.0f, 1.0f), random.Next(-1.0f, 1.0f), random.Next(-1.0f, 1.0f),
                                random.Next(-1.0f, 1.0f));
            rotation.Normalize();
            placed.transform = Transform(rotation, Vector3(random.Next(-150.0f, 150.0f), random.Next(-60.0f, 60.0f),
                                                           random.Next(-80.0f, 260.0f)));
            placed.scale = Vector3(random.Next(0.5f, 2.0f), random.Next(0.5f, 2.0f), random.Next(0.5f, 2.0f));
        }
        return boxes;
    }();
    return sBoxes;
}

// A free camera with the camera module's projection at 16:9, culling on, planes built.
Camera& CullingCamera()
{
    static Camera* sCamera = [] {
        static const bool sStarted = StartUpToScene();
        (void)sStarted;
        Camera* camera = new Camera();
        camera->SetFOV(60.0f);
        camera->SetAspectRatio(16.0f / 9.0f);
        camera->SetNearClip(0.01f);
        camera->SetFarClip(200.0f);
        camera->SetCullObjects(true);
        camera->SetWorldTransform(Transform());
        camera->GetFrustumPlanes();
        return camera;
    }();
    return *sCamera;
}

// The centre/extent test: the box's centre and half-size moved by M = scale x rotation x
// translation (the extent through |M|), then each plane's distance against its projected radius.
bool CentreExtentVisible(const Vector4 (&planes)[6], const PlacedBox& placed)
{
    // Scale x rotation only scales the rotation's rows.
    Matrix4 m;
    m.FromRotationTranslation(placed.transform.mRot, placed.transform.mTrans);
    const float scale[3] = {placed.scale.x, placed.scale.y, placed.scale.z};
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            m.m[row][column] *= scale[row];
    const Vector3 centre = ((placed.box.mMin + placed.box.mMax) * 0.5f) * m;
    const Vector3 half = (placed.box.mMax - placed.box.mMin) * 0.5f;
    Vector3 extent;
    for (int column = 0; column < 3; ++column)
    {
        const float e = half.x * std::fabs(m.m[0][column]) + half.y * std::fabs(m.m[1][column]) +
                        half.z * std::fabs(m.m[2][column]);
        (column == 0 ? extent.x : column == 1 ? extent.y : extent.z) = e;
    }
    for (const Vector4& plane : planes)
    {
        const float distance = plane.x * centre.x + plane.y * centre.y + plane.z * centre.z + plane.w;
        const float radius =
            std::fabs(plane.x) * extent.x + std::fabs(plane.y) * extent.y + std::fabs(plane.z) * extent.z;
        if (distance + radius <= 0.0f)
            return false;
    }
    return true;
}

void BM_BoxVisibility_Engine(benchmark::State& state)
{
    Camera& camera = CullingCamera();
    const std::vector<PlacedBox>& boxes = CullingBoxes();
    for (auto _ : state)
    {
        int32_t visible = 0;
        for (const PlacedBox& placed : boxes)
            visible += camera.IsVisible(placed.box, placed.transform, placed.scale) ? 1 : 0;
        benchmark::DoNotOptimize(visible);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * boxes.size()));
}
BENCHMARK(BM_BoxVisibility_Engine);

void BM_BoxVisibility_CentreExtent(benchmark::State& state)
{
    const Vector4(&planes)[6] = CullingCamera().GetFrustumPlanes();
    const std::vector<PlacedBox>& boxes = CullingBoxes();
    for (auto _ : state)
    {
        int32_t visible = 0;
        for (const PlacedBox& placed : boxes)
            visible += CentreExtentVisible(planes, placed) ? 1 : 0;
        benchmark::DoNotOptimize(visible);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * boxes.size()));
}
BENCHMARK(BM_BoxVisibility_CentreExtent);
} // namespace
