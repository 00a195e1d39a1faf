#include "mesh/MeshCulling.h"

#include <cmath>

#include "core/geometry/BoundingBox.h"
#include "core/geometry/Frustum.h"
#include "render/RenderDefaultRecords.h"
#include "render/frame/RenderGraphRecords.h"
#include "scene/camera/Camera.h"

namespace
{
// The clip-space planes in the camera's order: near, left, right, top, bottom, far.
constexpr float kClipPlanes[6][4] = {{0, 0, 1, 1},  {1, 0, 0, 1}, {-1, 0, 0, 1},
                                     {0, -1, 0, 1}, {0, 1, 0, 1}, {0, 0, -1, 1}};

bool PlanesFromViewProjection(const Matrix4& viewProjection, Vector4 (&planes)[6])
{
    for (int32_t i = 0; i < 6; ++i)
    {
        const float* c = kClipPlanes[i];
        float v[4];
        for (int32_t row = 0; row < 4; ++row)
            v[row] = viewProjection.m[row][0] * c[0] + viewProjection.m[row][1] * c[1] +
                     viewProjection.m[row][2] * c[2] + viewProjection.m[row][3] * c[3];
        const float length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
        const Vector4 plane(v[0] / length, v[1] / length, v[2] / length, v[3] / length);
        if (!std::isfinite(plane.x) || !std::isfinite(plane.y) || !std::isfinite(plane.z) || !std::isfinite(plane.w))
            return false;
        planes[i] = plane;
    }
    return true;
}
} // namespace

bool GetViewFrustumPlanes(const RenderView& view, Vector4 (&planes)[6])
{
    for (Vector4& plane : planes)
        plane = Vector4(0.0f, 0.0f, 0.0f, 0.0f);
    const CameraViewValues* values = view.mParams.mpCamera;
    if (values == nullptr)
        return false;
    if (values->mpSourceCamera != nullptr)
    {
        const Vector4(&cached)[6] = values->mpSourceCamera->GetFrustumPlanes();
        for (int32_t i = 0; i < 6; ++i)
            planes[i] = cached[i];
        return true;
    }
    Vector4 computed[6];
    if (!PlanesFromViewProjection(values->mView * values->mProjection, computed))
        return false;
    for (int32_t i = 0; i < 6; ++i)
        planes[i] = computed[i];
    return true;
}

void TransformPlanesToObject(const Vector4 (&world)[6], const Matrix4& m, Vector4 (&out)[6])
{
    for (int32_t i = 0; i < 6; ++i)
    {
        const Vector4 p = world[i];
        out[i] = Vector4(m.m[0][0] * p.x + m.m[0][1] * p.y + m.m[0][2] * p.z + m.m[0][3] * p.w,
                         m.m[1][0] * p.x + m.m[1][1] * p.y + m.m[1][2] * p.z + m.m[1][3] * p.w,
                         m.m[2][0] * p.x + m.m[2][1] * p.y + m.m[2][2] * p.z + m.m[2][3] * p.w,
                         m.m[3][0] * p.x + m.m[3][1] * p.y + m.m[3][2] * p.z + m.m[3][3] * p.w);
    }
}

bool IsSphereOutsidePlanes(const Vector4 (&planes)[6], const Vector3& center, float radius, float maxScale)
{
    const Vector3 c(center.x * maxScale, center.y * maxScale, center.z * maxScale);
    const float r = radius * maxScale;
    for (const Vector4& p : planes)
        if (p.x * c.x + p.y * c.y + p.z * c.z + p.w < -r)
            return true;
    return false;
}

bool IsObjectInsidePlanes(const Vector4 (&planes)[6], const Vector3& center, float radius, float maxScale,
                          const BoundingBox& box)
{
    return !IsSphereOutsidePlanes(planes, center, radius, maxScale) && TestBoxAgainstFrustum(planes, box);
}
