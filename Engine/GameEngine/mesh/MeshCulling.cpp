#include "mesh/MeshCulling.h"

#include <cmath>

#include "core/geometry/BoundingBox.h"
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

const Vector4* FindViewFrustumPlanes(const RenderView& view, Vector4 (&scratch)[6])
{
    const CameraViewValues* values = view.mParams.mpCamera;
    if (values != nullptr && values->mpSourceCamera != nullptr)
        return values->mpSourceCamera->GetFrustumPlanes();
    GetViewFrustumPlanes(view, scratch);
    return scratch;
}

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

namespace
{
inline Vector4 TransformPlane(const Vector4& p, const Matrix4& m)
{
    return Vector4(m.m[0][0] * p.x + m.m[0][1] * p.y + m.m[0][2] * p.z + m.m[0][3] * p.w,
                   m.m[1][0] * p.x + m.m[1][1] * p.y + m.m[1][2] * p.z + m.m[1][3] * p.w,
                   m.m[2][0] * p.x + m.m[2][1] * p.y + m.m[2][2] * p.z + m.m[2][3] * p.w,
                   m.m[3][0] * p.x + m.m[3][1] * p.y + m.m[3][2] * p.z + m.m[3][3] * p.w);
}
} // namespace

void TransformPlanesToObject(const Vector4 (&world)[6], const Matrix4& m, Vector4 (&out)[6])
{
    for (int32_t i = 0; i < 6; ++i)
        out[i] = TransformPlane(world[i], m);
}

namespace
{
// A plane has some corner strictly inside exactly when its best corner is: per axis, the bound
// whose term is larger. One corner a plane instead of eight, stopping at the first failing one.
inline bool IsBoxInsidePlaneRows(const float (*planes)[4], const BoundingBox& box)
{
    for (int32_t i = 0; i < 6; ++i)
    {
        const float* p = planes[i];
        const float x = p[0] * box.mMax.x > p[0] * box.mMin.x ? box.mMax.x : box.mMin.x;
        const float y = p[1] * box.mMax.y > p[1] * box.mMin.y ? box.mMax.y : box.mMin.y;
        const float z = p[2] * box.mMax.z > p[2] * box.mMin.z ? box.mMax.z : box.mMin.z;
        if (!(p[0] * x + p[1] * y + p[2] * z + p[3] > 0.0f))
            return false;
    }
    return true;
}
} // namespace

bool IsObjectInsideWorldPlanes(const Vector4* world, const Matrix4& objectToWorld, const Vector3& center, float radius,
                               float maxScale, const BoundingBox& box)
{
    // Each plane is moved and tested against the sphere at once, so that a rejected object stops
    // at its first failing plane; the box test reads the planes moved so far (all six by then).
    // The moved planes are plain rows, written before they are read: a cleared array of vectors
    // would cost more than the sphere test of a rejected object.
    const Vector3 c(center.x * maxScale, center.y * maxScale, center.z * maxScale);
    const float r = radius * maxScale;
    float local[6][4];
    for (int32_t i = 0; i < 6; ++i)
    {
        const Vector4 p = TransformPlane(world[i], objectToWorld);
        if (p.x * c.x + p.y * c.y + p.z * c.z + p.w < -r)
            return false;
        local[i][0] = p.x;
        local[i][1] = p.y;
        local[i][2] = p.z;
        local[i][3] = p.w;
    }
    return IsBoxInsidePlaneRows(local, box);
}

bool IsBoxInsidePlanes(const Vector4 (&planes)[6], const BoundingBox& box)
{
    float rows[6][4];
    for (int32_t i = 0; i < 6; ++i)
    {
        rows[i][0] = planes[i].x;
        rows[i][1] = planes[i].y;
        rows[i][2] = planes[i].z;
        rows[i][3] = planes[i].w;
    }
    return IsBoxInsidePlaneRows(rows, box);
}
