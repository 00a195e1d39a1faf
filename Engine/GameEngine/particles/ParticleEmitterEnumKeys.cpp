#include "particles/ParticleEmitterEnumKeys.h"

#include <cstring>

#include "meta/MetaClassDescription.h"
#include "properties/PropertySet.h"

MetaClassDescription* GetParticleEmitterEnumDescription(const ParticleEmitterEnumType& type)
{
    return FindMetaClassDescription(Symbol(type.mpTypeName));
}

void SetParticleEmitterEnumKey(PropertySet& props, const Symbol& key, const ParticleEmitterEnumType& type,
                               int32_t value)
{
    MetaClassDescription* description = GetParticleEmitterEnumDescription(type);
    if (description == nullptr || description->mClassSize != static_cast<int32_t>(sizeof(int32_t)))
        return;
    props.SetKeyValueIfAbsent(key, &value, description, true);
}

int32_t ReadParticleEmitterEnumValue(const void* pWrapper)
{
    int32_t value = 0;
    if (pWrapper != nullptr)
        std::memcpy(&value, pWrapper, sizeof(value));
    return value;
}
