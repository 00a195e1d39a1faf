#include "render/materials/MaterialConversions.h"

#include "core/math/Color.h"
#include "core/math/Vector2.h"
#include "core/math/Vector3.h"
#include "core/math/Vector4.h"
#include "core/text/Symbol.h"
#include "meta/MetaClassDescription.h"
#include "render/materials/MaterialTables.h"

namespace
{

constexpr int32_t kChannelTypePrecisionCount = 3;
constexpr int32_t kChannelTypeVectorKinds = 4;
constexpr int32_t kChannelTypeStructKind = 4;

// [precision][kind]: kinds 0-3 are 1-4 components.
constexpr const char* kChannelTypeNames[kChannelTypePrecisionCount][kChannelTypeVectorKinds] = {
    {"fixed", "fixed2", "fixed3", "fixed4"},
    {"half", "half2", "half3", "half4"},
    {"float", "float2", "float3", "float4"},
};

} // namespace

int32_t FindMaterialChannelByName(const char* name)
{
    if (name == nullptr)
        return -1;
    const Symbol wanted(name);
    for (int32_t slot = 0; slot < kMaterialChannelSlotCount; ++slot)
    {
        const char* slotName = GetMaterialChannelDesc(slot)->mName;
        if (slotName != nullptr && Symbol(slotName) == wanted)
            return slot;
    }
    return -1;
}

int32_t GetMaterialBlendModeForBlendMode(int32_t blendMode)
{
    switch (blendMode)
    {
    case 1:
    case 8:
    case 9: return eMaterialBlendMode_AlphaBlend;
    case 2:
    case 10: return eMaterialBlendMode_AlphaTestBlend;
    case 3:
    case 4:
    case 11:
    case 12:
    case 13:
    case 14: return eMaterialBlendMode_AlphaTest;
    default: return eMaterialBlendMode_Opaque;
    }
}

int32_t GetBlendedMaterialBlendMode(int32_t materialBlendMode, uint32_t flags)
{
    if (materialBlendMode == eMaterialBlendMode_Opaque && (flags & kMaterialBlendFlag_BlendOpaque) != 0)
        return eMaterialBlendMode_AlphaBlend;
    if (materialBlendMode == eMaterialBlendMode_AlphaTest && (flags & kMaterialBlendFlag_BlendAlphaTest) != 0)
        return eMaterialBlendMode_AlphaTestBlend;
    return materialBlendMode;
}

int32_t ToBinaryFlag(int32_t value)
{
    return value != 0 ? 1 : 0;
}

uint32_t GetAllMaterialQualitiesMask()
{
    return 3;
}

uint32_t EffectQualitiesToMaterialQualities(uint32_t effectQualities)
{
    return (effectQualities & 0x1) | ((effectQualities & 0xE) != 0 ? 0x2u : 0u);
}

int32_t ValueTypeFromComponentCount(int32_t componentCount)
{
    return componentCount >= 1 && componentCount <= 4 ? componentCount - 1 : -1;
}

int32_t ValueTypeFromMetaType(const MetaClassDescription* type)
{
    if (type == nullptr)
        return -1;
    if (type == GetMetaClassDescription<float>())
        return 0;
    if (type == GetMetaClassDescription<Vector2>())
        return 1;
    if (type == GetMetaClassDescription<Vector3>())
        return 2;
    if (type == GetMetaClassDescription<Vector4>() || type == GetMetaClassDescription<Color>())
        return 3;
    return -1;
}

int32_t FindMaterialPropertyValueType(const MetaClassDescription* type)
{
    if (type == nullptr)
        return -1;
    for (int32_t index = 0; index < kMaterialPropertyValueTypeCount; ++index)
    {
        if (GetMaterialPropertyValueType(index) == type)
            return index;
    }
    return -1;
}

int32_t GetMaterialParameterTypeCode(int32_t valueType)
{
    const MaterialParameterTypeDesc* desc = GetMaterialParameterTypeDesc(valueType);
    return desc != nullptr ? desc->mTypeCode : -1;
}

const char* GetMaterialChannelTypeName(int32_t kind, int32_t precision)
{
    if (kind == kChannelTypeStructKind)
        return "QXMaterialChannels";
    if (kind < 0 || kind >= kChannelTypeVectorKinds || precision < 0 || precision >= kChannelTypePrecisionCount)
        return "";
    return kChannelTypeNames[precision][kind];
}
