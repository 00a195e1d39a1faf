// The descriptions of the joint keys: the members the two key classes share, with each class's bend
// limits listed sixth (where the stored form has them, though the object keeps them last), and the
// reference frames named "World", "Root" and "Parent".

#include <cstddef>

#include "meta/EnumWrapperSupport.h"
#include "meta/MetaDescriptionTables.h"
#include "meta/MetaTypeRegistration.h"
#include "skeleton/JointKey.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

namespace
{
const EnumValueName kReferenceFrameNames[] = {
    {"World", JointKey::eReferenceFrame_World},
    {"Root", JointKey::eReferenceFrame_Root},
    {"Parent", JointKey::eReferenceFrame_Parent},
};
constexpr size_t kReferenceFrameCount = sizeof(kReferenceFrameNames) / sizeof(kReferenceFrameNames[0]);

// The rows of key type K: the shared members with K's bend limits after the angle switch.
template <class K, size_t N>
void DescribeJointKey(MetaClassDescription* d, const char* name, MetaMemberDescription (&members)[N],
                      const MetaMemberRow (&bendLimits)[N - 13], MetaEnumDescription (&frames)[2][kReferenceFrameCount])
{
    constexpr auto kBool = &GetMetaClassDescription<bool>;
    constexpr auto kFloat = &GetMetaClassDescription<float>;
    constexpr auto kInt = &GetMetaClassDescription<int32_t>;
    const MetaMemberRow head[] = {
        {"mBoneLengthConstraint_Enabled", offsetof(K, mBoneLengthConstraint_Enabled), kBool},
        {"mBoneLengthConstraint_RestRelative", offsetof(K, mBoneLengthConstraint_RestRelative), kBool},
        {"mBoneLengthConstraint_NodeInverseMass", offsetof(K, mBoneLengthConstraint_NodeInverseMass), kFloat},
        {"mBoneLengthConstraint_ParentInverseMass", offsetof(K, mBoneLengthConstraint_ParentInverseMass), kFloat},
        {"mAngleConstraint_Enabled", offsetof(K, mAngleConstraint_Enabled), kBool},
    };
    const MetaMemberRow tail[] = {
        {"mTranslationConstraint_Enabled", offsetof(K, mTranslationConstraint_Enabled), kBool},
        {"mTranslationConstraint_ReferenceFrame", offsetof(K, mTranslationConstraint_ReferenceFrame), kInt,
         MetaMemberDescription::eFlag_Enum},
        {"mTranslationConstraint_MaxVelocity", offsetof(K, mTranslationConstraint_MaxVelocity), kFloat},
        {"mTranslationConstraint_MaxAcceleration", offsetof(K, mTranslationConstraint_MaxAcceleration), kFloat},
        {"mRotationConstraint_Enabled", offsetof(K, mRotationConstraint_Enabled), kBool},
        {"mRotationConstraint_ReferenceFrame", offsetof(K, mRotationConstraint_ReferenceFrame), kInt,
         MetaMemberDescription::eFlag_Enum},
        {"mRotationConstraint_MaxAngularVelocity", offsetof(K, mRotationConstraint_MaxAngularVelocity), kFloat},
        {"mRotationConstraint_MaxAngularAcceleration", offsetof(K, mRotationConstraint_MaxAngularAcceleration), kFloat},
    };
    MetaMemberRow rows[N];
    size_t at = 0;
    for (const MetaMemberRow& row : head)
        rows[at++] = row;
    for (const MetaMemberRow& row : bendLimits)
        rows[at++] = row;
    for (const MetaMemberRow& row : tail)
        rows[at++] = row;
    BeginDescription<K>(d, name);
    AddMemberRows(d, members, rows);
    EnumWrapperSupport::AddValueNames(members[N - 7], frames[0], kReferenceFrameNames, kReferenceFrameCount);
    EnumWrapperSupport::AddValueNames(members[N - 3], frames[1], kReferenceFrameNames, kReferenceFrameCount);
}

void DescribeBallJointKey(MetaClassDescription* d)
{
    static MetaMemberDescription sMembers[14];
    static MetaEnumDescription sFrames[2][kReferenceFrameCount];
    const MetaMemberRow bend[] = {
        {"mAngleConstraint_MaxBendAngle", offsetof(BallJointKey, mAngleConstraint_MaxBendAngle),
         &GetMetaClassDescription<float>},
    };
    DescribeJointKey<BallJointKey>(d, "BallJointKey", sMembers, bend, sFrames);
}

void DescribeHingeJointKey(MetaClassDescription* d)
{
    static MetaMemberDescription sMembers[15];
    static MetaEnumDescription sFrames[2][kReferenceFrameCount];
    const MetaMemberRow bend[] = {
        {"mAngleConstraint_MaxBendInAngle", offsetof(HingeJointKey, mAngleConstraint_MaxBendInAngle),
         &GetMetaClassDescription<float>},
        {"mAngleConstraint_MaxBendOutAngle", offsetof(HingeJointKey, mAngleConstraint_MaxBendOutAngle),
         &GetMetaClassDescription<float>},
    };
    DescribeJointKey<HingeJointKey>(d, "HingeJointKey", sMembers, bend, sFrames);
}

const MetaRegistrationRow kJointKeyGetters[] = {
    {3, &DescribeMetaType<BallJointKey>},
    {116, &DescribeMetaType<HingeJointKey>},
};
} // namespace

META_DESCRIPTION_GETTER(BallJointKey, &DescribeBallJointKey)
META_DESCRIPTION_GETTER(HingeJointKey, &DescribeHingeJointKey)

#pragma GCC diagnostic pop

void ContributeJointKeyMetaTypes()
{
    ContributeMetaRegistrationRows(MetaRegistrationStage::DescriptionGetters, kJointKeyGetters);
}
