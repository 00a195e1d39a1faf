#pragma once

// Computed values: the self-contained result record that an animated value computes into and that
// the caller then applies to a target value. A value type decides two things here: what a fresh
// record holds (ComputedValueDefaults: empty values, and the additive identity where adding nothing
// is not "all zero") and how a computed value is applied to a target with a weight
// (ComputedValueApply). Core value types are covered in this file; value types of higher layers add
// their rules beside the mixers (animation/ComputedValueTypes.h).

#include "core/math/Color.h"
#include "core/math/Quaternion.h"
#include "core/math/Transform.h"
#include "core/math/Vector2.h"
#include "core/math/Vector3.h"
#include "core/math/Vector4.h"
#include "core/memory/ObjectPool.h"
#include "meta/MetaClassDescription.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <new>
#include <type_traits>

// The polymorphic face of a computed value; the caller never names the value type.
class ComputedValueBase
{
public:
    virtual ~ComputedValueBase() = default;
    // The record a ComputeValue fills (the ComputedValue<T> part).
    virtual void* GetComputedValue() = 0;
    // The computed value itself (mValue).
    virtual void* GetValue() = 0;
    // How much the value counts: 1 when something contributed, else 0.
    virtual float GetContribution() = 0;
    // Blends the target (a T) toward the value with the weight.
    virtual void ApplyTo(void* target, float weight) = 0;
};

// What a fresh computed value holds: the empty value, and the value that adds nothing.
template <class T>
struct ComputedValueDefaults
{
    static T Value() { return T{}; }
    static T Additive() { return T{}; }
};

template <>
struct ComputedValueDefaults<Quaternion>
{
    static Quaternion Value() { return Quaternion(0.0f, 0.0f, 0.0f, 0.0f); }
    static Quaternion Additive() { return Quaternion(); }
};

template <>
struct ComputedValueDefaults<Color>
{
    static Color Value() { return Color(0.0f, 0.0f, 0.0f, 0.0f); }
    static Color Additive() { return Color(0.0f, 0.0f, 0.0f, 1.0f); }
};

template <>
struct ComputedValueDefaults<Transform>
{
    static Transform Value() { return Transform(Quaternion(0.0f, 0.0f, 0.0f, 0.0f), Vector3()); }
    static Transform Additive() { return Transform(); }
};

// What an animated value or a mixer computes for a value type T.
template <class T>
struct ComputedValue
{
    ComputedValue() = default;
    // A record holding a value with a contribution; the additive part is the one that adds
    // nothing and the additive mix is whole.
    ComputedValue(const T& value, float contribution) : mValue(value), mContribution(contribution) {}

    T mValue = ComputedValueDefaults<T>::Value();
    T mAdditiveValue = ComputedValueDefaults<T>::Additive();
    float mContribution = 0.0f;
    float mAdditiveMix = 1.0f;
};

// Transforms carry separate weights for their translation and their rotation, so that children may
// drive the two with different strengths.
template <>
struct ComputedValue<Transform>
{
    Transform mValue{Quaternion(0, 0, 0, 0), Vector3()};
    Transform mAdditiveValue{};
    float mTransContribution = 0.0f;
    float mRotContribution = 0.0f;
    float mAdditiveMix = 1.0f;
};

// The weight a leaf value gives its result (both weights of a transform).
template <class T>
void SetComputedContribution(ComputedValue<T>& output, float contribution)
{
    output.mContribution = contribution;
}
inline void SetComputedContribution(ComputedValue<Transform>& output, float contribution)
{
    output.mTransContribution = contribution;
    output.mRotContribution = contribution;
}

// How much a computed value counts: 1 when something contributed (not 0, not NaN), else 0; for a
// transform the larger of its two weights (the rotation's when they do not compare).
template <class T>
float ComputedContributionOf(const ComputedValue<T>& computed)
{
    const float c = computed.mContribution;
    return (c != 0.0f && !std::isnan(c)) ? 1.0f : 0.0f;
}
inline float ComputedContributionOf(const ComputedValue<Transform>& computed)
{
    return computed.mTransContribution > computed.mRotContribution ? computed.mTransContribution
                                                                   : computed.mRotContribution;
}

// Value-type policy of a computed value: how it is applied with w = weight x contribution. Types
// without a blend of their own (handles, texts, symbols) take the value when w is at least one
// half; handles take it whatever the weight (they specialise this in their own support).
template <class T>
struct ComputedValueApply
{
    static void Apply(T& target, const ComputedValue<T>& computed, float weight)
    {
        if (weight * computed.mContribution >= 0.5f)
            target = computed.mValue;
    }
};

// Floats and vectors of floats move toward the value by w, component by component.
template <class T>
struct ComputedValueLerpApply
{
    static void Apply(T& target, const ComputedValue<T>& computed, float weight)
    {
        const float w = weight * computed.mContribution;
        float* out = reinterpret_cast<float*>(&target);
        const float* value = reinterpret_cast<const float*>(&computed.mValue);
        for (size_t i = 0; i < sizeof(T) / sizeof(float); ++i)
            out[i] += w * (value[i] - out[i]);
    }
};

