#include "skeleton/NodeFrameDirection.h"

#include "core/object/Ptr.h"
#include "scene/agent/Node.h"

Vector3 DirectionInNodeFrame(Node& node, const Vector3& point)
{
    const Transform& global = node.GetGlobalTransform();
    return RotateVector(point - global.mTrans, global.mRot.Conjugate());
}

Vector3 DirectionInNodeFrameWithRotation(Node& node, const Vector3& point, const Quaternion& measuringRotation)
{
    if (node.IsStatic())
        return DirectionInNodeFrame(node, point);
    const Ptr<Node> held(&node);
    const Quaternion own = node.mLocalXform.mRot;
    node.mLocalXform.mRot = measuringRotation;
    node.Invalidate();
    const Vector3 direction = DirectionInNodeFrame(node, point);
    node.mLocalXform.mRot = own;
    node.Invalidate();
    return direction;
}
