// The description of a typed resource file name's common part: its name Symbol alone.

#include <cstddef>

#include "meta/MetaDescriptionTables.h"
#include "resources/ResourceFileName.h"

namespace
{
void DescribeFileNameBase(MetaClassDescription* d)
{
    static MetaMemberDescription sMembers[1];
    BeginDescription<FileNameBase>(d, "FileNameBase");
    AddMemberRows(d, sMembers, {{"mFileName", offsetof(FileNameBase, mFileName), &GetMetaClassDescription<Symbol>}});
}
} // namespace

META_DESCRIPTION_GETTER(FileNameBase, &DescribeFileNameBase)
