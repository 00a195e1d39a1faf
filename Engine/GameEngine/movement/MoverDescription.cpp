// The description of Mover: its object functions (a mover is made through them on an agent's node)
// and one member, the agent, opaque as every raw pointer; no operations. Movers are never copied.

#include <cstddef>

#include "meta/MetaDescriptionTables.h"
#include "movement/Mover.h"
#include "movement/MoverRouting.h"

namespace
{
void DescribeMover(MetaClassDescription* d)
{
    static MetaMemberDescription sMembers[1];
    BeginDescription<Mover>(d, "Mover");
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
    AddMemberRows(d, sMembers,
                  {
                      {"mpAgent", offsetof(Mover, mpAgent), &GetMetaClassDescription<Ptr<PtrBase>>},
                  });
#pragma GCC diagnostic pop
}
} // namespace

META_DESCRIPTION_GETTER(Mover, &DescribeMover)

void RegisterMoverType()
{
    GetMetaClassDescription<Mover>();
}
