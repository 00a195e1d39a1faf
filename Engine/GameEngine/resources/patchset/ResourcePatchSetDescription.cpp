#include "resources/patchset/ResourcePatchSet.h"

#include "meta/MetaDescriptionTables.h"
#include "meta/MetaTypeDescriber.h"

#include <cstddef>

namespace
{
void DescribeSetData(MetaClassDescription* d)
{
    using SetData = ResourcePatchSet::SetData;
    static MetaMemberDescription sMembers[2];
    constexpr auto kSymbol = &GetMetaClassDescription<Symbol>;
    BeginDescription<SetData>(d, "ResourcePatchSet::SetData");
    AddMemberRows(d, sMembers,
                  {{"mSrcLocation", offsetof(SetData, mSrcLocation), kSymbol},
                   {"mDstLocation", offsetof(SetData, mDstLocation), kSymbol}});
}
} // namespace

META_DESCRIPTION_GETTER(ResourcePatchSet::SetData, &DescribeSetData)
