#include "scene/agent/NodeBounds.h"

#include "core/geometry/BoundingBox.h"
#include "core/math/Quaternion.h"
#include "scene/agent/Node.h"

void AddNodePositions(BoundingBox& box, Node* pReference, Node* pNode, bool bNeighbours)
{
    if (pReference == nullptr || pNode == nullptr)
        return;
    const Transform& reference = pReference->GetGlobalTransform();
    const Vector3 offset = pNode->GetGlobalPosition() - reference.mTrans;
    box.Merge(RotateVector(offset, reference.mRot.Conjugate()));
    if (!bNeighbours)
        return;
    if (pNode->mpNextSibling != nullptr)
        AddNodePositions(box, pReference, pNode->mpNextSibling, false);
    if (pNode->mpFirstChild != nullptr)
        AddNodePositions(box, pReference, pNode->mpFirstChild, false);
}
