#include "animation/compressed/PackedComponentKeys.h"

#include <algorithm>
#include <bit>
#include <type_traits>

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

namespace
{

// The bits from the read position that a run of keys of `keyBits` each may read: keys that come
// with one load may go on to the stream's end (`bitsLeft`), others only through the bits that
// unchecked loads reach.
uint32_t RunBits(uint32_t keyBits, uint32_t unchecked, uint32_t bitsLeft)
{
    return keyBits <= BitBuffer::kLoadedBits ? bitsLeft : unchecked;
}

// The lanes of the first four components that carry codes (width above 0).
template <uint32_t kComponents>
PackedLaneBits PackedCodeLanes(const uint8_t* widths)
{
    PackedLaneBits present = {};
#pragma GCC unroll 4
    for (uint32_t c = 0; c < 4 && c < kComponents; ++c)
        present[c] = widths[c] > 0 ? ~0u : 0u;
    return present;
}

// The key after `previous` into `slot` from its codes, which `read(c, width)` gives: each code
// turns into a change of its component over the block's rules (widths, quantisers, scale), which
// delta blocks add to the component's previous change (`running`, updated). `codeLanes` are the
// first four components' lanes with codes (PackedCodeLanes). With kEveryCode, `read` is asked for
// every component, and gives 0 for those without codes, so that no choice depends on a width;
// otherwise only for components with codes, in order.
template <class T, bool kDeltaBlock, bool kEveryCode, class ReadCode>
inline void PackedAddCodes(const float* previous, float* slot, float* running, const uint8_t* widths,
                           const float* quantisers, PackedLaneBits codeLanes, float scale, ReadCode read)
{
    using Traits = PackedComponentTraits<T>;
    constexpr uint32_t kComponents = kPackedComponents<T>;
    uint32_t c = 0;
    if constexpr (kComponents >= 4)
    {
        // The first four components as lanes: their codes read in order, then one packed
        // divide (or multiply) for all four.
        PackedLanes codes = {};
        if constexpr (kEveryCode)
        {
            // The four codes as one integer register, converted together.
            using Code = decltype(read(0u, 0u));
            using CodeLanes = std::conditional_t<std::is_signed_v<Code>, PackedLaneInts, PackedLaneBits>;
            const CodeLanes ints = {read(0, widths[0]), read(1, widths[1]), read(2, widths[2]), read(3, widths[3])};
            codes = __builtin_convertvector(ints, PackedLanes);
            c = 4;
        }
        else
        {
#pragma GCC unroll 4
            for (; c < 4; ++c)
            {
                if (widths[c] > 0)
                    codes[c] = static_cast<float>(read(c, widths[c]));
            }
        }
        const PackedLanes q = LoadPackedLanes(quantisers);
        PackedLanes delta;
        if constexpr (Traits::kReciprocalWidths)
            delta = codes * (2.0f * scale) * q - scale;
        else
            delta = codes / q * (2.0f * scale) - scale;
        delta = KeepPackedLanes(delta, codeLanes);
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
        if (kEveryCode || width > 0)
        {
            const float code = static_cast<float>(read(c, width));
            if constexpr (Traits::kReciprocalWidths)
                delta = code * (2.0f * scale) * quantisers[c] - scale;
            else
                delta = code / quantisers[c] * (2.0f * scale) - scale;
            if (kEveryCode && width == 0)
                delta = 0.0f;
        }
        if constexpr (kDeltaBlock)
            delta += running[c];
        running[c] = delta;
        slot[c] = previous[c] + delta;
    }
    Traits::Finish(slot);
}

} // namespace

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
    auto read = [this](uint32_t, uint32_t width) { return mValues.ReadBits(width); };
    const PackedLaneBits codeLanes = PackedCodeLanes<kComponents>(mWidths);
    if (mBlockDelta)
        PackedAddCodes<T, true, false>(mWindow[previous], slot, mRunningDelta, mWidths, mQuantisers, codeLanes,
                                       mBlockScale, read);
    else
        PackedAddCodes<T, false, false>(mWindow[previous], slot, mRunningDelta, mWidths, mQuantisers, codeLanes,
                                        mBlockScale, read);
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
    const PackedLaneBits codeLanes = PackedCodeLanes<kComponents>(widths);
    auto decodeKey = [&](auto read, auto everyCode) __attribute__((always_inline))
    {
        PackedAddCodes<T, kDeltaBlock, decltype(everyCode)::value>(value, value, running, widths, quantisers, codeLanes,
                                                                   scale, read);
        head = (head + 1) & 3;
#pragma GCC unroll 8
        for (uint32_t c = 0; c < kComponents; ++c)
            mWindow[head][c] = value[c];
    };
    const uint8_t* data = mValues.GetData();
    uint32_t position = mValues.GetReadPosition();
    const uint32_t keyBits = mKeyBits;
    if (keyBits > 0 && keyBits <= BitBuffer::kLoadedBits)
    {
        // All codes of a key come with one load (keys without codes read nothing: the run may
        // reach past the unchecked bits). Where each code lies in that load, and its mask (0 for
        // a component without codes), hold for the whole run.
        uint8_t offsets[kComponents];
        uint64_t masks[kComponents];
        uint32_t offset = 0;
        uint32_t widest = 0;
        for (uint32_t c = 0; c < kComponents; ++c)
        {
            offsets[c] = static_cast<uint8_t>(offset);
            masks[c] = widths[c] > 0 ? ~uint64_t{0} >> (64 - widths[c]) : 0;
            offset += widths[c];
            widest = std::max<uint32_t>(widest, widths[c]);
        }
        // Codes of 31 bits or fewer are exact as signed numbers, whose conversion to float rounds
        // as the unsigned one does and is the cheaper.
        // Keys whose load stays within the stored bytes, then (at the stream's end) those whose
        // codes end inside the stream but whose load would not.
        const uint32_t unchecked = mValues.GetUncheckedBits();
        const uint32_t loaded = std::min(count, unchecked / keyBits);
        const BitBuffer& bits = mValues;
        auto decodeKeys = [&](auto code) __attribute__((always_inline))
        {
            using Code = decltype(code);
            auto decodeFrom = [&](uint64_t word) __attribute__((always_inline))
            {
                position += keyBits;
                decodeKey([&](uint32_t c, uint32_t) { return static_cast<Code>((word >> offsets[c]) & masks[c]); },
                          std::true_type());
            };
            for (uint32_t k = 0; k < loaded; ++k)
                decodeFrom(BitBuffer::LoadWord(data, position));
            for (uint32_t k = loaded; k < count; ++k)
                decodeFrom(bits.LoadWordInside(position));
        };
        if (widest < 32)
            decodeKeys(int32_t{});
        else
            decodeKeys(uint32_t{});
    }
    else
    {
        for (uint32_t k = 0; k < count; ++k)
        {
            decodeKey(
                [data, &position](uint32_t, uint32_t width) {
                    const uint32_t code = BitBuffer::LoadBits(data, position, width);
                    position += width;
                    return code;
                },
                std::false_type());
        }
    }
    // Every key of the run has the block's mode.
    const uint32_t modes = mCurrentMode * 0x55555555u;
    const uint32_t history = count >= 16 ? modes : (mModeHistory << (2 * count)) | (modes & ((1u << (2 * count)) - 1));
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
    {
        const uint32_t header = position - start;
        keys = std::min(keys,
                        RunBits(rules.mKeyBits, unchecked - header, mValues.GetBitsLeft() - header) / rules.mKeyBits);
    }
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
                    run =
                        std::min(run, RunBits(mKeyBits, mValues.GetUncheckedBits(), mValues.GetBitsLeft()) / mKeyBits);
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
