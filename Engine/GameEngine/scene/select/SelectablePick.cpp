// Picks through the selectable list, the per-selectable hit tests and the occlusion test.

#include "scene/select/SelectablePick.h"

#include <algorithm>
#include <cmath>

#include "core/math/Quaternion.h"
#include "core/math/Transform.h"
#include "scene/Scene.h"
#include "scene/agent/Agent.h"
#include "scene/agent/Node.h"
#include "scene/camera/Camera.h"
#include "scene/select/Selectable.h"
#include "scene/select/SelectablePickCache.h"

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

// The scene side of the candidate filter: a shown scene that takes input and has a camera. Worked
// out once per run of selectables of the same scene during a walk.
struct SceneGate
{
    Scene* scene = nullptr;
    Camera* camera = nullptr;
    Agent* cameraAgent = nullptr;
    bool open = false;

    bool Enter(Scene* s, Scene* pSceneFilter)
    {
        if (s == scene)
            return open;
        scene = s;
        camera = s->GetCamera();
        open = camera && !s->IsHidden() && s->mbInputEnabled && (!pSceneFilter || s == pSceneFilter);
        cameraAgent = open ? camera->GetAgent() : nullptr;
        return open;
    }
};

// The full candidate filter: a shown agent with a node, in a scene the gate lets through, other
// than its camera's agent.
bool TakeCandidate(Selectable* s, Scene* pSceneFilter, SceneGate& gate, PickCandidate& out)
{
    Agent* agent = s->GetAgent();
    Scene* scene = agent ? agent->GetScene() : nullptr;
    if (!scene || !agent->GetNode() || agent->IsHidden() || !gate.Enter(scene, pSceneFilter))
        return false;
    if (gate.cameraAgent == agent)
        return false;
    out = {agent, scene, gate.camera};
    return true;
}

