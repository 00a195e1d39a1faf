#include "animation/compressed/PackedComponentKeys.h"

#include <algorithm>
#include <bit>

#include "animation/KeyframedValueInterface.h"
#include "animation/compressed/Dequantise.h"
#include "animation/compressed/PackedComponentTraits.h"
#include "animation/compressed/PackedLanes.h"
#include "animation/compressed/PackedResultStore.h"
#include "animation/compressed/PackedStreamLoad.h"
#include "meta/MetaClassDescription.h"
#include "meta/MetaTypeDescriber.h"

template <class T>
MetaClassDescription* PackedComponentKeys<T>::GetValueClassDescription() const
{
    return ::GetMetaClassDescription<T>();
}

template <class T>
void PackedComponentKeys<T>::ReadStreamHeader()
{
    mValues.SetReadPosition(0);
    mKeyCount = static_cast<uint16_t>(mValues.ReadBits(14));
    for (uint32_t c = 0; c < kComponents; ++c)
        mWidthFieldBits[c] = static_cast<uint8_t>(mValues.ReadBits(3));
    mScaleBits = static_cast<uint8_t>(mValues.ReadBits(4));
    mScaleIndex = static_cast<uint8_t>(mValues.ReadBits(4));
    mBlockCountBits = static_cast<uint8_t>(mValues.ReadBits(3) + 1);
    mInitialMode = static_cast<uint8_t>(mValues.ReadBits(2));
    mBlockModes = mValues.ReadBits(1) != 0;
}

template <class T>
void PackedComponentKeys<T>::ResetDecoder()
{
    mDecodedKey = -1;
    mKeysInBlock = 0;
    mHead = 0;
    mBlockKeyCount = 1;
    mCurrentMode = mInitialMode;
    mModeHistory = 0;
    for (int i = 0; i < 4; ++i)
        mModeHistory = (mModeHistory << 2) | mCurrentMode;
    for (auto& slot : mWindow)
        Traits::Start(slot);
    for (float& d : mRunningDelta)
        d = 0.0f;
    mValues.SetReadPosition(kFirstBlockAt);
}

template <class T>
template <class ReadField>
bool PackedComponentKeys<T>::ParseBlockHeader(ReadField read, BlockRules& rules) const
{
    constexpr uint32_t kMaxWidth = 32;
    bool widthsInRange = true;
    rules.mDelta = read(1) != 0;
    rules.mKeyBits = 0;
    for (uint32_t c = 0; c < kComponents; ++c)
    {
        uint32_t width = read(mWidthFieldBits[c]);
        if (width > kMaxWidth)
        {
            widthsInRange = false;
            width = 0;
        }
        rules.mWidths[c] = static_cast<uint8_t>(width);
        const float mask = width > 0 ? static_cast<float>(QuantisationMask(width)) : 1.0f;
        rules.mQuantisers[c] = Traits::kReciprocalWidths ? 1.0f / mask : mask;
        rules.mKeyBits += width;
    }
    rules.mKeyCount = static_cast<uint8_t>(read(mBlockCountBits));
    rules.mScale = 0.0f;
    if (rules.mKeyBits > 0)
    {
        if (mScaleIndex == kRawScaleIndex)
            rules.mScale = std::bit_cast<float>(read(32));
        else
            rules.mScale = UnpackFixedPoint(read(mScaleBits), mScaleBits, Traits::kScales[mScaleIndex]);
    }
    rules.mMode = mBlockModes ? static_cast<uint8_t>(read(2)) : mCurrentMode;
    return widthsInRange;
}

template <class T>
void PackedComponentKeys<T>::ApplyBlockRules(const BlockRules& rules)
{
    mBlockDelta = rules.mDelta;
    for (uint32_t c = 0; c < kComponents; ++c)
    {
        mWidths[c] = rules.mWidths[c];
        mQuantisers[c] = rules.mQuantisers[c];
    }
    mKeyBits = rules.mKeyBits;
    mBlockKeyCount = rules.mKeyCount;
    mBlockScale = rules.mScale;
    mCurrentMode = rules.mMode;
}

