#include "scene/light/ShadowMapCascades.h"

#include <cmath>
#include <new>

#include "core/memory/LinearHeap.h"
#include "render/RenderDefaultRecords.h"
#include "scene/camera/Camera.h"

namespace
{
// One plane of the clip rectangle: keeps the points whose coordinate `axis` is on the inner side of
// `limit` (above it for a minimum, below it for a maximum).
struct ClipEdge
{
    int32_t mAxis;
    float mLimit;
    bool mbMinimum;

    float Distance(const Vector3& p) const
    {
        const float c = mAxis == 0 ? p.x : p.y;
        return mbMinimum ? c - mLimit : mLimit - c;
    }
};

// Sutherland-Hodgman against one edge; a triangle clipped by four edges holds at most seven points.
constexpr int32_t kMaxClipPoints = 16;
int32_t ClipPolygon(const Vector3* in, int32_t count, Vector3* out, const ClipEdge& edge)
{
    int32_t written = 0;
    for (int32_t i = 0; i < count && written < kMaxClipPoints - 1; ++i)
    {
        const Vector3& a = in[i];
        const Vector3& b = in[(i + 1) % count];
        const float da = edge.Distance(a);
        const float db = edge.Distance(b);
        if (da >= 0.0f)
            out[written++] = a;
        if ((da >= 0.0f) != (db >= 0.0f))
        {
            const float t = da / (da - db);
            out[written++] = a + (b - a) * t;
        }
    }
    return written;
}

// The box's faces in corner order, two triangles each.
constexpr uint8_t kBoxFaces[6][4] = {{0, 1, 2, 3}, {4, 5, 6, 7}, {0, 1, 5, 4},
                                     {3, 2, 6, 7}, {0, 3, 7, 4}, {1, 2, 6, 5}};

void BoxCorners(const Vector3& lo, const Vector3& hi, Vector3 (&out)[8])
{
    out[0] = Vector3(lo.x, lo.y, lo.z);
    out[1] = Vector3(lo.x, lo.y, hi.z);
    out[2] = Vector3(lo.x, hi.y, hi.z);
    out[3] = Vector3(lo.x, hi.y, lo.z);
    out[4] = Vector3(hi.x, lo.y, lo.z);
    out[5] = Vector3(hi.x, lo.y, hi.z);
    out[6] = Vector3(hi.x, hi.y, hi.z);
    out[7] = Vector3(hi.x, hi.y, lo.z);
}

// A depth range of no thickness would make a projection of infinite scale.
constexpr float kMinDepthRange = 0.01f;
} // namespace

ShadowCascadeLayout GetShadowCascadeLayout(int32_t shadowQuality)
{
    switch (shadowQuality)
    {
    case 0: return {2, 0.3f};
    case 1: return {3, 0.4f};
    case 2: return {4, 0.6f};
    default: return {0, 1.0f};
    }
}

bool ComputeKeyLightShadowRange(ShadowRange& out, float viewNear, float viewFar, float shadowStart, float shadowEnd,
                                bool bLimitFar)
{
    if (!std::isfinite(viewNear) || !std::isfinite(viewFar) || !(viewNear > 0.0f) || !(viewFar > viewNear))
        return false;
    float nearDistance = viewNear;
    float farDistance = bLimitFar ? std::fmin(viewFar, kCpuCascadeFarLimit) : viewFar;
    if (!(farDistance > nearDistance))
        return false;
    // NaN starts and ends fail the tests and change nothing.
    if (shadowStart > 0.0f)
        nearDistance = std::fmin(std::fmax(shadowStart, nearDistance), farDistance - 0.01f);
    if (shadowEnd > 0.0f)
        farDistance = std::fmin(std::fmax(shadowEnd, nearDistance + 0.01f), farDistance);
    if (!(nearDistance > 0.0f) || !(farDistance > nearDistance))
        return false;
    out.mNear = nearDistance;
    out.mFar = farDistance;
    return true;
}

