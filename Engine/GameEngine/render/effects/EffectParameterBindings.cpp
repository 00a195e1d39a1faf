#include "render/effects/EffectParameterBindings.h"

#include "render/FrameTargetTable.h"
#include "render/QXEffectParameterBuffer.h"
#include "render/QXGFXBuffer.h"
#include "render/QXTexture.h"
#include "render/StaticRenderResources.h"
#include "render/config/RenderDevice.h"
#include "render/d3d11/GFXPlatformContext_DX11.h"
#include "render/d3d11/TextureDescription.h"
#include "render/effects/DrawParameters.h"
#include "render/effects/EffectParameterGroup.h"
#include "render/states/SamplerStateBlock.h"

#include <bit>
#include <cstring>

namespace
{

// The walk reads a header as one dword, its type in the low byte.
static_assert(std::endian::native == std::endian::little, "headers are read as little-endian dwords");
static_assert(kEffectUniformBufferTypeCount <= 64, "uniform types lie in a set's low word");

QXTextureViewParams ViewFromKey(uint64_t key)
{
    QXTextureViewParams view;
    std::memcpy(static_cast<void*>(&view), &key, sizeof(view));
    return view;
}

using TypeSet = EffectParameterBindings::TypeSet;

TypeSet SetOf(const EffectParameterMask& mask)
{
    return TypeSet{mask.mWords[0] | uint64_t{mask.mWords[1]} << 32, mask.mWords[2] | uint64_t{mask.mWords[3]} << 32};
}

EffectParameterMask MaskOf(const TypeSet& set)
{
    EffectParameterMask mask;
    mask.mWords[0] = static_cast<uint32_t>(set.mLow);
    mask.mWords[1] = static_cast<uint32_t>(set.mLow >> 32);
    mask.mWords[2] = static_cast<uint32_t>(set.mHigh);
    mask.mWords[3] = static_cast<uint32_t>(set.mHigh >> 32);
    return mask;
}

bool SharesType(const EffectParameterMask& mask, const TypeSet& set)
{
    const TypeSet other = SetOf(mask);
    return ((other.mLow & set.mLow) | (other.mHigh & set.mHigh)) != 0;
}

bool IsSubsetOf(const TypeSet& a, const TypeSet& b)
{
    return ((a.mLow & ~b.mLow) | (a.mHigh & ~b.mHigh)) == 0;
}

bool SameSet(const TypeSet& a, const EffectParameterMask& mask)
{
    const TypeSet b = SetOf(mask);
    return ((a.mLow ^ b.mLow) | (a.mHigh ^ b.mHigh)) == 0;
}

// The key of a view with its counts completed for the texture: 0 mips or 0 slices mean all of the
// texture's.
uint64_t CompletedViewKey(const QXTexture* texture, uint64_t key)
{
    QXTextureViewParams view = ViewFromKey(key);
    if (texture != nullptr)
    {
        if (view.mMipCount == 0)
            view.mMipCount = static_cast<uint8_t>(texture->mNumMipLevels);
        if (view.mSliceCount == 0)
            view.mSliceCount = static_cast<uint16_t>(texture->GetDepthOrArraySize());
    }
    uint64_t completed = 0;
    std::memcpy(&completed, static_cast<const void*>(&view), sizeof(completed));
    return completed;
}

} // namespace

EffectParameterBindings::EffectParameterBindings(GFXPlatformContext_DX11* context) : mpContext(context)
{
    for (int32_t& id : mAcquiredTargets)
        id = -1;
    if (context != nullptr)
        mViewSlotClears = context->mViewSlotClears;
}

// Inlined into every entry point: Bind runs it for every draw.
[[gnu::always_inline]] inline void EffectParameterBindings::FollowViewSlotClears()
{
    if (mpContext != nullptr && mpContext->mViewSlotClears != mViewSlotClears)
        ForgetViews();
}

void EffectParameterBindings::ForgetViews()
{
    mViewSlotClears = mpContext->mViewSlotClears;
    // What the device holds now: no view. The sampler overrides belong to the program and stay.
    for (TextureSlot& slot : mTextures)
    {
        slot.mpTexture = nullptr;
        slot.mView = 0;
    }
    for (QXGFXBuffer*& buffer : mpBuffers)
        buffer = nullptr;
    mPassMemo = PassListMemo{};
}