template <class T>
void PackedComponentKeys<T>::ReadBlockHeader()
{
    BlockRules rules;
    if (!ParseBlockHeader([this](uint32_t bits) { return mValues.ReadBits(bits); }, rules))
        mValues.SetError();
    ApplyBlockRules(rules);
    mKeysInBlock = 0;
}

template <class T>
template <bool kDeltaBlock, class ReadCode>
inline void PackedComponentKeys<T>::AddCodes(const float* previous, float* slot, float* running, const uint8_t* widths,
                                             const float* quantisers, float scale, ReadCode read)
{
    uint32_t c = 0;
    if constexpr (kComponents >= 4)
    {
        // The first four components as lanes: their codes read in order, then one packed
        // divide (or multiply) for all four.
        PackedLanes codes = {};
        PackedLaneBits present = {};
#pragma GCC unroll 4
        for (; c < 4; ++c)
        {
            if (widths[c] > 0)
            {
                codes[c] = static_cast<float>(read(widths[c]));
                present[c] = ~0u;
            }
        }
        const PackedLanes q = LoadPackedLanes(quantisers);
        PackedLanes delta;
        if constexpr (Traits::kReciprocalWidths)
            delta = codes * (2.0f * scale) * q - scale;
        else
            delta = codes / q * (2.0f * scale) - scale;
        delta = KeepPackedLanes(delta, present);
        if constexpr (kDeltaBlock)
            delta += LoadPackedLanes(running);
        StorePackedLanes(running, delta);
        StorePackedLanes(slot, LoadPackedLanes(previous) + delta);
    }
#pragma GCC unroll 8
    for (; c < kComponents; ++c)
    {
        const uint32_t width = widths[c];
        float delta = 0.0f;
        if (width > 0)
        {
            const float code = static_cast<float>(read(width));
            if constexpr (Traits::kReciprocalWidths)
                delta = code * (2.0f * scale) * quantisers[c] - scale;
            else
                delta = code / quantisers[c] * (2.0f * scale) - scale;
        }
        if constexpr (kDeltaBlock)
            delta += running[c];
        running[c] = delta;
        slot[c] = previous[c] + delta;
    }
    Traits::Finish(slot);
}

template <class T>
void PackedComponentKeys<T>::DecodeNextKey()
{
    const uint8_t previous = mHead;
    mHead = (mHead + 1) & 3;
    float* slot = mWindow[mHead];
    ++mDecodedKey;
    ++mKeysInBlock;
    mModeHistory <<= 2;
    if (mDecodedKey >= mKeyCount)
    {
        for (uint32_t c = 0; c < kComponents; ++c)
            slot[c] = mWindow[previous][c];
        mModeHistory |= mCurrentMode;
        return;
    }
    if (mKeysInBlock >= mBlockKeyCount)
        ReadBlockHeader();
    auto read = [this](uint32_t width) { return mValues.ReadBits(width); };
    if (mBlockDelta)
        AddCodes<true>(mWindow[previous], slot, mRunningDelta, mWidths, mQuantisers, mBlockScale, read);
    else
        AddCodes<false>(mWindow[previous], slot, mRunningDelta, mWidths, mQuantisers, mBlockScale, read);
    mModeHistory |= mCurrentMode;
    if (mDecodedKey == 0)
    {
        for (auto& other : mWindow)
        {
            for (uint32_t c = 0; c < kComponents; ++c)
                other[c] = slot[c];
        }
        for (int i = 0; i < 3; ++i)
            mModeHistory = (mModeHistory << 2) | mCurrentMode;
    }
}

