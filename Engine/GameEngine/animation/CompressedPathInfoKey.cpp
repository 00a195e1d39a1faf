// The path-info key's description: its four members in stored order.

#include "animation/CompressedPathInfoKey.h"

#include <cstddef>

#include "meta/MetaDescriptionTables.h"

namespace
{

using PathInfoKey = CompressedPathInfoKey;

void DescribePathInfoKey(MetaClassDescription* d)
{
    static MetaMemberDescription sMembers[4];
    BeginDescription<PathInfoKey>(d, "CompressedPathBlockingValue::CompressedPathInfoKey");
    AddMemberRows(
        d, sMembers,
        {
            {"mFocusAgentName", offsetof(PathInfoKey, mFocusAgentName), &GetMetaClassDescription<Symbol>},
            {"mFocusAgentBoneName", offsetof(PathInfoKey, mFocusAgentBoneName), &GetMetaClassDescription<Symbol>},
            {"mFocusAgentOffset", offsetof(PathInfoKey, mFocusAgentOffset), &GetMetaClassDescription<Vector3>},
            {"mfDampingFactor", offsetof(PathInfoKey, mfDampingFactor), &GetMetaClassDescription<float>},
        });
}

} // namespace

META_DESCRIPTION_GETTER(CompressedPathInfoKey, &DescribePathInfoKey)
