#include "render/effects/DrawParameters.h"

#include "core/memory/LinearHeap.h"
#include "render/RenderFrameUpdateList.h"
#include "render/config/RenderDevice.h"
#include "render/effects/EffectParameterGroup.h"
#include "render/effects/UniformBufferPacking.h"

#include <new>

namespace
{

void OrMaskInto(EffectParameterMask& to, const EffectParameterMask& from)
{
    for (int32_t word = 0; word < 4; ++word)
        to.mWords[word] |= from.mWords[word];
}

EffectParameterMask MaskOfHeaders(const EffectParameterGroup& group)
{
    EffectParameterMask mask;
    for (int32_t i = 0; i < group.mCount; ++i)
        mask.Set(static_cast<uint32_t>(group.GetType(i)));
    return mask;
}

EffectParameterGroup* NewHeapGroup(LinearHeap& heap)
{
    void* memory = heap.Alloc(static_cast<int32_t>(sizeof(EffectParameterGroup)), 8);
    return memory != nullptr ? new (memory) EffectParameterGroup() : nullptr;
}

} // namespace

bool DrawParameters::Push(LinearHeap& heap, EffectParameterGroup* group)
{
    if (mpGroup != nullptr)
    {
        void* memory = heap.Alloc(static_cast<int32_t>(sizeof(DrawParameters)), 8);
        if (memory == nullptr)
            return false;
        mpNext = new (memory) DrawParameters(*this);
    }
    mpGroup = group;
    return true;
}

EffectParameterGroup* DrawParameters::AddGroup(LinearHeap& heap, const EffectParameterMask& mask)
{
    EffectParameterGroup* group = NewHeapGroup(heap);
    if (group == nullptr || !group->Init(heap, mask) || !Push(heap, group))
        return nullptr;
    OrMaskInto(mMask, mask);
    return group;
}

EffectParameterGroup* DrawParameters::AddGroupForType(LinearHeap& heap, int32_t type)
{
    EffectParameterGroup* group = NewHeapGroup(heap);
    if (group == nullptr || !group->InitForType(heap, type) || !Push(heap, group))
        return nullptr;
    mMask.Set(static_cast<uint32_t>(type));
    return group;
}

bool DrawParameters::AddGroup2(LinearHeap& heap, EffectParameterGroup* group)
{
    if (!Push(heap, group))
        return false;
    if (group != nullptr)
        OrMaskInto(mMask, MaskOfHeaders(*group));
    return true;
}

EffectParameterGroup* DrawParameters::AddGroupCopy(LinearHeap& heap, const EffectParameterGroup& group)
{
    EffectParameterGroup* copy = NewHeapGroup(heap);
    if (copy == nullptr || !copy->CopyFrom(heap, group) || !AddGroup2(heap, copy))
        return nullptr;
    return copy;
}

bool DrawParameters::AddGroupWithMask(LinearHeap& heap, EffectParameterGroup* group, const EffectParameterMask& mask)
{
    if (!Push(heap, group))
        return false;
    OrMaskInto(mMask, mask);
    return true;
}

EffectParameterGroup* DrawParameters::AddGroupCopyWithMask(LinearHeap& heap, const EffectParameterGroup& group,
                                                           const EffectParameterMask& mask)
{
    EffectParameterGroup* copy = NewHeapGroup(heap);
    if (copy == nullptr || !copy->CopyFrom(heap, group) || !AddGroupWithMask(heap, copy, mask))
        return nullptr;
    return copy;
}

void DrawParameters::MergeList(LinearHeap& heap, const DrawParameters* node)
{
    if (node == nullptr)
        return;
    MergeList(heap, node->mpNext);
    if (node->mpGroup != nullptr)
        AddGroupWithMask(heap, node->mpGroup, node->mMask);
}

void DrawParameters::Merge(LinearHeap& heap, const DrawParameters& other)
{
    // Taken by value first: merging a list into itself must not see its own new nodes.
    const DrawParameters source = other;
    MergeList(heap, source.mpNext);
    if (source.mpGroup != nullptr)
        AddGroupWithMask(heap, source.mpGroup, source.mMask);
}

EffectParameterGroup* AllocEffectParameterGroup(DrawParameters& list, RenderFrameUpdateList& updates,
                                                void* (&outPointers)[kEffectUniformBufferTypeCount],
                                                const EffectParameterMask& mask)
{
    LinearHeap* heap = updates.GetHeap();
    if (heap == nullptr)
        return nullptr;
    EffectParameterGroup* group = NewHeapGroup(*heap);
    if (group == nullptr || !group->Init(*heap, mask))
        return nullptr;

    int32_t offsets[kEffectUniformBufferTypeCount];
    const uint32_t total = ComputeUniformBufferOffsets(0, mask, offsets);
    if (total != 0)
    {
        if (RenderDevice::HasCapability(kEmulatedUniformBuffersCapability))
        {
            void* block = heap->Alloc(static_cast<int32_t>(total * 4), 16);
            group->SetUniformBuffersEmulated(block, outPointers, offsets, total);
        }
        else
        {
            // A region that cannot be had leaves the buffer and the pointers null: the binding walk
            // skips those bindings and callers write nothing.
            UniformUploadSpace space;
            updates.AllocateUploadSpace(space, total);
            group->SetUniformBuffers(space.mpBuffer, space.mpWrite, outPointers, offsets, space.mOffset);
        }
    }
    if (!list.Push(*heap, group))
        return nullptr;
    OrMaskInto(list.mMask, mask);
    return group;
}