void EffectParameterBindings::BeginFrame(int32_t frameNumber, int32_t useFrame)
{
    mFrameNumber = frameNumber;
    mUseFrame = useFrame;
    mpBlackTexture = nullptr;
    mpWhiteTexture = nullptr;
    mbFallbacksFetched = false;
    mPassMemo = PassListMemo{};
    mpDefaultUniformBuffer = GetStaticEffectParameterBuffer();
    mbEmulatedUniformBuffers = RenderDevice::HasCapability(kEmulatedUniformBuffersCapability);
}

// Inlined into the walk, as WalkList is into Bind: every draw runs them.
[[gnu::always_inline]] inline void EffectParameterBindings::SendUniformRange(int32_t type, const void* identity,
                                                                             uint32_t bufferWords,
                                                                             const GFXPlatformBuffer* device,
                                                                             const void* cpuCopy, uint32_t offset)
{
    UniformSlot& slot = mUniforms[type];
    // Every register from the offset to the end of the buffer.
    const uint32_t registers = bufferWords > offset ? (bufferWords - offset + 3) / 4 : 0;
    if (mpContext != nullptr)
    {
        if (device != nullptr)
            mpContext->SetUniformBufferRange(static_cast<uint32_t>(type), device, offset, registers);
        else
            mpContext->SetUniformData(
                static_cast<uint32_t>(type),
                cpuCopy != nullptr ? static_cast<const uint8_t*>(cpuCopy) + size_t{offset} * 4 : nullptr, registers);
    }
    slot.mpBound = identity;
    slot.mValue = offset;
    // Uniform types lie in the set's low word.
    mPassMemo.mTypes.mLow &= ~(uint64_t{1} << static_cast<uint32_t>(type));
}

