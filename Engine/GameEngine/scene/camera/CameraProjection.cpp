// Camera computations: the cached world, view and projection matrices, the world-space frustum
// planes, visibility tests and the conversions between world, pixels and logical screen positions.
//
// Conventions: row vectors (p' = p * M); the camera looks along its node's +Z with +Y up, view space
// looks down -Z, device depth runs from 0 (near) to 1 (far). A plane (a, b, c, d) is read at p as
// a*p.x + b*p.y + c*p.z + d.

#include "scene/camera/Camera.h"

#include <cmath>

#include "core/geometry/Frustum.h"
#include "core/geometry/Sphere.h"
#include "core/math/Transform.h"
#include "scene/agent/Agent.h"
#include "scene/agent/Node.h"
#include "scene/render/RenderView.h"

namespace
{
bool IsFiniteMatrix(const Matrix4& m)
{
    for (const auto& row : m.m)
        for (float v : row)
            if (!std::isfinite(v))
                return false;
    return true;
}

bool IsFinitePlane(const Vector4& p)
{
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z) && std::isfinite(p.w);
}

Vector3 RowOf(const Matrix4& m, int row)
{
    return Vector3(m.m[row][0], m.m[row][1], m.m[row][2]);
}

// v times the upper 3x3 of m (a direction: no translation).
Vector3 TurnByMatrix(const Vector3& v, const Matrix4& m)
{
    return RowOf(m, 0) * v.x + RowOf(m, 1) * v.y + RowOf(m, 2) * v.z;
}

// World to view from a camera-to-world matrix: eye at its translation, looking along its +Z.
void ViewFromWorld(Matrix4& out, const Matrix4& world)
{
    const Vector3 eye = RowOf(world, 3);
    const Vector3 forward = TurnByMatrix(Vector3::Forward, world);
    const Vector3 up = TurnByMatrix(Vector3::Up, world);
    out.LookAt(eye, eye + forward, up);
}

// The clip-space planes of the view volume, in the order the planes are kept: near, left, right,
// top, bottom, far.
constexpr Vector4 kClipPlanes[6] = {Vector4(0, 0, 1, 1),  Vector4(1, 0, 0, 1), Vector4(-1, 0, 0, 1),
                                    Vector4(0, -1, 0, 1), Vector4(0, 1, 0, 1), Vector4(0, 0, -1, 1)};

// The eight corners of the box under M = scale x rotation x translation, as sums of one moved
// bound per axis. Scaling first only scales the rotation's rows.
void TransformedCorners(BoxCornerTerms& out, const BoundingBox& box, const Transform& transform, const Vector3& scale)
{
    Matrix4 m;
    m.FromRotationTranslation(transform.mRot, transform.mTrans);
    const Vector3 rx = RowOf(m, 0) * scale.x, ry = RowOf(m, 1) * scale.y, rz = RowOf(m, 2) * scale.z;
    const Vector3 t = RowOf(m, 3);
    out = {{rx * box.mMin.x, rx * box.mMax.x},
           {ry * box.mMin.y, ry * box.mMax.y},
           {rz * box.mMin.z + t, rz * box.mMax.z + t}};
}

// Pixel scale of the screen conversions: (H / 2) / tan(vertical angle / 2).
struct ScreenScale
{
    float width;
    float height;
    float k;
};
} // namespace

// --- Matrices -------------------------------------------------------------------------------------

const Matrix4& Camera::GetWorldMatrix()
{
    if (mbWorldDirty)
        UpdateFromAgent();
    return mWorldMatrix;
}

Vector3 Camera::GetWorldForward()
{
    return TurnByMatrix(Vector3::Forward, GetWorldMatrix());
}

Vector3 Camera::GetWorldUp()
{
    return TurnByMatrix(Vector3::Up, GetWorldMatrix());
}

const Matrix4& Camera::GetViewMatrix()
{
    if (mbViewDirty)
    {
        Matrix4 view;
        ViewFromWorld(view, GetWorldMatrix());
        if (IsFiniteMatrix(view))
            mViewMatrix = view;
        mbViewDirty = false;
    }
    return mViewMatrix;
}

