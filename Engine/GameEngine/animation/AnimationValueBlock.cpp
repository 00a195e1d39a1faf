#include "animation/AnimationValueBlock.h"

#include <cstdint>

#include "animation/Animation.h"
#include "animation/compressed/KeyBufferCarving.h"
#include "containers/DCArray.h"
#include "core/diag/Diagnostics.h"
#include "core/text/String.h"
#include "meta/MetaClassDescription.h"
#include "streams/MetaStream.h"

namespace
{

// Flag words that say which form their value was stored in; a word with neither is an older
// file's and is marked as upgraded.
constexpr uint32_t kValueFlagsUpgraded = 0x80000;
constexpr uint32_t kValueFlagsCurrent = 0x100000;
// Smallest stored type record: a Symbol (8 bytes), a count and a version (2 bytes each).
constexpr uint32_t kTypeRecordBytes = 12;
// Smallest stored group of the older layout: a name (at least 4 bytes) and a count.
constexpr uint32_t kGroupBytes = 8;

// The end of the block being read, so that counts read from it are checked against what it holds.
struct ValueBlockBounds
{
    MetaStream& mStream;
    uint64_t mEnd = 0;

    int64_t BytesLeft() const
    {
        const uint64_t pos = mStream.GetPos();
        return mEnd > pos ? static_cast<int64_t>(mEnd - pos) : 0;
    }
    // Whether `count` items of at least `bytesEach` stored bytes can follow (count is at most 2^31).
    bool Holds(int64_t count, uint32_t bytesEach) const
    {
        return count >= 0 && count * bytesEach <= BytesLeft() && mStream.CountFits(count, bytesEach);
    }
};

// Begins the block and answers where it ends (its size field counts itself).
ValueBlockBounds BeginValueBlock(MetaStream& stream)
{
    const uint64_t start = stream.GetPos();
    int32_t size = 0;
    stream.SerializeInt32(&size);
    stream.SetPos(start);
    stream.BeginBlock();
    return ValueBlockBounds{stream, start + (static_cast<uint32_t>(size) < 4 ? 4 : static_cast<uint32_t>(size))};
}

struct ValueTypeRecord
{
    MetaClassDescription* mpClass = nullptr;
    int32_t mCount = 0;
    int32_t mTypeVersion = 0;
};

// Ends the block and passes the result on.
int32_t EndValueBlock(MetaStream& stream, int32_t result)
{
    stream.EndBlock();
    return result;
}

// The value's base part, when the class is an animated value.
AnimationValueInterfaceBase* AsAnimationValue(MetaClassDescription* pClass, void* pObject)
{
    return static_cast<AnimationValueInterfaceBase*>(
        pClass->CastToBase(pObject, GetMetaClassDescription<AnimationValueInterfaceBase>()));
}

bool IsAnimationValueClass(const MetaClassDescription* pClass)
{
    return pClass != nullptr && pClass->mpVTable != nullptr &&
           pClass->IsDerivedFrom(GetMetaClassDescription<AnimationValueInterfaceBase>());
}

// Whatever a file says (in a value's payload or its flag word), the values it holds belong to the
// animation that read them: a stored "not owned" bit would leave them undestroyed.
void ClaimReadValue(AnimationValueInterfaceBase& value)
{
    value.mFlags.Clear(eAnimValue_NotOwned);
}

int32_t ReadValueFlagsAndNames(MetaStream& stream, Animation& animation)
{
    const int32_t count = animation.mValues.GetSize();
    if (animation.mVersion >= 3)
    {
        for (int32_t i = 0; i < count; ++i)
        {
            uint32_t word = 0;
            stream.SerializeUInt32(&word);
            if ((word & (kValueFlagsUpgraded | kValueFlagsCurrent)) == 0)
            {
                word |= kValueFlagsUpgraded;
                stream.SetStreamFlag(eMetaStreamFlag_Converted);
            }
            animation.mValues[i]->mFlags.mFlags = word;
            ClaimReadValue(*animation.mValues[i]);
        }
    }
    if (animation.mVersion >= 2)
    {
        uint16_t namesAbsent = 0;
        stream.SerializeUInt16(&namesAbsent);
        if (namesAbsent == 0)
            for (int32_t i = 0; i < count; ++i)
                stream.SerializeSymbol(&animation.mValues[i]->mName);
    }
    return eMetaOp_Succeed;
}

// Appends a value; false when the array cannot grow.
bool AppendValue(Animation& animation, AnimationValueInterfaceBase* value)
{
    return animation.mValues.Push(Ptr<AnimationValueInterfaceBase>(value)) != nullptr;
}

int32_t ReadTypedValues(const ValueBlockBounds& bounds, Animation& animation, int64_t valueCount)
{
    MetaStream& stream = bounds.mStream;
    int32_t keyBufferSize = 0;
    int32_t typeCount = 0;
    stream.SerializeInt32(&keyBufferSize);
    stream.SerializeInt32(&typeCount);
    if (!bounds.Holds(typeCount, kTypeRecordBytes) || !bounds.Holds(keyBufferSize, 1))
        return eMetaOp_Fail;

    DCArray<ValueTypeRecord> records;
    if (!records.AddCapacity(typeCount))
        return kAnimationValueBlockNoRoom;
    int64_t recordedValues = 0;
    int64_t blockSize = 0;
    for (int32_t i = 0; i < typeCount; ++i)
    {
        Symbol className;
        uint16_t count = 0;
        uint16_t typeVersion = 0;
        stream.SerializeSymbol(&className);
        stream.SerializeUInt16(&count);
        stream.SerializeUInt16(&typeVersion);
        MetaClassDescription* pClass = FindMetaClassDescription(className);
        if (!IsAnimationValueClass(pClass) || pClass->mpVTable->mpConstruct == nullptr)
            return eMetaOp_Fail;
        recordedValues += count;
        blockSize += static_cast<int64_t>(count) * pClass->mClassSize;
        records.Push(ValueTypeRecord{pClass, count, typeVersion});
    }
    // Every value is one of the records' and has a flag word: a count that disagrees is damage,
    // found before the block is allocated.
    if (recordedValues != valueCount)
        return eMetaOp_Fail;

    uint8_t* block = AllocateAnimationStorage(blockSize);
    uint8_t* keyBuffer = AllocateAnimationStorage(keyBufferSize);
    if ((blockSize > 0 && block == nullptr) || (keyBufferSize > 0 && keyBuffer == nullptr))
    {
        FreeAnimationStorage(block);
        FreeAnimationStorage(keyBuffer);
        return kAnimationValueBlockNoRoom;
    }
    animation.AdoptStorage(block, blockSize, keyBuffer);

    AnimationValueSerializeContext context;
    context.mpStream = &stream;
    context.mpKeyBuffer = keyBuffer;
    context.mKeyBufferSize = keyBuffer != nullptr ? keyBufferSize : 0;
    uint8_t* position = block;
    for (int32_t r = 0; r < records.GetSize(); ++r)
    {
        const ValueTypeRecord& record = records[r];
        for (int32_t i = 0; i < record.mCount; ++i)
        {
            ScratchBuffer::AlignTo32(context);
            record.mpClass->Construct(position);
            AnimationValueInterfaceBase* value = AsAnimationValue(record.mpClass, position);
            position += record.mpClass->mClassSize;
            if (!AppendValue(animation, value))
            {
                value->~AnimationValueInterfaceBase();
                return kAnimationValueBlockNoRoom;
            }
            const int32_t result = value->SerializeInAnimation(context, record.mTypeVersion);
            ClaimReadValue(*value);
            if (result != eMetaOp_Succeed)
                return result;
        }
    }
    return eMetaOp_Succeed;
}

int32_t ReadGroupedValues(const ValueBlockBounds& bounds, Animation& animation, int64_t valueCount)
{
    MetaStream& stream = bounds.mStream;
    int32_t groupCount = 0;
    stream.SerializeInt32(&groupCount);
    if (!bounds.Holds(groupCount, kGroupBytes))
        return eMetaOp_Fail;
    AnimationValueSerializeContext context;
    context.mpStream = &stream;
    for (int32_t g = 0; g < groupCount; ++g)
    {
        Symbol className;
        if (animation.mVersion == 0)
        {
            String text;
            if (!stream.SerializeString(&text))
                return eMetaOp_Fail;
            className = Symbol(text);
        }
        else
        {
            stream.SerializeSymbol(&className);
        }
        int32_t count = 0;
        stream.SerializeInt32(&count);
        MetaClassDescription* pClass = FindMetaClassDescription(className);
        if (!IsAnimationValueClass(pClass) || pClass->mpVTable->mpNew == nullptr || count < 0 ||
            animation.mValues.GetSize() + int64_t{count} > valueCount)
            return eMetaOp_Fail;
        for (int32_t i = 0; i < count; ++i)
        {
            void* object = pClass->New();
            if (object == nullptr)
                return kAnimationValueBlockNoRoom;
            AnimationValueInterfaceBase* value = AsAnimationValue(pClass, object);
            if (!AppendValue(animation, value))
            {
                pClass->Delete(object);
                return kAnimationValueBlockNoRoom;
            }
            const int32_t result = value->SerializeInAnimation(context, 0);
            ClaimReadValue(*value);
            if (result != eMetaOp_Succeed)
                return result;
        }
    }
    return eMetaOp_Succeed;
}

int32_t ReadValueBlock(MetaStream& stream, Animation& animation)
{
    // Values of an earlier load go first; the length just read stays.
    if (animation.mValues.GetSize() > 0 || animation.GetValueBlock() != nullptr || animation.GetKeyBuffer() != nullptr)
    {
        const float length = animation.mLength;
        animation.ReleaseValues();
        animation.mLength = length;
    }
    const ValueBlockBounds bounds = BeginValueBlock(stream);
    int32_t valueCount = 0;
    stream.SerializeInt32(&valueCount);
    // A block that stores only the count (as the writer leaves an animation without values) holds
    // no values, whatever the count says.
    if (bounds.BytesLeft() == 0)
        return EndValueBlock(stream, eMetaOp_Succeed);
    // Each value has at least a flag word (version 3 on) or a byte of payload.
    if (!bounds.Holds(valueCount, animation.mVersion >= 3 ? 4 : 1))
        return EndValueBlock(stream, eMetaOp_Fail);
    if (!animation.mValues.AddCapacity(valueCount))
        return EndValueBlock(stream, kAnimationValueBlockNoRoom);
    const int32_t result = animation.mVersion >= 4 ? ReadTypedValues(bounds, animation, valueCount)
                                                   : ReadGroupedValues(bounds, animation, valueCount);
    if (result != eMetaOp_Succeed)
        return EndValueBlock(stream, result);
    if (animation.mValues.GetSize() != valueCount)
        return EndValueBlock(stream, eMetaOp_Fail);
    return EndValueBlock(stream, ReadValueFlagsAndNames(stream, animation));
}

// A run of values of one class, stored as one type record so that a read builds the values back
// in the animation's order.
struct WrittenRun
{
    MetaClassDescription* mpClass = nullptr;
    uint16_t mCount = 0;
};

// A value the writer can store: one whose class a read constructs, and whose stored form is its own
// members (a packed track's keys were carved from the key buffer of the file it came from).
bool IsWritableValue(AnimationValueInterfaceBase* value)
{
    if (value == nullptr || value->HasPackedStoredForm())
        return false;
    MetaClassDescription* pClass = value->GetMetaClassDescription();
    return IsAnimationValueClass(pClass) && pClass->mpVTable->mpConstruct != nullptr;
}

// The writable values in order, and their runs of one class (no run longer than a stored count).
int32_t CollectWrittenValues(Animation& animation, DCArray<AnimationValueInterfaceBase*>& values,
                             DCArray<WrittenRun>& runs)
{
    int32_t leftOut = 0;
    for (int32_t i = 0; i < animation.mValues.GetSize(); ++i)
    {
        AnimationValueInterfaceBase* value = animation.mValues[i].Get();
        if (!IsWritableValue(value))
        {
            ++leftOut;
            continue;
        }
        values.Push(value);
        MetaClassDescription* pClass = value->GetMetaClassDescription();
        WrittenRun* last = runs.GetSize() > 0 ? &runs[runs.GetSize() - 1] : nullptr;
        if (last != nullptr && last->mpClass == pClass && last->mCount < UINT16_MAX)
            ++last->mCount;
        else
            runs.Push(WrittenRun{pClass, 1});
    }
    return leftOut;
}

// The typed layout without a key buffer: type records, payloads, flag words, names.
int32_t WriteValueBlock(MetaStream& stream, Animation& animation)
{
    DCArray<AnimationValueInterfaceBase*> values;
    DCArray<WrittenRun> runs;
    if (const int32_t leftOut = CollectWrittenValues(animation, values, runs); leftOut > 0)
        EngineLog(LogLevel::Ordinary, "Animation",
                  "animation \"%s\": %d packed or unreadable values left out of the written file\n",
                  animation.mName.AsString(), leftOut);

    stream.BeginBlock();
    int32_t valueCount = values.GetSize();
    // Without values the block holds only the count, as it always has: the bytes of an animation
    // without values stay what they were.
    if (valueCount == 0)
    {
        stream.SerializeInt32(&valueCount);
        return EndValueBlock(stream, eMetaOp_Succeed);
    }
    int32_t keyBufferSize = 0;
    int32_t typeCount = runs.GetSize();
    stream.SerializeInt32(&valueCount);
    stream.SerializeInt32(&keyBufferSize);
    stream.SerializeInt32(&typeCount);
    for (int32_t r = 0; r < runs.GetSize(); ++r)
    {
        Symbol className = runs[r].mpClass->GetNameSymbol();
        uint16_t typeVersion = 0;
        stream.SerializeSymbol(&className);
        stream.SerializeUInt16(&runs[r].mCount);
        stream.SerializeUInt16(&typeVersion);
    }
    AnimationValueSerializeContext context;
    context.mpStream = &stream;
    for (int32_t i = 0; i < values.GetSize(); ++i)
    {
        // Who owns a value is its holder's business, never the file's: the bit stays out of the
        // payload (which may hold the flag word too) as it does out of the flag words below.
        Flags& flags = values[i]->mFlags;
        const uint32_t held = flags.mFlags;
        flags.Clear(eAnimValue_NotOwned);
        const int32_t result = values[i]->SerializeInAnimation(context, 0);
        flags.mFlags = held;
        if (result != eMetaOp_Succeed)
            return EndValueBlock(stream, result);
    }
    for (int32_t i = 0; i < values.GetSize(); ++i)
    {
        uint32_t word = values[i]->mFlags.mFlags & ~static_cast<uint32_t>(eAnimValue_NotOwned);
        stream.SerializeUInt32(&word);
    }
    uint16_t namesAbsent = 0;
    stream.SerializeUInt16(&namesAbsent);
    for (int32_t i = 0; i < values.GetSize(); ++i)
        stream.SerializeSymbol(&values[i]->mName);
    return EndValueBlock(stream, eMetaOp_Succeed);
}

} // namespace

int32_t SerializeAnimationValueBlock(MetaStream& stream, Animation& animation)
{
    return stream.IsRead() ? ReadValueBlock(stream, animation) : WriteValueBlock(stream, animation);
}
