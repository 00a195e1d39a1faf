// Picks through the selectable list, the per-selectable hit tests and the occlusion test.

#include "scene/SelectablePick.h"

#include <cmath>

#include "core/math/Quaternion.h"
#include "core/math/Transform.h"
#include "scene/Agent.h"
#include "scene/Camera.h"
#include "scene/Node.h"
#include "scene/Scene.h"
#include "scene/Selectable.h"

namespace
{
constexpr float kPixelRayLength = 10000.0f;
constexpr float kLogicalDepth = 500.0f;
constexpr int32_t kLowestPriority = -10000;
constexpr float kNoHitFraction = 10000000.0f;

// What a candidate brings to the segment tests.
struct PickCandidate
{
    Agent* agent = nullptr;
    Scene* scene = nullptr;
    Camera* camera = nullptr;
};

// The camera's place: its agent's node, brought up to date, else its own world matrix.
Vector3 PickCameraPosition(Camera* camera)
{
    Agent* agent = camera->GetAgent();
    if (Node* node = agent ? agent->GetNode() : nullptr)
        return node->GetGlobalPosition();
    const Matrix4& world = camera->GetWorldMatrix();
    return Vector3(world.m[3][0], world.m[3][1], world.m[3][2]);
}

Vector3 PointToLocal(const Transform& t, const Vector3& p)
{
    return RotateVector(p - t.mTrans, t.mRot.Conjugate());
}

// The scene side of the candidate filter: a shown agent of a shown scene that takes input and has a
// camera other than the agent's own.
bool TakeCandidate(Selectable* s, Scene* pSceneFilter, PickCandidate& out)
{
    Agent* agent = s->GetAgent();
    Scene* scene = agent ? agent->GetScene() : nullptr;
    if (!scene || !agent->GetNode() || agent->IsHidden() || scene->IsHidden())
        return false;
    if (pSceneFilter && scene != pSceneFilter)
        return false;
    Camera* camera = scene->GetCamera();
    if (!camera || camera->GetAgent() == agent || !scene->mbInputEnabled)
        return false;
    out = {agent, scene, camera};
    return true;
}

// Calls visit(selectable, candidate) for each candidate in list order.
template <class Visit>
void ForEachCandidate(bool bGameSelectableOnly, Scene* pSceneFilter, Visit&& visit)
{
    for (Selectable* s = Selectable::List().GetHead(); s; s = LinkedList<Selectable, 0>::Next(s))
    {
        if (bGameSelectableOnly && !s->mbGameSelectable)
            return;
        PickCandidate candidate;
        if (TakeCandidate(s, pSceneFilter, candidate))
            visit(s, candidate);
    }
}

// The pixel ray of a scene's camera in the world: worked out once per scene during a walk.
struct PixelRay
{
    Scene* scene = nullptr;
    Vector3 origin;
    Vector3 direction;

