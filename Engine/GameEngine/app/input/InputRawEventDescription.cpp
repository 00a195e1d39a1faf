// The description of a queued input event: what engine delegates of a mapping receive. Its members
// are the event's numbers; the target mapper and the agent are run-time links and not described.

#include <cstddef>

#include "app/input/InputMapper.h"
#include "meta/MetaDescriptionTables.h"

namespace
{
void DescribeInputRawEvent(MetaClassDescription* d)
{
    static MetaMemberDescription sMembers[5];
    BeginDescription<InputRawEvent>(d, "InputMapper::RawEvent");
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
    AddMemberRows(d, sMembers,
                  {
                      {"mKey", offsetof(InputRawEvent, mKey), &GetMetaClassDescription<int32_t>, 0x40},
                      {"mType", offsetof(InputRawEvent, mType), &GetMetaClassDescription<int32_t>, 0x40},
                      {"mX", offsetof(InputRawEvent, mX), &GetMetaClassDescription<float>},
                      {"mY", offsetof(InputRawEvent, mY), &GetMetaClassDescription<float>},
                      {"mController", offsetof(InputRawEvent, mController), &GetMetaClassDescription<int32_t>},
                  });
#pragma GCC diagnostic pop
}
} // namespace

META_DESCRIPTION_GETTER(InputRawEvent, &DescribeInputRawEvent)
