// The type description of an archive entry: its five fixed-size fields in memory order (the name
// itself stays in the name pages).
#include "meta/MetaDescriptionTables.h"
#include "resources/archive/VHArchive2.h"

#include <cstddef>

namespace
{
void DescribeResourceEntry(MetaClassDescription* d)
{
    using Entry = VHArchive2::ResourceEntry;
    static MetaMemberDescription sMembers[5];
    BeginDescription<Entry>(d, MetaTypeNameOf(MetaTypeTag<Entry>{}));
    AddMemberRows(d, sMembers,
                  {{"mNameCRC", offsetof(Entry, mNameCRC), &GetMetaClassDescription<uint64_t>},
                   {"mOffset", offsetof(Entry, mOffset), &GetMetaClassDescription<uint64_t>},
                   {"mSize", offsetof(Entry, mSize), &GetMetaClassDescription<uint32_t>},
                   {"mNamePageIndex", offsetof(Entry, mNamePageIndex), &GetMetaClassDescription<uint16_t>},
                   {"mNamePageOffset", offsetof(Entry, mNamePageOffset), &GetMetaClassDescription<uint16_t>}});
}
} // namespace

META_DESCRIPTION_GETTER(VHArchive2::ResourceEntry, &DescribeResourceEntry)
