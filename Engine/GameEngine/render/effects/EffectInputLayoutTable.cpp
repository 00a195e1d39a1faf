#include "render/effects/EffectInputLayoutTable.h"

#include "render/QXGFXBuffer.h"
#include "render/QXGFXVertexState.h"
#include "render/d3d11/GFXPlatformInputLayouts.h"
#include "render/d3d11/GFXPlatformProgram.h"

#include <cstring>

namespace
{
// The first entry whose hash is not below `hash`.
int32_t FirstWithHash(const DArray<QXEffectCacheVertexState>& entries, uint32_t hash)
{
    int32_t low = 0;
    int32_t high = entries.GetSize();
    while (low < high)
    {
        const int32_t middle = low + (high - low) / 2;
        if (entries[middle].mHash < hash)
            low = middle + 1;
        else
            high = middle;
    }
    return low;
}

GFXInputLayoutDesc DescribeInputLayout(const GFXPlatformShader* vertexShader, const QXGFXVertexState& state,
                                       uint32_t slot)
{
    GFXInputLayoutDesc desc;
    desc.mpVertexShader = const_cast<GFXPlatformShader*>(vertexShader);
    if (const QXGFXBuffer* index = state.mpIndexBuffer[slot])
    {
        desc.mpIndexBuffer = index->GetPlatformBuffer();
        desc.mIndexFormat = index->mBufferFormat;
    }
    const uint32_t buffers =
        state.mVertexBufferCount < kGFXMaxVertexBuffers ? state.mVertexBufferCount : kGFXMaxVertexBuffers;
    for (uint32_t i = 0; i < buffers; ++i)
        if (const QXGFXBuffer* buffer = state.mpVertexBuffer[i])
        {
            desc.mpStreams[i] = buffer->GetPlatformBuffer();
            desc.mStrides[i] = buffer->mStride;
        }
    desc.mAttributeCount =
        state.mAttributeCount < kGFXMaxVertexAttributes ? state.mAttributeCount : kGFXMaxVertexAttributes;
    std::memcpy(desc.mAttributes, state.mAttributes, sizeof(GFXPlatformAttributeParams) * desc.mAttributeCount);
    return desc;
}
} // namespace

EffectInputLayoutTable::~EffectInputLayoutTable()
{
    Clear();
}

uint32_t EffectInputLayoutTable::Hash(const GFXPlatformShader* vertexShader, const QXGFXVertexState* state,
                                      uint32_t slot)
{
    const auto mixed = reinterpret_cast<uintptr_t>(vertexShader) ^ reinterpret_cast<uintptr_t>(state);
    return static_cast<uint32_t>(mixed) + slot;
}

GFXPlatformInputLayout* EffectInputLayoutTable::GetInputLayout(const QXGFXVertexState* state, uint32_t slot,
                                                               const GFXPlatformProgram* program, int32_t fence)
{
    const GFXPlatformShader* key = program != nullptr ? program->mpVertexShaderRecord : nullptr;
    if (key == nullptr || state == nullptr || slot >= kGFXMaxIndexBuffers)
        return nullptr;
    if (mLastFound >= 0 && mLastFound < mEntries.GetSize())
    {
        QXEffectCacheVertexState& entry = mEntries[mLastFound];
        if (entry.mIndexSlot == slot && entry.mpVertexState == state && entry.mpVertexShader == key)
        {
            entry.mLastUsedFence = fence;
            return entry.mpInputLayout;
        }
    }
    const uint32_t hash = Hash(key, state, slot);
    int32_t position = FirstWithHash(mEntries, hash);
    for (int32_t i = position; i < mEntries.GetSize() && mEntries[i].mHash == hash; ++i)
    {
        QXEffectCacheVertexState& entry = mEntries[i];
        if (entry.mIndexSlot == slot && entry.mpVertexState == state && entry.mpVertexShader == key)
        {
            entry.mLastUsedFence = fence;
            mLastFound = i;
            return entry.mpInputLayout;
        }
    }

    // A failed creation is kept too: the combination is not tried again until the entry is pruned.
    GFXPlatformInputLayout* layout = CreatePlatformInputLayout(DescribeInputLayout(key, *state, slot));
    const QXEffectCacheVertexState entry{key, state, layout, fence, hash, static_cast<uint8_t>(slot)};
    if (mEntries.mSize == mEntries.mCapacity)
    {
        const int32_t growth = mEntries.mCapacity > 4 ? mEntries.mCapacity : 4;
        if (!mEntries.AddCapacity(growth))
        {
            DeletePlatformInputLayout(layout);
            return nullptr;
        }
    }
    mEntries.Push(entry);
    const int32_t last = mEntries.GetSize() - 1;
    if (position < last)
    {
        std::memmove(static_cast<void*>(&mEntries[position + 1]), &mEntries[position],
                     sizeof(QXEffectCacheVertexState) * static_cast<size_t>(last - position));
        mEntries[position] = entry;
    }
    mLastFound = position;
    return layout;
}

void EffectInputLayoutTable::RemoveAt(int32_t index)
{
    DeletePlatformInputLayout(mEntries[index].mpInputLayout);
    const int32_t last = mEntries.GetSize() - 1;
    if (index < last)
        std::memmove(static_cast<void*>(&mEntries[index]), &mEntries[index + 1],
                     sizeof(QXEffectCacheVertexState) * static_cast<size_t>(last - index));
    --mEntries.mSize;
}

void EffectInputLayoutTable::ReleaseInputLayouts(const QXGFXVertexState* state)
{
    for (int32_t i = 0; i < mEntries.GetSize();)
        if (mEntries[i].mpVertexState == state)
            RemoveAt(i);
        else
            ++i;
}

void EffectInputLayoutTable::RemoveInputLayoutsOfShader(const GFXPlatformShader* vertexShader)
{
    for (int32_t i = 0; i < mEntries.GetSize();)
        if (mEntries[i].mpVertexShader == vertexShader)
            RemoveAt(i);
        else
            ++i;
}

void EffectInputLayoutTable::Prune(uint32_t completedFence)
{
    if (mEntries.GetSize() <= kPruneThreshold)
        return;
    int32_t cursor = mPruneCursor;
    for (int32_t examined = 0; examined < kPruneBatch; ++examined)
    {
        if (cursor >= mEntries.GetSize())
            cursor = 0;
        const auto lastUsed = static_cast<uint32_t>(mEntries[cursor].mLastUsedFence);
        const uint32_t used = lastUsed < completedFence ? lastUsed : completedFence;
        if (completedFence - used >= kPruneAge)
            RemoveAt(cursor); // the cursor stays on the entry that moved into its place
        else
            ++cursor;
    }
    mPruneCursor = cursor;
}

void EffectInputLayoutTable::Clear()
{
    for (int32_t i = 0; i < mEntries.GetSize(); ++i)
        DeletePlatformInputLayout(mEntries[i].mpInputLayout);
    mEntries.mSize = 0;
    mPruneCursor = 0;
}
