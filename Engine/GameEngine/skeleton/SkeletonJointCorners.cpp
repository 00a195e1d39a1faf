// Procedural joint corners: eight corner joints of the arms and legs are placed off the elbow or
// knee, on the outside of the bend, by half the limb width times tan(half the bend angle), so that
// bent limbs keep their volume. The joints are known only by the values of their name symbols.

#include <algorithm>
#include <cmath>

#include "skeleton/SkeletonInstance.h"

namespace
{
struct CornerJointRow
{
    uint64_t mName;
    uint64_t mPartner;     // the elbow or knee joint searched under the corner's parent
    bool mbArm;            // arm width and side test; else leg width
    bool mbSideIsPositive; // arms: the side test asks dot(x, y) > 0 (else < 0)
    bool mbNegateOnFail;   // arms: k is negated when the side test fails (else when it holds)
    bool mbHalfTurn;       // legs: k negated and the rotation turned half about y
};

constexpr uint64_t kElbowA = 0xde4765735dde8df2ull;
constexpr uint64_t kElbowB = 0xe6ce74948c2c505aull;
constexpr uint64_t kKneeA = 0xa86a43e612efc4abull;
constexpr uint64_t kKneeB = 0x90e35201c31d1903ull;

constexpr CornerJointRow kCornerJoints[] = {
    {0x395d4ff622ac84e6ull, kElbowA, true, true, false, false},
    {0x6f8d347856864e06ull, kElbowA, true, true, true, false},
    {0x01d45e11f35e594eull, kElbowB, true, false, false, false},
    {0x5704259f877493aeull, kElbowB, true, false, true, false},
    {0x074266fa67c502d6ull, kKneeA, false, false, false, false},
    {0x255695ddf374db46ull, kKneeA, false, false, false, true},
    {0x1ddf843a228606eeull, kKneeB, false, false, false, true},
    {0x3fcb771db637df7eull, kKneeB, false, false, false, false},
};

const CornerJointRow* FindCornerRow(const Symbol& name)
{
    for (const CornerJointRow& row : kCornerJoints)
        if (row.mName == name.GetCRC())
            return &row;
    return nullptr;
}
} // namespace

Transform SkeletonInstance::ComputeCornerTransform(SklNodeData& joint, const Transform& agentGlobal) const
{
    Node& node = joint.GetNode();
    const CornerJointRow* row = FindCornerRow(node.mName);
    Node* parent = node.mpParent;
    Node* partner = row != nullptr && parent != nullptr ? parent->FindNode(Symbol(row->mPartner)) : nullptr;
    Node* child = partner != nullptr ? partner->mpFirstChild : nullptr;
    if (child == nullptr)
        return SkinningTransform(node.GetGlobalTransform(), agentGlobal, joint.mRestXform);

    const Vector3 p = parent->GetGlobalPosition();
    const Vector3 m = partner->GetGlobalPosition();
    const Vector3 c = child->GetGlobalPosition();
    const Vector3 u = SafeNormalize(m - p);
    const Vector3 v = SafeNormalize(c - m);
    const float width = row->mbArm ? mArmWidth : mLegWidth;
    float k = std::tan(std::acos(std::clamp(Dot(v, u), -1.0f, 1.0f)) * 0.5f) * width * 0.5f;
    Quaternion rotation = parent->GetGlobalTransform().mRot;
    if (row->mbArm)
    {
        const Vector3 x = Cross(u, v);
        const Vector3 y = RotateVector(Vector3::Up, partner->GetGlobalTransform().mRot);
        const float side = Dot(x, y);
        const bool holds = row->mbSideIsPositive ? side > 0.0f : side < 0.0f;
        if (holds != row->mbNegateOnFail)
            k = -k;
    }
    else if (row->mbHalfTurn)
    {
        k = -k;
        Quaternion halfTurn(0.0f, 1.0f, 0.0f, std::cos(3.1415927f * 0.5f));
        halfTurn.Normalize();
        rotation = rotation * halfTurn;
    }
    const Transform corner(rotation, m + u * k);
    return SkinningTransform(corner, agentGlobal, joint.mRestXform);
}
