// Descriptions of the languages and the localisation registry:
//
//   type                       members (stored order)                          extension
//   Localization::Language     mName, mDisplayText, mIndex, mFlags (flag set)
//   LocalizationRegistry       mFlagIndexMap, mFlagIndexMapReverse             "locreg"

#include <cstddef>

#include "language/LanguageContainers.h"
#include "language/Localization.h"
#include "language/LocalizationRegistry.h"
#include "meta/MetaDescriptionTables.h"
#include "meta/MetaTypeRegistration.h"

namespace
{
struct LanguageFlagName
{
    const char* mpName;
    uint32_t mBit;
};
constexpr LanguageFlagName kLanguageFlagNames[] = {
    {"Right To Left", Localization::Language::eFlag_RightToLeft},
    {"Downloadable", Localization::Language::eFlag_Downloadable},
    {"Installed", Localization::Language::eFlag_Installed},
    {"Bidirectional", Localization::Language::eFlag_Bidirectional},
};
constexpr size_t kLanguageFlagNameCount = sizeof(kLanguageFlagNames) / sizeof(kLanguageFlagNames[0]);

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
void DescribeLanguage(MetaClassDescription* d)
{
    using Localization::Language;
    static MetaMemberDescription sMembers[4];
    static MetaEnumDescription sFlagNames[kLanguageFlagNameCount];
    BeginDescription<Language>(d, "Localization::Language");
    AddMemberRows(d, sMembers,
                  {
                      {"mName", offsetof(Language, mName), &GetMetaClassDescription<String>},
                      {"mDisplayText", offsetof(Language, mDisplayText), &GetMetaClassDescription<String>},
                      {"mIndex", offsetof(Language, mIndex), &GetMetaClassDescription<uint32_t>},
                      {"mFlags", offsetof(Language, mFlags), &GetMetaClassDescription<Flags>,
                       MetaMemberDescription::eFlag_FlagSet},
                  });
    for (size_t i = 0; i < kLanguageFlagNameCount; ++i)
    {
        sFlagNames[i] = MetaEnumDescription();
        sFlagNames[i].mpEnumName = kLanguageFlagNames[i].mpName;
        sFlagNames[i].mEnumIntValue = static_cast<int32_t>(kLanguageFlagNames[i].mBit);
        sMembers[3].AddEnumValue(&sFlagNames[i]);
    }
}

void DescribeLocalizationRegistry(MetaClassDescription* d)
{
    static MetaMemberDescription sMembers[2];
    BeginDescription<LocalizationRegistry>(d, "LocalizationRegistry");
    d->mpExt = "locreg";
    AddMemberRows(d, sMembers,
                  {
                      {"mFlagIndexMap", offsetof(LocalizationRegistry, mFlagIndexMap),
                       &GetMetaClassDescription<Map<Symbol, int>>},
                      {"mFlagIndexMapReverse", offsetof(LocalizationRegistry, mFlagIndexMapReverse),
                       &GetMetaClassDescription<Map<int, Symbol>>},
                  });
}
#pragma GCC diagnostic pop

const MetaRegistrationRow kLocalizationGetters[] = {
    {125, &DescribeMetaType<Localization::Language>},
};
} // namespace

META_DESCRIPTION_GETTER(Localization::Language, &DescribeLanguage)
META_DESCRIPTION_GETTER(LocalizationRegistry, &DescribeLocalizationRegistry)

void RegisterLocalizationTypes()
{
    ContributeMetaRegistrationRows(MetaRegistrationStage::DescriptionGetters, kLocalizationGetters);
    RegisterMetaTypes();
    GetMetaClassDescription<LocalizationRegistry>();
}
