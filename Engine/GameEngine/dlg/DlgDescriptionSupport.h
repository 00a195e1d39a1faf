#pragma once

// What the descriptions of the dialog classes share: object functions whose cast to the concrete
// object goes through the class's virtual description and object answers (of its base Via), and
// named values of enum members.

#include <cstddef>

#include "meta/CastThroughView.h"
#include "meta/MetaDescriptionTables.h"

// Begins the description of a polymorphic dialog class.
template <class T, class Via = T>
void BeginDlgDescription(MetaClassDescription* d, const char* pName, uint32_t flags)
{
    BeginDescription(d, pName, flags, static_cast<int32_t>(sizeof(T)), &CastThroughViewObjectFunctions<T, Via>::kTable);
}

struct DlgEnumRow
{
    const char* mpName;
    int32_t mValue;
    uint32_t mFlags = 0;
};

// Names the values of the described member `pMember` (listed in row order).
template <size_t N>
void AddDlgEnumValues(MetaClassDescription* d, const char* pMember, MetaEnumDescription (&values)[N],
                      const DlgEnumRow (&rows)[N])
{
    MetaMemberDescription* member = d->FindMember(pMember);
    if (member == nullptr)
        return;
    // Added in reverse so that the member's list reads in row order.
    for (size_t i = N; i-- > 0;)
    {
        values[i] = MetaEnumDescription();
        values[i].mpEnumName = rows[i].mpName;
        values[i].mEnumIntValue = rows[i].mValue;
        values[i].mFlags = rows[i].mFlags;
        member->AddEnumValue(&values[i]);
    }
}

// Member flags of the dialog tables.
inline constexpr uint32_t kDlgEnumMember = MetaMemberDescription::eFlag_Enum;
inline constexpr uint32_t kDlgBase = MetaMemberDescription::eFlag_BaseClass;
inline constexpr uint32_t kDlgMarked = MetaMemberDescription::eFlag_Flag20;
