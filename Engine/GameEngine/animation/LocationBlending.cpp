#include "animation/LocationBlending.h"

#include <atomic>

#include "animation/TransformKeyRules.h"
#include "core/object/Ptr.h"
#include "scene/agent/Node.h"

namespace
{

std::atomic<bool> sSimplifiedLocationBlending{false};

// The attachment node, counted while it is used; any scene is searched.
Ptr<Node> AttachedNodeOf(const LocationInfo& location)
{
    return Ptr<Node>(location.GetAttachedNode(nullptr));
}

// `world` expressed under the attachment node of `anchor` (as is without one).
Transform RelativeToAttachment(const LocationInfo& anchor, const Transform& world)
{
    Ptr<Node> node = AttachedNodeOf(anchor);
    if (!node)
        return world;
    return Transform::Relative(world, node->GetGlobalTransform());
}

// A spline segment's result: p1's attachment with the transform `evaluate` makes of the four world
// transforms; the default location in the simplified mode.
template <class Evaluate>
LocationInfo EvaluateWorldSegment(const LocationInfo& p0, const LocationInfo& p1, const LocationInfo& p2,
                                  const LocationInfo& p3, Evaluate evaluate)
{
    LocationInfo out;
    if (IsSimplifiedLocationInfoBlending())
        return out;
    out.mAttachmentAgent = p1.mAttachmentAgent;
    out.mAttachmentNode = p1.mAttachmentNode;
    out.mInitialLocalTransform = evaluate(GetLocationWorldTransform(p0), GetLocationWorldTransform(p1),
                                          GetLocationWorldTransform(p2), GetLocationWorldTransform(p3));
    return out;
}

} // namespace

void SetSimplifiedLocationInfoBlending(bool simplified)
{
    sSimplifiedLocationBlending.store(simplified, std::memory_order_relaxed);
}

bool IsSimplifiedLocationInfoBlending()
{
    return sSimplifiedLocationBlending.load(std::memory_order_relaxed);
}

Transform GetLocationWorldTransform(const LocationInfo& location)
{
    Ptr<Node> node = AttachedNodeOf(location);
    if (!node)
        return location.mInitialLocalTransform;
    return Transform::Multiply(node->GetGlobalTransform(), location.mInitialLocalTransform);
}

void LerpLocationInfo(LocationInfo& location, const LocationInfo& other, float t)
{
    using TransformRules = AnimatedKeyRules<Transform>;
    if (IsSimplifiedLocationInfoBlending())
    {
        if (location.mAttachmentAgent == other.mAttachmentAgent && location.mAttachmentNode == other.mAttachmentNode)
            location.mInitialLocalTransform =
                TransformRules::Interpolate(location.mInitialLocalTransform, other.mInitialLocalTransform, t);
        else if (t >= 0.5f)
            location = other;
        return;
    }
    const Transform world =
        TransformRules::Interpolate(GetLocationWorldTransform(location), GetLocationWorldTransform(other), t);
    location.mInitialLocalTransform = RelativeToAttachment(location, world);
}

LocationInfo ScaledLocationInfo(const LocationInfo& location, float s)
{
    LocationInfo out = location;
    Quaternion& q = out.mInitialLocalTransform.mRot;
    q = Quaternion(q.x * s, q.y * s, q.z * s, q.w * s);
    out.mInitialLocalTransform.mTrans = out.mInitialLocalTransform.mTrans * s;
    return out;
}

LocationInfo SplineLocationInfo(const LocationInfo& p0, const LocationInfo& p1, const LocationInfo& p2,
                                const LocationInfo& p3, float u)
{
    return EvaluateWorldSegment(
        p0, p1, p2, p3, [&](const Transform& w0, const Transform& w1, const Transform& w2, const Transform& w3) {
            return RelativeToAttachment(p1, TransformSpline(w0, w1, w2, w3).Evaluate(u));
        });
}

LocationInfo SplineLocationInfoDerivative(const LocationInfo& p0, const LocationInfo& p1, const LocationInfo& p2,
                                          const LocationInfo& p3, float u)
{
    return EvaluateWorldSegment(
        p0, p1, p2, p3, [&](const Transform& w0, const Transform& w1, const Transform& w2, const Transform& w3) {
            return AnimatedKeyRules<Transform>::SplineDerivative(w0, w1, w2, w3, u);
        });
}
