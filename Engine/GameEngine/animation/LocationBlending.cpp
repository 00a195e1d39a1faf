#include "animation/LocationBlending.h"

#include <atomic>

#include "animation/TransformKeyRules.h"
#include "core/object/Ptr.h"
#include "scene/Node.h"

namespace {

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
    LocationInfo out;
    if (IsSimplifiedLocationInfoBlending())
        return out;
    out.mAttachmentAgent = p1.mAttachmentAgent;
    out.mAttachmentNode = p1.mAttachmentNode;
    const TransformSpline spline(GetLocationWorldTransform(p0), GetLocationWorldTransform(p1),
                                 GetLocationWorldTransform(p2), GetLocationWorldTransform(p3));
    out.mInitialLocalTransform = RelativeToAttachment(p1, spline.Evaluate(u));
    return out;
}

LocationInfo SplineLocationInfoDerivative(const LocationInfo& p0, const LocationInfo& p1, const LocationInfo& p2,
                                          const LocationInfo& p3, float u)
{
    LocationInfo out;
    if (IsSimplifiedLocationInfoBlending())
        return out;
    out.mAttachmentAgent = p1.mAttachmentAgent;
    out.mAttachmentNode = p1.mAttachmentNode;
    out.mInitialLocalTransform = AnimatedKeyRules<Transform>::SplineDerivative(
        GetLocationWorldTransform(p0), GetLocationWorldTransform(p1), GetLocationWorldTransform(p2),
        GetLocationWorldTransform(p3), u);
    return out;
}
