// The descriptions registered with the navigation camera: NavCam itself (its object functions put
// it on an agent's node and take it off again) and its field-of-view value class.

#include <cstddef>

#include "meta/MetaDescriptionTables.h"
#include "movement/NavCam.h"

namespace
{
void DescribeNavCam(MetaClassDescription* d)
{
    static MetaMemberDescription sMembers[17];
    BeginDescription<NavCam>(d, "NavCam");
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
    AddMemberRows(d, sMembers,
                  {
                      {"mpAgent", offsetof(NavCam, mpAgent), &GetMetaClassDescription<Ptr<PtrBase>>},
                      {"mMode", offsetof(NavCam, mMode), &GetMetaClassDescription<NavCam_EnumMode>},
                      {"mHomePos", offsetof(NavCam, mHomePos), &GetMetaClassDescription<Vector3>},
                      // A weak agent reference is opaque like every agent pointer of a description.
                      {"mpTarget", offsetof(NavCam, mpTarget), &GetMetaClassDescription<Ptr<PtrBase>>},
                      {"mTargetOffset", offsetof(NavCam, mTargetOffset), &GetMetaClassDescription<Vector3>},
                      {"mbMoving", offsetof(NavCam, mbMoving), &GetMetaClassDescription<bool>},
                      {"mhNavCamAnim", offsetof(NavCam, mhNavCamAnim), &GetMetaClassDescription<AnimOrChore>},
                      {"mAnimationTime", offsetof(NavCam, mAnimationTime), &GetMetaClassDescription<float>},
                      {"mHorizontalTriggerPercentage", offsetof(NavCam, mHorizontalTriggerPercentage),
                       &GetMetaClassDescription<float>},
                      {"mVerticalTriggerPercentage", offsetof(NavCam, mVerticalTriggerPercentage),
                       &GetMetaClassDescription<float>},
                      {"mDampenValue", offsetof(NavCam, mDampenValue), &GetMetaClassDescription<float>},
                      {"mOrbitPos", offsetof(NavCam, mOrbitPos), &GetMetaClassDescription<Polar>},
                      {"mOrbitMax", offsetof(NavCam, mOrbitMax), &GetMetaClassDescription<Polar>},
                      {"mOrbitMin", offsetof(NavCam, mOrbitMin), &GetMetaClassDescription<Polar>},
                      {"mMinMoveAmount", offsetof(NavCam, mMinMoveAmount), &GetMetaClassDescription<float>},
                      {"mMinRotateAmount", offsetof(NavCam, mMinRotateAmount), &GetMetaClassDescription<float>},
                      {"mbOrbitRelative", offsetof(NavCam, mbOrbitRelative), &GetMetaClassDescription<bool>},
                  });
#pragma GCC diagnostic pop
}

void DescribeSingleContributionFloat(MetaClassDescription* d)
{
    BeginDescription<SingleContributionValue<float>>(d, "SingleContributionValue<float>");
}
} // namespace

META_DESCRIPTION_GETTER(NavCam, &DescribeNavCam)
META_DESCRIPTION_GETTER(SingleContributionValue<float>, &DescribeSingleContributionFloat)

MetaClassDescription* NavCam::GetMetaClassDescription() const
{
    return ::GetMetaClassDescription<NavCam>();
}

void RegisterNavCamTypes()
{
    GetMetaClassDescription<NavCam>();
    GetMetaClassDescription<SingleContributionValue<float>>();
}