    void Take(const PickCandidate& candidate, int32_t x, int32_t y)
    {
        if (scene == candidate.scene)
            return;
        scene = candidate.scene;
        origin = PickCameraPosition(candidate.camera);
        direction = candidate.camera->ScreenPosToWorldRay(x, y);
    }
};

// Whether the ray (unit direction) passes within reach of the box: the box lies inside the sphere
// around the agent's place whose radius is the distance to the box centre plus the half diagonal.
// No turn is needed, and a box this rejects cannot be hit.
bool RayNearBox(const BoundingBox& box, const Transform& world, const PixelRay& ray)
{
    const Vector3 centre = (box.mMin + box.mMax) * 0.5f;
    const Vector3 half = (box.mMax - box.mMin) * 0.5f;
    const float radius = std::sqrt(Dot(centre, centre)) + std::sqrt(Dot(half, half));
    const Vector3 toAgent = world.mTrans - ray.origin;
    const float along = Dot(toAgent, ray.direction);
    if (along < -radius || along > kPixelRayLength + radius)
        return false;
    const float across = Dot(toAgent, toAgent) - along * along;
    return !(across > radius * radius); // a NaN keeps the exact test
}

// The local ends of the pixel ray; false when the camera stands inside the box or the ray cannot
// reach it.
bool PixelSegment(Selectable* s, const PixelRay& ray, Vector3& a, Vector3& b)
{
    const Transform& world = s->GetAgent()->GetNode()->GetGlobalTransform();
    if (!RayNearBox(s->mBoundingBox, world, ray))
        return false;
    a = PointToLocal(world, ray.origin);
    if (s->mBoundingBox.ComputeOutcode(a) == 0)
        return false;
    b = a + RotateVector(ray.direction, world.mRot.Conjugate()) * kPixelRayLength;
    return true;
}

void LogicalSegment(Selectable* s, Camera* camera, float x, float y, Vector3& a, Vector3& b)
{
    const Transform& world = s->GetAgent()->GetNode()->GetGlobalTransform();
    a = PointToLocal(world, PickCameraPosition(camera));
    b = PointToLocal(world, camera->LogicalScreenPosToWorldPos(x, y, kLogicalDepth));
}

// Either end inside, or the segment crosses a face between the ends within the face.
bool SegmentMeetsBox(const BoundingBox& box, const Vector3& a, const Vector3& b)
{
    const uint32_t o0 = box.ComputeOutcode(a);
    const uint32_t o1 = box.ComputeOutcode(b);
    if (o0 == 0 || o1 == 0)
        return true;
    return (o0 & o1) == 0 && box.SegmentCrossesFaces(a, b, o0 ^ o1);
}

int32_t RenderPriority(const PickCandidate& candidate)
{
    return candidate.scene->mRenderOrder;
}
} // namespace

bool PointInScreenHull(const ScreenHullPoint& p, const ScreenHullPoint* hull, int32_t count)
{
    bool inside = false;
    for (int32_t i = 0, j = count - 1; i < count; j = i++)
    {
        const ScreenHullPoint& u = hull[i];
        const ScreenHullPoint& v = hull[j];
        if ((u.y > p.y) != (v.y > p.y) && p.x < (v.x - u.x) * (p.y - u.y) / (v.y - u.y) + u.x)
            inside = !inside;
    }
    return inside;
}

void PickSelectablesAtScreenPos(SelectablePickSet& out, int32_t x, int32_t y, bool bGameSelectableOnly,
                                Scene* pSceneFilter, bool bClearLowerPriorities)
{
    int32_t bestPriority = kLowestPriority;
    PixelRay ray;
    ForEachCandidate(bGameSelectableOnly, pSceneFilter, [&](Selectable* s, const PickCandidate& candidate) {
        const int32_t priority = RenderPriority(candidate);
        if (priority < bestPriority)
            return;
        ray.Take(candidate, x, y);
        Vector3 a, b;
        float t = 0.0f;
        if (!PixelSegment(s, ray, a, b) || !s->mBoundingBox.ClipSegment(a, b, t))
            return;
        if (priority > bestPriority)
        {
            if (bClearLowerPriorities)
                out.clear();
            bestPriority = priority;
        }
        out.emplace(t, WeakPtr<Selectable>(s));
    });
}

Selectable* PickSelectableAtScreenPos(int32_t x, int32_t y, bool bGameSelectableOnly, Scene* pSceneFilter)
{
    SelectablePickSet hits;
    PickSelectablesAtScreenPos(hits, x, y, bGameSelectableOnly, pSceneFilter, true);
    return hits.empty() ? nullptr : hits.begin()->second.Get();
}

Selectable* PickGameSelectableAtScreenPos(int32_t x, int32_t y)
{
    return PickSelectableAtScreenPos(x, y, true, nullptr);
}

