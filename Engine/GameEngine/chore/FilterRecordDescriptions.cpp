// The descriptions of the two small filter records: one member each, no operations of their own,
// described at their places in the master registration (rows in chore/ChoreTypes.cpp).

#include <cstddef>

#include "chore/FilterArea.h"
#include "chore/StringFilter.h"
#include "meta/ContainerInstantiations.h"
#include "meta/MetaDescriptionTables.h"

namespace
{
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
void DescribeStringFilter(MetaClassDescription* d)
{
    static MetaMemberDescription sMembers[1];
    BeginDescription<StringFilter>(d, "StringFilter");
    AddMemberRows(d, sMembers,
                  {{"mFilterStrings", offsetof(StringFilter, mFilterStrings), &GetMetaClassDescription<Set<String>>}});
}

void DescribeFilterArea(MetaClassDescription* d)
{
    static MetaMemberDescription sMembers[1];
    BeginDescription<FilterArea>(d, "FilterArea");
    AddMemberRows(d, sMembers, {{"mText", offsetof(FilterArea, mText), &GetMetaClassDescription<String>}});
}
#pragma GCC diagnostic pop
} // namespace

META_DESCRIPTION_GETTER(StringFilter, &DescribeStringFilter)
META_DESCRIPTION_GETTER(FilterArea, &DescribeFilterArea)
