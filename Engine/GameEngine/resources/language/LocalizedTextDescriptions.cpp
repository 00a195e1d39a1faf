// Descriptions of the localised texts:
//
//   type                     members (stored order)             operations
//   LocalizeInfo             mFlags                             convert from a language's name
//   LanguageResLocal (0x8)   mPrefix, mText, mLocalInfo         none

#include <atomic>
#include <bit>
#include <cstddef>

#include "resources/language/LanguageResLocal.h"

#include "core/text/Symbol.h"
#include "meta/MetaDescriptionTables.h"
#include "meta/MetaOperations.h"

namespace
{
std::atomic<const InstalledLanguages*> gInstalledLanguages{nullptr};

constexpr uint32_t kLanguageResLocalClassFlags = 0x8;

bool IsInstalledIndex(const InstalledLanguages& languages, int32_t index)
{
    return index >= languages.mFirst && index <= languages.mLast;
}

// From a Symbol naming a language; any other source converts by default.
int32_t LocalizeInfoConvertFrom(void* pObj, MetaClassDescription* pType, MetaMemberDescription* pMember,
                                void* pUserData)
{
    auto* convert = static_cast<MetaOperationConvertFrom*>(pUserData);
    if (pObj == nullptr || convert == nullptr)
        return eMetaOp_Fail;
    if (convert->mpFrom == nullptr || convert->mpFromDescription != GetMetaClassDescription<Symbol>())
        return MetaOperation_ConvertFrom_Default(pObj, pType, pMember, pUserData);
    static_cast<LocalizeInfo*>(pObj)->mFlags =
        Flags(LocalizeInfo::FlagsForLanguage(*static_cast<const Symbol*>(convert->mpFrom)));
    return eMetaOp_Succeed;
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
void DescribeLocalizeInfo(MetaClassDescription* d)
{
    static MetaMemberDescription sMembers[1];
    static MetaOperationDescription sOperations[1];
    BeginDescription<LocalizeInfo>(d, "LocalizeInfo");
    AddMemberRows(d, sMembers,
                  {
                      {"mFlags", offsetof(LocalizeInfo, mFlags), &GetMetaClassDescription<Flags>},
                  });
    AddOperationRows(d, sOperations,
                     {
                         {eMetaOpId_ConvertFrom, &LocalizeInfoConvertFrom, nullptr},
                     });
}

void DescribeLanguageResLocal(MetaClassDescription* d)
{
    static MetaMemberDescription sMembers[3];
    BeginDescription<LanguageResLocal>(d, "LanguageResLocal", kLanguageResLocalClassFlags);
    AddMemberRows(d, sMembers,
                  {
                      {"mPrefix", offsetof(LanguageResLocal, mPrefix), &GetMetaClassDescription<String>},
                      {"mText", offsetof(LanguageResLocal, mText), &GetMetaClassDescription<String>},
                      {"mLocalInfo", offsetof(LanguageResLocal, mLocalInfo), &GetMetaClassDescription<LocalizeInfo>},
                  });
}
#pragma GCC diagnostic pop
} // namespace

uint32_t LocalizeInfo::FlagsForLanguage(const Symbol& language)
{
    const InstalledLanguages* languages = gInstalledLanguages.load();
    if (languages == nullptr)
        return 0;
    int32_t index = languages->mpIndexOf != nullptr ? languages->mpIndexOf(language) : -1;
    if (index < 0)
        index = 1;
    return IsInstalledIndex(*languages, index) ? static_cast<uint32_t>(index) & LocalizeInfo::kLanguageIndexMask : 0;
}

bool LocalizeInfo::SetLanguage(const Symbol& language)
{
    const InstalledLanguages* languages = gInstalledLanguages.load();
    if (languages == nullptr || languages->mpIndexOf == nullptr)
        return false;
    const int32_t index = languages->mpIndexOf(language);
    if (index < static_cast<int32_t>(kFirstLanguageIndex) || index > static_cast<int32_t>(kLastLanguageIndex))
        return false;
    mFlags.mFlags = (mFlags.mFlags & ~kLanguageIndexMask) | static_cast<uint32_t>(index);
    return true;
}

bool LocalizeInfo::SetDefaultLanguage()
{
    mFlags.mFlags = (mFlags.mFlags & ~kLanguageIndexMask) | kFirstLanguageIndex;
    return true;
}

void LocalizeInfo::SetLocalizationFlag(int32_t index)
{
    if (index >= kFirstFlagIndex && index <= kLastFlagIndex)
        mFlags.mFlags |= 1u << (8 + index);
}

int32_t LocalizeInfo::MatchScore(const LocalizeInfo& other) const
{
    int32_t score = GetLanguageIndex() == other.GetLanguageIndex() ? 100 : 0;
    const uint32_t flagBits = mFlags.mFlags & ~kLanguageIndexMask;
    if ((flagBits & other.mFlags.mFlags) != 0)
        score += std::popcount(flagBits);
    return score;
}

void SetInstalledLanguages(const InstalledLanguages* pLanguages)
{
    gInstalledLanguages.store(pLanguages);
}

META_DESCRIPTION_GETTER(LocalizeInfo, &DescribeLocalizeInfo)
META_DESCRIPTION_GETTER(LanguageResLocal, &DescribeLanguageResLocal)

void RegisterLocalizedTextTypes()
{
    GetMetaClassDescription<LocalizeInfo>();
    GetMetaClassDescription<LanguageResLocal>();
}
