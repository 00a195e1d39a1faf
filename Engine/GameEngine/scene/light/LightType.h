#pragma once

// The kind of a light ("Light Type"): where its world position comes from and what role it plays
// in its light groups. The directional kinds sit 1000 units back along their direction; the shadow
// kinds cast shadows while turned on; a value above 10 is of no kind.

#include <cstdint>

#include "meta/MetaFwd.h"

class MetaMemberDescription;
class String;

class LightType
{
public:
    enum : int32_t
    {
        eDirectional = 0,
        ePointLight = 1,
        eLocalAmbientLight = 2,
        eDirectionalShadows = 3,
        ePointShadows = 4,
        eGoboShadows = 5,
        eGoboColor = 6,
        ePointLightSimple = 7,
        eLocalAmbientFalloff = 8,
        eDirectionalSceneShadows = 9,
        eLightmapSpecular = 10,
    };

    static bool IsDirectionalKind(int32_t type)
    {
        return type == eDirectional || type == eDirectionalShadows || type == eDirectionalSceneShadows;
    }
    static bool IsShadowKind(int32_t type)
    {
        return type == eDirectionalShadows || type == ePointShadows || type == eGoboShadows || type == eGoboColor ||
               type == eDirectionalSceneShadows;
    }

    // The from-text operation: the accepted texts compared without ASCII case but at their exact
    // length, in their fixed order. A text that matches none is refused and `pValue` is untouched.
    // These are not all the names the enumeration lists: "Directional shadows" and "Point shadows"
    // are refused, as the tools that wrote the texts never produced them.
    static bool FromString(int32_t* pValue, MetaClassDescription* pType, MetaMemberDescription* pMember,
                           const String& text);

    int32_t mLightType = ePointLight;
};

constexpr const char* MetaTypeNameOf(MetaTypeTag<LightType>)
{
    return "LightType";
}
template <>
MetaClassDescription* GetMetaClassDescription<LightType>();

// The light types in the master registration's order.
void RegisterLightTypes();
