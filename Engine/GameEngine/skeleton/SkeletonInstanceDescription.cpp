// The descriptions of the skeleton instance (members mpAgent, mhSkeleton, mNodes; its preload asks
// the skeleton's record to preload, and it names the skeleton's record among the resources it
// references) and of its joint record (one member, the embedded node).

#include <cstddef>

#include "meta/MetaDescriptionTables.h"
#include "meta/MetaOperations.h"
#include "resources/HandleLockDescriber.h"
#include "skeleton/SkeletonContainers.h"
#include "skeleton/SkeletonInstance.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

namespace
{
void DescribeSklNodeData(MetaClassDescription* d)
{
    static MetaMemberDescription sMembers[1];
    BeginDescription<SklNodeData>(d, "SklNodeData");
    AddMemberRows(d, sMembers,
                  {
                      {"mNode", offsetof(SklNodeData, mNode), &GetMetaClassDescription<Node>},
                  });
}

int32_t SkeletonInstancePreload(void* pObj, MetaClassDescription*, MetaMemberDescription*, void* pUserData)
{
    auto* instance = static_cast<SkeletonInstance*>(pObj);
    if (!instance->mhSkeleton.IsEmpty())
        HandleBase::MetaOperation_PreloadReferences(&instance->mhSkeleton, GetMetaClassDescription<Handle<Skeleton>>(),
                                                    nullptr, pUserData);
    return eMetaOp_Succeed;
}

// pUserData is the caller's Set<HandleObjectInfo*> of referenced resource records.
int32_t SkeletonInstanceCollectReferences(void* pObj, MetaClassDescription*, MetaMemberDescription*, void* pUserData)
{
    auto* instance = static_cast<SkeletonInstance*>(pObj);
    auto* records = static_cast<Set<HandleObjectInfo*>*>(pUserData);
    if (records != nullptr)
        if (HandleObjectInfo* record = instance->mhSkeleton.GetHandleObjectInfo())
            records->insert(record);
    return eMetaOp_Succeed;
}

void DescribeSkeletonInstance(MetaClassDescription* d)
{
    static MetaMemberDescription sMembers[3];
    static MetaOperationDescription sOperations[2];
    BeginDescription<SkeletonInstance>(d, "SkeletonInstance");
    AddMemberRows(
        d, sMembers,
        {
            {"mpAgent", offsetof(SkeletonInstance, mpAgent), &GetMetaClassDescription<Ptr<PtrBase>>},
            {"mhSkeleton", offsetof(SkeletonInstance, mhSkeleton), &GetMetaClassDescription<HandleLock<Skeleton>>},
            {"mNodes", offsetof(SkeletonInstance, mNodes), &GetMetaClassDescription<DCArray<SklNodeData>>},
        });
    AddOperationRows(d, sOperations,
                     {
                         {eMetaOpId_PreloadReferences, &SkeletonInstancePreload, nullptr},
                         {eMetaOpId_CollectReferencedHandles, &SkeletonInstanceCollectReferences, nullptr},
                     });
}
} // namespace

META_DESCRIPTION_GETTER(SklNodeData, &DescribeSklNodeData)
META_DESCRIPTION_GETTER(SkeletonInstance, &DescribeSkeletonInstance)

#pragma GCC diagnostic pop
