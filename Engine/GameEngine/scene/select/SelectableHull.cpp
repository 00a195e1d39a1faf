// The selectable's outline on the screen of its scene's camera, cached per frame.

#include <algorithm>
#include <cfloat>

#include "core/math/Quaternion.h"
#include "core/math/Transform.h"
#include "core/thread/FrameTimer.h"
#include "scene/agent/Agent.h"
#include "scene/agent/Node.h"
#include "scene/camera/Camera.h"
#include "scene/select/Selectable.h"

namespace
{
// Corners further behind the camera plane than this are moved in front of it before projection.
constexpr float kBehindTolerance = 0.000001f;
constexpr float kInFrontOffset = 0.01f;

// Twice the signed area of (p0, p1, p2): positive when p2 lies left of the line p0 -> p1.
float HullIsLeft(const ScreenHullPoint& p0, const ScreenHullPoint& p1, const ScreenHullPoint& p2)
{
    return (p1.x - p0.x) * (p2.y - p0.y) - (p2.x - p0.x) * (p1.y - p0.y);
}
} // namespace

int32_t ConvexHull2D(const ScreenHullPoint* p, int32_t n, ScreenHullPoint* out)
{
    if (n <= 0)
        return 0;
    int32_t top = -1;
    const int32_t minMin = 0;
    int32_t i = 1;
    while (i < n && p[i].x == p[0].x)
        ++i;
    const int32_t minMax = i - 1;
    if (minMax == n - 1)
    {
        out[++top] = p[minMin];
        if (p[minMax].y != p[minMin].y)
            out[++top] = p[minMax];
        out[++top] = p[minMin];
        return top + 1;
    }
    const int32_t maxMax = n - 1;
    i = n - 2;
    while (i >= 0 && p[i].x == p[n - 1].x)
        --i;
    const int32_t maxMin = i + 1;

    // Lower chain, left to right.
    out[++top] = p[minMin];
    for (i = minMax + 1; i <= maxMin; ++i)
    {
        if (i < maxMin && HullIsLeft(p[minMin], p[maxMin], p[i]) >= 0)
            continue;
        while (top > 0 && HullIsLeft(out[top - 1], out[top], p[i]) <= 0)
            --top;
        out[++top] = p[i];
    }
    if (maxMax != maxMin)
        out[++top] = p[maxMax];

    // Upper chain, right to left.
    const int32_t bottom = top;
    for (i = maxMin - 1; i >= minMax; --i)
    {
        if (i > minMax && HullIsLeft(p[maxMax], p[minMax], p[i]) >= 0)
            continue;
        while (top > bottom && HullIsLeft(out[top - 1], out[top], p[i]) <= 0)
            --top;
        out[++top] = p[i];
    }
    if (minMax != minMin)
        out[++top] = p[minMin];
    return top + 1;
}

void Selectable::UpdateScreenHull()
{
    const int32_t frame = FrameTimer::GetFrameNumber();
    if (mHullFrame == frame)
        return;
    mHullCount = 0;
    mbOnScreen = false;
    Agent* agent = mpAgent.Get();
    Node* node = agent ? agent->GetNode() : nullptr;
    Camera* camera = GetSceneCamera();
    if (!node || !camera)
        return;
    const Transform& world = node->GetGlobalTransform();
    mbOnScreen = camera->IsVisible(mBoundingBox, world, Vector3(1.0f, 1.0f, 1.0f));
    if (!mbOnScreen)
        return;

    BoundingBox placed;
    mBoundingBox.TransformCorners(world, placed);
    const Vector3& a = placed.mMin;
    const Vector3& b = placed.mMax;
    if (camera->mbWorldDirty)
        camera->UpdateFromAgent();
    const Matrix4& cameraWorld = camera->GetWorldMatrix();
    const Vector3 eye(cameraWorld.m[3][0], cameraWorld.m[3][1], cameraWorld.m[3][2]);
    const Vector3 forward = camera->GetWorldForward();
    const float forwardSquared = Dot(forward, forward);

    ScreenHullPoint projected[8];
    for (int corner = 0; corner < 8; ++corner)
    {
        Vector3 c((corner & 1) ? a.x : b.x, (corner & 2) ? a.y : b.y, (corner & 4) ? a.z : b.z);
        const float d = Dot(forward, c) - Dot(forward, eye);
        if (d < -kBehindTolerance)
        {
            if (forwardSquared != 0.0f)
                c -= forward * (d / forwardSquared);
            c += forward * kInFrontOffset;
        }
        const Vector3 screen = camera->WorldPosToScreenPos(c);
        projected[corner] = {screen.x, screen.y, screen.z};
    }
    std::stable_sort(
        std::begin(projected), std::end(projected),
        [](const ScreenHullPoint& l, const ScreenHullPoint& r) { return l.x < r.x || (l.x == r.x && l.y < r.y); });
    mHullCount = ConvexHull2D(projected, 8, mScreenHull);
    mHullFrame = frame;
}

int32_t Selectable::GetScreenHull(ScreenHullPoint* out, float& minDepth, float& maxDepth)
{
    UpdateScreenHull();
    minDepth = FLT_MAX;
    maxDepth = FLT_MIN;
    for (int32_t i = 0; i < mHullCount; ++i)
    {
        out[i] = mScreenHull[i];
        minDepth = std::min(minDepth, mScreenHull[i].z);
        maxDepth = std::max(maxDepth, mScreenHull[i].z);
    }
    return mHullCount;
}

bool Selectable::IsOnScreen()
{
    UpdateScreenHull();
    return mHullCount != 0;
}