[[gnu::always_inline]] inline void EffectParameterBindings::WalkList(TypeSet& needed, const DrawParameters& list,
                                                                     FrameTargetTable* targets)
{
    // The set as four words indexed by the type's top bits: a header's type picks its word and bit
    // with no range test (types 128 and up fall in the two words that stay empty).
    uint64_t words[4] = {needed.mLow, needed.mHigh, 0, 0};
    for (const DrawParameters* node = &list; node != nullptr; node = node->mpNext)
    {
        // A node's mask holds every older node's: none of them has a type still needed either.
        if (!SharesType(node->mMask, TypeSet{words[0], words[1]}))
            break;
        const EffectParameterGroup* group = node->mpGroup;
        if (group == nullptr)
            continue;
        // Most bindings of a draw are what the previous draw bound: each kind compares with its slot
        // here and calls its bind function only on a change.
        const uint32_t* block = group->mpBlock;
        const EffectParameterHeader* headers = group->GetHeaders();
        for (const EffectParameterHeader* end = headers + group->mCount; headers != end; ++headers)
        {
            // The header as one dword: type, then binding kind, then slot offset from the low byte up.
            uint32_t header;
            std::memcpy(&header, headers, sizeof(header));
            const uint32_t type = header & 0xff;
            uint64_t& word = words[type >> 6];
            const uint64_t bit = uint64_t{1} << (type & 63);
            if ((word & bit) == 0)
                continue;
            const uint32_t* slot = block + (header >> 16);
            const auto binding = static_cast<uint8_t>(header >> 8);
            // A binding whose resource is missing (a `continue` below) leaves the type to an older
            // group, the pass's list or the default; every other binding takes the type.
            if (binding == eEffectBinding_Texture)
            {
                // Most bindings of a draw are textures: they come first.
                auto* texture = GetSlotPointer<QXTexture>(slot, 1);
                if (texture == nullptr)
                    continue;
                const uint32_t index = type - static_cast<uint32_t>(kEffectFirstTextureType);
                if (index < static_cast<uint32_t>(kEffectTextureTypeCount))
                {
                    const uint64_t key = CompletedViewKey(texture, GetSlotField(slot, 0));
                    const TextureSlot& bound = mTextures[index];
                    if (bound.mpTexture != texture || bound.mView != key) [[unlikely]]
                        SendTexture(index, texture, key);
                }
                word &= ~bit;
                continue;
            }
            switch (binding)
            {
            case eEffectBinding_BufferRange:
            {
                auto* buffer = GetSlotPointer<QXEffectParameterBuffer>(slot, 0);
                if (buffer == nullptr)
                    continue;
                const auto offset = static_cast<uint32_t>(GetSlotField(slot, 1));
                if (type < static_cast<uint32_t>(kEffectUniformBufferTypeCount) &&
                    (mUniforms[type].mpBound != buffer || mUniforms[type].mValue != offset))
                {
                    // Most draws' ranges lie in a buffer an earlier draw of the frame marked.
                    if (buffer->GetLastUsedFrame() < static_cast<uint32_t>(mUseFrame))
                        buffer->SetLastUsedFrame(static_cast<uint32_t>(mUseFrame));
                    SendUniformRange(static_cast<int32_t>(type), buffer, buffer->mSize, buffer->mpPlatformBuffer,
                                     buffer->mpCPUCopy, offset);
                }
                break;
            }
            case eEffectBinding_Memory:
            {
                const void* memory = GetSlotPointer<const void>(slot, 0);
                const auto size = static_cast<uint32_t>(GetSlotField(slot, 1));
                if (memory == nullptr || size == 0)
                    continue;
                BindUniformMemory(static_cast<int32_t>(type), memory, size);
                break;
            }
            case eEffectBinding_Buffer:
            {
                auto* buffer = GetSlotPointer<QXGFXBuffer>(slot, 0);
                if (buffer == nullptr)
                    continue;
                const uint32_t index = type - static_cast<uint32_t>(kEffectFirstBufferType);
                if (index >= static_cast<uint32_t>(kEffectFirstTextureType - kEffectFirstBufferType) ||
                    mpBuffers[index] != buffer)
                    BindBuffer(static_cast<int32_t>(type), buffer);
                break;
            }
            case eEffectBinding_RenderTarget:
            case eEffectBinding_RenderTargetAcquire:
            {
                const auto id = static_cast<int32_t>(static_cast<uint32_t>(GetSlotField(slot, 1)));
                QXTexture* texture = nullptr;
                mbWalkedTarget = true;
                if (targets != nullptr)
                {
                    if (binding == eEffectBinding_RenderTarget)
                        texture = targets->GetTexture(id);
                    else
                    {
                        FrameTargetTable::Entry* entry = targets->Acquire(id, static_cast<uint32_t>(mUseFrame));
                        texture = entry != nullptr ? entry->mpCurrent : nullptr;
                        if (texture != nullptr && mAcquiredCount < kEffectTextureTypeCount)
                            mAcquiredTargets[mAcquiredCount++] = id;
                    }
                }
                if (texture == nullptr)
                    continue;
                BindTexture(static_cast<int32_t>(type), texture, ViewFromKey(GetSlotField(slot, 0)));
                break;
            }
            default: continue;
            }
            word &= ~bit;
        }
    }
    needed = TypeSet{words[0], words[1]};
}

void EffectParameterBindings::BindList(EffectParameterMask& needed, const DrawParameters& list,
                                       FrameTargetTable* targets)
{
    FollowViewSlotClears();
    TypeSet set = SetOf(needed);
    WalkList(set, list, targets);
    needed = MaskOf(set);
}

// Out of Bind's line, so that a draw the memo answers for pays no saved registers for the walk.
[[gnu::noinline]] void EffectParameterBindings::BindWalking(const DrawParameters& drawList,
                                                            const DrawParameters& passList,
                                                            const EffectParameterMask& passMask,
                                                            FrameTargetTable* targets)
{
    FollowViewSlotClears();
    TypeSet needed = SetOf(passMask);
    WalkList(needed, drawList, targets);
    PassListMemo& memo = mPassMemo;
    // Every type left still holds what the pass's list or the defaults bound for an earlier draw.
    if (memo.mpList == &passList && memo.mpGroup == passList.mpGroup && memo.mpNext == passList.mpNext &&
        SameSet(memo.mListMask, passList.mMask) && IsSubsetOf(needed, memo.mTypes))
        return;
    const TypeSet fromPass = needed;
    mbWalkedTarget = false;
    WalkList(needed, passList, targets);
    if ((needed.mLow | needed.mHigh) != 0)
        BindDefaults(MaskOf(needed));
    // A render target of the list is looked up (or acquired) for every draw: not remembered.
    if (mbWalkedTarget)
        memo = PassListMemo{};
    else
        memo = PassListMemo{&passList, passList.mpGroup, passList.mpNext, SetOf(passList.mMask), fromPass};
}

