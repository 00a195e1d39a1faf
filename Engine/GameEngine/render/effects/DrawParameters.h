#pragma once

// The list of parameter groups that apply to one draw item, one pass or one view, with the set of
// types they cover. The head is usually a member of its owner; older parts are nodes on the heap of
// the frame being built, never changed once made, so a head copied by value shares every older
// node and groups added to either copy afterwards are not seen by the other. A node's mask holds
// the mask of every older node.

#include "render/effects/EffectParameterTypes.h"

#include <cstdint>

class EffectParameterGroup;
class LinearHeap;
class RenderFrameUpdateList;

struct DrawParameters
{
    // Makes the group the newest of the list: the old head moves into a new node first (none when
    // the list is empty). The mask does not change. False, the list unchanged, without memory.
    bool Push(LinearHeap& heap, EffectParameterGroup* group);

    // A new group for the mask (or the one type), pushed, its types added to the mask; null without
    // memory.
    EffectParameterGroup* AddGroup(LinearHeap& heap, const EffectParameterMask& mask);
    EffectParameterGroup* AddGroupForType(LinearHeap& heap, int32_t type);
    // Pushes an existing group and adds the types of its headers.
    bool AddGroup2(LinearHeap& heap, EffectParameterGroup* group);
    // Pushes a copy of the group made on the heap, adding the types of its headers.
    EffectParameterGroup* AddGroupCopy(LinearHeap& heap, const EffectParameterGroup& group);
    // Pushes an existing group (or a copy of it) and adds the given mask.
    bool AddGroupWithMask(LinearHeap& heap, EffectParameterGroup* group, const EffectParameterMask& mask);
    EffectParameterGroup* AddGroupCopyWithMask(LinearHeap& heap, const EffectParameterGroup& group,
                                               const EffectParameterMask& mask);
    // Adds the other list's groups on top of this one, oldest first, so they keep their order and
    // are newer than every group already here. Nodes without a group add nothing.
    void Merge(LinearHeap& heap, const DrawParameters& other);

    EffectParameterGroup* mpGroup = nullptr; // the newest group; null for an empty list
    const DrawParameters* mpNext = nullptr;  // the older part of the list
    EffectParameterMask mMask;               // the types of mpGroup and of every older node

private:
    void MergeList(LinearHeap& heap, const DrawParameters* node);
};

// A new group for the mask whose uniform buffers already have storage, all in one allocation, each
// at a 64-dword boundary: a frame-heap block where the device emulates uniform buffers, else one
// region of the frame's uniform upload space. The out pointers of the mask's uniform-buffer types
// receive their write pointers (null when the region could not be had); the others are left
// untouched. The group is pushed onto the list. Null without memory for the group.
EffectParameterGroup* AllocEffectParameterGroup(DrawParameters& list, RenderFrameUpdateList& updates,
                                                void* (&outPointers)[kEffectUniformBufferTypeCount],
                                                const EffectParameterMask& mask);
