#pragma once

// A packed key track: key values, times and 2-bit tangent modes in three blocks kept out of line.
// A block is either the track's own (its ownership bit set; freed with the track) or borrowed from
// the buffer of the animation that read the track (never freed here). Key values of types that
// own resources (texts, handles) are released by the track even when their block is borrowed; a
// copy therefore takes its own copy of such values and of every block the source owns, and
// shares only the borrowed blocks of plain values.
//
// Stored form (read by SerializeKeys): a 16-bit key count, then each key's value (its type's own
// serialiser) and time (float), then the 2-bit modes, four to a byte, lower bits first; a mode
// field is the tangent mode minus one. Times and modes, and the values of the small plain types,
// are carved from the animation's key buffer; other values take one block of the heap. Loading
// and sampling are defined in animation/CompressedKeysMethods.h, compiled with the instantiations.

#include <cstdint>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

#include "animation/AnimatedValueInterface.h"
#include "animation/KeyframedValueInterface.h"
#include "containers/DArray.h"

struct Color;
struct Quaternion;
struct Vector3;

// The value types whose key values live in the key buffer; the others own a heap block.
template <class T>
inline constexpr bool kCompressedKeysInKeyBuffer =
    std::is_same_v<T, int32_t> || std::is_same_v<T, float> || std::is_same_v<T, bool> || std::is_same_v<T, Color> ||
    std::is_same_v<T, Quaternion> || std::is_same_v<T, Vector3>;

// SerializeKeys' answer when the key buffer or the heap cannot give a track its arrays.
inline constexpr int32_t kCompressedKeysNoRoom = -1;

template <class T>
class CompressedKeys : public AnimatedValueInterface<T>
{
public:
    enum : uint16_t
    {
        eOwnsValues = 1,
        eOwnsTimes = 2,
        eOwnsModes = 4,
    };
    static constexpr bool kReleasesValues = !std::is_trivially_destructible_v<T>;

    CompressedKeys() = default;
    CompressedKeys(const CompressedKeys& other) : AnimatedValueInterface<T>(other) { CopyBlocksFrom(other); }
    CompressedKeys& operator=(const CompressedKeys& other)
    {
        if (this == &other)
            return *this;
        CompressedKeys copy(other);
        AnimationValueInterfaceBase::operator=(other);
        ReleaseBlocks();
        TakeBlocks(copy);
        return *this;
    }
    ~CompressedKeys() override { ReleaseBlocks(); }

    MetaClassDescription* GetMetaClassDescription() const override
    {
        return ::GetMetaClassDescription<CompressedKeys<T>>();
    }
    void* GetObjectPointer() override { return this; }
    MetaClassDescription* GetValueClassDescription() const override { return ::GetMetaClassDescription<T>(); }

    // The value at `time`: held before the first key and from the last on, blended or splined
    // between the two keys around it as their modes say.
    void ComputeValue(void* pOutput, PlaybackController* pController, float time, const float* pContribution) override;

    // Replaces the keys by those of the stream. Answers the mode bytes read (0 for an empty
    // track, fewer than stored when the stream ends early: the times and modes it no longer holds
    // read as 0, missing values as defaults), or kCompressedKeysNoRoom, with the track empty, when
    // the arrays cannot be had.
    int32_t SerializeKeys(AnimationValueSerializeContext& context) override;

    // The tangent mode of key i (stored as the mode minus one).
    TangentMode GetKeyMode(uint32_t i) const
    {
        return static_cast<TangentMode>(((mpModes[i >> 2] >> ((i & 3) * 2)) & 3) + 1);
    }

    // Bytes of the mode block for a key count: four 2-bit modes to a byte.
    static size_t ModeBytes(uint16_t count) { return (static_cast<size_t>(count) + 3) / 4; }

    // Replaces the keys by `count` default keys in blocks of the track's own; false, with the track
    // empty, when a block cannot be had.
    bool AllocateKeys(uint16_t count)
    {
        ReleaseBlocks();
        if (count == 0)
            return true;
        auto* values = static_cast<T*>(AllocateArrayStorage(count, sizeof(T), alignof(T)));
        auto* times = static_cast<float*>(AllocateArrayStorage(count, sizeof(float), alignof(float)));
        auto* modes = static_cast<uint8_t*>(AllocateArrayStorage(static_cast<int64_t>(ModeBytes(count)), 1, 1));
        if (values == nullptr || times == nullptr || modes == nullptr)
        {
            FreeArrayStorage(values);
            FreeArrayStorage(times);
            FreeArrayStorage(modes);
            return false;
        }
        for (uint16_t i = 0; i < count; ++i)
            ::new (static_cast<void*>(values + i)) T();
        std::memset(times, 0, sizeof(float) * count);
        std::memset(modes, 0, ModeBytes(count));
        mpValues = values;
        mpTimes = times;
        mpModes = modes;
        mNumKeys = count;
        mOwnership = eOwnsValues | eOwnsTimes | eOwnsModes;
        return true;
    }