Selectable* PickSelectableAtLogicalScreenPos(float x, float y, bool bGameSelectableOnly, Scene* pSceneFilter)
{
    int32_t bestPriority = kLowestPriority;
    float bestT = kNoHitFraction;
    Selectable* chosen = nullptr;
    ForEachCandidate(bGameSelectableOnly, pSceneFilter, [&](Selectable* s, const PickCandidate& candidate) {
        const int32_t priority = RenderPriority(candidate);
        if (priority < bestPriority)
            return;
        Vector3 a, b;
        LogicalSegment(s, candidate.camera, x, y, a, b);
        float t = 0.0f;
        if (!s->mBoundingBox.ClipSegment(a, b, t))
            return;
        if (priority > bestPriority || t < bestT)
        {
            chosen = s;
            bestPriority = priority;
            bestT = t;
        }
    });
    return chosen;
}

void PickAgentsAtLogicalScreenPos(AgentPickSet& out, float x, float y, bool bGameSelectableOnly, Scene* pSceneFilter)
{
    out.clear();
    ForEachCandidate(bGameSelectableOnly, pSceneFilter, [&](Selectable* s, const PickCandidate& candidate) {
        Vector3 a, b;
        LogicalSegment(s, candidate.camera, x, y, a, b);
        float t = 0.0f;
        if (s->mBoundingBox.ClipSegment(a, b, t))
            out.emplace(t, Ptr<Agent>(candidate.agent));
    });
}

bool Selectable::IsAtScreenPos(int32_t x, int32_t y)
{
    Camera* camera = GetSceneCamera();
    if (!camera || !GetAgent()->GetNode())
        return false;
    PixelRay ray;
    ray.Take({GetAgent(), GetAgent()->GetScene(), camera}, x, y);
    Vector3 a, b;
    return PixelSegment(this, ray, a, b) && SegmentMeetsBox(mBoundingBox, a, b);
}

bool Selectable::IsAtLogicalScreenPos(float x, float y)
{
    Camera* camera = GetSceneCamera();
    if (!camera || !GetAgent()->GetNode())
        return false;
    Vector3 a, b;
    LogicalSegment(this, camera, x, y, a, b);
    return SegmentMeetsBox(mBoundingBox, a, b);
}

bool Selectable::IsOccluded()
{
    // Without an agent, scene or camera there is no view to be hidden from.
    Agent* agent = GetAgent();
    Camera* camera = GetSceneCamera();
    if (!camera || !agent->GetNode())
        return false;
    Scene* scene = agent->GetScene();
    if (agent->IsHidden() || scene->IsHidden())
        return true;
    UpdateScreenHull();
    const Vector3 eye = PickCameraPosition(camera);
    const Transform& world = agent->GetNode()->GetGlobalTransform();
    const Vector3 centre = world.mTrans + RotateVector((mBoundingBox.mMin + mBoundingBox.mMax) * 0.5f, world.mRot);

    // The line from the camera through the box centre to twice that distance.
    auto lineThrough = [&](const Transform& local, Vector3& a, Vector3& e) {
        a = PointToLocal(local, eye);
        e = a + (PointToLocal(local, centre) - a) * 2.0f;
    };
    Vector3 a, e;
    lineThrough(world, a, e);
    float ownT = 1.0f;
    if (!mBoundingBox.ClipSegment(a, e, ownT))
        ownT = 1.0f;

    for (Selectable* o = List().GetHead(); o && o->mbGameSelectable; o = LinkedList<Selectable, 0>::Next(o))
    {
        PickCandidate candidate;
        if (o == this || !TakeCandidate(o, nullptr, candidate) || candidate.agent == agent)
            continue;
        if (candidate.scene != scene)
            continue;
        o->UpdateScreenHull();
        if (o->mHullCount == 0 || o->mHullCount > kMaxHullPoints)
            continue;
        bool covered = true;
        for (int32_t i = 0; i < mHullCount && covered; ++i)
            covered = PointInScreenHull(mScreenHull[i], o->mScreenHull, o->mHullCount);
        if (!covered)
            continue;
        const Transform& otherWorld = candidate.agent->GetNode()->GetGlobalTransform();
        Vector3 oa, oe;
        lineThrough(otherWorld, oa, oe);
        float t = 0.0f;
        if (o->mBoundingBox.ClipSegment(oa, oe, t) && t < ownT && t != 1.0f)
            return true;
    }
    return false;
}
