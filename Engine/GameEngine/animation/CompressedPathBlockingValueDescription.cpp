// The description of the path blocking value: its path track as base, the focus track and the agent
// name, in stored order. No operations of its own: the default serialiser walks the members, the
// base through its own keyframed serialiser. The held controller is not described.

#include <cstddef>

#include "animation/AnimatedValueDescriber.h"
#include "animation/CompressedPathBlockingValue.h"
#include "meta/MetaDescriptionTables.h"

namespace
{
void DescribeCompressedPathBlockingValue(MetaClassDescription* d)
{
    using C = CompressedPathBlockingValue;
    using namespace AnimatedValueDescriberDetail;
    static MetaMemberDescription sMembers[3];
    BeginDescription(d, "CompressedPathBlockingValue", 0, static_cast<int32_t>(sizeof(C)),
                     &ValueObjectFunctions<C, KeyframedValueInterface>::kTable);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
    AddMemberRows(d, sMembers,
                  {
                      {"Baseclass_KeyframedValue<Transform>", BaseOffset<C, KeyframedValue<Transform>>(),
                       &GetMetaClassDescription<KeyframedValue<Transform>>, MetaMemberDescription::eFlag_BaseClass},
                      {"mCompressedPathInfoKeys", offsetof(C, mCompressedPathInfoKeys),
                       &GetMetaClassDescription<KeyframedValue<CompressedPathInfoKey>>},
                      {"mAgentName", offsetof(C, mAgentName), &GetMetaClassDescription<Symbol>},
                  });
#pragma GCC diagnostic pop
}
} // namespace

META_DESCRIPTION_GETTER(CompressedPathBlockingValue, &DescribeCompressedPathBlockingValue)
