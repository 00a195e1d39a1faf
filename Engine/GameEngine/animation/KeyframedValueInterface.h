#pragma once

// The untyped view of a keyframe track: generic code (descriptions, tools, the animation loader)
// reaches keys, their values and the flag word through it without knowing the value type. A
// keyframed value derives from it first and from AnimatedValueInterface<T> second.

#include <cstdint>

#include "core/text/Symbol.h"
#include "meta/MetaFwd.h"

// Tangent modes of a key: how the segment that starts or ends at the key is shaped.
enum TangentMode : int32_t
{
    eTangentUnknown = 0, // unresolved: FixupSamples replaces it
    eTangentStepped = 1, // hold the earlier key over the segment
    eTangentKnot = 2,    // straight blend toward a knot or stepped key; else reflect the other key
    eTangentSmooth = 3,  // the outer control point is the neighbouring key
    eTangentFlat = 4,    // the outer control point is the other key: zero slope at this key
};

// The fields of a key before its value: the same layout for every value type, so that code that
// knows the value type only through its description can read and write them.
struct KeyframedSampleHeader
{
    float mTime = 0.0f;
    // 1 / (next key's time - mTime), 0 for a gap of kKeyframedMinimumGap or less, 1 on the last
    // key. Derived by FixupSamples or while loading; never stored.
    float mRecipTimeToNextSample = 1.0f;
    bool mbInterpolateToNextKey = true;
    TangentMode mTangentMode = eTangentUnknown;
};

class KeyframedValueInterface
{
public:
    virtual ~KeyframedValueInterface() = default;

    virtual void GetName(Symbol& name) const { name = Symbol(); }
    virtual int32_t GetNumKeys() const { return 0; }
    // Key `index` (0 or more), null when not below the key count.
    virtual void* GetSample(int32_t /*index*/) { return nullptr; }
    virtual MetaClassDescription* GetSampleClassDescription() const { return nullptr; }
    virtual void* GetSampleValuePtr(int32_t /*index*/) { return nullptr; }
    virtual MetaClassDescription* GetValueClassDescription() const { return nullptr; }
    // True when any bit of the mask is set.
    virtual bool HasFlags(uint32_t /*mask*/) const { return false; }
    virtual void SetFlags(uint32_t /*mask*/) {}
    virtual void ClearFlags(uint32_t /*mask*/) {}
    virtual int32_t GetValueKind() const { return 0; }
    virtual MetaClassDescription* GetMetaClassDescription() const;
    virtual void* GetObjectPointer() { return this; }
    // Recomputes the keys' derived fields; a track runs it after its keys change.
    virtual void FixupSamples() {}

    // The time and the tangent mode of key `index`; 0 for an index outside the keys.
    float GetSampleTime(int32_t index)
    {
        const auto* key = static_cast<const KeyframedSampleHeader*>(GetSample(index));
        return key != nullptr ? key->mTime : 0.0f;
    }
    int32_t GetSampleTangentMode(int32_t index)
    {
        const auto* key = static_cast<const KeyframedSampleHeader*>(GetSample(index));
        return key != nullptr ? key->mTangentMode : eTangentUnknown;
    }
    // The value kind as the mixers read it: the top byte of the flag word as a signed number
    // (0x80 gives -128), where GetValueKind answers 0 to 255.
    int32_t GetMixFlags() const { return static_cast<int8_t>(static_cast<uint32_t>(GetValueKind())); }
};

constexpr const char* MetaTypeNameOf(MetaTypeTag<KeyframedValueInterface>)
{
    return "KeyframedValueInterface";
}
template <>
MetaClassDescription* GetMetaClassDescription<KeyframedValueInterface>();