float ComputeCascadeSplit(const ShadowRange& range, float lambda, float linearWeight, int32_t i)
{
    const float t = static_cast<float>(i) * 0.25f;
    const float logarithmic = range.mNear * std::pow(range.mFar / range.mNear, t);
    const float linear = range.mNear + (range.mFar - range.mNear) * t;
    return lambda * logarithmic + linearWeight * linear;
}

void ComputeCascadeDistances(float (&starts)[kMaxShadowCascades], float (&ends)[kMaxShadowCascades],
                             const ShadowRange& range, int32_t count, float lambda, float linearWeight)
{
    count = count < 0 ? 0 : count > kMaxShadowCascades ? kMaxShadowCascades : count;
    for (int32_t i = 0; i < count; ++i)
    {
        starts[i] = i == 0 ? range.mNear : ComputeCascadeSplit(range, lambda, linearWeight, i);
        ends[i] =
            i + 1 < count ? ComputeCascadeSplit(range, lambda, linearWeight, i + 1) * kCascadeOverlap : range.mFar;
    }
}

Vector3 PlaceShadowLight(const Vector3& sceneMin, const Vector3& sceneMax, const Vector3& direction)
{
    const Vector3 centre = (sceneMin + sceneMax) * 0.5f;
    const float diagonal = (sceneMax - sceneMin).Length();
    return centre - direction * (kShadowLightDistanceFactor * diagonal);
}

void GetViewFrustumCornersBetween(const CameraViewValues& view, float start, float end, Vector3 (&out)[8])
{
    const float t = std::tan(view.mVerticalFov * 0.5f);
    const float a = view.mAspect;
    const float hn = t * start, wn = hn * a, hf = t * end, wf = hf * a;
    const Vector3 local[8] = {Vector3(-wn, -hn, -start), Vector3(-wn, hn, -start), Vector3(wn, hn, -start),
                              Vector3(wn, -hn, -start),  Vector3(-wf, -hf, -end),  Vector3(-wf, hf, -end),
                              Vector3(wf, hf, -end),     Vector3(wf, -hf, -end)};
    Matrix4 world;
    view.mView.Inverse(world);
    for (int32_t i = 0; i < 8; ++i)
        out[i] = local[i] * world;
}

bool FitShadowOrthoBox(ShadowOrthoBox& out, const Matrix4& lightView, const Vector3 (&corners)[8],
                       const Vector3& sceneMin, const Vector3& sceneMax)
{
    float lo[2] = {INFINITY, INFINITY};
    float hi[2] = {-INFINITY, -INFINITY};
    for (const Vector3& corner : corners)
    {
        const Vector3 p = corner * lightView;
        if (!IsFinite(p))
            return false;
        lo[0] = std::fmin(lo[0], p.x);
        lo[1] = std::fmin(lo[1], p.y);
        hi[0] = std::fmax(hi[0], p.x);
        hi[1] = std::fmax(hi[1], p.y);
    }
    Vector3 box[8];
    BoxCorners(sceneMin, sceneMax, box);
    for (Vector3& p : box)
    {
        p = p * lightView;
        if (!IsFinite(p))
            return false;
    }
    const ClipEdge edges[4] = {{0, lo[0], true}, {0, hi[0], false}, {1, lo[1], true}, {1, hi[1], false}};
    float minZ = INFINITY;
    float maxZ = -INFINITY;
    for (const auto& face : kBoxFaces)
        for (int32_t half = 0; half < 2; ++half)
        {
            Vector3 a[kMaxClipPoints];
            Vector3 b[kMaxClipPoints];
            a[0] = box[face[0]];
            a[1] = box[face[half + 1]];
            a[2] = box[face[half + 2]];
            int32_t count = 3;
            for (const ClipEdge& edge : edges)
            {
                count = ClipPolygon(a, count, b, edge);
                for (int32_t i = 0; i < count; ++i)
                    a[i] = b[i];
            }
            for (int32_t i = 0; i < count; ++i)
            {
                minZ = std::fmin(minZ, a[i].z);
                maxZ = std::fmax(maxZ, a[i].z);
            }
        }
    if (!(maxZ >= minZ))
        return false;
    out.mLeft = lo[0];
    out.mRight = hi[0];
    out.mBottom = lo[1];
    out.mTop = hi[1];
    out.mNear = -maxZ;
    out.mFar = std::fmax(-minZ, out.mNear + kMinDepthRange);
    return true;
}

