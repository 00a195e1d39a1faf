#pragma once

// Delegates: small pool objects that bind a call target behind one virtual interface, so that
// engine objects can notify each other through callback rings (core/object/Callbacks.h).
//
// Every delegate takes one argument (or none, for Arg = void). Callers hand it over as a pointer to
// the value; the delegate copies the value and calls its target with the copy, so the target never
// holds on to the caller's storage. A null argument pointer calls the target with a default value.
//
// Kinds:
// - FunctionImpl<Arg>: a free function.
// - MethodOptimizedImpl<C, Arg>: a member function of C on a target object that is also the
//   delegate's owner.
// - MethodComplexImpl<C, Arg>: the same with a separate owner object, the object the delegate is
//   removed with (Callbacks::RemoveCallbacksOfObject).
// Script functions are a further kind that the script host adds on this interface: it acts only on
// the ring entry Call(arg, description), converting the argument through its description.
//
// Delegates come from the object pools (class operator new answers null when the pool is
// exhausted, and the new-expression then yields null) and are owned by the ring they are added to.

#include "core/memory/PooledAllocation.h"
#include "meta/MetaFwd.h"

#include <cstddef>
#include <type_traits>
#include <utility>

class FunctionBase
{
public:
    FunctionBase() noexcept = default;
    FunctionBase(const FunctionBase&) = delete;
    FunctionBase& operator=(const FunctionBase&) = delete;
    virtual ~FunctionBase() = default;

    // True when `pOther` has the same kind and signature and calls the same target.
    virtual bool Equals(const FunctionBase* pOther) const = 0;

    // The object the delegate belongs to; null for free functions and script functions.
    virtual void* GetObject() const { return nullptr; }

    // The type description of the argument type (null when there is none).
    virtual MetaClassDescription* GetArgumentDescription() const { return nullptr; }

    // Direct entry: calls the target with the value at `pArg`. Kinds that need the argument's
    // description to convert it (script functions) do nothing here.
    virtual void Call(const void* pArg) { (void)pArg; }

    // Ring entry, used by Callbacks::Call: the value at `pArg` and its type description.
    virtual void Call(const void* pArg, MetaClassDescription* pArgDescription) = 0;

    // Next delegate of the ring this one belongs to; null while it belongs to none.
    FunctionBase* mpNext = nullptr;
};

// Reads a delegate's argument and calls the target with a copy of it.
template <class Arg>
struct DelegateArgument
{
    using Value = std::remove_cvref_t<Arg>;

    template <class Target>
    static void Invoke(const void* pArg, Target&& target)
    {
        if (pArg)
        {
            Value copy(*static_cast<const Value*>(pArg));
            target(std::forward<Arg>(copy));
        }
        else if constexpr (std::is_default_constructible_v<Value>)
        {
            Value copy{};
            target(std::forward<Arg>(copy));
        }
    }

    static MetaClassDescription* Description() { return ::GetMetaClassDescription<Value>(); }
};

template <>
struct DelegateArgument<void>
{
    template <class Target>
    static void Invoke(const void*, Target&& target)
    {
        target();
    }

    static MetaClassDescription* Description() { return nullptr; }
};

// Signature helper: void(Arg), or void() for Arg = void.
template <class Arg>
struct DelegateSignature
{
    using Function = void (*)(Arg);
    template <class C>
    using Method = void (C::*)(Arg);
};

template <>
struct DelegateSignature<void>
{
    using Function = void (*)();
    template <class C>
    using Method = void (C::*)();
};

template <class Arg>
class FunctionImpl final : public FunctionBase
{
public:
    using Function = typename DelegateSignature<Arg>::Function;

    explicit FunctionImpl(Function pFunction) noexcept : mpFunction(pFunction) {}

    bool Equals(const FunctionBase* pOther) const override
    {
        const FunctionImpl* other = dynamic_cast<const FunctionImpl*>(pOther);
        return other && other->mpFunction == mpFunction;
    }

    MetaClassDescription* GetArgumentDescription() const override { return DelegateArgument<Arg>::Description(); }

