// Descriptions of the language lookup map and the language register:
//
//   type                          members (stored order)                       extension
//   LanguageLookupMap::DlgIDSet   mIDRange, mAdditionalIDs, mhDlg
//   LanguageLookupMap             mIDSets                                      "llm"
//   LanguageRegister              Baseclass_UID::Generator                     "lanreg"

#include <cstddef>

#include "language/LanguageContainers.h"
#include "language/LanguageLookupMap.h"
#include "language/LanguageRegister.h"
#include "meta/MetaDescriptionTables.h"
#include "meta/MetaTypeRegistration.h"
#include "resources/HandleTypeSupport.h"

namespace
{
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
void DescribeDlgIDSet(MetaClassDescription* d)
{
    using Set = LanguageLookupMap::DlgIDSet;
    static MetaMemberDescription sMembers[3];
    BeginDescription<Set>(d, "LanguageLookupMap::DlgIDSet");
    AddMemberRows(d, sMembers,
                  {
                      {"mIDRange", offsetof(Set, mIDRange), &GetMetaClassDescription<TRange<unsigned int>>},
                      {"mAdditionalIDs", offsetof(Set, mAdditionalIDs), &GetMetaClassDescription<::Set<unsigned int>>},
                      {"mhDlg", offsetof(Set, mhDlg), &GetMetaClassDescription<Handle<Dlg>>},
                  });
}

void DescribeLanguageLookupMap(MetaClassDescription* d)
{
    static MetaMemberDescription sMembers[1];
    BeginDescription<LanguageLookupMap>(d, "LanguageLookupMap");
    d->mpExt = "llm";
    AddMemberRows(d, sMembers,
                  {
                      {"mIDSets", offsetof(LanguageLookupMap, mIDSets),
                       &GetMetaClassDescription<DCArray<LanguageLookupMap::DlgIDSet>>},
                  });
}
#pragma GCC diagnostic pop

void DescribeLanguageRegister(MetaClassDescription* d)
{
    static MetaMemberDescription sMembers[1];
    BeginDescription<LanguageRegister>(d, "LanguageRegister");
    d->mpExt = "lanreg";
    alignas(LanguageRegister) static char probe[sizeof(LanguageRegister)];
    auto* language = reinterpret_cast<LanguageRegister*>(probe);
    const int64_t offset = reinterpret_cast<char*>(static_cast<UID::Generator*>(language)) - probe;
    AddMemberRows(d, sMembers,
                  {
                      {"Baseclass_UID::Generator", offset, &GetMetaClassDescription<UID::Generator>,
                       MetaMemberDescription::eFlag_BaseClass},
                  });
}

const MetaRegistrationRow kLanguageLookupMapGetters[] = {
    {71, &DescribeMetaType<LanguageLookupMap>},
};
} // namespace

META_DESCRIPTION_GETTER(LanguageLookupMap::DlgIDSet, &DescribeDlgIDSet)
META_DESCRIPTION_GETTER(LanguageLookupMap, &DescribeLanguageLookupMap)
META_DESCRIPTION_GETTER(LanguageRegister, &DescribeLanguageRegister)

MetaClassDescription* LanguageRegister::GetMetaClassDescription()
{
    return ::GetMetaClassDescription<LanguageRegister>();
}

void RegisterLanguageLookupTypes()
{
    ContributeMetaRegistrationRows(MetaRegistrationStage::DescriptionGetters, kLanguageLookupMapGetters);
    RegisterMetaTypes();
    GetMetaClassDescription<LanguageRegister>();
}
