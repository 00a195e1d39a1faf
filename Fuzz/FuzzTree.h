#pragma once

// A described tree of any depth, which the meta stream targets read to reach deep nesting: each
// level is a described class inside a container (a list, whose elements may be of a type still
// being defined).

#include "FuzzSupport.h"
#include "containers/List.h"
#include "meta/MetaDescriptionTables.h"
#include "streams/ContainerSerialize.h"

#include <cstdint>

struct FuzzNode
{
    int32_t mValue = 0;
    List<FuzzNode> mChildren;
};

template <>
struct MetaTypeDescriber<FuzzNode>
{
    static void Describe(MetaClassDescription* d)
    {
        static MetaMemberDescription sMembers[2];
        static FuzzNode probe;
        BeginDescription<FuzzNode>(d, "FuzzNode");
        AddMemberRows(d, sMembers,
                      {{"mValue", OffsetIn(probe, &probe.mValue), &GetMetaClassDescription<int>},
                       {"mChildren", OffsetIn(probe, &probe.mChildren), &RegisterContainerSerialize<List<FuzzNode>>}});
    }
};

// A chain of `depth` nodes, each with a leaf beside the next level.
inline void GrowFuzzTree(FuzzNode& node, int depth)
{
    node.mValue = depth;
    if (depth <= 1)
        return;
    node.mChildren.emplace_back().mValue = -depth;
    GrowFuzzTree(node.mChildren.emplace_back(), depth - 1);
}
