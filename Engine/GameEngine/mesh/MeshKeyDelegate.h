#pragma once

// The key callbacks of the mesh render object: a member function of the object (or of its render
// object interface part, owned by the object) as a method delegate. It runs only with a value of
// its own type: game data may store any type under a key, and a value of another type read as the
// member function's argument would be a read of the wrong bytes (a colour out of a bool, handles out
// of an int). Such a value is ignored, and the field keeps what it held.
//
// The optimised kind serves a member function of the object itself; the complex kind a member
// function of another part (the interface's visibility and render layer), with the mesh as owner,
// so that removing the mesh's callbacks removes these too. Both compare equal to any member
// delegate of the same signature that calls the same member function on the same object.

#include "core/object/FunctionBase.h"

// The argument check shared by both kinds: a described value of another type is not this
// delegate's to read.
template <class Arg>
inline bool MeshKeyDelegateAccepts(MetaClassDescription* pArgDescription)
{
    // Looked up once: every key change compares with a loaded pointer instead of calling the
    // description's getter.
    static MetaClassDescription* const sDescription = DelegateArgument<Arg>::Description();
    return pArgDescription == nullptr || pArgDescription == sDescription;
}

template <class C, class Arg>
class MeshKeyDelegate final : public MethodImpl<C, Arg>
{
public:
    using typename MethodImpl<C, Arg>::Method;

    MeshKeyDelegate(C* pObject, Method pMethod) noexcept : MethodImpl<C, Arg>(pObject, pMethod) {}

    void* GetObject() const override { return const_cast<void*>(static_cast<const void*>(this->mpObject)); }

    void Call(const void* pArg, MetaClassDescription* pArgDescription) override
    {
        if (MeshKeyDelegateAccepts<Arg>(pArgDescription))
            this->Run(pArg);
    }

    // The same size as the optimised kind, from the same pool.
    POOLED_ALLOCATION("MethodOptimizedImpl")
};

template <class C, class Arg>
class MeshComplexKeyDelegate final : public MethodImpl<C, Arg>
{
public:
    using typename MethodImpl<C, Arg>::Method;

    MeshComplexKeyDelegate(C* pObject, Method pMethod, void* pOwner) noexcept
        : MethodImpl<C, Arg>(pObject, pMethod), mpOwner(pOwner)
    {
    }

    void* GetObject() const override { return mpOwner; }

    void Call(const void* pArg, MetaClassDescription* pArgDescription) override
    {
        if (MeshKeyDelegateAccepts<Arg>(pArgDescription))
            this->Run(pArg);
    }

    POOLED_ALLOCATION("MethodComplexImpl")

    void* mpOwner;
};

// The delegate for a member function of `pObject`: the optimised kind when the owner is the object
// itself (or none is given), the complex kind otherwise. Null when the pool is exhausted.
template <class C, class Arg>
FunctionBase* NewMeshKeyDelegate(std::type_identity_t<C>* pObject, void (C::*pMethod)(Arg), void* pOwner = nullptr)
{
    if (pOwner == nullptr || pOwner == static_cast<void*>(pObject))
        return new MeshKeyDelegate<C, Arg>(pObject, pMethod);
    return new MeshComplexKeyDelegate<C, Arg>(pObject, pMethod, pOwner);
}
