// Descriptions of the blend-graph records, in stored order:
//
//   type                 members                                                        extension
//   CorrespondencePoint  mFlags, mSteeringFlags, mfTime, mComment
//   BlendEntry           mParameterValues, mAnimOrChore, mfAnimOrChoreLength, mComment,
//                        mCorrespondencePoints
//   BlendGraph           mNumDimensions, mNumGeometryDimensions, mVersion, mParameters,     "bgh"
//                        mDampeningConstants, mEntries, mBlendGraphType, mDampen,
//                        mfTimeScale, mComment (the run-time data and handle record are not
//                        described)
//   BlendGraphManager    mVersion, mfTransitionTime, mIdleAnimOrChore, the six graph         "bgm"
//                        handles (the handle record is not described)
//
// The master registration describes BlendEntry, BlendGraph and BlendGraphManager at their places
// of stage 3; a correspondence point is described with its entry.

#include <cstddef>

#include "meta/MetaDescriptionTables.h"
#include "meta/MetaTypeRegistration.h"
#include "movement/BlendGraph.h"
#include "movement/BlendGraphManager.h"
#include "movement/LocomotionContainers.h"
#include "resources/HandleBase.h"
#include "resources/HandleTypeSupport.h"

namespace
{
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
void DescribeCorrespondencePoint(MetaClassDescription* d)
{
    static MetaMemberDescription sMembers[4];
    BeginDescription<CorrespondencePoint>(d, "CorrespondencePoint");
    AddMemberRows(
        d, sMembers,
        {
            {"mFlags", offsetof(CorrespondencePoint, mFlags), &GetMetaClassDescription<Flags>},
            {"mSteeringFlags", offsetof(CorrespondencePoint, mSteeringFlags), &GetMetaClassDescription<Flags>},
            {"mfTime", offsetof(CorrespondencePoint, mfTime), &GetMetaClassDescription<float>},
            {"mComment", offsetof(CorrespondencePoint, mComment), &GetMetaClassDescription<String>},
        });
}

void DescribeBlendEntry(MetaClassDescription* d)
{
    static MetaMemberDescription sMembers[5];
    BeginDescription<BlendEntry>(d, "BlendEntry");
    AddMemberRows(
        d, sMembers,
        {
            {"mParameterValues", offsetof(BlendEntry, mParameterValues), &GetMetaClassDescription<Vector3>},
            {"mAnimOrChore", offsetof(BlendEntry, mAnimOrChore), &GetMetaClassDescription<AnimOrChore>},
            {"mfAnimOrChoreLength", offsetof(BlendEntry, mfAnimOrChoreLength), &GetMetaClassDescription<float>},
            {"mComment", offsetof(BlendEntry, mComment), &GetMetaClassDescription<String>},
            {"mCorrespondencePoints", offsetof(BlendEntry, mCorrespondencePoints),
             &GetMetaClassDescription<DCArray<CorrespondencePoint>>},
        });
}

void DescribeBlendGraph(MetaClassDescription* d)
{
    static MetaMemberDescription sMembers[10];
    BeginDescription<BlendGraph>(d, "BlendGraph");
    d->mpExt = "bgh";
    AddMemberRows(
        d, sMembers,
        {
            {"mNumDimensions", offsetof(BlendGraph, mNumDimensions), &GetMetaClassDescription<int32_t>},
            {"mNumGeometryDimensions", offsetof(BlendGraph, mNumGeometryDimensions), &GetMetaClassDescription<int32_t>},
            {"mVersion", offsetof(BlendGraph, mVersion), &GetMetaClassDescription<int32_t>},
            {"mParameters", offsetof(BlendGraph, mParameters), &GetMetaClassDescription<DCArray<Symbol>>},
            {"mDampeningConstants", offsetof(BlendGraph, mDampeningConstants),
             &GetMetaClassDescription<DCArray<float>>},
            {"mEntries", offsetof(BlendGraph, mEntries), &GetMetaClassDescription<DCArray<BlendEntry>>},
            {"mBlendGraphType", offsetof(BlendGraph, mBlendGraphType),
             &GetMetaClassDescription<BlendGraph::EnumBlendGraphType>},
            {"mDampen", offsetof(BlendGraph, mDampen), &GetMetaClassDescription<bool>},
            {"mfTimeScale", offsetof(BlendGraph, mfTimeScale), &GetMetaClassDescription<float>},
            {"mComment", offsetof(BlendGraph, mComment), &GetMetaClassDescription<String>},
        });
}

void DescribeBlendGraphManager(MetaClassDescription* d)
{
    using Manager = BlendGraphManager;
    static MetaMemberDescription sMembers[9];
    BeginDescription<Manager>(d, "BlendGraphManager");
    d->mpExt = "bgm";
    AddMemberRows(d, sMembers,
                  {
                      {"mVersion", offsetof(Manager, mVersion), &GetMetaClassDescription<int32_t>},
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
                  });
}
#pragma GCC diagnostic pop

const MetaRegistrationRow kBlendGraphGetters[] = {
    {14, &DescribeMetaType<BlendEntry>},
    {15, &DescribeMetaType<BlendGraph>},
    {16, &DescribeMetaType<BlendGraphManager>},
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
    GetMetaClassDescription<BlendEntry>();
    GetMetaClassDescription<BlendGraph>();
    GetMetaClassDescription<BlendGraphManager>();
}
