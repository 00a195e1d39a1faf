// Descriptions of LocomotionDB, its AnimationInfo records and its handle.

#include <cstddef>

#include "animation/HandleMixer.h"
#include "meta/EnumWrapperSupport.h"
#include "meta/MetaDescriptionTables.h"
#include "meta/MetaTypeRegistration.h"
#include "movement/LocomotionContainers.h"
#include "movement/LocomotionDB.h"
#include "movement/MovementRecordTypes.h"

namespace
{
// The category names in registration order; each is pushed in front of the member's list.
const EnumValueName kCategoryNames[] = {
    {"Category_Idle", LocomotionDB::Category_Idle},
    {"Category_Start", LocomotionDB::Category_Start},
    {"Category_Move", LocomotionDB::Category_Move},
    {"Category_Stop", LocomotionDB::Category_Stop},
    {"Category_Turn", LocomotionDB::Category_Turn},
    {"Category_TurnAndStart", LocomotionDB::Category_TurnAndStart},
    {"Category_MoveAndTurn", LocomotionDB::Category_MoveAndTurn},
    {"Category_StopAndTurn", LocomotionDB::Category_StopAndTurn},
    {"Category_Unknown", LocomotionDB::Category_Unknown},
    {"Category_Number", LocomotionDB::Category_Number},
    {"Category_None", LocomotionDB::Category_None},
};
constexpr size_t kCategoryNameCount = sizeof(kCategoryNames) / sizeof(kCategoryNames[0]);

void DescribeAnimationInfo(MetaClassDescription* d)
{
    using Info = LocomotionDB::AnimationInfo;
    static MetaMemberDescription sMembers[14];
    static MetaEnumDescription sCategoryValues[kCategoryNameCount];
    BeginDescription<Info>(d, "LocomotionDB::AnimationInfo");
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
    AddMemberRows(d, sMembers,
                  {
                      {"mu64TimeStamp", offsetof(Info, mu64TimeStamp), &GetMetaClassDescription<uint64_t>},
                      {"mzName", offsetof(Info, mzName), &GetMetaClassDescription<String>},
                      {"meCategory", offsetof(Info, meCategory), &GetMetaClassDescription<int32_t>,
                       MetaMemberDescription::eFlag_Enum},
                      {"mfDuration", offsetof(Info, mfDuration), &GetMetaClassDescription<float>},
                      {"mfStartSpeed", offsetof(Info, mfStartSpeed), &GetMetaClassDescription<float>},
                      {"mfEndSpeed", offsetof(Info, mfEndSpeed), &GetMetaClassDescription<float>},
                      {"mfTurnAngle", offsetof(Info, mfTurnAngle), &GetMetaClassDescription<float>},
                      {"mfMoveDistance", offsetof(Info, mfMoveDistance), &GetMetaClassDescription<float>},
                      {"mbMoveStart", offsetof(Info, mbMoveStart), &GetMetaClassDescription<bool>},
                      {"mbMoveStop", offsetof(Info, mbMoveStop), &GetMetaClassDescription<bool>},
                      {"mbMove", offsetof(Info, mbMove), &GetMetaClassDescription<bool>},
                      {"mbTurnLeft", offsetof(Info, mbTurnLeft), &GetMetaClassDescription<bool>},
                      {"mbTurnRight", offsetof(Info, mbTurnRight), &GetMetaClassDescription<bool>},
                      {"mbTurn", offsetof(Info, mbTurn), &GetMetaClassDescription<bool>},
                  });
#pragma GCC diagnostic pop
    EnumWrapperSupport::AddValueNames(sMembers[2], sCategoryValues, kCategoryNames, kCategoryNameCount);
}

void DescribeLocomotionDB(MetaClassDescription* d)
{
    static MetaMemberDescription sMembers[1];
    BeginDescription<LocomotionDB>(d, "LocomotionDB");
    d->mpExt = "ldb";
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
    AddMemberRows(d, sMembers,
                  {
                      {"maAnimInfoList", offsetof(LocomotionDB, maAnimInfoList),
                       &GetMetaClassDescription<Map<String, LocomotionDB::AnimationInfo>>},
                  });
#pragma GCC diagnostic pop
}

// The locomotion database's handle, a mixed resource handle, with the handle types.
void DescribeLocomotionHandleTypes()
{
    GetMetaClassDescription<LocomotionDB>();
    GetMetaClassDescription<Handle<LocomotionDB>>();
    RegisterCreateAnimMixerOp<LocomotionDB>();
}

constexpr int32_t kLocomotionHandlePosition = 1;
const MetaRegistrationRow kLocomotionGroups[] = {
    {kLocomotionHandlePosition, &DescribeLocomotionHandleTypes},
};
} // namespace

META_DESCRIPTION_GETTER(LocomotionDB::AnimationInfo, &DescribeAnimationInfo)
META_DESCRIPTION_GETTER(LocomotionDB, &DescribeLocomotionDB)

void RegisterMovementRecordTypes()
{
    RegisterLocomotionContainers();
    GetMetaClassDescription<LocomotionDB::AnimationInfo>();
    GetMetaClassDescription<LocomotionDB>();
    ContributeMetaRegistrationRows(MetaRegistrationStage::GroupRegistrars, kLocomotionGroups);
    RegisterBlendGraphTypes();
    // A program started up to this layer has its handles' mixer operations without a later
    // registration to run its rows.
    RegisterMetaTypes();
}