void EffectParameterBindings::Bind(const DrawParameters& drawList, const DrawParameters& passList,
                                   const EffectParameterMask& passMask, FrameTargetTable* targets)
{
    // Most draws of a pass bind nothing from a list of their own and find every type the pass's list
    // bound for the previous draw still held: they need no walk at all.
    const TypeSet passSet = SetOf(passMask);
    const PassListMemo& memo = mPassMemo;
    if ((mpContext == nullptr || mpContext->mViewSlotClears == mViewSlotClears) &&
        !SharesType(drawList.mMask, passSet) && memo.mpList == &passList && memo.mpGroup == passList.mpGroup &&
        memo.mpNext == passList.mpNext && SameSet(memo.mListMask, passList.mMask) && IsSubsetOf(passSet, memo.mTypes))
        return;
    BindWalking(drawList, passList, passMask, targets);
}

void EffectParameterBindings::BindDefaults(const EffectParameterMask& needed)
{
    for (uint32_t type = 0; type < static_cast<uint32_t>(kEffectParameterTypeCount); ++type)
    {
        if (!needed.Test(type))
            continue;
        const auto id = static_cast<int32_t>(type);
        const EffectParameterDesc* desc = GetEffectParameterDesc(id);
        if (id < kEffectFirstBufferType)
        {
            if (mbEmulatedUniformBuffers)
                BindUniformMemory(id, desc->mDefaultBlock, desc->mSize);
            else if (mpDefaultUniformBuffer != nullptr)
                BindUniformBuffer(id, mpDefaultUniformBuffer, GetStaticEffectParameterOffset(id));
        }
        else if (id < kEffectFirstTextureType)
        {
            QXGFXBuffer*& bound = mpBuffers[id - kEffectFirstBufferType];
            if (bound != nullptr)
            {
                if (mpContext != nullptr)
                    mpContext->SetBufferResource(type, nullptr);
                bound = nullptr;
                ForgetPassType(type);
            }
        }
        else
        {
            if (desc->mFallbackTexture != kEffectFallbackNone && !mbFallbacksFetched)
            {
                // Reaching them through their handles counts them as used in this frame.
                mpBlackTexture = GetStaticBlackTexture();
                mpWhiteTexture = GetFallbackTexture();
                mbFallbacksFetched = true;
            }
            QXTexture* fallback = nullptr;
            if (desc->mFallbackTexture == kEffectFallbackBlack)
                fallback = mpBlackTexture;
            else if (desc->mFallbackTexture == kEffectFallbackWhite)
                fallback = mpWhiteTexture;
            BindTexture(id, fallback, ViewFromKey(0));
        }
    }
}

bool EffectParameterBindings::BindUniformBuffer(int32_t type, QXEffectParameterBuffer* buffer, uint32_t offset)
{
    if (type < 0 || type >= kEffectUniformBufferTypeCount || buffer == nullptr)
        return false;
    if (mUniforms[type].mpBound == buffer && mUniforms[type].mValue == offset)
        return false;
    buffer->SetLastUsedFrame(static_cast<uint32_t>(mUseFrame));
    SendUniformRange(type, buffer, buffer->mSize, buffer->mpPlatformBuffer, buffer->mpCPUCopy, offset);
    return true;
}

bool EffectParameterBindings::BindUniformBuffer(int32_t type, QXGFXBuffer* buffer, uint32_t offset)
{
    if (type < 0 || type >= kEffectUniformBufferTypeCount || buffer == nullptr)
        return false;
    if (mUniforms[type].mpBound == buffer && mUniforms[type].mValue == offset)
        return false;
    buffer->SetLastUsedFrame(static_cast<uint32_t>(mUseFrame));
    SendUniformRange(type, buffer, buffer->GetGPUSize() / 4, buffer->GetPlatformBuffer(), buffer->GetCPUData(), offset);
    return true;
}

bool EffectParameterBindings::BindUniformMemory(int32_t type, const void* memory, uint32_t size)
{
    if (type < 0 || type >= kEffectUniformBufferTypeCount)
        return false;
    UniformSlot& slot = mUniforms[type];
    if (slot.mpBound == memory && slot.mValue == size)
        return false;
    if (mpContext != nullptr)
        mpContext->SetUniformData(static_cast<uint32_t>(type), memory, (size + 3) / 4);
    slot.mpBound = memory;
    slot.mValue = size;
    ForgetPassType(static_cast<uint32_t>(type));
    return true;
}

