#include "meta/UID.h"

#include <new>

#include "meta/CastThroughView.h"
#include "meta/MetaClassDescription.h"
#include "meta/MetaDescriptionTables.h"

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
    return ::GetMetaClassDescription<UID::Generator>();
}

MetaClassDescription* UID::Owner::GetMetaClassDescription()
{
    return ::GetMetaClassDescription<UID::Owner>();
}

namespace
{
void DescribeOwner(MetaClassDescription* d)
{
    static MetaMemberDescription sId[1];
    BeginDescription(d, "UID::Owner", 0, static_cast<int32_t>(sizeof(UID::Owner)),
                     &CastThroughViewObjectFunctions<UID::Owner, UID::Owner>::kTable);
    const UID::Owner probe;
    const int64_t offset = reinterpret_cast<const char*>(&probe.miUniqueID) - reinterpret_cast<const char*>(&probe);
    AddMemberRows(d, sId, {{"miUniqueID", offset, &GetMetaClassDescription<int>, MetaMemberDescription::eFlag_Flag20}});
}
void DescribeGenerator(MetaClassDescription* d)
{
    static MetaMemberDescription sNext[1];
    BeginDescription<UID::Generator>(d, "UID::Generator");
    const UID::Generator probe;
    const int64_t offset = reinterpret_cast<const char*>(&probe.miNextUniqueID) - reinterpret_cast<const char*>(&probe);
    AddMemberRows(d, sNext, {{"miNextUniqueID", offset, &GetMetaClassDescription<int>}});
}
} // namespace

META_DESCRIPTION_GETTER(UID::Owner, &DescribeOwner)
META_DESCRIPTION_GETTER(UID::Generator, &DescribeGenerator)
