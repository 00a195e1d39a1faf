#pragma once

// The mixer of resource handles: a handle cannot be interpolated, so within a priority group the
// last counted entry's handle stands, and across groups the highest priority that counts wins,
// whatever the coverages; the contribution is the largest group coverage (their sum when
// normalised). Handles have no additive form. Every typed mixer AnimationMixer<Handle<T>> is a thin
// shell over one blend of untyped handles: Handle<T> adds nothing to HandleBase, so the computed
// values of all handle types share one layout.

#include <cstddef>
#include <new>

#include "animation/AnimatedValueDescriber.h"
#include "animation/AnimationMixer.h"
#include "animation/MixerTypeRules.h"
#include "animation/MixerValueTypes.h"
#include "meta/MetaDescriptionTables.h"
#include "resources/Handle.h"
#include "resources/HandleTypeSupport.h"

// Discrete, and the higher group always replaces the lower.
template <>
struct MixerTypeRules<HandleBase> : DiscreteMixerRules<HandleBase, MixerTypeRules<HandleBase>>
{
    static void Mix(HandleBase& acc, const HandleBase& group, float) { acc = group; }
};

// The blend of any handle mixer; pOutput is a ComputedValue<Handle<T>> of any T.
void BlendHandleMixer(AnimationMixerBase& mixer, void* pOutput, const float* pContribution);

template <class T>
class AnimationMixer<Handle<T>> final : public AnimationMixerBase
{
    static_assert(sizeof(Handle<T>) == sizeof(HandleBase), "a typed handle is an untyped handle");
    static_assert(sizeof(ComputedValue<Handle<T>>) == sizeof(ComputedValue<HandleBase>) &&
                      offsetof(ComputedValue<Handle<T>>, mContribution) ==
                          offsetof(ComputedValue<HandleBase>, mContribution),
                  "every handle's computed value has one layout");

public:
    using ValueType = Handle<T>;

    AnimationMixer() = default;
    AnimationMixer(const AnimationMixer& other) = default;

    MetaClassDescription* GetValueClassDescription() const override { return ::GetMetaClassDescription<Handle<T>>(); }
    MetaClassDescription* GetMetaClassDescription() const override
    {
        return ::GetMetaClassDescription<AnimationMixer<Handle<T>>>();
    }
    void ComputeValue(void* pOutput, PlaybackController*, float, const float* pContribution) override
    {
        BlendHandleMixer(*this, pOutput, pContribution);
    }

    // The typed entry.
    void Compute(ComputedValue<Handle<T>>& output, float contribution = 1.0f)
    {
        ComputeValue(&output, nullptr, 0.0f, &contribution);
    }
};

template <class T>
struct MetaTypeDescriber<AnimationMixer<Handle<T>>>
{
    static void Describe(MetaClassDescription* d)
    {
        using C = AnimationMixer<Handle<T>>;
        using namespace AnimatedValueDescriberDetail;
        DescribeValueBaseOnly<C>(d, &ValueObjectFunctions<C, C>::kTable);
    }
};

// Operation 7 of Handle<T>: a new mixer for mode 0, none otherwise.
template <class T>
int32_t CreateHandleMixerOperation(void*, MetaClassDescription*, MetaMemberDescription*, void* pUserData)
{
    auto* request = static_cast<CreateAnimMixerParams*>(pUserData);
    if (request != nullptr)
        request->mpResult = request->mMode == 0 ? new AnimationMixer<Handle<T>>() : nullptr;
    return 1;
}

// Adds operation 7 to Handle<T> (an operation already there stays), for a mixed resource type whose
// owner describes its handle beside itself, from the owner's handle-types row.
template <class T>
void RegisterCreateAnimMixerOp()
{
    static MetaOperationDescription sRecord[1];
    const MetaOperationRow rows[1] = {{&GetMetaClassDescription<Handle<T>>, &CreateHandleMixerOperation<T>}};
    RegisterOperationRows(eMetaOpId_CreateAnimMixer, sRecord, rows);
}

// Walks the mixed resource types in the engine's order: describes each type and its handle, and
// adds operation 7 to the handle (an operation already there stays). Types not built yet are left
// to their owners. Running it again adds nothing.
void RegisterHandleTypeMetaOps();
// Hands the walk to the master registration with the handle types (stage 4, position 1).
void ContributeHandleMixerMetaTypes();