    T* mpValues = nullptr;
    float* mpTimes = nullptr;
    uint8_t* mpModes = nullptr;
    uint16_t mNumKeys = 0;
    uint16_t mOwnership = 0;

private:
    void Store(AnimatedValueOutput<T>& output, const T& value, float contribution);
    T SegmentValue(uint32_t lo, float time) const;

    void ReleaseBlocks()
    {
        if (mpValues != nullptr)
        {
            if constexpr (kReleasesValues)
            {
                for (uint16_t i = 0; i < mNumKeys; ++i)
                    mpValues[i].~T();
            }
            if (mOwnership & eOwnsValues)
                FreeArrayStorage(mpValues);
        }
        if (mpTimes != nullptr && (mOwnership & eOwnsTimes))
            FreeArrayStorage(mpTimes);
        if (mpModes != nullptr && (mOwnership & eOwnsModes))
            FreeArrayStorage(mpModes);
        mpValues = nullptr;
        mpTimes = nullptr;
        mpModes = nullptr;
        mNumKeys = 0;
        mOwnership = 0;
    }

    // Moves the blocks of `from` into this track, leaving `from` empty.
    void TakeBlocks(CompressedKeys& from)
    {
        mpValues = std::exchange(from.mpValues, nullptr);
        mpTimes = std::exchange(from.mpTimes, nullptr);
        mpModes = std::exchange(from.mpModes, nullptr);
        mNumKeys = std::exchange(from.mNumKeys, uint16_t{0});
        mOwnership = std::exchange(from.mOwnership, uint16_t{0});
    }

    template <class E>
    static E* CopyBlock(const E* source, size_t count)
    {
        auto* block = static_cast<E*>(AllocateArrayStorage(static_cast<int64_t>(count), sizeof(E), alignof(E)));
        if (block != nullptr && count > 0)
            std::memcpy(block, source, sizeof(E) * count);
        return block;
    }

    // A copy that fails for lack of memory is left empty.
    void CopyBlocksFrom(const CompressedKeys& other)
    {
        mNumKeys = other.mNumKeys;
        mOwnership = 0;
        bool ok = true;
        if (other.mpTimes != nullptr)
        {
            if (other.mOwnership & eOwnsTimes)
            {
                mpTimes = CopyBlock(other.mpTimes, mNumKeys);
                mOwnership |= eOwnsTimes;
                ok = ok && mpTimes != nullptr;
            }
            else
                mpTimes = other.mpTimes;
        }
        if (other.mpModes != nullptr)
        {
            if (other.mOwnership & eOwnsModes)
            {
                mpModes = CopyBlock(other.mpModes, ModeBytes(mNumKeys));
                mOwnership |= eOwnsModes;
                ok = ok && mpModes != nullptr;
            }
            else
                mpModes = other.mpModes;
        }
        if (other.mpValues != nullptr)
        {
            if ((other.mOwnership & eOwnsValues) || kReleasesValues)
            {
                mpValues = static_cast<T*>(AllocateArrayStorage(mNumKeys, sizeof(T), alignof(T)));
                mOwnership |= eOwnsValues;
                if (mpValues != nullptr)
                {
                    for (uint16_t i = 0; i < mNumKeys; ++i)
                        ::new (static_cast<void*>(mpValues + i)) T(other.mpValues[i]);
                }
                ok = ok && (mpValues != nullptr || mNumKeys == 0);
            }
            else
                mpValues = other.mpValues;
        }
        if (!ok)
            ReleaseBlocks();
    }
};

template <class T>
constexpr const char* MetaTemplateNameOf(MetaTypeTag<CompressedKeys<T>>)
{
    return "CompressedKeys";
}

// Described in animation/AnimatedValueDescriber.h (compiled with the instantiations).
template <class T>
struct MetaTypeDescriber<CompressedKeys<T>>
{
    static void Describe(MetaClassDescription* pDescription);
};
