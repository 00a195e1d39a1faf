// The descriptions of sound event names: the base with its two Symbols and the id comparison, and
// the three kinds, each its base and the comparison passed on to it.

#include "sound/SoundEventName.h"

#include "meta/MetaDescriptionTables.h"
#include "meta/MetaOperations.h"

namespace
{

int32_t SoundEventNameEquivalence(void* pObj, MetaClassDescription*, MetaMemberDescription*, void* pUserData)
{
    auto* record = static_cast<MetaOperationEquivalence*>(pUserData);
    if (pObj == nullptr || record == nullptr || record->mpOther == nullptr)
        return eMetaOp_Fail;
    record->mbEqual = static_cast<const SoundEventNameBase*>(pObj)->mEventGuid ==
                      static_cast<const SoundEventNameBase*>(record->mpOther)->mEventGuid;
    return eMetaOp_Succeed;
}

void DescribeSoundEventNameBase(MetaClassDescription* d)
{
    static MetaMemberDescription sMembers[2];
    static MetaOperationDescription sOperations[1];
    BeginDescription(d, "SoundEventNameBase", 0, static_cast<int32_t>(sizeof(SoundEventNameBase)), nullptr);
    AddMemberRows(
        d, sMembers,
        {
            {"mEventGuid", offsetof(SoundEventNameBase, mEventGuid), &GetMetaClassDescription<Symbol>},
            {"mEventDisplayName", offsetof(SoundEventNameBase, mEventDisplayName), &GetMetaClassDescription<Symbol>},
        });
    AddOperationRows(d, sOperations, {{eMetaOpId_Equivalence, &SoundEventNameEquivalence, nullptr}});
}

template <int N>
void DescribeSoundEventName(MetaClassDescription* d)
{
    static MetaMemberDescription sMembers[1];
    static MetaOperationDescription sOperations[1];
    MetaDetail::NameBuilder name;
    MetaDetail::AppendTypeName<SoundEventName<N>>(name);
    BeginDescription<SoundEventName<N>>(d, MetaDetail::FinishName(name));
    AddMemberRows(d, sMembers,
                  {
                      {"Baseclass_SoundEventNameBase", 0, &GetMetaClassDescription<SoundEventNameBase>,
                       MetaMemberDescription::eFlag_BaseClass},
                  });
    AddOperationRows(d, sOperations, {{eMetaOpId_Equivalence, &SoundEventNameEquivalence, nullptr}});
}

} // namespace

META_DESCRIPTION_GETTER(SoundEventNameBase, &DescribeSoundEventNameBase)
META_DESCRIPTION_GETTER(SoundEventName<0>, &DescribeSoundEventName<0>)
META_DESCRIPTION_GETTER(SoundEventName<1>, &DescribeSoundEventName<1>)
META_DESCRIPTION_GETTER(SoundEventName<2>, &DescribeSoundEventName<2>)
