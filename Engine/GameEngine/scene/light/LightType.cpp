// The light type's text forms and its description: one enumerated 32-bit member named with the
// enumeration's values, and the from-text operation alone.

#include "scene/light/LightType.h"

#include <cstddef>

#include "core/text/String.h"
#include "meta/MetaDescriptionTables.h"
#include "meta/MetaOperations.h"
#include "meta/MetaTypeRegistration.h"

namespace
{
struct LightTypeText
{
    const char* mpText;
    int32_t mValue;
};

// Tried in this order; "Directional scene shadows" sits between the texts for 3 and 4.
constexpr LightTypeText kAcceptedTexts[] = {
    {"Directional", LightType::eDirectional},
    {"Point Light", LightType::ePointLight},
    {"Local Ambient Light", LightType::eLocalAmbientLight},
    {"Directional casting shadows", LightType::eDirectionalShadows},
    {"Directional scene shadows", LightType::eDirectionalSceneShadows},
    {"Point casting shadows", LightType::ePointShadows},
    {"Gobo shadows", LightType::eGoboShadows},
    {"Gobo color", LightType::eGoboColor},
    {"Point Light Simple", LightType::ePointLightSimple},
    {"Local Ambient Falloff", LightType::eLocalAmbientFalloff},
    {"Lightmap Specular", LightType::eLightmapSpecular},
};

// The names the enumeration lists, in value order (the description walks them last first).
constexpr const char* kValueNames[] = {
    "Directional",       "Point Light", "Local Ambient Light", "Directional shadows",   "Point shadows",
    "Gobo Shadows",      "Gobo Color",  "Point Light Simple",  "Local Ambient Falloff", "Directional scene shadows",
    "Lightmap Specular",
};

int32_t LightTypeFromStringOperation(void* pObj, MetaClassDescription* pType, MetaMemberDescription* pMember,
                                     void* pUserData)
{
    const String* text = static_cast<const String*>(pUserData);
    if (!pObj || !text)
        return eMetaOp_Fail;
    return LightType::FromString(&static_cast<LightType*>(pObj)->mLightType, pType, pMember, *text) ? eMetaOp_Succeed
                                                                                                    : eMetaOp_Fail;
}

void DescribeLightType(MetaClassDescription* d)
{
    static MetaMemberDescription sMembers[1];
    static MetaEnumDescription sValues[sizeof(kValueNames) / sizeof(kValueNames[0])];
    static MetaOperationDescription sOperations[1];
    BeginDescription<LightType>(d, "LightType");
    AddMemberRows(d, sMembers,
                  {{"mLightType", offsetof(LightType, mLightType), &GetMetaClassDescription<int32_t>,
                    MetaMemberDescription::eFlag_Enum}});
    for (size_t i = 0; i < sizeof(kValueNames) / sizeof(kValueNames[0]); ++i)
    {
        sValues[i] = MetaEnumDescription();
        sValues[i].mpEnumName = kValueNames[i];
        sValues[i].mEnumIntValue = static_cast<int32_t>(i);
        sMembers[0].AddEnumValue(&sValues[i]);
    }
    AddOperationRows(d, sOperations, {{eMetaOpId_FromString, &LightTypeFromStringOperation, nullptr}});
}

const MetaRegistrationRow kLightTypeGetters[] = {
    {124, &DescribeMetaType<LightType>},
};
} // namespace

bool LightType::FromString(int32_t* pValue, MetaClassDescription*, MetaMemberDescription*, const String& text)
{
    const String copy(text);
    for (const LightTypeText& accepted : kAcceptedTexts)
    {
        if (copy.EqualsNoCase(String(accepted.mpText)))
        {
            *pValue = accepted.mValue;
            return true;
        }
    }
    return false;
}

META_DESCRIPTION_GETTER(LightType, &DescribeLightType)

void RegisterLightTypes()
{
    ContributeMetaRegistrationRows(MetaRegistrationStage::DescriptionGetters, kLightTypeGetters);
    RegisterMetaTypes();
}
