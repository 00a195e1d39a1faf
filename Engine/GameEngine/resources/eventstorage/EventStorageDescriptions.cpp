// Descriptions of the event log store, its page entries and its pages:
//
//   type                     members (stored order)                                  operations
//   EventStorage ("estore")  mVersion, mSessionID, mPages, mName, mLastEventID,      serialise, set name,
//                            mEventStoragePageSize                                   record set, preload,
//                                                                                    save, copy, delete
//   EventStorage::PageEntry  mhPage, mMaxEventID                                     none
//   EventStoragePage         mVersion, mSessionID, mFlushedNameOnDisk                answer 69, serialise,
//   ("epage")                                                                        save, copy, delete

#include <cstddef>

#include "resources/eventstorage/EventStorageContainers.h"

#include "core/diag/EventLoggerEvent.h"
#include "meta/MetaDescriptionTables.h"
#include "meta/MetaOperations.h"
#include "meta/MetaTypeRegistration.h"
#include "resources/DefaultResourceOperations.h"
#include "resources/HandleTypeSupport.h"
#include "streams/MetaStream.h"
#include "streams/MetaStreamSerializeDefault.h"

#define CONTAINER_LIST "resources/eventstorage/EventStorageContainerList.inl"
#define CONTAINER_LIST_REGISTER RegisterEventStorageContainers
#include "streams/ContainerListDefinitions.inl"

