#include "animation/AnimatedValueSerialize.h"

#include <algorithm>
#include <cstring>

#include "animation/AnimationValueInterfaceBase.h"
#include "animation/KeyframedValue.h"
#include "containers/ContainerInterface.h"
#include "core/math/Quaternion.h"
#include "core/math/QuaternionPacking.h"
#include "core/math/Vector3.h"
#include "core/text/String.h"
#include "meta/MetaClassDescription.h"
#include "streams/MetaStream.h"
#include "streams/MetaStreamSerializeDefault.h"
#include "streams/SerializedVersionInfo.h"

namespace
{

// True when the stream is binary and stores this class in its current layout.
bool StoresCurrentLayout(MetaStream& stream, MetaClassDescription* pType)
{
    if (stream.GetStreamType() == 1)
        return false;
    if (stream.GetStreamFlags() & eMetaStreamFlag_VersionsMatch)
        return true;
    const MetaVersionInfo* stored = stream.FindVersionInfo(pType);
    const SerializedVersionInfo* current = GetSerializedVersionInfo(pType);
    return stored != nullptr && current != nullptr && stored->mVersionCrc == current->mVersionCrc;
}

void SkipBlockSize(MetaStream& stream)
{
    uint32_t size = 0;
    stream.SerializeUInt32(&size);
}

// A key stored whole: its time, flag byte and mode, then a value of `valueBytes` stored byte for
// byte. The flag byte is '1' or '0' (any other non-zero byte counts as set).
constexpr uint32_t kKeyFieldBytes = 9;
constexpr uint32_t kMaxWholeKeyValue = 64;

// Whole keys are read from the stream this many at a time: one read per key would cost more than
// the key's own fields do.
constexpr int32_t kWholeKeysPerRead = 128;

void TakeWholeKey(const uint8_t* record, KeyframedSampleHeader& key, uint8_t* pValue, uint32_t valueBytes)
{
    std::memcpy(&key.mTime, record, 4);
    key.mbInterpolateToNextKey = record[4] != '0' && record[4] != 0;
    int32_t mode = 0;
    std::memcpy(&mode, record + 5, 4);
    key.mTangentMode = static_cast<TangentMode>(mode);
    // The usual sizes (a float, a vector of two, three or four) as fixed copies: a copy of a size
    // known only at run time is a call per key.
    switch (valueBytes)
    {
    case 4: std::memcpy(pValue, record + kKeyFieldBytes, 4); break;
    case 8: std::memcpy(pValue, record + kKeyFieldBytes, 8); break;
    case 12: std::memcpy(pValue, record + kKeyFieldBytes, 12); break;
    case 16: std::memcpy(pValue, record + kKeyFieldBytes, 16); break;
    default: std::memcpy(pValue, record + kKeyFieldBytes, valueBytes); break;
    }
}

// Whole keys into keys held one after another, with a value of `ValueBytes` (0: `valueBytes`):
// everything the loop needs in locals, since its stores could reach any field it would otherwise
// read back for every key, and each gap taken from the times as they are read.
template <uint32_t ValueBytes>
void TakeAdjacentKeysOf(const uint8_t* record, uint32_t recordBytes, int32_t count, uint8_t* key, size_t keyStride,
                        size_t valueOffset, uint32_t valueBytes, KeyframedSampleHeader*& previous)
{
    KeyframedSampleHeader* last = previous;
    float lastTime = last != nullptr ? last->mTime : 0.0f;
    for (int32_t k = 0; k < count; ++k, record += recordBytes, key += keyStride)
    {
        auto* sample = reinterpret_cast<KeyframedSampleHeader*>(key);
        float time;
        std::memcpy(&time, record, 4);
        sample->mTime = time;
        sample->mbInterpolateToNextKey = record[4] != '0' && record[4] != 0;
        int32_t mode = 0;
        std::memcpy(&mode, record + 5, 4);
        sample->mTangentMode = static_cast<TangentMode>(mode);
        std::memcpy(key + valueOffset, record + kKeyFieldBytes, ValueBytes != 0 ? ValueBytes : valueBytes);
        if (last != nullptr)
            last->mRecipTimeToNextSample = KeyframedRecipGap(lastTime, time);
        last = sample;
        lastTime = time;
    }
    previous = last;
}

void TakeAdjacentKeys(const uint8_t* records, uint32_t recordBytes, int32_t count, uint8_t* firstKey, size_t keyStride,
                      size_t valueOffset, uint32_t valueBytes, KeyframedSampleHeader*& previous)
{
    // The usual sizes (a float, a vector of two, three or four) as fixed copies.
    switch (valueBytes)
    {
    case 4: TakeAdjacentKeysOf<4>(records, recordBytes, count, firstKey, keyStride, valueOffset, 4, previous); break;
    case 8: TakeAdjacentKeysOf<8>(records, recordBytes, count, firstKey, keyStride, valueOffset, 8, previous); break;
    case 12: TakeAdjacentKeysOf<12>(records, recordBytes, count, firstKey, keyStride, valueOffset, 12, previous); break;
    case 16: TakeAdjacentKeysOf<16>(records, recordBytes, count, firstKey, keyStride, valueOffset, 16, previous); break;
    default:
        TakeAdjacentKeysOf<0>(records, recordBytes, count, firstKey, keyStride, valueOffset, valueBytes, previous);
        break;
    }
}

// The direct read of a stored layout equal to the current one: every field in order, the
// reciprocal gaps as the keys come in, tangent modes as stored.
int32_t ReadKeyframedDirect(MetaStream& stream, void* pObj, MetaClassDescription* pType, KeyframedValueInterface& keys)
{
    auto* base = static_cast<AnimationValueInterfaceBase*>(
        pType->CastToBase(pObj, GetMetaClassDescription<AnimationValueInterfaceBase>()));
    MetaMemberDescription* minMember = pType->FindMember("mMinVal");
    MetaMemberDescription* samplesMember = pType->FindMember("mSamples");
    MetaClassDescription* valueType = keys.GetValueClassDescription();
    if (base == nullptr || minMember == nullptr || samplesMember == nullptr || valueType == nullptr)
        return eMetaOp_Fail;
    const MetaOperation valueOp = GetSerializeOperation(valueType);
    const bool blocked = (valueType->mFlags & MetaClassDescription::eFlag_NoSizeBlock) == 0;

    SkipBlockSize(stream);
    SkipBlockSize(stream);
    MetaClassDescription* symbolType = GetMetaClassDescription<Symbol>();
    GetSerializeOperation(symbolType)(&base->mName, symbolType, nullptr, &stream);
    int32_t flags = static_cast<int32_t>(base->mFlags.mFlags);
    stream.SerializeInt32(&flags);
    base->mFlags.mFlags = static_cast<uint32_t>(flags);

    // The maximum directly follows the minimum.
    uint8_t* minimum = static_cast<uint8_t*>(pObj) + minMember->mOffset;
    for (uint8_t* value : {minimum, minimum + valueType->mClassSize})
    {
        if (blocked)
            SkipBlockSize(stream);
        valueOp(value, valueType, nullptr, &stream);
    }

    SkipBlockSize(stream);
    int32_t count = 0;
    stream.SerializeInt32(&count);
    if (count < 1)
        return eMetaOp_Succeed;
    // Time, flag byte, mode and the value (with its block size); the layout is the current one,
    // so the value's fewest bytes hold.
    const uint32_t minimumBytes = 9 + (blocked ? 4 : 0) + GetMinimumWireSize(valueType);
    auto* samples = static_cast<ContainerInterface*>(samplesMember->mpMemberDesc->CastToBase(
        static_cast<uint8_t*>(pObj) + samplesMember->mOffset, GetMetaClassDescription<ContainerInterface>()));
    if (samples == nullptr || !stream.CountFits(count, minimumBytes) || !samples->ResizeAndNotify(count))
        return kAnimatedValueNoRoom;
    MetaMemberDescription* valueMember = samples->GetContainerDataClassDescription()->FindMember("mValue");
    if (valueMember == nullptr)
        return eMetaOp_Fail;
    // Values stored byte for byte without a block come with their key's fields in one read.
    const uint32_t plainValue = blocked ? 0 : GetPlainWireSize(valueType);
    const bool wholeKeys = plainValue > 0 && plainValue <= kMaxWholeKeyValue;
    KeyframedSampleHeader* previous = nullptr;
    const auto derive = [&previous](KeyframedSampleHeader* sample) {
        if (previous != nullptr)
            previous->mRecipTimeToNextSample = KeyframedRecipGap(previous->mTime, sample->mTime);
        previous = sample;
    };
    if (wholeKeys)
    {
        // Keys the data cuts off stay as they were made, as do the keys after them.
        const uint32_t keyBytes = kKeyFieldBytes + plainValue;
        const size_t keyStride = static_cast<size_t>(samples->GetContainerDataClassDescription()->mClassSize);
        uint8_t records[kWholeKeysPerRead * (kKeyFieldBytes + kMaxWholeKeyValue)];
        for (int32_t first = 0; first < count;)
        {
            const int32_t wanted = std::min(count - first, kWholeKeysPerRead);
            const int32_t got =
                static_cast<int32_t>(stream.ReadData(records, static_cast<uint32_t>(wanted) * keyBytes) / keyBytes);
            // Keys held one after another (as an array holds them) are reached without asking the
            // container for each.
            auto* firstKey = got > 0 ? static_cast<uint8_t*>(samples->GetElement(first)) : nullptr;
            const bool adjacent = got > 0 && static_cast<uint8_t*>(samples->GetElement(first + got - 1)) ==
                                                 firstKey + static_cast<size_t>(got - 1) * keyStride;
            if (adjacent)
                TakeAdjacentKeys(records, keyBytes, got, firstKey, keyStride, valueMember->mOffset, plainValue,
                                 previous);
            for (int32_t k = 0; !adjacent && k < got; ++k)
            {
                auto* sample = static_cast<KeyframedSampleHeader*>(samples->GetElement(first + k));
                TakeWholeKey(records + static_cast<size_t>(k) * keyBytes, *sample,
                             reinterpret_cast<uint8_t*>(sample) + valueMember->mOffset, plainValue);
                derive(sample);
            }
            if (got < wanted)
                break;
            first += wanted;
        }
    }
    for (int32_t i = 0; !wholeKeys && i < count; ++i)
    {
        auto* sample = static_cast<KeyframedSampleHeader*>(samples->GetElement(i));
        stream.SerializeFloat(&sample->mTime);
        stream.SerializeBool(&sample->mbInterpolateToNextKey);
        int32_t mode = sample->mTangentMode;
        stream.SerializeInt32(&mode);
        sample->mTangentMode = static_cast<TangentMode>(mode);
        if (blocked)
            SkipBlockSize(stream);
        valueOp(reinterpret_cast<uint8_t*>(sample) + valueMember->mOffset, valueType, nullptr, &stream);
        derive(sample);
    }
    if (previous != nullptr)
        previous->mRecipTimeToNextSample = 1.0f;
    return eMetaOp_Succeed;
}

} // namespace

