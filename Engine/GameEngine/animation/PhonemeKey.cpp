// Phoneme keys: the default key, and the description with the key's text form (read only), its
// comparison and its member-wise stored form.

#include "animation/PhonemeKey.h"

#include <cstddef>
#include <cstdio>

#include "core/text/String.h"
#include "meta/MetaDescriptionTables.h"
#include "meta/MetaOperations.h"
#include "streams/MetaStreamSerializeDefault.h"

namespace
{

const Symbol& NeutralPhoneme()
{
    static const Symbol sNeutral("Neutral");
    return sNeutral;
}

int32_t PhonemeKeyEquivalence(void* pObj, MetaClassDescription*, MetaMemberDescription*, void* pUserData)
{
    auto* record = static_cast<MetaOperationEquivalence*>(pUserData);
    if (pObj == nullptr || record == nullptr || record->mpOther == nullptr)
        return eMetaOp_Fail;
    record->mbEqual = *static_cast<const PhonemeKey*>(pObj) == *static_cast<const PhonemeKey*>(record->mpOther);
    return eMetaOp_Succeed;
}

// "name fade-in hold fade-out target": missing numbers keep 0, 0, 0 and 1; without a name the key
// stays as it was and the operation fails.
int32_t PhonemeKeyFromString(void* pObj, MetaClassDescription*, MetaMemberDescription*, void* pUserData)
{
    const auto* text = static_cast<const String*>(pUserData);
    if (pObj == nullptr || text == nullptr)
        return eMetaOp_Fail;
    char name[256] = {};
    float fadeIn = 0.0f;
    float hold = 0.0f;
    float fadeOut = 0.0f;
    float target = 1.0f;
    if (std::sscanf(text->c_str(), "%255s %f %f %f %f", name, &fadeIn, &hold, &fadeOut, &target) < 1)
        return eMetaOp_Fail;
    auto* key = static_cast<PhonemeKey*>(pObj);
    key->mPhoneme = Symbol(name);
    key->mFadeInTime = fadeIn;
    key->mHoldTime = hold;
    key->mFadeOutTime = fadeOut;
    key->mTargetContribution = target;
    return eMetaOp_Succeed;
}

// A phoneme key has no text form of its own.
int32_t PhonemeKeyToString(void*, MetaClassDescription*, MetaMemberDescription*, void*)
{
    return eMetaOp_Fail;
}

void DescribePhonemeKey(MetaClassDescription* d)
{
    static MetaMemberDescription sMembers[5];
    static MetaOperationDescription sOperations[4];
    BeginDescription<PhonemeKey>(d, "PhonemeKey");
    AddMemberRows(
        d, sMembers,
        {
            {"mPhoneme", offsetof(PhonemeKey, mPhoneme), &GetMetaClassDescription<Symbol>},
            {"mFadeInTime", offsetof(PhonemeKey, mFadeInTime), &GetMetaClassDescription<float>},
            {"mHoldTime", offsetof(PhonemeKey, mHoldTime), &GetMetaClassDescription<float>},
            {"mFadeOutTime", offsetof(PhonemeKey, mFadeOutTime), &GetMetaClassDescription<float>},
            {"mTargetContribution", offsetof(PhonemeKey, mTargetContribution), &GetMetaClassDescription<float>},
        });
    AddOperationRows(d, sOperations,
                     {
                         {eMetaOpId_ToString, &PhonemeKeyToString, nullptr},
                         {eMetaOpId_Serialize, &MetaOperation_SerializeDefault, nullptr},
                         {eMetaOpId_FromString, &PhonemeKeyFromString, nullptr},
                         {eMetaOpId_Equivalence, &PhonemeKeyEquivalence, nullptr},
                     });
}

} // namespace

PhonemeKey::PhonemeKey() : mPhoneme(NeutralPhoneme()) {}

META_DESCRIPTION_GETTER(PhonemeKey, &DescribePhonemeKey)
