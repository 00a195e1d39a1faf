#pragma once

// The animation resource ("anm"): a name, a length and the animated values that play it. A loaded
// file keeps all its values in one block (constructed in place, destroyed in place) and the packed
// key data of its compressed values in one key buffer; values added later live on the heap or, when
// marked eAnimValue_NotOwned, belong to someone else.

#include <array>
#include <cstdint>

#include "animation/AnimationValueInterfaceBase.h"
#include "containers/DCArray.h"
#include "core/object/Flags.h"
#include "core/object/Ptr.h"
#include "core/text/Symbol.h"
#include "meta/MetaFwd.h"
#include "meta/ToolProps.h"

class HandleObjectInfo;
class ResourceConcreteLocation;

inline constexpr int32_t kAnimationUnitWeightCount = 512;

constexpr std::array<float, kAnimationUnitWeightCount> MakeAnimationUnitWeights()
{
    std::array<float, kAnimationUnitWeightCount> weights{};
    for (float& weight : weights)
        weight = 1.0f;
    return weights;
}

class Animation
{
public:
    Animation() = default;
    // Takes over the source's values, value block, key buffer, name and length; the source keeps
    // no values. The other members keep their defaults.
    Animation(const Animation& other);
    Animation& operator=(const Animation&) = delete;
    virtual ~Animation();

    virtual MetaClassDescription* GetMetaClassDescription() const;

    // Per-element weights of 1 for callers whose every element contributes fully (constant, so
    // valid before any start-up row runs).
    static constexpr std::array<float, kAnimationUnitWeightCount> sUnitWeights = MakeAnimationUnitWeights();

    // Writes the animation module's property file ("module_animation.prop", an empty set: the
    // module has no keys of its own) into the location, merged into a stored one. False when nothing
    // could be written.
    static bool RegisterModuleProps(const Ptr<ResourceConcreteLocation>& location);

    // Disposes of every value by the ownership rules, frees the block and the key buffer, and sets
    // the length to 0.
    void ReleaseValues();
    // Removes the value (found by identity; nothing when absent), keeps the order of the others,
    // clears the caller's pointer and disposes of the value.
    void RemoveValue(Ptr<AnimationValueInterfaceBase>& value);
    // The first value named `name` whose value type is pType (any when null), whose kind is `kind`
    // (any when 0) and whose flags hold every bit of flagMask; null when none.
    AnimationValueInterfaceBase* FindValue(const Symbol& name, MetaClassDescription* pType, int32_t kind,
                                           int32_t flagMask) const;
    // Refreshes values marked eAnimValue_NeedsRefresh on the way.
    bool HasAdditiveValues();
    bool IsConstant() const;
    bool IsEmpty() const;
    bool HasValueOfKind(int32_t kind) const;
    bool HasValueWithFlags(int32_t mask) const;
    HandleObjectInfo* GetHandleObjectInfo() const { return mpHandleObjectInfo; }
    void SetHandleObjectInfo(HandleObjectInfo* pRecord) { mpHandleObjectInfo = pRecord; }

    // Releases what the animation holds and copies the source's members; each value that can be
    // cloned is cloned onto the heap (the copy has no block and no key buffer).
    void CopyFrom(const Animation& source);

    // Takes ownership of the block that a load built the values in (aligned to 32, freed with
    // FreeAnimationStorage) and of the key buffer.
    void AdoptStorage(uint8_t* pValueBlock, int64_t blockSize, uint8_t* pKeyBuffer);
    const uint8_t* GetValueBlock() const { return mpValueBlock; }
    int64_t GetValueBlockSize() const { return mValueBlockSize; }
    uint8_t* GetKeyBuffer() const { return mpKeyBuffer; }

    int32_t mVersion = 0;
    Flags mFlags;
    Symbol mName;
    float mLength = 0.0f;
    float mAdditiveMask = 0.0f;
    DCArray<Ptr<AnimationValueInterfaceBase>> mValues;
    ToolProps mToolProps;

private:
    bool LiesInBlock(const AnimationValueInterfaceBase* value) const;
    void Dispose(AnimationValueInterfaceBase* value) const;

    uint8_t* mpValueBlock = nullptr;
    int64_t mValueBlockSize = 0;
    uint8_t* mpKeyBuffer = nullptr;
    HandleObjectInfo* mpHandleObjectInfo = nullptr; // not counted
};

// Storage of value blocks and key buffers: 32-byte aligned; null when the size is not positive or
// the memory is not there.
uint8_t* AllocateAnimationStorage(int64_t bytes);
void FreeAnimationStorage(uint8_t* pStorage);

constexpr const char* MetaTypeNameOf(MetaTypeTag<Animation>)
{
    return "Animation";
}
template <>
MetaClassDescription* GetMetaClassDescription<Animation>();