bool FitSceneBoxShadowOrthoBox(ShadowOrthoBox& out, const Matrix4& lightView, const Vector3& sceneMin,
                               const Vector3& sceneMax)
{
    Vector3 box[8];
    BoxCorners(sceneMin, sceneMax, box);
    Vector3 lo(INFINITY, INFINITY, INFINITY);
    Vector3 hi(-INFINITY, -INFINITY, -INFINITY);
    for (const Vector3& corner : box)
    {
        const Vector3 p = corner * lightView;
        if (!IsFinite(p))
            return false;
        lo = Vector3(std::fmin(lo.x, p.x), std::fmin(lo.y, p.y), std::fmin(lo.z, p.z));
        hi = Vector3(std::fmax(hi.x, p.x), std::fmax(hi.y, p.y), std::fmax(hi.z, p.z));
    }
    // A flat box keeps a range the projection can divide by.
    out.mLeft = lo.x;
    out.mRight = std::fmax(hi.x, lo.x + kMinDepthRange);
    out.mBottom = lo.y;
    out.mTop = std::fmax(hi.y, lo.y + kMinDepthRange);
    out.mNear = -hi.z;
    out.mFar = std::fmax(-lo.z, out.mNear + kMinDepthRange);
    return true;
}

bool FitShadowCameraOrtho(Camera& camera, const Vector3 (&corners)[8], const Vector3& position, const Vector3& target,
                          const Vector3& sceneMin, const Vector3& sceneMax)
{
    camera.SetPositionAndTarget(position, target);
    ShadowOrthoBox box;
    if (!FitShadowOrthoBox(box, camera.GetViewMatrix(), corners, sceneMin, sceneMax))
        return false;
    SetShadowOrtho(camera, box);
    return true;
}

void SetShadowOrtho(Camera& camera, const ShadowOrthoBox& box)
{
    camera.SetOrthoProjection(box.mLeft, box.mRight, box.mTop, box.mBottom, box.mNear, box.mFar);
    // The frustum planes are built from the clip distances, also for an orthographic camera.
    camera.SetNearClip(box.mNear);
    camera.SetFarClip(box.mFar);
}

Camera* NewFrameShadowCamera(LinearHeap& heap)
{
    void* memory = heap.Alloc(static_cast<int32_t>(sizeof(Camera)), alignof(Camera) > 8 ? alignof(Camera) : 8);
    return memory != nullptr ? new (memory) Camera() : nullptr;
}

Camera* CreateCascadeShadowCamera(LinearHeap& heap, const CameraViewValues& view, const Vector3& position,
                                  const Vector3& target, const Vector3& sceneMin, const Vector3& sceneMax, float start,
                                  float end)
{
    Vector3 corners[8];
    GetViewFrustumCornersBetween(view, start, end, corners);
    // The fit on a stand-in first: no heap is taken for a slice that leaves nothing.
    Camera probe;
    probe.SetPositionAndTarget(position, target);
    const Matrix4 lightView = probe.GetViewMatrix();
    ShadowOrthoBox box;
    if (!FitShadowOrthoBox(box, lightView, corners, sceneMin, sceneMax))
        return nullptr;
    // Depth-range limit: what lies nearer or farther than the slice's own corners is cut.
    float nearest = INFINITY;
    float farthest = -INFINITY;
    for (const Vector3& corner : corners)
    {
        const float depth = -(corner * lightView).z;
        nearest = std::fmin(nearest, depth);
        farthest = std::fmax(farthest, depth);
    }
    box.mNear = std::fmax(box.mNear, nearest);
    box.mFar = std::fmin(box.mFar, farthest);
    if (!(box.mFar > box.mNear))
        return nullptr;
    Camera* camera = NewFrameShadowCamera(heap);
    if (camera == nullptr)
        return nullptr;
    camera->SetPositionAndTarget(position, target);
    SetShadowOrtho(*camera, box);
    return camera;
}