template <class T>
template <bool kDeltaBlock>
void PackedComponentKeys<T>::DecodeRun(uint32_t count, uint32_t keysInBlockAfter)
{
    // The block's rules and the running state as locals, which the compiler keeps in registers
    // (member arrays it must reload after every store to the window).
    uint8_t widths[kComponents];
    float quantisers[kComponents];
    float running[kComponents];
    float value[kComponents];
    uint32_t head = mHead;
    for (uint32_t c = 0; c < kComponents; ++c)
    {
        widths[c] = mWidths[c];
        quantisers[c] = mQuantisers[c];
        running[c] = mRunningDelta[c];
        value[c] = mWindow[head][c];
    }
    const float scale = mBlockScale;
    uint32_t history = mModeHistory;
    const uint32_t mode = mCurrentMode;
    auto decodeKey = [&](auto read) {
        AddCodes<kDeltaBlock>(value, value, running, widths, quantisers, scale, read);
        head = (head + 1) & 3;
#pragma GCC unroll 8
        for (uint32_t c = 0; c < kComponents; ++c)
            mWindow[head][c] = value[c];
        history = (history << 2) | mode;
    };
    const uint8_t* data = mValues.GetData();
    uint32_t position = mValues.GetReadPosition();
    const uint32_t keyBits = mKeyBits;
    if (keyBits > 0 && keyBits <= BitBuffer::kLoadedBits)
    {
        // All codes of a key come with one load (keys without codes read nothing: the run may
        // reach past the unchecked bits).
        for (uint32_t k = 0; k < count; ++k)
        {
            uint64_t word = BitBuffer::LoadWord(data, position);
            position += keyBits;
            decodeKey([&word](uint32_t width) {
                const uint32_t code = BitBuffer::LowBits(word, width);
                word >>= width;
                return code;
            });
        }
    }
    else
    {
        for (uint32_t k = 0; k < count; ++k)
        {
            decodeKey([data, &position](uint32_t width) {
                const uint32_t code = BitBuffer::LoadBits(data, position, width);
                position += width;
                return code;
            });
        }
    }
    for (uint32_t c = 0; c < kComponents; ++c)
        mRunningDelta[c] = running[c];
    mValues.SetReadPosition(position);
    mHead = static_cast<uint8_t>(head);
    mModeHistory = history;
    mDecodedKey = static_cast<int16_t>(mDecodedKey + count);
    mKeysInBlock = static_cast<uint8_t>(keysInBlockAfter);
}

template <class T>
bool PackedComponentKeys<T>::ReadBlockHeaderInRun(uint32_t keysWanted, uint32_t& run)
{
    // The longest block header: the delta flag, every width, the key count, a raw scale, a mode.
    constexpr uint32_t kMaxHeaderBits = 1 + 7 * kComponents + 8 + 32 + 2;
    const uint32_t unchecked = mValues.GetUncheckedBits();
    if (unchecked < kMaxHeaderBits)
        return false;
    const uint8_t* data = mValues.GetData();
    const uint32_t start = mValues.GetReadPosition();
    uint32_t position = start;
    BlockRules rules;
    const bool widthsInRange = ParseBlockHeader(
        [data, &position](uint32_t bits) {
            if (bits == 0)
                return 0u;
            const uint32_t field = BitBuffer::LoadBits(data, position, bits);
            position += bits;
            return field;
        },
        rules);
    uint32_t keys = std::min<uint32_t>(rules.mKeyCount, keysWanted);
    if (rules.mKeyBits > 0)
        keys = std::min(keys, (unchecked - (position - start)) / rules.mKeyBits);
    if (!widthsInRange || keys == 0)
        return false;
    run = keys;
    ApplyBlockRules(rules);
    mValues.SetReadPosition(position);
    return true;
}

// A stream with an error never gets here from ComputeValue (its track has no keys), so stopping
// at the error only spares CheckStreams the keys after it.
template <class T>
void PackedComponentKeys<T>::DecodeThrough(int32_t key)
{
    while (mDecodedKey < key && !mValues.HasError())
    {
        // Keys that stay in a block and in the stream, with their fields clear of its end, go in
        // one run, and so does a block whose header lies clear of the end, first key included;
        // the rest (the first key, keys past the last, the end of the stream) one by one.
        uint32_t run = 0;
        uint32_t keysInBlockAfter = 0;
        if (mDecodedKey >= 0 && mDecodedKey + 1 < mKeyCount)
        {
            const int32_t lastKey = std::min<int32_t>(key, mKeyCount - 1);
            const auto keysWanted = static_cast<uint32_t>(lastKey - mDecodedKey);
            if (mKeysInBlock + 1 < mBlockKeyCount)
            {
                run = std::min<uint32_t>(mBlockKeyCount - 1 - mKeysInBlock, keysWanted);
                if (mKeyBits > 0)
                    run = std::min(run, mValues.GetUncheckedBits() / mKeyBits);
                keysInBlockAfter = mKeysInBlock + run;
            }
            else if (ReadBlockHeaderInRun(keysWanted, run))
                keysInBlockAfter = run - 1;
        }
        if (run == 0)
            DecodeNextKey();
        else if (mBlockDelta)
            DecodeRun<true>(run, keysInBlockAfter);
        else
            DecodeRun<false>(run, keysInBlockAfter);
    }
}