bool EffectParameterBindings::BindBuffer(int32_t type, QXGFXBuffer* buffer)
{
    if (type < kEffectFirstBufferType || type >= kEffectFirstTextureType)
        return false;
    FollowViewSlotClears();
    QXGFXBuffer*& bound = mpBuffers[type - kEffectFirstBufferType];
    if (bound == buffer)
        return false;
    if (buffer != nullptr)
        buffer->SetLastUsedFrame(static_cast<uint32_t>(mUseFrame));
    if (mpContext != nullptr)
        mpContext->SetBufferResource(static_cast<uint32_t>(type),
                                     buffer != nullptr ? buffer->GetPlatformBuffer() : nullptr);
    bound = buffer;
    ForgetPassType(static_cast<uint32_t>(type));
    return true;
}

bool EffectParameterBindings::BindTexture(int32_t type, QXTexture* texture, const QXTextureViewParams& view)
{
    if (type < kEffectFirstTextureType || type >= kEffectParameterTypeCount)
        return false;
    FollowViewSlotClears();
    const uint64_t key = CompletedViewKey(texture, view.GetKey());
    const auto index = static_cast<uint32_t>(type - kEffectFirstTextureType);
    const TextureSlot& slot = mTextures[index];
    if (slot.mpTexture == texture && slot.mView == key)
        return false;
    SendTexture(index, texture, key);
    return true;
}

void EffectParameterBindings::SendTexture(uint32_t index, QXTexture* texture, uint64_t key)
{
    TextureSlot& slot = mTextures[index];
    const uint32_t type = static_cast<uint32_t>(kEffectFirstTextureType) + index;
    uint32_t sampler = kDefaultSamplerState;
    if (texture != nullptr)
    {
        if (texture->GetLastUsedFrame() < static_cast<uint32_t>(mUseFrame))
            QXRenderResource::SetLastUsedFrame(texture, static_cast<uint32_t>(mUseFrame));
        sampler = QXSamplerStateBlock::Merge(texture->mSamplerState.mData, slot.mOverrideValue, slot.mOverrideMask);
    }
    if (mpContext != nullptr)
        mpContext->BindTexture(type, texture, sampler, ViewFromKey(key));
    slot.mpTexture = texture;
    slot.mView = key;
    ForgetPassType(type);
}

void EffectParameterBindings::Reset()
{
    FollowViewSlotClears();
    mPassMemo = PassListMemo{};
    for (UniformSlot& slot : mUniforms)
        slot = UniformSlot{};
    for (int32_t i = 0; i < kEffectTextureTypeCount; ++i)
    {
        TextureSlot& slot = mTextures[i];
        if (slot.mpTexture != nullptr)
            BindTexture(kEffectFirstTextureType + i, nullptr, ViewFromKey(0));
        // The next program sets the overrides it has; none stays from this one.
        slot = TextureSlot{};
    }
    for (int32_t i = 0; i < kEffectFirstTextureType - kEffectFirstBufferType; ++i)
    {
        if (mpBuffers[i] == nullptr)
            continue;
        if (mpContext != nullptr)
            mpContext->SetBufferResource(static_cast<uint32_t>(kEffectFirstBufferType + i), nullptr);
        mpBuffers[i] = nullptr;
    }
}

void EffectParameterBindings::SetSamplerOverride(int32_t type, uint32_t value, uint32_t mask)
{
    if (type < kEffectFirstTextureType || type >= kEffectParameterTypeCount)
        return;
    TextureSlot& slot = mTextures[type - kEffectFirstTextureType];
    slot.mOverrideValue = value;
    slot.mOverrideMask = mask;
    ForgetPassType(static_cast<uint32_t>(type));
}

void EffectParameterBindings::ReleaseAcquiredTargets(FrameTargetTable* targets)
{
    for (int32_t i = 0; i < mAcquiredCount; ++i)
    {
        if (targets != nullptr)
            targets->ReleaseTexture(mAcquiredTargets[i]);
        mAcquiredTargets[i] = -1;
    }
    mAcquiredCount = 0;
}
