#pragma once

// The untyped face of every animated value: a named, flagged object that, asked for a time,
// computes a value and how strongly it contributes. Keyframed tracks, packed tracks, single values
// and mixers all derive from it through AnimatedValueInterface<T>.

#include <cstdint>
#include <memory>

#include "containers/Set.h"
#include "core/object/Flags.h"
#include "core/text/Symbol.h"
#include "meta/MetaFwd.h"

class MetaStream;
class HandleBase;
// Opaque here: the controller that drives a value, and the mixer classes that answer the casts.
class PlaybackController;
class AnimationMixerBase;
class MixerHierarchyNode;

// Bits of an animated value's flag word. They are stored with the value in animation files.
enum AnimationValueFlags : uint32_t
{
    eAnimValue_SkipNameGather = 0x200,     // left out by AddValueNames
    eAnimValue_StyleValue = 0x1000,        // also handed to the agent's Style (a style idle slot key)
    eAnimValue_OwnedByHolder = 0x4000,     // deleted with the mixer contribution that holds it
    eAnimValue_NeedsRefresh = 0x8000,      // Refresh runs before a computed result is stored
    eAnimValue_Additive = 0x10000,         // results go to the additive part of the output
    eAnimValue_NotOwned = 0x20000,         // the animation that lists it does not own it
    eAnimValue_TransientTarget = 0x100000, // a property value aimed at the agent's transient set
    eAnimValue_KindMask = 0xFF000000u,     // value kind: the mixers route the value by it
};
inline constexpr int kAnimValueKindShift = 24;

// What SerializeInAnimation works on: the stream first; the animation's packed-key buffer follows,
// with the bytes already handed out of it (see animation/compressed/KeyBufferCarving.h).
struct AnimationValueSerializeContext
{
    MetaStream* mpStream = nullptr;
    uint8_t* mpKeyBuffer = nullptr;
    int64_t mKeyBufferSize = 0;
    int64_t mKeyBufferUsed = 0;
};

class AnimationValueInterfaceBase
{
public:
    AnimationValueInterfaceBase() = default;
    AnimationValueInterfaceBase(const AnimationValueInterfaceBase&) = default;
    AnimationValueInterfaceBase& operator=(const AnimationValueInterfaceBase&) = default;
    virtual ~AnimationValueInterfaceBase() = default;

    // A new heap copy, or null for the classes that are never cloned.
    virtual AnimationValueInterfaceBase* Clone() const { return nullptr; }
    virtual float GetFirstKeyTime() const { return 10000.0f; }
    virtual float GetLastKeyTime() const { return 0.0f; }
    virtual AnimationMixerBase* AsMixerBase() { return nullptr; }
    virtual MixerHierarchyNode* AsHierarchyNode() { return nullptr; }
    // Inserts mName unless the value is marked eAnimValue_SkipNameGather.
    virtual void AddValueNames(Set<Symbol>& names) const;
    // The description of the value type T.
    virtual MetaClassDescription* GetValueClassDescription() const = 0;
    // The whole object through its own class's serialise operation (or the member-wise default).
    // typeVersion is the stored version of the value's type, for the classes whose form changed.
    virtual int32_t SerializeInAnimation(AnimationValueSerializeContext& context, int32_t typeVersion);
    // Whether the stored form is a packed one that only a read builds (key streams or a pose blob
    // taken with the animation's shared key buffer): the animation writer leaves such values out.
    virtual bool HasPackedStoredForm() const { return false; }
    virtual void Refresh() {}
    // pOutput is the AnimatedValueOutput<T> of the value's type; pContribution is read, never
    // written.
    virtual void ComputeValue(void* pOutput, PlaybackController* pController, float time,
                              const float* pContribution) = 0;
    // The rate of change instead of the value; the base leaves the output as it was.
    virtual void ComputeDerivativeValue(void* pOutput, PlaybackController* pController, float time,
                                        const float* pContribution);
    // Takes a child value; values that take no children drop it.
    virtual void AddValue(PlaybackController* pController, std::unique_ptr<AnimationValueInterfaceBase> value,
                          const HandleBase& hAnimation, const float* pWeight);
    virtual bool RemoveValuesOfController(PlaybackController* /*pController*/) { return false; }
    virtual bool IsConstant() const { return false; }
    virtual bool IsEmpty() const { return false; }
    // Key times, tangent modes and values (copy-constructed T's) into whichever arrays are given;
    // answers the key count.
    virtual int32_t GetSampleValues(float* pTimes, int32_t* pModes, void* pValues) const;
    virtual MetaClassDescription* GetMetaClassDescription() const;
    virtual void* GetObjectPointer() { return this; }

    // Replaces the value kind (the top 8 bits of the flag word); the low 24 bits stay.
    void SetMixFlags(uint32_t kind)
    {
        mFlags.mFlags = (mFlags.mFlags & ~static_cast<uint32_t>(eAnimValue_KindMask)) | (kind << kAnimValueKindShift);
    }
    int32_t GetValueKind() const { return static_cast<int32_t>(mFlags.mFlags >> kAnimValueKindShift); }

    Symbol mName;
    Flags mFlags;
};

// Values are owned by whoever lists them (an animation, a mixer), never counted: Ptr holds them
// without a reference count.
inline void PtrModifyRefCount(AnimationValueInterfaceBase*, int) {}

constexpr const char* MetaTypeNameOf(MetaTypeTag<AnimationValueInterfaceBase>)
{
    return "AnimationValueInterfaceBase";
}
template <>
MetaClassDescription* GetMetaClassDescription<AnimationValueInterfaceBase>();
