#pragma once

// The key callbacks of the light environment's modules (environment lights, light probes,
// environments): a member function of the module object, which is also the delegate's owner, as a
// method delegate of the optimised kind. It runs only with a value of its own type: game data may
// store any type under a key, and a value of another type read as the member function's argument
// would be a read of the wrong bytes (a colour out of a bool, handles out of an int). Such a value
// is ignored, and the field keeps what it held.

#include "core/object/FunctionBase.h"

template <class C, class Arg>
class LightEnvKeyDelegate final : public MethodImpl<C, Arg>
{
public:
    using typename MethodImpl<C, Arg>::Method;

    LightEnvKeyDelegate(C* pObject, Method pMethod) noexcept : MethodImpl<C, Arg>(pObject, pMethod) {}

    void* GetObject() const override { return const_cast<void*>(static_cast<const void*>(this->mpObject)); }

    void Call(const void* pArg, MetaClassDescription* pArgDescription) override
    {
        if (pArgDescription != nullptr && pArgDescription != DelegateArgument<Arg>::Description())
            return;
        this->Run(pArg);
    }

    // The same size as the optimised kind, from the same pool.
    POOLED_ALLOCATION("MethodOptimizedImpl")
};

// The delegate for a member function of the object; null when the pool is exhausted.
template <class C, class Arg>
FunctionBase* NewLightEnvKeyDelegate(std::type_identity_t<C>* pObject, void (C::*pMethod)(Arg))
{
    return new LightEnvKeyDelegate<C, Arg>(pObject, pMethod);
}