namespace
{
// The members, the event count, then the events under their label.
int32_t EventStoragePageSerialize(void* pObj, MetaClassDescription* pType, MetaMemberDescription* pMember,
                                  void* pUserData)
{
    auto* stream = static_cast<MetaStream*>(pUserData);
    if (pObj == nullptr || stream == nullptr)
        return eMetaOp_Fail;
    const int32_t result = MetaOperation_SerializeDefault(pObj, pType, pMember, pUserData);
    if (result != eMetaOp_Succeed)
        return result;
    return static_cast<EventStoragePage*>(pObj)->SerializeEvents(*stream) ? eMetaOp_Succeed : eMetaOp_Fail;
}

int32_t EventStoragePageAnswersOne(void*, MetaClassDescription*, MetaMemberDescription*, void* pUserData)
{
    if (pUserData == nullptr)
        return eMetaOp_Fail;
    *static_cast<int32_t*>(pUserData) = 1;
    return eMetaOp_Succeed;
}

// The members, whether the current page follows, then that page (a reader without one makes it).
int32_t EventStorageSerialize(void* pObj, MetaClassDescription* pType, MetaMemberDescription* pMember, void* pUserData)
{
    auto* store = static_cast<EventStorage*>(pObj);
    auto* stream = static_cast<MetaStream*>(pUserData);
    if (store == nullptr || stream == nullptr)
        return eMetaOp_Fail;
    const int32_t result = MetaOperation_SerializeDefault(pObj, pType, pMember, pUserData);
    if (result != eMetaOp_Succeed)
        return result;
    bool hasPage = store->mCurrentPage != nullptr;
    stream->SerializeBool(&hasPage);
    if (!hasPage)
        return eMetaOp_Succeed;
    EventStoragePage& page = stream->IsRead() ? store->EnsureCurrentPage() : *store->mCurrentPage;
    MetaClassDescription* pageType = GetMetaClassDescription<EventStoragePage>();
    return GetSerializeOperation(pageType)(&page, pageType, nullptr, pUserData);
}

int32_t EventStorageSetObjectName(void* pObj, MetaClassDescription*, MetaMemberDescription*, void* pUserData)
{
    if (pObj == nullptr || pUserData == nullptr)
        return eMetaOp_Fail;
    static_cast<EventStorage*>(pObj)->mName = *static_cast<const String*>(pUserData);
    return eMetaOp_Succeed;
}

int32_t SucceedWithoutPreloading(void*, MetaClassDescription*, MetaMemberDescription*, void*)
{
    return eMetaOp_Succeed;
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
void DescribeEventStoragePage(MetaClassDescription* d)
{
    static MetaMemberDescription sMembers[3];
    static MetaOperationDescription sOperations[5];
    BeginDescription<EventStoragePage>(d, "EventStoragePage");
    d->mpExt = "epage";
    AddMemberRows(
        d, sMembers,
        {
            {"mVersion", offsetof(EventStoragePage, mVersion), &GetMetaClassDescription<int32_t>},
            {"mSessionID", offsetof(EventStoragePage, mSessionID), &GetMetaClassDescription<uint64_t>},
            {"mFlushedNameOnDisk", offsetof(EventStoragePage, mFlushedNameOnDisk), &GetMetaClassDescription<String>},
        });
    AddOperationRows(d, sOperations,
                     {
                         {kEventStoragePageAnswersOneOperation, &EventStoragePageAnswersOne, nullptr},
                         {eMetaOpId_Serialize, &EventStoragePageSerialize, nullptr},
                         {eMetaOpId_Save, &EventStoragePage::Save, nullptr},
                         {eMetaOpId_CopyResource, &EventStoragePage::CopyTo, nullptr},
                         {eMetaOpId_DeleteResource, &EventStoragePage::DeleteResource, nullptr},
                     });
}

void DescribePageEntry(MetaClassDescription* d)
{
    using Entry = EventStorage::PageEntry;
    static MetaMemberDescription sMembers[2];
    BeginDescription<Entry>(d, MetaTypeNameOf(MetaTypeTag<Entry>{}));
    AddMemberRows(d, sMembers,
                  {
                      {"mhPage", offsetof(Entry, mhPage), &GetMetaClassDescription<Handle<EventStoragePage>>},
                      {"mMaxEventID", offsetof(Entry, mMaxEventID), &GetMetaClassDescription<uint32_t>},
                  });
}

void DescribeEventStorage(MetaClassDescription* d)
{
    static MetaMemberDescription sMembers[6];
    static MetaOperationDescription sOperations[7];
    BeginDescription<EventStorage>(d, "EventStorage");
    d->mpExt = "estore";
    AddMemberRows(
        d, sMembers,
        {
            {"mVersion", offsetof(EventStorage, mVersion), &GetMetaClassDescription<int32_t>},
            {"mSessionID", offsetof(EventStorage, mSessionID), &GetMetaClassDescription<uint64_t>},
            {"mPages", offsetof(EventStorage, mPages), &GetMetaClassDescription<DCArray<EventStorage::PageEntry>>},
            {"mName", offsetof(EventStorage, mName), &GetMetaClassDescription<String>},
            {"mLastEventID", offsetof(EventStorage, mLastEventID), &GetMetaClassDescription<uint32_t>},
            {"mEventStoragePageSize", offsetof(EventStorage, mEventStoragePageSize), &GetMetaClassDescription<int32_t>},
        });
    AddOperationRows(d, sOperations,
                     {
                         {eMetaOpId_Serialize, &EventStorageSerialize, nullptr},
                         {eMetaOpId_SetObjectName, &EventStorageSetObjectName, nullptr},
                         {eMetaOpId_HandleObjectSet, &EventStorage::OnHandleObjectSet, nullptr},
                         {eMetaOpId_PreloadReferences, &SucceedWithoutPreloading, nullptr},
                         {eMetaOpId_Save, &EventStorage::Save, nullptr},
                         {eMetaOpId_CopyResource, &EventStorage::CopyTo, nullptr},
                         {eMetaOpId_DeleteResource, &EventStorage::DeleteResource, nullptr},
                     });
}
#pragma GCC diagnostic pop

const MetaRegistrationRow kEventStorageGetters[] = {
    {109, &DescribeMetaType<EventStorage>},
    {110, &DescribeMetaType<EventStoragePage>},
};
} // namespace

META_DESCRIPTION_GETTER(EventStoragePage, &DescribeEventStoragePage)
META_DESCRIPTION_GETTER(EventStorage::PageEntry, &DescribePageEntry)
META_DESCRIPTION_GETTER(EventStorage, &DescribeEventStorage)

void RegisterEventStorageTypes()
{
    // The session id is fixed at the first engine start and kept across restarts.
    EventStorage::GetSessionID();
    GetMetaClassDescription<EventStorage::PageEntry>();
    // The record of every stored event: described now, not by the first store a life loads.
    GetMetaClassDescription<EventLoggerEvent>();
    RegisterEventStorageContainers();
    ContributeMetaRegistrationRows(MetaRegistrationStage::DescriptionGetters, kEventStorageGetters);
    RegisterMetaTypes();
}