// Calls visit(selectable, candidate) for each candidate in list order.
template <class Visit>
void ForEachCandidate(bool bGameSelectableOnly, Scene* pSceneFilter, Visit&& visit)
{
    SceneGate gate;
    for (Selectable* s = Selectable::List().GetHead(); s; s = LinkedList<Selectable, 0>::Next(s))
    {
        if (bGameSelectableOnly && !s->mbGameSelectable)
            return;
        PickCandidate candidate;
        if (TakeCandidate(s, pSceneFilter, gate, candidate))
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

// Whether the line of the ray (unit direction) passes within reach of the box: every point of the
// box lies within the distance of its farthest corner from the agent's place, axis by axis. No
// turn and no square root are needed, and a box this rejects cannot be hit. Boxes behind the camera
// or past the ray's end are left to the exact test: they are rare, and testing for them costs every
// box in the walk.
[[gnu::always_inline]] inline bool RayNearBox(const BoundingBox& box, const Vector3& place, const PixelRay& ray)
{
    const float reachX = std::max(box.mMin.x * box.mMin.x, box.mMax.x * box.mMax.x);
    const float reachY = std::max(box.mMin.y * box.mMin.y, box.mMax.y * box.mMax.y);
    const float reachZ = std::max(box.mMin.z * box.mMin.z, box.mMax.z * box.mMax.z);
    const float reachSquared = reachX + reachY + reachZ;
    const Vector3 toAgent = place - ray.origin;
    const float along = Dot(toAgent, ray.direction);
    const float across = Dot(toAgent, toAgent) - along * along;
    return !(across > reachSquared); // a NaN keeps the exact test
}

// The local ends of the pixel ray; false when the camera stands inside the box.
bool LocalPixelSegment(const BoundingBox& box, const Transform& world, const PixelRay& ray, Vector3& a, Vector3& b)
{
    a = PointToLocal(world, ray.origin);
    if (box.ComputeOutcode(a) == 0)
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

namespace
{
// How many entries ahead the flat walk asks for a selectable's box.
constexpr int32_t kPickPrefetchAhead = 8;

// The state of one screen pick's walk in list order: the scene filter and the ray are worked out
// once per scene, and candidates of a lower priority than the highest hit so far are skipped.
// Calls onHit(selectable, priority, highest priority so far, t) for each candidate the pixel line
// enters.
template <class OnHit>
struct PixelHitWalk
{
    PixelHitWalk(int32_t xIn, int32_t yIn, Scene* pFilter, OnHit& hit)
        : x(xIn), y(yIn), pSceneFilter(pFilter), onHit(hit)
    {
    }

    int32_t x;
    int32_t y;
    Scene* pSceneFilter;
    OnHit& onHit;
    int32_t bestPriority = kLowestPriority;
    SceneGate gate;
    PixelRay ray;

    // The whole test of one selectable, read from the selectable, its agent and its node.
    void Visit(Selectable* s)
    {
        Agent* agent = s->GetAgent();
        Scene* scene = agent ? agent->GetScene() : nullptr;
        Node* node = scene ? agent->GetNode() : nullptr;
        if (!node || !gate.Enter(scene, pSceneFilter) || scene->mRenderOrder < bestPriority)
            return;
        ray.Take({agent, scene, gate.camera}, x, y);
        // The sphere test comes before the rest of the agent's checks: it turns most boxes away
        // and reads less of the agent.
        const Transform& world = node->GetGlobalTransform();
        if (!RayNearBox(s->mBoundingBox, world.mTrans, ray) || agent->IsHidden() || gate.cameraAgent == agent)
            return;
        const int32_t priority = scene->mRenderOrder;
        Vector3 a, b;
        float t = 0.0f;
        if (!LocalPixelSegment(s->mBoundingBox, world, ray, a, b) || !s->mBoundingBox.ClipSegment(a, b, t))
            return;
        onHit(s, priority, bestPriority, t);
        bestPriority = priority;
    }

    // Whether an entry of the flat copy that the walk cannot test from the copy needs the whole
    // test: false only when Visit would turn it away. The copy's scene of an entry is its agent's
    // scene whenever the agent still lives, and Visit turns away a selectable whose agent is gone.
    bool MayVisit(const SelectablePickEntry& entry) const
    {
        if (!entry.scene)
            return false;
        if (entry.scene == gate.scene && !gate.open)
            return false;
        const bool bKnown = entry.scene == gate.scene || entry.scene == ray.scene;
        return !(bKnown && entry.scene->mRenderOrder < bestPriority);
    }

    // The ray with which entries of its scene are tested from the copy; no scene while that
    // scene's priority is below the best hit.
    PixelRay CopyRay() const
    {
        PixelRay copyRay = ray;
        if (copyRay.scene && copyRay.scene->mRenderOrder < bestPriority)
            copyRay.scene = nullptr;
        return copyRay;
    }
};

// Walks the flat copy of the list: an entry of the scene whose ray is worked out goes to the whole
// test only when the ray passes within its reach; other entries set up their scene there. Without
// the copy, every selectable goes to the whole test.
template <class OnHit>
void ForEachPixelHit(int32_t x, int32_t y, bool bGameSelectableOnly, Scene* pSceneFilter, OnHit&& onHit)
{
    PixelHitWalk<OnHit> walk(x, y, pSceneFilter, onHit);
    const SelectablePickEntry* entries = nullptr;
    int32_t count = 0;
    if (!RefreshSelectablePickCache(entries, count))
    {
        for (Selectable* s = Selectable::List().GetHead(); s; s = LinkedList<Selectable, 0>::Next(s))
        {
            if (bGameSelectableOnly && !s->mbGameSelectable)
                return;
            walk.Visit(s);
        }
        return;
    }
    PixelRay copyRay;
    for (int32_t i = 0; i < count; ++i)
    {
        if (i + kPickPrefetchAhead < count)
            __builtin_prefetch(&entries[i + kPickPrefetchAhead].selectable->mBoundingBox);
        const SelectablePickEntry& entry = entries[i];
        Selectable* s = entry.selectable;
        if (bGameSelectableOnly && !s->mbGameSelectable)
            return;
        if (entry.scene == copyRay.scene && copyRay.scene)
        {
            if (!RayNearBox(s->mBoundingBox, entry.position, copyRay))
                continue;
        }
        else if (!walk.MayVisit(entry))
        {
            continue;
        }
        walk.Visit(s);
        copyRay = walk.CopyRay();
    }
}
} // namespace

void PickSelectablesAtScreenPos(SelectablePickSet& out, int32_t x, int32_t y, bool bGameSelectableOnly,
                                Scene* pSceneFilter, bool bClearLowerPriorities)
{
    ForEachPixelHit(x, y, bGameSelectableOnly, pSceneFilter,
                    [&](Selectable* s, int32_t priority, int32_t best, float t) {
                        if (priority > best && bClearLowerPriorities)
                            out.clear();
                        out.emplace(t, WeakPtr<Selectable>(s));
                    });
}

// The nearest hit of the highest priority, the earliest in the list on a tie, without building
// the set of hits.
Selectable* PickSelectableAtScreenPos(int32_t x, int32_t y, bool bGameSelectableOnly, Scene* pSceneFilter)
{
    Selectable* chosen = nullptr;
    float bestT = kNoHitFraction;
    ForEachPixelHit(x, y, bGameSelectableOnly, pSceneFilter,
                    [&](Selectable* s, int32_t priority, int32_t best, float t) {
                        if (priority > best || t < bestT)
                        {
                            chosen = s;
                            bestT = t;
                        }
                    });
    return chosen;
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
    const Transform& world = GetAgent()->GetNode()->GetGlobalTransform();
    Vector3 a, b;
    return RayNearBox(mBoundingBox, world.mTrans, ray) && LocalPixelSegment(mBoundingBox, world, ray, a, b) &&
           SegmentMeetsBox(mBoundingBox, a, b);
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

    SceneGate gate;
    for (Selectable* o = List().GetHead(); o && o->mbGameSelectable; o = LinkedList<Selectable, 0>::Next(o))
    {
        PickCandidate candidate;
        if (o == this || !TakeCandidate(o, nullptr, gate, candidate) || candidate.agent == agent)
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