int32_t KeyframedValueSerialize(void* pObj, MetaClassDescription* pType, MetaMemberDescription* pContext,
                                void* pUserData)
{
    auto* stream = static_cast<MetaStream*>(pUserData);
    if (pObj == nullptr || pType == nullptr || stream == nullptr)
        return eMetaOp_Fail;
    if (!stream->IsRead())
        return MetaOperation_SerializeDefault(pObj, pType, pContext, pUserData);
    auto* keys = static_cast<KeyframedValueInterface*>(
        pType->CastToBase(pObj, GetMetaClassDescription<KeyframedValueInterface>()));
    if (keys == nullptr)
        return eMetaOp_Fail;
    if (StoresCurrentLayout(*stream, pType))
        return ReadKeyframedDirect(*stream, pObj, pType, *keys);
    const int32_t result = MetaOperation_SerializeDefault(pObj, pType, pContext, pUserData);
    if (result != eMetaOp_Succeed)
        return result;
    keys->FixupSamples();
    return eMetaOp_Succeed;
}

int32_t SerializeKeyValue(MetaStream& stream, void* pValue, MetaClassDescription* pValueType)
{
    return GetSerializeOperation(pValueType)(pValue, pValueType, nullptr, &stream);
}

Vector3 DecodePackedVector3(uint32_t word)
{
    static const float kRanges[4] = {1.0f, 1.5f, 2.0f, 0.0f};
    const float range = kRanges[word >> 30];
    auto decode = [range](uint32_t field) {
        const float v = static_cast<float>(field & 0x3FF) * (2.0f * range) / 1023.0f - range;
        return v < -range ? -range : (v > range ? range : v);
    };
    return Vector3(decode(word), decode(word >> 10), decode(word >> 20));
}

int32_t SerializePackedVector3(MetaStream& stream, Vector3& value)
{
    constexpr uint32_t kFullVector = 0xFFFFFFFFu;
    uint32_t word = kFullVector;
    stream.SerializeUInt32(&word);
    if (word != kFullVector)
    {
        value = DecodePackedVector3(word);
        return eMetaOp_Succeed;
    }
    return SerializeKeyValue(stream, &value, GetMetaClassDescription<Vector3>());
}

int32_t SerializePackedQuaternion(MetaStream& stream, Quaternion& value)
{
    if (stream.IsRead())
    {
        uint32_t word = 0;
        stream.SerializeUInt32(&word);
        DecompressQuaternion(value, word);
        return eMetaOp_Succeed;
    }
    Quaternion normalised = value;
    uint32_t word = CompressQuaternion(normalised);
    stream.SerializeUInt32(&word);
    return eMetaOp_Succeed;
}

void ReportSingleValueReadFailure(MetaStream& stream, MetaClassDescription* pType)
{
    String text = pType != nullptr ? pType->GetName() : String();
    text += ": the value could not be read";
    stream.AddMessage(0, text);
}