Matrix4 Camera::GetPrevViewMatrix() const
{
    Matrix4 view;
    ViewFromWorld(view, mPrevWorldMatrix);
    return view;
}

Matrix4 Camera::GetRotationViewMatrix()
{
    Matrix4 view;
    view.LookAt(Vector3::Zero, GetWorldForward(), GetWorldUp());
    return view;
}

bool Camera::TryBuildProjection(Matrix4& out, float nearClip, float farClip) const
{
    if (!(nearClip < farClip || nearClip > farClip))
    {
        nearClip = mNearClip;
        farClip = mFarClip;
    }
    if (!(nearClip < farClip || nearClip > farClip))
        return false;
    if (mbOrthographic)
        out.OrthographicRH(mOrthoLeft, mOrthoRight, mOrthoBottom, mOrthoTop, nearClip, farClip);
    else if (nearClip > 0.0f)
        out.Perspective(GetVerticalAngle(), GetAspectRatio(), nearClip, farClip);
    else
        return false;
    return IsFiniteMatrix(out);
}

void Camera::BuildProjectionMatrix(Matrix4& out, float nearClip, float farClip) const
{
    Matrix4 built;
    out = TryBuildProjection(built, nearClip, farClip) ? built : mProjectionMatrix;
}

const Matrix4& Camera::GetProjectionMatrix()
{
    if (mbProjectionDirty)
    {
        Matrix4 built;
        const bool ortho = mbOrthographic;
        if (TryBuildProjection(built, ortho ? mOrthoNear : mNearClip, ortho ? mOrthoFar : mFarClip))
            mProjectionMatrix = built;
        mbProjectionDirty = false;
    }
    return mProjectionMatrix;
}

Matrix4 Camera::GetViewProjectionMatrix()
{
    return GetViewMatrix() * GetProjectionMatrix();
}

const Vector4 (&Camera::GetFrustumPlanes())[6]
{
    if (!mbFrustumDirty)
        return mFrustumPlanes;
    mbFrustumDirty = false;
    Matrix4 projection;
    if (!TryBuildProjection(projection, mNearClip, mFarClip))
        return mFrustumPlanes; // the last finite set stays
    const Matrix4 vp = GetViewMatrix() * projection;
    Vector4 planes[6];
    for (int i = 0; i < 6; ++i)
    {
        const Vector4& c = kClipPlanes[i];
        float values[4];
        for (int row = 0; row < 4; ++row)
            values[row] = vp.m[row][0] * c.x + vp.m[row][1] * c.y + vp.m[row][2] * c.z + vp.m[row][3] * c.w;
        const float length = std::sqrt(values[0] * values[0] + values[1] * values[1] + values[2] * values[2]);
        planes[i] = Vector4(values[0] / length, values[1] / length, values[2] / length, values[3] / length);
        if (!IsFinitePlane(planes[i]))
            return mFrustumPlanes; // the last finite set stays
    }
    for (int i = 0; i < 6; ++i)
        mFrustumPlanes[i] = planes[i];
    mFrustumPlaneSet = FrustumPlaneSet(mFrustumPlanes);
    return mFrustumPlanes;
}

void Camera::GetWorldFrustumCorners(Vector3 (&out)[8], float nearClip, float farClip)
{
    Matrix4 projection;
    BuildProjectionMatrix(projection, nearClip, farClip);
    Matrix4 inverse;
    (GetViewMatrix() * projection).Inverse(inverse);
    static constexpr float kDevice[8][3] = {{-1, -1, 0}, {-1, 1, 0}, {1, 1, 0}, {1, -1, 0},
                                            {-1, -1, 1}, {-1, 1, 1}, {1, 1, 1}, {1, -1, 1}};
    for (int i = 0; i < 8; ++i)
    {
        const Vector3 p(kDevice[i][0], kDevice[i][1], kDevice[i][2]);
        const float w = p.x * inverse.m[0][3] + p.y * inverse.m[1][3] + p.z * inverse.m[2][3] + inverse.m[3][3];
        out[i] = (p * inverse) / w;
    }
}