    void Call(const void* pArg) override { Run(pArg); }
    void Call(const void* pArg, MetaClassDescription*) override { Run(pArg); }

    void Run(const void* pArg) const
    {
        if (!mpFunction)
            return;
        Function function = mpFunction;
        DelegateArgument<Arg>::Invoke(
            pArg, [function](auto&&... value) { function(std::forward<decltype(value)>(value)...); });
    }

    POOLED_ALLOCATION("FunctionImpl")

    Function mpFunction;
};

template <class Arg>
FunctionImpl(void (*)(Arg)) -> FunctionImpl<Arg>;
FunctionImpl(void (*)())->FunctionImpl<void>;

// Member-function delegates of one signature, whatever their class; two of them are equal when
// they call the same member function on the same object.
template <class Arg>
class MethodImplBase : public FunctionBase
{
public:
    MetaClassDescription* GetArgumentDescription() const override { return DelegateArgument<Arg>::Description(); }
};

// The target object and member function shared by both member-function kinds.
template <class C, class Arg>
class MethodImpl : public MethodImplBase<Arg>
{
public:
    using Method = typename DelegateSignature<Arg>::template Method<C>;

    MethodImpl(C* pObject, Method pMethod) noexcept : mpObject(pObject), mpMethod(pMethod) {}

    bool Equals(const FunctionBase* pOther) const override
    {
        const MethodImpl* other = dynamic_cast<const MethodImpl*>(pOther);
        return other && other->mpObject == mpObject && other->mpMethod == mpMethod;
    }

    void Call(const void* pArg) override { Run(pArg); }
    void Call(const void* pArg, MetaClassDescription*) override { Run(pArg); }

    void Run(const void* pArg) const
    {
        if (!mpObject || !mpMethod)
            return;
        C* object = mpObject;
        Method method = mpMethod;
        DelegateArgument<Arg>::Invoke(
            pArg, [object, method](auto&&... value) { (object->*method)(std::forward<decltype(value)>(value)...); });
    }

    C* mpObject;
    Method mpMethod;
};

// Member function on an object that is its own owner.
template <class C, class Arg>
class MethodOptimizedImpl final : public MethodImpl<C, Arg>
{
public:
    using typename MethodImpl<C, Arg>::Method;

    MethodOptimizedImpl(C* pObject, Method pMethod) noexcept : MethodImpl<C, Arg>(pObject, pMethod) {}

    void* GetObject() const override { return const_cast<void*>(static_cast<const void*>(this->mpObject)); }

    POOLED_ALLOCATION("MethodOptimizedImpl")
};

// Member function on a target object, owned by another object.
template <class C, class Arg>
class MethodComplexImpl final : public MethodImpl<C, Arg>
{
public:
    using typename MethodImpl<C, Arg>::Method;

    MethodComplexImpl(C* pObject, Method pMethod, void* pOwner) noexcept
        : MethodImpl<C, Arg>(pObject, pMethod), mpOwner(pOwner)
    {
    }

    void* GetObject() const override { return mpOwner; }

    POOLED_ALLOCATION("MethodComplexImpl")

    void* mpOwner;
};

// Makes the member-function delegate of the fitting kind: MethodOptimizedImpl when the owner is
// the target object itself (or none is given), MethodComplexImpl otherwise. Null when the pool is
// exhausted.
template <class C, class Arg>
MethodImplBase<Arg>* NewMethodDelegate(std::type_identity_t<C>* pObject, void (C::*pMethod)(Arg),
                                       void* pOwner = nullptr)
{
    if (!pOwner || pOwner == static_cast<void*>(pObject))
        return new MethodOptimizedImpl<C, Arg>(pObject, pMethod);
    return new MethodComplexImpl<C, Arg>(pObject, pMethod, pOwner);
}

template <class C>
MethodImplBase<void>* NewMethodDelegate(std::type_identity_t<C>* pObject, void (C::*pMethod)(), void* pOwner = nullptr)
{
    if (!pOwner || pOwner == static_cast<void*>(pObject))
        return new MethodOptimizedImpl<C, void>(pObject, pMethod);
    return new MethodComplexImpl<C, void>(pObject, pMethod, pOwner);
}
