// The description of the older language database: extension "langdb", members mLanguageResources
// and mName in stored order; the default serialiser, and operation 16 answering success; then its
// typed handle with the handle types of the master registration.

#include <cstddef>

#include "animation/HandleMixer.h"
#include "language/LanguageContainers.h"
#include "language/LanguageDatabase.h"
#include "meta/MetaDescriptionTables.h"
#include "meta/MetaOperations.h"
#include "meta/MetaTypeRegistration.h"
#include "resources/HandleTypeSupport.h"
#include "streams/MetaStreamSerializeDefault.h"

namespace
{
constexpr int32_t kLanguageDatabaseNoOpOperation = 16;

int32_t LanguageDatabaseAnswersSuccess(void*, MetaClassDescription*, MetaMemberDescription*, void*)
{
    return eMetaOp_Succeed;
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
void DescribeLanguageDatabase(MetaClassDescription* d)
{
    static MetaMemberDescription sMembers[2];
    static MetaOperationDescription sOperations[2];
    BeginDescription<LanguageDatabase>(d, "LanguageDatabase");
    d->mpExt = "langdb";
    AddMemberRows(d, sMembers,
                  {
                      {"mLanguageResources", offsetof(LanguageDatabase, mLanguageResources),
                       &GetMetaClassDescription<Map<int, LanguageResource>>},
                      {"mName", offsetof(LanguageDatabase, mName), &GetMetaClassDescription<String>},
                  });
    AddOperationRows(d, sOperations,
                     {
                         {eMetaOpId_Serialize, &MetaOperation_SerializeDefault, nullptr},
                         {kLanguageDatabaseNoOpOperation, &LanguageDatabaseAnswersSuccess, nullptr},
                     });
}
#pragma GCC diagnostic pop

void DescribeLanguageDatabaseAndHandle()
{
    GetMetaClassDescription<LanguageDatabase>();
    GetMetaClassDescription<Handle<LanguageDatabase>>();
    RegisterCreateAnimMixerOp<LanguageDatabase>();
}

constexpr int32_t kLanguageDatabaseHandlePosition = 1;
const MetaRegistrationRow kLanguageDatabaseGroups[] = {
    {kLanguageDatabaseHandlePosition, &DescribeLanguageDatabaseAndHandle},
};
} // namespace

META_DESCRIPTION_GETTER(LanguageDatabase, &DescribeLanguageDatabase)

void RegisterLanguageDatabaseTypes()
{
    ContributeMetaRegistrationRows(MetaRegistrationStage::GroupRegistrars, kLanguageDatabaseGroups);
    RegisterMetaTypes();
}