void Camera::GetFrustumCorners(Vector3 (&out)[8], float nearClip, float farClip) const
{
    if (!(nearClip < farClip || nearClip > farClip))
    {
        nearClip = mNearClip;
        farClip = mFarClip;
    }
    const float t = std::tan(GetVerticalAngle() / 2.0f);
    const float a = GetAspectRatio();
    const float hn = t * nearClip, wn = hn * a, hf = t * farClip, wf = hf * a;
    const Vector3 corners[8] = {Vector3(-wn, -hn, -nearClip), Vector3(-wn, hn, -nearClip), Vector3(wn, hn, -nearClip),
                                Vector3(wn, -hn, -nearClip),  Vector3(-wf, -hf, -farClip), Vector3(-wf, hf, -farClip),
                                Vector3(wf, hf, -farClip),    Vector3(wf, -hf, -farClip)};
    for (int i = 0; i < 8; ++i)
        out[i] = corners[i];
}

float Camera::GetProjectedDepth(float viewDistance)
{
    const Matrix4& p = GetProjectionMatrix();
    return (-viewDistance * p.m[2][2] + p.m[3][2]) / (-viewDistance * p.m[2][3] + p.m[3][3]);
}

float Camera::GetAspectRatio() const
{
    return mAspectRatio > 0.0f ? mAspectRatio : GetRenderViewAspect();
}

// --- Visibility -----------------------------------------------------------------------------------

bool Camera::IsVisible(const BoundingBox& box, const Transform& transform, const Vector3& scale)
{
    if (!mbCullObjects)
        return true;
    GetFrustumPlanes();
    BoxCornerTerms corners;
    TransformedCorners(corners, box, transform, scale);
    return TestCornersAgainstFrustum(mFrustumPlaneSet, corners);
}

bool Camera::IsBoxInside(const BoundingBox& box, const Transform& transform, const Vector3& scale)
{
    const Vector4(&planes)[6] = GetFrustumPlanes();
    BoxCornerTerms terms;
    TransformedCorners(terms, box, transform, scale);
    for (const Vector4& plane : planes)
        for (int i = 0; i < 8; ++i)
            if (PlaneValue(plane, terms.x[i >> 2] + terms.y[(i >> 1) & 1] + terms.z[i & 1]) < 0.0f)
                return false;
    return true;
}

bool Camera::IsSphereVisible(const Sphere& sphere, const Transform& transform, const Vector3& scale)
{
    const Vector4(&planes)[6] = GetFrustumPlanes();
    const Vector3 centre = transform.mTrans + RotateVector(sphere.mCenter, transform.mRot);
    const float radius = sphere.mRadius * std::fmax(scale.x, std::fmax(scale.y, scale.z));
    for (const Vector4& plane : planes)
        if (PlaneValue(plane, centre) < -radius)
            return false;
    return true;
}

bool Camera::IsPointVisible(const Vector3& point)
{
    return FrustumContainsPoint(GetFrustumPlanes(), point);
}

// --- Screen conversions ---------------------------------------------------------------------------

namespace
{
// The render view and k = (H / 2) / tan(vertical angle / 2), with the last usable tangent when the
// angle gives none (0, infinite or NaN).
ScreenScale GetScreenScale(float verticalAngle, float& lastHalfTan)
{
    const float t = std::tan(verticalAngle / 2.0f);
    if (std::isfinite(t) && t != 0.0f)
        lastHalfTan = t;
    const RenderViewArea view = GetRenderView();
    const float height = static_cast<float>(view.mHeight);
    return {static_cast<float>(view.mWidth), height, (height / 2.0f) / lastHalfTan};
}

Vector3 CameraLocal(Node* node, const Vector3& world)
{
    const Transform& global = node->GetGlobalTransform();
    return RotateVector(world - global.mTrans, global.mRot.Conjugate());
}

Vector3 FiniteOrZero(const Vector3& v)
{
    return IsFinite(v) ? v : Vector3::Zero;
}
} // namespace

