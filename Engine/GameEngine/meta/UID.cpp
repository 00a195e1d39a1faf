#include "meta/UID.h"

#include <new>

#include "meta/MetaClassDescription.h"

int32_t UID::Generator::GetNextUniqueID(bool advance)
{
    if (miNextUniqueID == kWrapLimit)
        miNextUniqueID = 1;
    const int32_t id = miNextUniqueID;
    if (advance)
        ++miNextUniqueID;
    return id;
}

MetaClassDescription* UID::Generator::GetMetaClassDescription()
{
    // Described with the localisation database that owns generators; until then unnamed.
    return ::GetMetaClassDescription<UID::Generator>();
}

MetaClassDescription* UID::Owner::GetMetaClassDescription()
{
    return ::GetMetaClassDescription<UID::Owner>();
}

namespace
{
// Code holding a UID::Owner reaches the most-derived record and its description.
void OwnerCastToConcreteObject(void** ppObj, MetaClassDescription** ppDescription)
{
    UID::Owner* owner = static_cast<UID::Owner*>(*ppObj);
    *ppDescription = owner->GetMetaClassDescription();
    *ppObj = owner->GetObjectPointer();
}

constexpr MetaObjectFunctions kOwnerFunctions = [] {
    MetaObjectFunctions table = MetaDetail::ObjectFunctionsOf<UID::Owner>::kTable;
    table.mpCastToConcreteObject = &OwnerCastToConcreteObject;
    return table;
}();

void DescribeOwner(MetaClassDescription* d)
{
    static MetaMemberDescription sId;
    d->Initialize("UID::Owner");
    d->mClassSize = static_cast<int32_t>(sizeof(UID::Owner));
    d->mpVTable = &kOwnerFunctions;
    sId = MetaMemberDescription();
    sId.mpName = "miUniqueID";
    const UID::Owner probe;
    sId.mOffset = reinterpret_cast<const char*>(&probe.miUniqueID) - reinterpret_cast<const char*>(&probe);
    sId.mFlags = MetaMemberDescription::eFlag_Flag20;
    sId.mpMemberDesc = GetMetaClassDescription<int>();
    d->AddMember(&sId);
}
} // namespace

template <>
MetaClassDescription* GetMetaClassDescription<UID::Owner>()
{
    static MetaClassDescription sDescription;
    static int32_t sLockWord;
    if (sDescription.IsInitialised())
        return &sDescription;
    return MetaDetail::BuildDescription(&sDescription, &sLockWord, &DescribeOwner);
}
