// Descriptions of the newer language database:
//
//   type                    members (stored order)                                        extension
//   ProjectDatabaseIDPair   mProjectID, mDBID
//   LanguageDB              Baseclass_UID::Owner, Baseclass_UID::Generator,               "landb"
//                           mLanguageResources, mRegistry, mFlags, mProjectID,
//                           mExpandedIDRanges
//
// A database read from a stream joins the loaded list once and computes its selector once; the
// record of the resource that holds it is kept (counted) when it is attached.

#include <cstddef>

#include "language/LanguageContainers.h"
#include "language/LanguageDB.h"
#include "meta/MetaDescriptionTables.h"
#include "meta/MetaOperations.h"
#include "meta/MetaTypeRegistration.h"
#include "resources/DefaultResourceOperations.h"
#include "streams/MetaStream.h"
#include "streams/MetaStreamSerializeDefault.h"

namespace
{
int32_t LanguageDBSerializeComplete(void* pObj, MetaClassDescription* pType, MetaMemberDescription* pMember,
                                    void* pUserData)
{
    const int32_t result = MetaOperation_SerializeCompleteDefault(pObj, pType, pMember, pUserData);
    auto* stream = static_cast<MetaStream*>(pUserData);
    // The reader wrote the lines' names through their description: indexes by name built before
    // (this database's, should it have been read again in place) are to be built again.
    if (stream != nullptr && stream->IsRead())
        LanguageResName::NoteChange();
    if (result != eMetaOp_Succeed || pObj == nullptr || stream == nullptr || !stream->IsRead())
        return result;
    auto* db = static_cast<LanguageDB*>(pObj);
    db->AddToLoadedList();
    if (!db->mbLocalizeInfoCached)
        db->GetLanguageSelector();
    return result;
}

int32_t LanguageDBHandleObjectSet(void* pObj, MetaClassDescription* pType, MetaMemberDescription* pMember,
                                  void* pUserData)
{
    const int32_t result = RegisterEmbeddedResources(pObj, pType, pMember, pUserData);
    if (result == eMetaOp_Succeed && pObj != nullptr)
        static_cast<LanguageDB*>(pObj)->SetOwnerHandleInfo(static_cast<HandleObjectInfo*>(pUserData));
    return result;
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
void DescribeProjectDatabaseIDPair(MetaClassDescription* d)
{
    static MetaMemberDescription sMembers[2];
    BeginDescription<ProjectDatabaseIDPair>(d, "ProjectDatabaseIDPair");
    AddMemberRows(d, sMembers,
                  {
                      {"mProjectID", offsetof(ProjectDatabaseIDPair, mProjectID), &GetMetaClassDescription<uint32_t>},
                      {"mDBID", offsetof(ProjectDatabaseIDPair, mDBID), &GetMetaClassDescription<int32_t>},
                  });
}

int64_t BaseOffsetOfGenerator()
{
    alignas(LanguageDB) static char probe[sizeof(LanguageDB)];
    auto* db = reinterpret_cast<LanguageDB*>(probe);
    return reinterpret_cast<char*>(static_cast<UID::Generator*>(db)) - probe;
}

void DescribeLanguageDB(MetaClassDescription* d)
{
    static MetaMemberDescription sMembers[7];
    static MetaOperationDescription sOperations[3];
    BeginDescription<LanguageDB>(d, "LanguageDB");
    d->mpExt = "landb";
    AddMemberRows(
        d, sMembers,
        {
            {"Baseclass_UID::Owner", 0, &GetMetaClassDescription<UID::Owner>, MetaMemberDescription::eFlag_BaseClass},
            {"Baseclass_UID::Generator", BaseOffsetOfGenerator(), &GetMetaClassDescription<UID::Generator>,
             MetaMemberDescription::eFlag_BaseClass},
            {"mLanguageResources", offsetof(LanguageDB, mLanguageResources),
             &GetMetaClassDescription<LanguageDB::ResourceMap>},
            {"mRegistry", offsetof(LanguageDB, mRegistry), &GetMetaClassDescription<LocalizationRegistry>},
            {"mFlags", offsetof(LanguageDB, mFlags), &GetMetaClassDescription<Flags>},
            {"mProjectID", offsetof(LanguageDB, mProjectID), &GetMetaClassDescription<uint32_t>},
            {"mExpandedIDRanges", offsetof(LanguageDB, mExpandedIDRanges),
             &GetMetaClassDescription<DCArray<ProjectDatabaseIDPair>>},
        });
    AddOperationRows(d, sOperations,
                     {
                         {eMetaOpId_Serialize, &MetaOperation_SerializeDefault, nullptr},
                         {eMetaOpId_SerializeComplete, &LanguageDBSerializeComplete, nullptr},
                         {eMetaOpId_HandleObjectSet, &LanguageDBHandleObjectSet, nullptr},
                     });
}
#pragma GCC diagnostic pop

const MetaRegistrationRow kLanguageDBGetters[] = {
    {68, &DescribeMetaType<LanguageDB>},
};
} // namespace

META_DESCRIPTION_GETTER(ProjectDatabaseIDPair, &DescribeProjectDatabaseIDPair)
META_DESCRIPTION_GETTER(LanguageDB, &DescribeLanguageDB)

void RegisterLanguageDBTypes()
{
    ContributeMetaRegistrationRows(MetaRegistrationStage::DescriptionGetters, kLanguageDBGetters);
    RegisterMetaTypes();
}
