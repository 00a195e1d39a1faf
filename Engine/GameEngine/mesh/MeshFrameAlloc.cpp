#include "mesh/MeshFrameAlloc.h"

#include <cstring>
#include <limits>
#include <new>

#include "core/memory/LinearHeap.h"
#include "core/memory/ThreadTempAlloc.h"
#include "mesh/MeshViewContext.h"
#include "render/effects/DrawParameters.h"

namespace
{
// The byte size of count records, or -1 when it does not fit the heap's 32-bit sizes.
int32_t ByteSize(int32_t count, size_t recordSize)
{
    if (count < 0 || recordSize == 0)
        return -1;
    const uint64_t bytes = static_cast<uint64_t>(count) * recordSize;
    return bytes <= static_cast<uint64_t>(std::numeric_limits<int32_t>::max()) ? static_cast<int32_t>(bytes) : -1;
}

void* HeapBlock(LinearHeap& heap, int32_t count, size_t recordSize, uint32_t alignment)
{
    const int32_t bytes = ByteSize(count, recordSize);
    if (bytes < 0)
        return nullptr;
    return heap.Alloc(bytes, alignment != 0 ? alignment : 8);
}

void* ThreadBlock(int32_t count, size_t recordSize, size_t alignment)
{
    const int32_t bytes = ByteSize(count, recordSize);
    if (bytes < 0)
        return nullptr;
    return ThreadTempAlloc(static_cast<size_t>(bytes), alignment);
}

constexpr int32_t kMaskRecordWords = 63;
constexpr int32_t kMaskRecordSetWords = 61;
} // namespace

uint64_t* NewZeroedArray(LinearHeap& heap, int32_t count, uint32_t alignment)
{
    void* block = HeapBlock(heap, count, sizeof(uint64_t), alignment);
    if (block != nullptr)
        std::memset(block, 0, static_cast<size_t>(count) * sizeof(uint64_t));
    return static_cast<uint64_t*>(block);
}

DrawParameters* NewParameterRefs(LinearHeap& heap, int32_t count, uint32_t alignment)
{
    if (alignment < alignof(DrawParameters))
        alignment = alignof(DrawParameters);
    void* block = HeapBlock(heap, count, sizeof(DrawParameters), alignment);
    if (block == nullptr)
        return nullptr;
    auto* refs = static_cast<DrawParameters*>(block);
    for (int32_t i = 0; i < count; ++i)
        new (&refs[i]) DrawParameters();
    return refs;
}

DrawParameters* NewParameterRef(LinearHeap& heap, uint32_t alignment)
{
    return NewParameterRefs(heap, 1, alignment);
}

uint64_t* NewZeroedRecords32(LinearHeap& heap, int32_t count, uint32_t alignment)
{
    return count > std::numeric_limits<int32_t>::max() / 4 ? nullptr : NewZeroedArray(heap, count * 4, alignment);
}

MeshViewContext* NewThreadViewContexts(int32_t count)
{
    void* block = ThreadBlock(count, sizeof(MeshViewContext), alignof(MeshViewContext));
    if (block == nullptr)
        return nullptr;
    auto* contexts = static_cast<MeshViewContext*>(block);
    for (int32_t i = 0; i < count; ++i)
        new (&contexts[i]) MeshViewContext();
    return contexts;
}

uint64_t* NewThreadZeroedRecords88(int32_t count)
{
    void* block = ThreadBlock(count, 11 * sizeof(uint64_t), 8);
    if (block != nullptr)
        std::memset(block, 0, static_cast<size_t>(count) * 11 * sizeof(uint64_t));
    return static_cast<uint64_t*>(block);
}

uint64_t* NewThreadMaskRecords504(int32_t count)
{
    auto* words = static_cast<uint64_t*>(ThreadBlock(count, kMaskRecordWords * sizeof(uint64_t), 8));
    if (words == nullptr)
        return nullptr;
    for (int32_t r = 0; r < count; ++r)
    {
        uint64_t* record = words + static_cast<size_t>(r) * kMaskRecordWords;
        for (int32_t i = 0; i < kMaskRecordWords; ++i)
            record[i] = i < kMaskRecordSetWords ? ~uint64_t{0} : 0;
    }
    return words;
}

uint64_t* NewThreadZeroedRecords32(int32_t count)
{
    void* block = ThreadBlock(count, 4 * sizeof(uint64_t), 8);
    if (block != nullptr)
        std::memset(block, 0, static_cast<size_t>(count) * 4 * sizeof(uint64_t));
    return static_cast<uint64_t*>(block);
}
