#pragma once

// Computed values: the self-contained result record that an animated value computes into and that
// the caller then applies to a target value. Only the handle values exist so far (the mixers and
// the other value types come with the animation code, which builds on these same classes).

#include "core/math/Transform.h"
#include "core/memory/ObjectPool.h"

#include <cmath>
#include <cstring>
#include <new>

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

// What an animated value or a mixer computes for a value type T.
template <class T>
struct ComputedValue
{
    T mValue{};
    T mAdditiveValue{};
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

// Value-type policy of a computed value: how it is applied. Handles take the value whatever the
// weight; the other value types specialise this with their blends.
template <class T>
struct ComputedValueApply
{
    static void Apply(T& target, const ComputedValue<T>& computed, float /*weight*/) { target = computed.mValue; }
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
