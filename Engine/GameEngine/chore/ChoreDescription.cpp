// The chore stand-in's description: name, extension and leading members, no object functions.

#include <cstddef>

#include "chore/Chore.h"
#include "meta/MetaDescriptionTables.h"

namespace
{

void DescribeChoreStandIn(MetaClassDescription* d)
{
    static MetaMemberDescription sMembers[3];
    BeginDescription(d, "Chore", 0, static_cast<int32_t>(sizeof(Chore)), nullptr);
    d->mpExt = "chore";
    AddMemberRows(d, sMembers,
                  {
                      {"mName", offsetof(Chore, mName), &GetMetaClassDescription<String>},
                      {"mFlags", offsetof(Chore, mFlags), &GetMetaClassDescription<Flags>},
                      {"mLength", offsetof(Chore, mLength), &GetMetaClassDescription<float>},
                  });
}

} // namespace

META_DESCRIPTION_GETTER(Chore, &DescribeChoreStandIn)
