// Descriptions of the path segments, stored member by member after their base:
//
//   type                      members (stored order)                                   operations
//   PathBase (0x100000)       none                                                     none
//   PathSegment               Baseclass_PathBase (0x10), mStart, mEnd, mStartNodeId,   serialise
//                             mEndNodeId
//   HermiteCurvePathSegment   Baseclass_PathBase (0x10), mStart, mEnd, mStartDir,      serialise
//                             mEndDir, mStartNodeId, mEndNodeId

#include <cstddef>

#include "scene/PathSegment.h"

#include "meta/CastThroughView.h"
#include "meta/MetaDescriptionTables.h"
#include "meta/MetaTypeRegistration.h"
#include "streams/MetaStream.h"
#include "streams/MetaStreamSerializeDefault.h"

namespace
{
// The member-wise form; a read segment works out its derived data. A curve reports success
// whatever its members gave.
template <class T, bool kAlwaysSucceeds>
int32_t PathSegmentSerialize(void* pObj, MetaClassDescription* pDescription, MetaMemberDescription* pContext,
                             void* pUserData)
{
    if (!pObj || !pUserData)
        return eMetaOp_Fail;
    const int32_t result = MetaOperation_SerializeDefault(pObj, GetMetaClassDescription<T>(), pContext, pUserData);
    if (result == eMetaOp_Succeed && static_cast<MetaStream*>(pUserData)->IsRead())
        static_cast<T*>(pObj)->Recompute();
    (void)pDescription;
    return kAlwaysSucceeds ? eMetaOp_Succeed : result;
}

void DescribePathBase(MetaClassDescription* d)
{
    BeginDescription(d, "PathBase", 0x100000, static_cast<int32_t>(sizeof(PathBase)),
                     &CastThroughViewObjectFunctions<PathBase, PathBase>::kTable);
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
void DescribePathSegment(MetaClassDescription* d)
{
    static MetaMemberDescription sMembers[5];
    static MetaOperationDescription sOperations[1];
    BeginDescription(d, "PathSegment", 0, static_cast<int32_t>(sizeof(PathSegment)),
                     &CastThroughViewObjectFunctions<PathSegment, PathBase>::kTable);
    AddMemberRows(
        d, sMembers,
        {
            {"Baseclass_PathBase", 0, &GetMetaClassDescription<PathBase>, MetaMemberDescription::eFlag_BaseClass},
            {"mStart", offsetof(PathSegment, mStart), &GetMetaClassDescription<Vector3>},
            {"mEnd", offsetof(PathSegment, mEnd), &GetMetaClassDescription<Vector3>},
            {"mStartNodeId", offsetof(PathSegment, mStartNodeId), &GetMetaClassDescription<uint32_t>},
            {"mEndNodeId", offsetof(PathSegment, mEndNodeId), &GetMetaClassDescription<uint32_t>},
        });
    AddOperationRows(d, sOperations,
                     {
                         {eMetaOpId_Serialize, &PathSegmentSerialize<PathSegment, false>, nullptr},
                     });
}

void DescribeHermiteCurvePathSegment(MetaClassDescription* d)
{
    using Curve = HermiteCurvePathSegment;
    static MetaMemberDescription sMembers[7];
    static MetaOperationDescription sOperations[1];
    BeginDescription(d, "HermiteCurvePathSegment", 0, static_cast<int32_t>(sizeof(Curve)),
                     &CastThroughViewObjectFunctions<Curve, PathBase>::kTable);
    AddMemberRows(
        d, sMembers,
        {
            {"Baseclass_PathBase", 0, &GetMetaClassDescription<PathBase>, MetaMemberDescription::eFlag_BaseClass},
            {"mStart", offsetof(Curve, mStart), &GetMetaClassDescription<Vector3>},
            {"mEnd", offsetof(Curve, mEnd), &GetMetaClassDescription<Vector3>},
            {"mStartDir", offsetof(Curve, mStartDir), &GetMetaClassDescription<Vector3>},
            {"mEndDir", offsetof(Curve, mEndDir), &GetMetaClassDescription<Vector3>},
            {"mStartNodeId", offsetof(Curve, mStartNodeId), &GetMetaClassDescription<uint32_t>},
            {"mEndNodeId", offsetof(Curve, mEndNodeId), &GetMetaClassDescription<uint32_t>},
        });
    AddOperationRows(d, sOperations,
                     {
                         {eMetaOpId_Serialize, &PathSegmentSerialize<Curve, true>, nullptr},
                     });
}
#pragma GCC diagnostic pop

const MetaRegistrationRow kPathSegmentGetters[] = {
    {115, &DescribeMetaType<HermiteCurvePathSegment>},
    {132, &DescribeMetaType<PathSegment>},
};
} // namespace

META_DESCRIPTION_GETTER(PathBase, &DescribePathBase)
META_DESCRIPTION_GETTER(PathSegment, &DescribePathSegment)
META_DESCRIPTION_GETTER(HermiteCurvePathSegment, &DescribeHermiteCurvePathSegment)

MetaClassDescription* PathBase::GetMetaClassDescription() const
{
    return ::GetMetaClassDescription<PathBase>();
}

MetaClassDescription* PathSegment::GetMetaClassDescription() const
{
    return ::GetMetaClassDescription<PathSegment>();
}

MetaClassDescription* HermiteCurvePathSegment::GetMetaClassDescription() const
{
    return ::GetMetaClassDescription<HermiteCurvePathSegment>();
}

void RegisterPathSegmentTypes()
{
    ContributeMetaRegistrationRows(MetaRegistrationStage::DescriptionGetters, kPathSegmentGetters);
    RegisterMetaTypes();
}
