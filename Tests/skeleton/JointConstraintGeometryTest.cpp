// The joint keys (defaults, described member order and reference-frame names) and the geometry the
// joint constraints share (rotations between directions, bend placement).

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "meta/MetaClassDescription.h"
#include "skeleton/JointGeometry.h"
#include "skeleton/JointKey.h"

namespace
{
constexpr float kDegrees = 0.017453292f;

// The interior angle at a between a->b and a->c.
float InteriorAngle(const Vector3& a, const Vector3& b, const Vector3& c)
{
    return AngleBetween(b - a, c - a);
}

TEST(JointKeyTest, ANewKeyKeepsBoneLengthsAndLimitsNothingElse)
{
    const BallJointKey ball;
    const HingeJointKey hinge;
    for (const JointKey* key : {static_cast<const JointKey*>(&ball), static_cast<const JointKey*>(&hinge)})
    {
        EXPECT_TRUE(key->mBoneLengthConstraint_Enabled);
        EXPECT_FALSE(key->mBoneLengthConstraint_RestRelative);
        EXPECT_EQ(key->mBoneLengthConstraint_NodeInverseMass, 1.0f);
        EXPECT_EQ(key->mBoneLengthConstraint_ParentInverseMass, 1.0f);
        EXPECT_FALSE(key->mAngleConstraint_Enabled);
        EXPECT_FALSE(key->mTranslationConstraint_Enabled);
        EXPECT_FALSE(key->mRotationConstraint_Enabled);
        EXPECT_EQ(key->mTranslationConstraint_ReferenceFrame, JointKey::eReferenceFrame_World);
        EXPECT_EQ(key->mRotationConstraint_ReferenceFrame, JointKey::eReferenceFrame_World);
        for (float limit :
             {key->mTranslationConstraint_MaxVelocity, key->mTranslationConstraint_MaxAcceleration,
              key->mRotationConstraint_MaxAngularVelocity, key->mRotationConstraint_MaxAngularAcceleration})
            EXPECT_EQ(limit, -1.0f);
    }
    EXPECT_EQ(ball.mAngleConstraint_MaxBendAngle, 0.0f);
    EXPECT_EQ(hinge.mAngleConstraint_MaxBendInAngle, 0.0f);
    EXPECT_EQ(hinge.mAngleConstraint_MaxBendOutAngle, 0.0f);
}

TEST(JointKeyTest, BendLimitsAreDescribedSixthAndFramesRunFromParentToWorld)
{
    const struct
    {
        MetaClassDescription* type;
        std::vector<std::string> bendLimits;
        size_t count;
    } cases[] = {
        {GetMetaClassDescription<BallJointKey>(), {"mAngleConstraint_MaxBendAngle"}, 14},
        {GetMetaClassDescription<HingeJointKey>(),
         {"mAngleConstraint_MaxBendInAngle", "mAngleConstraint_MaxBendOutAngle"},
         15},
    };
    for (const auto& c : cases)
    {
        std::vector<const MetaMemberDescription*> members;
        for (const MetaMemberDescription* m = c.type->mpFirstMember; m != nullptr; m = m->mpNextMember)
            members.push_back(m);
        ASSERT_EQ(members.size(), c.count) << c.type->mpTypeInfoName;
        EXPECT_STREQ(members[4]->mpName, "mAngleConstraint_Enabled");
        for (size_t i = 0; i < c.bendLimits.size(); ++i)
            EXPECT_EQ(members[5 + i]->mpName, c.bendLimits[i]);
        for (const MetaMemberDescription* m : members)
        {
            const std::string name = m->mpName;
            if (name.find("ReferenceFrame") == std::string::npos)
                continue;
            EXPECT_NE(m->mFlags & MetaMemberDescription::eFlag_Enum, 0u) << name;
            std::vector<std::string> values;
            for (const MetaEnumDescription* e = m->mpEnumDescriptions; e != nullptr; e = e->mpNext)
                values.push_back(std::string(e->mpEnumName) + "=" + std::to_string(e->mEnumIntValue));
            EXPECT_EQ(values, (std::vector<std::string>{"Parent=2", "Root=1", "World=0"})) << name;
        }
    }
}

TEST(JointGeometryTest, RotationBetweenTurnsOneDirectionOntoTheOther)
{
    const struct
    {
        const char* label;
        Vector3 u;
        Vector3 v;
    } cases[] = {
        {"a right angle", Vector3(1, 0, 0), Vector3(0, 2, 0)},
        {"a slant", Vector3(1, 1, 0), Vector3(0, 0.5f, 3)},
        {"opposite", Vector3(0, 0, 1), Vector3(0, 0, -4)},
        {"opposite, x largest", Vector3(3, 1, 2), Vector3(-3, -1, -2)},
        {"the same", Vector3(0, 1, 0), Vector3(0, 3, 0)},
    };
    for (const auto& c : cases)
    {
        const Quaternion r = RotationBetween(c.u, c.v);
        EXPECT_NEAR(r.LengthSquared(), 1.0f, 1e-5f) << c.label;
        Vector3 turned = RotateVector(c.u, r);
        turned.Normalize();
        Vector3 target = c.v;
        target.Normalize();
        EXPECT_NEAR(turned.x, target.x, 1e-4f) << c.label;
        EXPECT_NEAR(turned.y, target.y, 1e-4f) << c.label;
        EXPECT_NEAR(turned.z, target.z, 1e-4f) << c.label;
    }
    EXPECT_EQ(RotationBetween(Vector3(), Vector3(1, 0, 0)), Quaternion());
    // Opposite directions: a half turn about an axis perpendicular to u.
    const Quaternion half = RotationBetween(Vector3(0, 0, 1), Vector3(0, 0, -1));
    EXPECT_NEAR(half.w, 0.0f, 1e-6f);
    EXPECT_NEAR(Dot(Vector3(half.x, half.y, half.z), Vector3(0, 0, 1)), 0.0f, 1e-6f);
}

TEST(JointGeometryTest, PlaceBendJointPutsTheJointWhereTheChainBendsByTheAngle)
{
    const Vector3 b(0, 0, 0);
    const Vector3 c(2, 0, 0);
    const Vector3 a(0.7f, 0.4f, 0);
    // 90 degrees: on the circle whose diameter joins b and c.
    const Vector3 right = PlaceBendJoint(a, b, c, 90.0f * kDegrees);
    EXPECT_NEAR((right - Vector3(1, 0, 0)).Length(), 1.0f, 1e-4f);
    EXPECT_GT(right.y, 0.0f) << "on a's side";
    for (float degrees : {36.0f, 60.0f, 90.0f, -36.0f})
    {
        const Vector3 placed = PlaceBendJoint(a, b, c, degrees * kDegrees);
        EXPECT_NEAR(3.1415927f - InteriorAngle(placed, b, c), std::fabs(degrees) * kDegrees, 1e-3f) << degrees;
    }
    // No bend: on the segment in the ratio of the distances.
    const Vector3 straight = PlaceBendJoint(Vector3(1, 1, 0), b, c, 0.0f);
    EXPECT_NEAR(straight.x, 1.0f, 1e-5f);
    EXPECT_NEAR(straight.y, 0.0f, 1e-5f);
    // Almost a half turn stays finite.
    const Vector3 folded = PlaceBendJoint(a, b, c, 3.1415927f);
    EXPECT_TRUE(std::isfinite(folded.x) && std::isfinite(folded.y));
    // Coincident parent and child: the segment point.
    const Vector3 collapsed = PlaceBendJoint(a, b, b, 1.0f);
    EXPECT_EQ(collapsed, b);
}

} // namespace