Vector3 Camera::WorldPosToScreenPos(const Vector3& world)
{
    Node* node = GetAgentNode();
    if (!node)
        return Vector3::Zero;
    const ScreenScale s = GetScreenScale(GetVerticalAngle(), mLastHalfTan);
    const Vector3 local = CameraLocal(node, world);
    const float z = local.z == 0.0f ? -0.000001f : local.z;
    const float x = (s.width / 2.0f - local.x * s.k / z) / s.width;
    const float y = (s.height / 2.0f - local.y * s.k / z) / s.height;
    return FiniteOrZero(Vector3(x, y, z));
}

Vector3 Camera::WorldPosToScreenPosIfWindow(const Vector3& world)
{
    return GetRenderView().mbHasWindow ? WorldPosToScreenPos(world) : Vector3::Zero;
}

Vector3 Camera::ScreenPixelToWorldPos(int32_t px, int32_t py, float depth)
{
    if (!GetRenderView().mbHasWindow)
        return Vector3::Zero;
    const ScreenScale s = GetScreenScale(GetVerticalAngle(), mLastHalfTan);
    const float scale = depth / s.k;
    const Vector3 local((s.width / 2.0f - static_cast<float>(px)) * scale,
                        (s.height / 2.0f - static_cast<float>(py)) * scale, depth);
    return FiniteOrZero(local * GetWorldMatrix());
}

Vector3 Camera::LogicalScreenPosToWorldPos(float lx, float ly, float depth)
{
    Node* node = GetAgentNode();
    if (!node)
        return Vector3::Zero;
    const ScreenScale s = GetScreenScale(GetVerticalAngle(), mLastHalfTan);
    const float scale = depth / s.k;
    const Vector3 local((s.width / 2.0f - s.width * lx) * scale, (s.height / 2.0f - s.height * ly) * scale, depth);
    const Transform& global = node->GetGlobalTransform();
    return FiniteOrZero(global.mTrans + RotateVector(local, global.mRot));
}

Vector3 Camera::ScreenPosToWorldRay(int32_t backBufferX, int32_t backBufferY)
{
    float x = static_cast<float>(backBufferX);
    float y = static_cast<float>(backBufferY);
    WindowToViewportPos(x, y);
    return ScreenPixelToWorldDir(static_cast<int32_t>(x), static_cast<int32_t>(y));
}

Vector3 Camera::ScreenPixelToWorldDir(int32_t px, int32_t py)
{
    if (!GetRenderView().mbHasWindow)
        return Vector3::Forward;
    const ScreenScale s = GetScreenScale(GetVerticalAngle(), mLastHalfTan);
    const float x = std::fmin(std::fmax(static_cast<float>(px), 0.0f), s.width);
    const float y = std::fmin(std::fmax(static_cast<float>(py), 0.0f), s.height);
    const Vector3 local(s.width / 2.0f - x, s.height / 2.0f - y, s.k);
    const Vector3 direction = SafeNormalize(TurnByMatrix(local, GetWorldMatrix()));
    return IsFinite(direction) ? direction : Vector3::Forward;
}

void Camera::WindowToViewportPos(float& x, float& y)
{
    const RenderViewArea view = GetRenderView();
    x -= static_cast<float>(view.mOffsetX);
    y -= static_cast<float>(view.mOffsetY);
}

void Camera::LogicalToPixel(float lx, float ly, float& px, float& py)
{
    const RenderViewArea view = GetRenderView();
    px = std::fmin(std::fmax(lx, 0.0f), 1.0f) * static_cast<float>(view.mWidth);
    py = std::fmin(std::fmax(ly, 0.0f), 1.0f) * static_cast<float>(view.mHeight);
}

float Camera::GetPixelScale(const Vector3& world)
{
    Node* node = GetAgentNode();
    if (!node)
        return 0.0f;
    const float scale = std::tan(GetVerticalAngle() * GetAspectRatio() * 0.5f) * CameraLocal(node, world).z * 0.2f;
    return std::isfinite(scale) ? scale : 0.0f;
}
