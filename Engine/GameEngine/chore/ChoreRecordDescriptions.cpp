// Descriptions of the records a chore is made of: its agents and their attachment and actor
// binding, its resources and their blocks and acting status, the walk paths and dependency list it
// stores, and the clip filters its resources carry as property values.

#include <cstddef>

#include "chore/ChoreAgent.h"
#include "chore/ChoreContainers.h"
#include "chore/ChoreResource.h"
#include "chore/ChoreStream.h"
#include "chore/ClipResourceFilter.h"
#include "chore/WalkPath.h"
#include "core/diag/Diagnostics.h"
#include "meta/MetaDescriptionTables.h"
#include "meta/MetaOperations.h"
#include "streams/MetaStream.h"
#include "streams/MetaStreamSerializeDefault.h"

namespace
{
// Member flags kept in the descriptions: the attachment's target agent carries 0x1000.
constexpr uint32_t kAttachToMemberFlag = 0x1000;

int32_t ChoreAgentLoadNothing(void*, MetaClassDescription*, MetaMemberDescription*, void*)
{
    return eMetaOp_Succeed;
}

void DescribeActorAgentBinding(MetaClassDescription* d)
{
    static MetaMemberDescription sMembers[1];
    BeginDescription<ActorAgentBinding>(d, "ActorAgentBinding");
    AddMemberRows(d, sMembers,
                  {{"mActorName", offsetof(ActorAgentBinding, mActorName), &GetMetaClassDescription<String>}});
}

void DescribeChoreAgentAttachment(MetaClassDescription* d)
{
    using Attachment = ChoreAgent::Attachment;
    static MetaMemberDescription sMembers[7];
    BeginDescription<Attachment>(d, "ChoreAgent::Attachment");
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
    AddMemberRows(
        d, sMembers,
        {
            {"mbDoAttach", offsetof(Attachment, mbDoAttach), &GetMetaClassDescription<bool>},
            {"mAttachTo", offsetof(Attachment, mAttachTo), &GetMetaClassDescription<String>, kAttachToMemberFlag},
            {"mAttachToNode", offsetof(Attachment, mAttachToNode), &GetMetaClassDescription<String>},
            {"mAttachPos", offsetof(Attachment, mAttachPos), &GetMetaClassDescription<Vector3>},
            {"mAttachQuat", offsetof(Attachment, mAttachQuat), &GetMetaClassDescription<Quaternion>},
            {"mbAttachPreserveWorldPos", offsetof(Attachment, mbAttachPreserveWorldPos),
             &GetMetaClassDescription<bool>},
            {"mbLeaveAttachedWhenComplete", offsetof(Attachment, mbLeaveAttachedWhenComplete),
             &GetMetaClassDescription<bool>},
        });
#pragma GCC diagnostic pop
}

void DescribeChoreAgent(MetaClassDescription* d)
{
    static MetaMemberDescription sMembers[7];
    static MetaOperationDescription sOperations[2];
    BeginDescription<ChoreAgent>(d, "ChoreAgent");
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
    AddMemberRows(
        d, sMembers,
        {
            {"mpChore", offsetof(ChoreAgent, mpChore), &GetMetaClassDescription<Ptr<PtrBase>>},
            {"mAgentName", offsetof(ChoreAgent, mAgentName), &GetMetaClassDescription<String>},
            {"mFlags", offsetof(ChoreAgent, mFlags), &GetMetaClassDescription<Flags>},
            {"mResources", offsetof(ChoreAgent, mResources), &GetMetaClassDescription<DCArray<int32_t>>},
            {"mAttachment", offsetof(ChoreAgent, mAttachment), &GetMetaClassDescription<ChoreAgent::Attachment>},
            {"mAABinding", offsetof(ChoreAgent, mAABinding), &GetMetaClassDescription<ActorAgentBinding>},
            {"mAgentEnabledRule", offsetof(ChoreAgent, mAgentEnabledRule), &GetMetaClassDescription<Rule>},
        });
#pragma GCC diagnostic pop
    AddOperationRows(d, sOperations,
                     {
                         {eMetaOpId_Serialize, &MetaOperation_SerializeDefault, nullptr},
                         {eMetaOpId_Load, &ChoreAgentLoadNothing, nullptr},
                     });
}

void DescribeChoreResourceBlock(MetaClassDescription* d)
{
    using Block = ChoreResource::Block;
    static MetaMemberDescription sMembers[5];
    BeginDescription<Block>(d, "ChoreResource::Block");
    AddMemberRows(d, sMembers,
                  {
                      {"mStartTime", offsetof(Block, mStartTime), &GetMetaClassDescription<float>},
                      {"mEndTime", offsetof(Block, mEndTime), &GetMetaClassDescription<float>},
                      {"mbLoopingBlock", offsetof(Block, mbLoopingBlock), &GetMetaClassDescription<bool>},
                      {"mScale", offsetof(Block, mScale), &GetMetaClassDescription<float>},
                      {"mbSelected", offsetof(Block, mbSelected), &GetMetaClassDescription<bool>,
                       MetaMemberDescription::eFlag_NotSerialised},
                  });
}

int32_t AutoActStatusConvertFrom(void* pObj, MetaClassDescription* pType, MetaMemberDescription* pMember,
                                 void* pUserData)
{
    auto* from = static_cast<MetaOperationConvertFrom*>(pUserData);
    if (pObj != nullptr && from != nullptr && from->mpFrom != nullptr &&
        from->mpFromDescription == GetMetaClassDescription<int32_t>())
    {
        static_cast<AutoActStatus*>(pObj)->m_Status = *static_cast<const int32_t*>(from->mpFrom);
        return eMetaOp_Succeed;
    }
    return MetaOperation_ConvertFrom_Default(pObj, pType, pMember, pUserData);
}

void DescribeAutoActStatus(MetaClassDescription* d)
{
    static MetaMemberDescription sMembers[1];
    static MetaOperationDescription sOperations[1];
    BeginDescription<AutoActStatus>(d, "AutoActStatus");
    AddMemberRows(d, sMembers,
                  {{"m_Status", offsetof(AutoActStatus, m_Status), &GetMetaClassDescription<int32_t>,
                    MetaMemberDescription::eFlag_Enum}});
    AddOperationRows(d, sOperations, {{eMetaOpId_ConvertFrom, &AutoActStatusConvertFrom, nullptr}});
}

void DescribeChoreResource(MetaClassDescription* d)
{
    using R = ChoreResource;
    static MetaMemberDescription sMembers[21];
    static MetaOperationDescription sOperations[1];
    BeginDescription<R>(d, "ChoreResource");
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
    AddMemberRows(
        d, sMembers,
        {
            {"mpChore", offsetof(R, mpChore), &GetMetaClassDescription<Ptr<PtrBase>>},
            {"mVersion", offsetof(R, mVersion), &GetMetaClassDescription<int32_t>},
            {"mResName", offsetof(R, mResName), &GetMetaClassDescription<Symbol>},
            {"mResLength", offsetof(R, mResLength), &GetMetaClassDescription<float>},
            {"mPriority", offsetof(R, mPriority), &GetMetaClassDescription<int32_t>},
            {"mFlags", offsetof(R, mFlags), &GetMetaClassDescription<Flags>},
            {"mResourceGroup", offsetof(R, mResourceGroup), &GetMetaClassDescription<String>},
            {"mhObject", offsetof(R, mhObject), &GetMetaClassDescription<HandleBase>},
            {"mControlAnimation", offsetof(R, mControlAnimation), &GetMetaClassDescription<Animation>},
            {"mBlocks", offsetof(R, mBlocks), &GetMetaClassDescription<DCArray<R::Block>>},
            {"mbNoPose", offsetof(R, mbNoPose), &GetMetaClassDescription<bool>},
            {"mbEmbedded", offsetof(R, mbEmbedded), &GetMetaClassDescription<bool>},
            {"mbEnabled", offsetof(R, mbEnabled), &GetMetaClassDescription<bool>},
            {"mbIsAgentResource", offsetof(R, mbIsAgentResource), &GetMetaClassDescription<bool>},
            {"mbViewGraphs", offsetof(R, mbViewGraphs), &GetMetaClassDescription<bool>},
            {"mbViewEmptyGraphs", offsetof(R, mbViewEmptyGraphs), &GetMetaClassDescription<bool>},
            {"mbViewProperties", offsetof(R, mbViewProperties), &GetMetaClassDescription<bool>},
            {"mbViewResourceGroups", offsetof(R, mbViewResourceGroups), &GetMetaClassDescription<bool>},
            {"mResourceProperties", offsetof(R, mResourceProperties), &GetMetaClassDescription<PropertySet>},
            {"mResourceGroupInclude", offsetof(R, mResourceGroupInclude), &GetMetaClassDescription<Map<String, float>>},
            {"mAAStatus", offsetof(R, mAAStatus), &GetMetaClassDescription<AutoActStatus>},
        });
#pragma GCC diagnostic pop
    AddOperationRows(d, sOperations, {{eMetaOpId_Serialize, &ChoreStream::SerializeResource, nullptr}});
}

// A walk path's run-time part (its segments) makes it a class offsetof is only conditionally
// supported on; g++ supports it.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
void DescribeWalkPath(MetaClassDescription* d)
{
    static MetaMemberDescription sMembers[1];
    static MetaOperationDescription sOperations[1];
    BeginDescription<WalkPath>(d, "WalkPath");
    AddMemberRows(d, sMembers, {{"mName", offsetof(WalkPath, mName), &GetMetaClassDescription<String>}});
    AddOperationRows(d, sOperations, {{eMetaOpId_Serialize, &MetaOperation_SerializeDefault, nullptr}});
}
#pragma GCC diagnostic pop

void DescribeClipResourceFilter(MetaClassDescription* d)
{
    static MetaMemberDescription sMembers[2];
    BeginDescription<ClipResourceFilter>(d, "ClipResourceFilter");
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
    AddMemberRows(
        d, sMembers,
        {
            {"mResources", offsetof(ClipResourceFilter, mResources), &GetMetaClassDescription<Set<Symbol>>},
            {"mbExclusiveMode", offsetof(ClipResourceFilter, mbExclusiveMode), &GetMetaClassDescription<bool>},
        });
#pragma GCC diagnostic pop
}

int32_t PerAgentClipResourceFilterConvertFrom(void* pObj, MetaClassDescription* pType, MetaMemberDescription* pMember,
                                              void* pUserData)
{
    auto* from = static_cast<MetaOperationConvertFrom*>(pUserData);
    auto* filter = static_cast<PerAgentClipResourceFilter*>(pObj);
    if (filter != nullptr && from != nullptr && from->mpFrom != nullptr)
    {
        if (from->mpFromDescription == GetMetaClassDescription<Map<String, Set<Symbol>>>())
        {
            filter->SetFrom(*static_cast<const Map<String, Set<Symbol>>*>(from->mpFrom));
            return eMetaOp_Succeed;
        }
        using CaseInsensitiveMap = Map<String, Set<Symbol>, StringCompareCaseInsensitive>;
        if (from->mpFromDescription == GetMetaClassDescription<CaseInsensitiveMap>())
        {
            filter->SetFrom(*static_cast<const CaseInsensitiveMap*>(from->mpFrom));
            return eMetaOp_Succeed;
        }
    }
    return MetaOperation_ConvertFrom_Default(pObj, pType, pMember, pUserData);
}

void DescribePerAgentClipResourceFilter(MetaClassDescription* d)
{
    using F = PerAgentClipResourceFilter;
    static MetaMemberDescription sMembers[3];
    static MetaOperationDescription sOperations[1];
    BeginDescription<F>(d, "PerAgentClipResourceFilter");
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
    AddMemberRows(d, sMembers,
                  {
                      {"mIncludedAgents", offsetof(F, mIncludedAgents),
                       &GetMetaClassDescription<Map<String, ClipResourceFilter, StringCompareCaseInsensitive>>},
                      {"mExcludedAgents", offsetof(F, mExcludedAgents),
                       &GetMetaClassDescription<Set<String, StringCompareCaseInsensitive>>},
                      {"mbExclusiveMode", offsetof(F, mbExclusiveMode), &GetMetaClassDescription<bool>},
                  });
#pragma GCC diagnostic pop
    AddOperationRows(d, sOperations, {{eMetaOpId_ConvertFrom, &PerAgentClipResourceFilterConvertFrom, nullptr}});
}

} // namespace

META_DESCRIPTION_GETTER(ActorAgentBinding, &DescribeActorAgentBinding)
META_DESCRIPTION_GETTER(ChoreAgent::Attachment, &DescribeChoreAgentAttachment)
META_DESCRIPTION_GETTER(ChoreAgent, &DescribeChoreAgent)
META_DESCRIPTION_GETTER(ChoreResource::Block, &DescribeChoreResourceBlock)
META_DESCRIPTION_GETTER(AutoActStatus, &DescribeAutoActStatus)
META_DESCRIPTION_GETTER(ChoreResource, &DescribeChoreResource)
META_DESCRIPTION_GETTER(WalkPath, &DescribeWalkPath)
META_DESCRIPTION_GETTER(ClipResourceFilter, &DescribeClipResourceFilter)
META_DESCRIPTION_GETTER(PerAgentClipResourceFilter, &DescribePerAgentClipResourceFilter)