template <>
struct ComputedValueApply<float> : ComputedValueLerpApply<float>
{
};
template <>
struct ComputedValueApply<Vector2> : ComputedValueLerpApply<Vector2>
{
};
template <>
struct ComputedValueApply<Vector3> : ComputedValueLerpApply<Vector3>
{
};
template <>
struct ComputedValueApply<Vector4> : ComputedValueLerpApply<Vector4>
{
};
template <>
struct ComputedValueApply<Color> : ComputedValueLerpApply<Color>
{
};

// Integers move by the truncated share of the difference, taken in wrapping 32-bit arithmetic.
template <>
struct ComputedValueApply<int32_t>
{
    static void Apply(int32_t& target, const ComputedValue<int32_t>& computed, float weight)
    {
        const float w = weight * computed.mContribution;
        const int32_t difference =
            static_cast<int32_t>(static_cast<uint32_t>(computed.mValue) - static_cast<uint32_t>(target));
        const float step = std::trunc(w * static_cast<float>(difference));
        // A step outside the 32-bit range (w far above 1) saturates instead of being undefined.
        const int32_t add = step >= 2147483648.0f    ? INT32_MAX
                            : step <= -2147483648.0f ? INT32_MIN
                                                     : static_cast<int32_t>(step);
        target = static_cast<int32_t>(static_cast<uint32_t>(target) + static_cast<uint32_t>(add));
    }
};

template <>
struct ComputedValueApply<Quaternion>
{
    static void Apply(Quaternion& target, const ComputedValue<Quaternion>& computed, float weight)
    {
        const Quaternion from = target;
        Slerp(target, from, computed.mValue, weight * computed.mContribution);
    }
};

// The translation moves linearly by its own weight and the rotation turns by its own.
template <>
struct ComputedValueApply<Transform>
{
    static void Apply(Transform& target, const ComputedValue<Transform>& computed, float weight)
    {
        target.mTrans =
            target.mTrans + (computed.mValue.mTrans - target.mTrans) * (weight * computed.mTransContribution);
        const Quaternion from = target.mRot;
        Slerp(target.mRot, from, computed.mValue.mRot, weight * computed.mRotContribution);
    }
};

template <class T>
class ComputedValueDerived final : public ComputedValueBase, public ComputedValue<T>
{
public:
    ComputedValueDerived() = default;

    void* GetComputedValue() override { return static_cast<ComputedValue<T>*>(this); }
    void* GetValue() override { return &this->mValue; }
    float GetContribution() override { return ComputedContributionOf(*this); }
    void ApplyTo(void* target, float weight) override
    {
        if (target != nullptr)
            ComputedValueApply<T>::Apply(*static_cast<T*>(target), *this, weight);
    }

    // Builds a value in the caller's buffer when it is large enough (the owner then runs only the
    // destructor), else in a block of the size-class pool (the owner deletes it); null when the
    // pool gives nothing.
    static ComputedValueDerived* Create(void* buffer, int32_t bufferSize)
    {
        void* block = buffer;
        if (block == nullptr || bufferSize < static_cast<int32_t>(sizeof(ComputedValueDerived)))
        {
            ObjectPool* pool = GetPoolForSize<sizeof(ComputedValueDerived)>();
            block = pool != nullptr ? pool->Allocate(sizeof(ComputedValueDerived), "ComputedValueDerived") : nullptr;
            if (block == nullptr)
                return nullptr;
        }
        std::memset(block, 0, sizeof(ComputedValueDerived));
        return new (block) ComputedValueDerived();
    }

    // Gives a raw block (no object in it) back to its pool.
    static void Delete(void* block)
    {
        if (block != nullptr)
            GetPoolForSize<sizeof(ComputedValueDerived)>()->Free(block);
    }

    // The deleting destructor returns pool-made values to their pool.
    static void operator delete(void* block) { Delete(block); }
};

// The argument record of MetaOperation_CreateComputedValue.
struct CreateComputedValueParams
{
    ComputedValueBase* mpResult = nullptr;
    const void* mpInitialValue = nullptr;
    void* mpBuffer = nullptr;
    int32_t mBufferSize = 0;
};

// The CreateComputedValue operation of T: a fresh computed value in the caller's buffer when it
// fits, else from the pool, holding the initial value when one is given. Without an argument
// record nothing is made.
template <class T>
int32_t MetaOperation_CreateComputedValue(void*, MetaClassDescription*, MetaMemberDescription*, void* pUserData)
{
    auto* request = static_cast<CreateComputedValueParams*>(pUserData);
    if (request == nullptr)
        return eMetaOp_Fail;
    auto* value = ComputedValueDerived<T>::Create(request->mpBuffer, request->mBufferSize);
    if (value != nullptr && request->mpInitialValue != nullptr)
        value->mValue = *static_cast<const T*>(request->mpInitialValue);
    request->mpResult = value;
    return eMetaOp_Succeed;
}

// Attaches CreateComputedValue to T's description, unless it has one already (the first registration of
// an operation wins).
template <class T>
void RegisterCreateComputedValueOp()
{
    static MetaOperationDescription sRecord;
    MetaClassDescription* description = GetMetaClassDescription<T>();
    if (description == nullptr || description->GetOperation(eMetaOpId_CreateComputedValue) != nullptr)
        return;
    sRecord = {eMetaOpId_CreateComputedValue, &MetaOperation_CreateComputedValue<T>, nullptr};
    description->AddOperation(&sRecord);
}
