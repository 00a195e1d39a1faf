// Descriptions of the scene types: Node (its name, flags and two transforms; nodes are made only by
// Node::Create, so the description creates nothing).

#include <cstddef>

#include "meta/MetaDescriptionTables.h"
#include "scene/Node.h"
#include "scene/SceneTypes.h"

namespace
{
// Objects of these types come only from their own factories: no creation, copy or destruction
// through the description.
constexpr MetaObjectFunctions kSceneNoObjectFunctions{};

void DescribeNode(MetaClassDescription* d)
{
    static MetaMemberDescription sMembers[4];
    BeginDescription(d, "Node", 0, static_cast<int32_t>(sizeof(Node)), &kSceneNoObjectFunctions);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
    AddMemberRows(d, sMembers, {
        {"mName", offsetof(Node, mName), &GetMetaClassDescription<Symbol>},
        {"mFlags", offsetof(Node, mFlags), &GetMetaClassDescription<uint16_t>},
        {"mLocalXform", offsetof(Node, mLocalXform), &GetMetaClassDescription<Transform>},
        {"mGlobalXform", offsetof(Node, mGlobalXform), &GetMetaClassDescription<Transform>},
    });
#pragma GCC diagnostic pop
}
} // namespace

META_DESCRIPTION_GETTER(Node, &DescribeNode)

void RegisterSceneTypes()
{
    GetMetaClassDescription<Node>();
}
