#pragma once

// The enum-typed keys of the affector and effect group modules ("Affector - Type", "Enable Type",
// "Emitters - Trigger Enable"), handled through their 32-bit value. The enum wrappers are named by
// declaration only: the particle layer's own enums carry the names of other wrappers, so the
// wrapper definitions cannot join its sources. Every wrapper holds just its 32-bit value, which a
// key's value therefore starts with.

#include <cstdint>

#include "core/object/FunctionBase.h"
#include "core/text/Symbol.h"
#include "meta/MetaFwd.h"

class PropertySet;
struct EnumParticleAffectorType;
struct EnumEmittersEnableType;
struct EnumEmitterTriggerEnable;

template <>
MetaClassDescription* GetMetaClassDescription<EnumParticleAffectorType>();
template <>
MetaClassDescription* GetMetaClassDescription<EnumEmittersEnableType>();
template <>
MetaClassDescription* GetMetaClassDescription<EnumEmitterTriggerEnable>();

// A key callback that hands a member function the 32-bit value of a value of one enum type; a
// value of any other type is ignored (reading it as the enum would read the wrong bytes).
template <class C>
class ParticleEnumKeyDelegate final : public MethodImpl<C, int32_t>
{
public:
    using typename MethodImpl<C, int32_t>::Method;

    ParticleEnumKeyDelegate(C* pObject, Method pMethod, MetaClassDescription* pType) noexcept
        : MethodImpl<C, int32_t>(pObject, pMethod), mpType(pType)
    {
    }

    void* GetObject() const override { return const_cast<void*>(static_cast<const void*>(this->mpObject)); }
    MetaClassDescription* GetArgumentDescription() const override { return mpType; }
    void Call(const void* pArg) override { this->Run(pArg); }
    void Call(const void* pArg, MetaClassDescription* pArgDescription) override
    {
        if (pArgDescription != nullptr && pArgDescription != mpType)
            return;
        this->Run(pArg);
    }

    POOLED_ALLOCATION("MethodOptimizedImpl")

    MetaClassDescription* mpType;
};

// The key's value (through parents) when it has the enum type, else the fallback.
int32_t ReadParticleEnumKey(PropertySet& props, const Symbol& key, MetaClassDescription* pType, int32_t fallback);
// Stores a value of the enum type under the key.
void WriteParticleEnumKey(PropertySet& props, const Symbol& key, MetaClassDescription* pType, int32_t value);
// Whether the key (through parents) holds a value of that type.
bool HasParticleKeyOfType(PropertySet& props, const Symbol& key, MetaClassDescription* pType);