template <class T>
bool PackedComponentKeys<T>::CheckStreams()
{
    ReadStreamHeader();
    // Every key once: a stream that ends early or names widths it cannot have leaves no keys.
    ResetDecoder();
    DecodeThrough(mKeyCount - 1);
    const bool good = mTimes.CheckKeys(mKeyCount) && !mValues.HasError();
    if (!good)
        mKeyCount = 0;
    ResetDecoder();
    return good;
}

template <class T>
int32_t PackedComponentKeys<T>::SerializeInAnimation(AnimationValueSerializeContext& context, int32_t)
{
    if (!LoadPackedStream(context, mValues, PackedCountForm::eByteOrEscape) || !mTimes.Load(context))
    {
        mKeyCount = 0;
        return eMetaOp_Fail;
    }
    CheckStreams();
    return eMetaOp_Succeed;
}

template <class T>
bool PackedComponentKeys<T>::AttachStreams(const uint8_t* values, uint32_t valueBytes, const uint8_t* times,
                                           uint32_t timeBytes)
{
    mValues.Attach(values, valueBytes);
    mTimes.Attach(times, timeBytes);
    return CheckStreams();
}

template <class T>
void PackedComponentKeys<T>::Store(ComputedValue<T>& output, const T& value, float contribution)
{
    StorePackedResult(*this, output, value, contribution, &Traits::Additive);
}

template <class T>
void PackedComponentKeys<T>::ComputeValue(void* pOutput, PlaybackController*, float time, const float* pContribution)
{
    auto& output = *static_cast<ComputedValue<T>*>(pOutput);
    if (mKeyCount == 0)
    {
        Store(output, Traits::Empty(), 0.0f);
        return;
    }
    const PackedKeySegment segment = mTimes.StepTo(time, mKeyCount);
    const int32_t last = segment.mKey + 2;
    if (last < mDecodedKey)
        ResetDecoder();
    DecodeThrough(last);

    // Counting back from the head: the key after the segment, its two keys, the key before it.
    const T after = Traits::Value(mWindow[mHead]);
    const T b = Traits::Value(mWindow[(mHead + 3) & 3]);
    const T a = Traits::Value(mWindow[(mHead + 2) & 3]);
    const T before = Traits::Value(mWindow[(mHead + 1) & 3]);
    const auto modeA = static_cast<TangentMode>(((mModeHistory >> 4) & 3) + 1);
    const auto modeB = static_cast<TangentMode>(((mModeHistory >> 2) & 3) + 1);

    const float u = segment.Parameter(time);

    T value;
    if (modeA == eTangentKnot && modeB == eTangentKnot)
        value = Traits::Lerp(a, b, u);
    else if (modeA == eTangentStepped)
        value = a;
    else
    {
        const T p0 = modeA == eTangentFlat ? b : modeA == eTangentSmooth ? before : Traits::Reflect(b, a);
        const T p3 = modeB == eTangentFlat ? a : modeB == eTangentSmooth ? after : Traits::Reflect(a, b);
        value = Traits::Spline(p0, a, b, p3, u < 0.0f ? 0.0f : (u > 1.0f ? 1.0f : u));
    }
    Store(output, value, *pContribution);
}

template class PackedComponentKeys<Vector3>;
template class PackedComponentKeys<Quaternion>;
template class PackedComponentKeys<Transform>;
