// Descriptions of the blend-graph records, in stored order:
//
//   type                 members (0x20: a marker flag)                                  extension
//   CorrespondencePoint  mFlags, mSteeringFlags (flag sets with named bits), mfTime, mComment
//   BlendEntry           mParameterValues, mAnimOrChore, mCorrespondencePoints,
//                        mfAnimOrChoreLength (0x20), mComment
//   BlendGraph           mNumDimensions, mParameters, mDampeningConstants, mEntries,         "bgh"
//                        mBlendGraphType, mDampen, mfTimeScale, mComment, mVersion (0x20),
//                        mNumGeometryDimensions (0x20); then its geometry
//                        (BlendGraphSerialize.cpp); the handle record is not described
//   BlendGraphManager    mfTransitionTime, mIdleAnimOrChore, the six graph handles,          "bgm"
//                        mVersion (0x20) (the handle record is not described)
//
// The master registration describes BlendEntry, BlendGraph and BlendGraphManager at their places
// of stage 3 and the manager's handle with the handle types of stage 4 (walk animators hold one);
// a correspondence point is described with its entry, a graph's handle with the manager.

#include <cstddef>
#include <iterator>

#include "animation/HandleMixer.h"
#include "meta/MetaDescriptionTables.h"
#include "meta/MetaTypeRegistration.h"
#include "movement/BlendGraph.h"
#include "movement/BlendGraphManager.h"
#include "movement/BlendGraphSerialize.h"
#include "movement/LocomotionContainers.h"
#include "resources/HandleBase.h"
#include "resources/HandleTypeSupport.h"

