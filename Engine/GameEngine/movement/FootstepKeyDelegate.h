#pragma once

// The key callback of a footstep module: a member function of the module called with the key's
// value. A key holding a value of another type than the callback takes (a designer's typo, a bad
// file) calls it with the key's default instead, so the module never reads one type as another.

#include <cstddef>
#include <type_traits>

#include "core/memory/PooledAllocation.h"
#include "core/object/FunctionBase.h"
#include "core/text/Symbol.h"
#include "meta/MetaClassDescription.h"
#include "properties/PropertySet.h"

template <class C, class Arg>
class FootstepKeyDelegate final : public FunctionBase
{
public:
    using Value = std::remove_cvref_t<Arg>;
    using Method = void (C::*)(Arg);
    using Default = Value (*)();

    FootstepKeyDelegate(C* pObject, Method pMethod, Default pDefault) noexcept
        : mpObject(pObject), mpMethod(pMethod), mpDefault(pDefault)
    {
    }

    bool Equals(const FunctionBase* pOther) const override
    {
        const auto* other = dynamic_cast<const FootstepKeyDelegate*>(pOther);
        return other != nullptr && other->mpObject == mpObject && other->mpMethod == mpMethod;
    }
    void* GetObject() const override { return mpObject; }
    MetaClassDescription* GetArgumentDescription() const override { return ::GetMetaClassDescription<Value>(); }
    void Call(const void* pArg) override { Run(pArg); }
    void Call(const void* pArg, MetaClassDescription* pArgDescription) override
    {
        const bool sameType = pArgDescription == nullptr || pArgDescription == ::GetMetaClassDescription<Value>();
        Run(sameType ? pArg : nullptr);
    }

    POOLED_ALLOCATION("FootstepKeyDelegate")

private:
    void Run(const void* pArg) const
    {
        Value copy = pArg != nullptr ? *static_cast<const Value*>(pArg) : mpDefault();
        (mpObject->*mpMethod)(copy);
    }

    C* mpObject;
    Method mpMethod;
    Default mpDefault;
};

template <class M>
struct FootstepMethodTraits;
template <class C, class A>
struct FootstepMethodTraits<void (C::*)(A)>
{
    using Class = C;
    using Arg = A;
};

// One key of a footstep module: its callback (Method, called with Default() for a value of another
// type) and its default written into the module's set.
template <class C>
struct FootstepKeyRow
{
    const Symbol& mKey;
    FunctionBase* (*mpMakeDelegate)(C* pObject);
    void (*mpWriteDefault)(PropertySet& props, const Symbol& key);
};

template <auto Method, auto Default>
FunctionBase* NewFootstepKeyDelegate(typename FootstepMethodTraits<decltype(Method)>::Class* pObject)
{
    using Traits = FootstepMethodTraits<decltype(Method)>;
    return new FootstepKeyDelegate<typename Traits::Class, typename Traits::Arg>(pObject, Method, Default);
}

template <auto Default>
void WriteFootstepKeyDefault(PropertySet& props, const Symbol& key)
{
    props.SetKeyValue(key, Default());
}

template <auto Method, auto Default>
constexpr FootstepKeyRow<typename FootstepMethodTraits<decltype(Method)>::Class> MakeFootstepKeyRow(const Symbol& key)
{
    return {key, &NewFootstepKeyDelegate<Method, Default>, &WriteFootstepKeyDefault<Default>};
}

// Attaches the rows' callbacks in row order.
template <class C, size_t N>
void AddFootstepKeyCallbacks(C* pObject, PropertySet& props, const FootstepKeyRow<C> (&rows)[N])
{
    for (const FootstepKeyRow<C>& row : rows)
        if (FunctionBase* delegate = row.mpMakeDelegate(pObject))
            if (!props.AddKeyCallback(row.mKey, delegate))
                delete delegate;
}
