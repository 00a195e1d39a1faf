#include "particles/ParticleAffectorEnumKeys.h"

#include <cstring>

#include "properties/PropertySet.h"

int32_t ReadParticleEnumKey(PropertySet& props, const Symbol& key, MetaClassDescription* pType, int32_t fallback)
{
    if (pType == nullptr || !HasParticleKeyOfType(props, key, pType))
        return fallback;
    const void* value = props.GetKeyValuePtr(key, true);
    if (value == nullptr)
        return fallback;
    int32_t out = 0;
    std::memcpy(&out, value, sizeof(out));
    return out;
}

void WriteParticleEnumKey(PropertySet& props, const Symbol& key, MetaClassDescription* pType, int32_t value)
{
    if (pType != nullptr)
        props.SetKeyValueIfAbsent(key, &value, pType, true);
}

bool HasParticleKeyOfType(PropertySet& props, const Symbol& key, MetaClassDescription* pType)
{
    return pType != nullptr && props.GetKeyMetaClassDescription(key) == pType;
}