namespace
{
// A member flag with no engine use, kept because the stored layouts carry it.
constexpr uint32_t kBlendMarkerFlag = 0x20;

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
// The named bits of a correspondence point's flags, in the order their list is walked (each is
// pushed at the head, so they are added from the last).
struct CorrespondenceBitName
{
    const char* mpName;
    uint32_t mBit;
};
constexpr CorrespondenceBitName kCorrespondenceFlagNames[] = {
    {"Ease Out G End", 0x20},
    {"Ease Out G Start", 0x10},
    {"Ease In G End", 0x80},
    {"Ease In G Start", 0x40},
    {"Ease In F End", 0x8000},
    {"Ease In F Start", 0x4000},
    {"Ease In E End", 0x2000},
    {"Ease In E Start", 0x1000},
    {"Ease Out F End", 0x800},
    {"Ease Out F Start", 0x400},
    {"Ease Out E End", 0x200},
    {"Ease Out E Start", 0x100},
    {"Ease In D End", 0x80000000},
    {"Ease In D Start", 0x40000000},
    {"Ease In C End", 0x20000000},
    {"Ease In C Start", 0x10000000},
    {"Ease Out D End", 0x8000000},
    {"Ease Out D Start", 0x4000000},
    {"Ease Out C End", 0x2000000},
    {"Ease Out C Start", 0x1000000},
    {"Ease In B End", 0x800000},
    {"Ease In B Start", 0x400000},
    {"Ease In A End", 0x200000},
    {"Ease In A Start", 0x100000},
    {"Ease Out B End", 0x80000},
    {"Ease Out B Start", 0x40000},
    {"Ease Out A End", 0x20000},
    {"Ease Out A Start", 0x10000},
    {"Force End", 0x8},
    {"Right Foot Down", 0x4},
    {"Left Foot Down", 0x2},
};
constexpr CorrespondenceBitName kCorrespondenceSteeringNames[] = {
    {"Manual Steering Off", 0x2},
    {"Manual Steering On", 0x1},
};

template <size_t N>
void AddCorrespondenceBitNames(MetaMemberDescription& member, const CorrespondenceBitName (&names)[N],
                               MetaEnumDescription (&records)[N])
{
    for (size_t i = N; i-- > 0;)
    {
        records[i].mpEnumName = names[i].mpName;
        records[i].mEnumIntValue = static_cast<int32_t>(names[i].mBit);
        member.AddEnumValue(&records[i]);
    }
}

void DescribeCorrespondencePoint(MetaClassDescription* d)
{
    static MetaMemberDescription sMembers[4];
    static MetaEnumDescription sFlagNames[std::size(kCorrespondenceFlagNames)];
    static MetaEnumDescription sSteeringNames[std::size(kCorrespondenceSteeringNames)];
    constexpr uint32_t kFlagSet = MetaMemberDescription::eFlag_FlagSet;
    BeginDescription<CorrespondencePoint>(d, "CorrespondencePoint");
    AddMemberRows(d, sMembers,
                  {
                      {"mFlags", offsetof(CorrespondencePoint, mFlags), &GetMetaClassDescription<Flags>, kFlagSet},
                      {"mSteeringFlags", offsetof(CorrespondencePoint, mSteeringFlags), &GetMetaClassDescription<Flags>,
                       kFlagSet},
                      {"mfTime", offsetof(CorrespondencePoint, mfTime), &GetMetaClassDescription<float>},
                      {"mComment", offsetof(CorrespondencePoint, mComment), &GetMetaClassDescription<String>},
                  });
    AddCorrespondenceBitNames(sMembers[0], kCorrespondenceFlagNames, sFlagNames);
    AddCorrespondenceBitNames(sMembers[1], kCorrespondenceSteeringNames, sSteeringNames);
}

void DescribeBlendEntry(MetaClassDescription* d)
{
    static MetaMemberDescription sMembers[5];
    BeginDescription<BlendEntry>(d, "BlendEntry");
    AddMemberRows(d, sMembers,
                  {
                      {"mParameterValues", offsetof(BlendEntry, mParameterValues), &GetMetaClassDescription<Vector3>},
                      {"mAnimOrChore", offsetof(BlendEntry, mAnimOrChore), &GetMetaClassDescription<AnimOrChore>},
                      {"mCorrespondencePoints", offsetof(BlendEntry, mCorrespondencePoints),
                       &GetMetaClassDescription<DCArray<CorrespondencePoint>>},
                      {"mfAnimOrChoreLength", offsetof(BlendEntry, mfAnimOrChoreLength),
                       &GetMetaClassDescription<float>, kBlendMarkerFlag},
                      {"mComment", offsetof(BlendEntry, mComment), &GetMetaClassDescription<String>},
                  });
}

void DescribeBlendGraph(MetaClassDescription* d)
{
    static MetaMemberDescription sMembers[10];
    static MetaOperationDescription sOperations[1];
    BeginDescription<BlendGraph>(d, "BlendGraph");
    d->mpExt = "bgh";
    AddMemberRows(d, sMembers,
                  {
                      {"mNumDimensions", offsetof(BlendGraph, mNumDimensions), &GetMetaClassDescription<int32_t>},
                      {"mParameters", offsetof(BlendGraph, mParameters), &GetMetaClassDescription<DCArray<Symbol>>},
                      {"mDampeningConstants", offsetof(BlendGraph, mDampeningConstants),
                       &GetMetaClassDescription<DCArray<float>>},
                      {"mEntries", offsetof(BlendGraph, mEntries), &GetMetaClassDescription<DCArray<BlendEntry>>},
                      {"mBlendGraphType", offsetof(BlendGraph, mBlendGraphType),
                       &GetMetaClassDescription<BlendGraph::EnumBlendGraphType>},
                      {"mDampen", offsetof(BlendGraph, mDampen), &GetMetaClassDescription<bool>},
                      {"mfTimeScale", offsetof(BlendGraph, mfTimeScale), &GetMetaClassDescription<float>},
                      {"mComment", offsetof(BlendGraph, mComment), &GetMetaClassDescription<String>},
                      {"mVersion", offsetof(BlendGraph, mVersion), &GetMetaClassDescription<int32_t>, kBlendMarkerFlag},
                      {"mNumGeometryDimensions", offsetof(BlendGraph, mNumGeometryDimensions),
                       &GetMetaClassDescription<int32_t>, kBlendMarkerFlag},
                  });
    AddOperationRows(d, sOperations, {{eMetaOpId_Serialize, &SerializeBlendGraph, nullptr}});
}

void DescribeBlendGraphManager(MetaClassDescription* d)
{
    using Manager = BlendGraphManager;
    static MetaMemberDescription sMembers[9];
    BeginDescription<Manager>(d, "BlendGraphManager");
    d->mpExt = "bgm";
    AddMemberRows(d, sMembers,
                  {
                      {"mfTransitionTime", offsetof(Manager, mfTransitionTime), &GetMetaClassDescription<float>},
                      {"mIdleAnimOrChore", offsetof(Manager, mIdleAnimOrChore), &GetMetaClassDescription<AnimOrChore>},
                      {"mhFreewalkStartGraph", offsetof(Manager, mhFreewalkStartGraph),
                       &GetMetaClassDescription<Handle<BlendGraph>>},
                      {"mhFreewalkLoopGraph", offsetof(Manager, mhFreewalkLoopGraph),
                       &GetMetaClassDescription<Handle<BlendGraph>>},
                      {"mhFreewalkStopGraph", offsetof(Manager, mhFreewalkStopGraph),
                       &GetMetaClassDescription<Handle<BlendGraph>>},
                      {"mhChoredMovementStartGraph", offsetof(Manager, mhChoredMovementStartGraph),
                       &GetMetaClassDescription<Handle<BlendGraph>>},
                      {"mhChoredMovementLoopGraph", offsetof(Manager, mhChoredMovementLoopGraph),
                       &GetMetaClassDescription<Handle<BlendGraph>>},
                      {"mhChoredMovementStopGraph", offsetof(Manager, mhChoredMovementStopGraph),
                       &GetMetaClassDescription<Handle<BlendGraph>>},
                      {"mVersion", offsetof(Manager, mVersion), &GetMetaClassDescription<int32_t>, kBlendMarkerFlag},
                  });
}
#pragma GCC diagnostic pop

const MetaRegistrationRow kBlendGraphGetters[] = {
    {14, &DescribeMetaType<BlendEntry>},
    {15, &DescribeMetaType<BlendGraph>},
    {16, &DescribeMetaType<BlendGraphManager>},
};

void DescribeBlendGraphHandleTypes()
{
    GetMetaClassDescription<Handle<BlendGraphManager>>();
    RegisterCreateAnimMixerOp<BlendGraph>();
    RegisterCreateAnimMixerOp<BlendGraphManager>();
}

constexpr int32_t kBlendGraphHandlePosition = 1;
const MetaRegistrationRow kBlendGraphGroups[] = {
    {kBlendGraphHandlePosition, &DescribeBlendGraphHandleTypes},
};

// A new handle on a record kept without counting.
template <class T>
Handle<T> HandleOnRecord(HandleObjectInfo* pRecord)
{
    return pRecord != nullptr ? Handle<T>(pRecord) : Handle<T>();
}
} // namespace

META_DESCRIPTION_GETTER(CorrespondencePoint, &DescribeCorrespondencePoint)
META_DESCRIPTION_GETTER(BlendEntry, &DescribeBlendEntry)
META_DESCRIPTION_GETTER(BlendGraph, &DescribeBlendGraph)
META_DESCRIPTION_GETTER(BlendGraphManager, &DescribeBlendGraphManager)

Handle<BlendGraph> BlendGraph::GetHandle() const
{
    return HandleOnRecord<BlendGraph>(mpHandleRecord);
}

Handle<BlendGraphManager> BlendGraphManager::GetHandle() const
{
    return HandleOnRecord<BlendGraphManager>(mpHandleRecord);
}

void RegisterBlendGraphTypes()
{
    ContributeMetaRegistrationRows(MetaRegistrationStage::DescriptionGetters, kBlendGraphGetters);
    ContributeMetaRegistrationRows(MetaRegistrationStage::GroupRegistrars, kBlendGraphGroups);
    GetMetaClassDescription<BlendEntry>();
    GetMetaClassDescription<BlendGraph>();
    GetMetaClassDescription<BlendGraphManager>();
}
