// The descriptions of the phoneme table resource and its entries: member-wise stored forms; the
// table takes its resource name, loads its entries' clips as its dependants and preloads them.

#include <cstddef>

#include "language/LanguageContainers.h"
#include "language/PhonemeTable.h"

#include "meta/MetaDescriptionTables.h"
#include "meta/MetaOperations.h"
#include "streams/MetaStreamSerializeDefault.h"

namespace
{
// A member flag with no engine use, kept because the stored layouts carry it: the name is stored
// all the same.
constexpr uint32_t kPhonemeTableMarkerFlag = 0x20;

int32_t PhonemeTableSetObjectName(void* pObj, MetaClassDescription*, MetaMemberDescription*, void* pUserData)
{
    if (pObj == nullptr || pUserData == nullptr)
        return eMetaOp_Fail;
    static_cast<PhonemeTable*>(pObj)->mName = *static_cast<const String*>(pUserData);
    return eMetaOp_Succeed;
}

// Loads every entry's animation, or its chore when the animation cannot be had.
int32_t PhonemeTableLoadDependants(void* pObj, MetaClassDescription*, MetaMemberDescription*, void*)
{
    if (pObj == nullptr)
        return eMetaOp_Fail;
    for (auto& [phoneme, entry] : static_cast<PhonemeTable*>(pObj)->mAnimations)
        entry.mAnimation.GetObject();
    return eMetaOp_Succeed;
}

// Asks each entry's clip that would play to preload at the priority.
int32_t PhonemeTablePreloadReferences(void* pObj, MetaClassDescription*, MetaMemberDescription*, void* pUserData)
{
    if (pObj == nullptr)
        return eMetaOp_Fail;
    const float priority =
        pUserData != nullptr ? static_cast<MetaOperationPreloadReferences*>(pUserData)->mPriority : 0.0f;
    for (auto& [phoneme, entry] : static_cast<PhonemeTable*>(pObj)->mAnimations)
        entry.mAnimation.CanLoad(priority);
    return eMetaOp_Succeed;
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
void DescribePhonemeEntry(MetaClassDescription* d)
{
    using T = PhonemeTable::PhonemeEntry;
    static MetaMemberDescription sMembers[3];
    BeginDescription<T>(d, "PhonemeTable::PhonemeEntry");
    AddMemberRows(d, sMembers,
                  {
                      {"mAnimation", offsetof(T, mAnimation), &GetMetaClassDescription<AnimOrChore>},
                      {"mContributionScalar", offsetof(T, mContributionScalar), &GetMetaClassDescription<float>},
                      {"mTimeScalar", offsetof(T, mTimeScalar), &GetMetaClassDescription<float>},
                  });
}

void DescribePhonemeTable(MetaClassDescription* d)
{
    using T = PhonemeTable;
    static MetaMemberDescription sMembers[3];
    static MetaOperationDescription sOperations[4];
    BeginDescription<T>(d, "PhonemeTable");
    d->mpExt = "ptable";
    AddMemberRows(d, sMembers,
                  {
                      {"mName", offsetof(T, mName), &GetMetaClassDescription<String>, kPhonemeTableMarkerFlag},
                      {"mContributionScaler", offsetof(T, mContributionScaler), &GetMetaClassDescription<float>},
                      {"mAnimations", offsetof(T, mAnimations),
                       &GetMetaClassDescription<Map<Symbol, PhonemeTable::PhonemeEntry>>},
                  });
    AddOperationRows(d, sOperations,
                     {
                         {eMetaOpId_Serialize, &MetaOperation_SerializeDefault, nullptr},
                         {eMetaOpId_SetObjectName, &PhonemeTableSetObjectName, nullptr},
                         {eMetaOpId_Load, &PhonemeTableLoadDependants, nullptr},
                         {eMetaOpId_PreloadReferences, &PhonemeTablePreloadReferences, nullptr},
                     });
}
#pragma GCC diagnostic pop
} // namespace

META_DESCRIPTION_GETTER(PhonemeTable::PhonemeEntry, &DescribePhonemeEntry)
META_DESCRIPTION_GETTER(PhonemeTable, &DescribePhonemeTable)
