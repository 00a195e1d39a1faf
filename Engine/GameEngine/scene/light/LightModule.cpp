// The light module's keys (names, defaults, the setter each one's callback calls), its default file
// and its set-up step.

#include "scene/light/LightModule.h"

#include <new>

#include "containers/Set.h"
#include "core/math/Color.h"
#include "core/math/FloatBits.h"
#include "core/math/Vector2.h"
#include "core/object/FunctionBase.h"
#include "meta/EnumWrapperTables.h"
#include "properties/ModulePropertyFiles.h"
#include "properties/PropertyFileIO.h"
#include "render/QXTexture.h"
#include "scene/Scene.h"
#include "scene/agent/Agent.h"
#include "scene/agent/AgentModules.h"
#include "scene/agent/Node.h"
#include "scene/light/LightInstance.h"

namespace
{
struct LightKeyRow
{
    const char* mpKey;
    FunctionBase* (*mpMakeDelegate)(LightInstance* pLight);
    void (*mpWriteDefault)(PropertySet& props, const Symbol& key);
};

template <auto Method>
FunctionBase* MakeLightDelegate(LightInstance* pLight)
{
    return NewMethodDelegate(pLight, Method);
}

template <uint32_t Value>
void WriteFloat(PropertySet& props, const Symbol& key)
{
    props.SetKeyValue(key, BitsFloat(Value));
}

template <bool Value>
void WriteBool(PropertySet& props, const Symbol& key)
{
    props.SetKeyValue(key, Value);
}

template <int32_t Value>
void WriteInt(PropertySet& props, const Symbol& key)
{
    props.SetKeyValue(key, Value);
}

template <uint32_t R, uint32_t G, uint32_t B, uint32_t A>
void WriteColor(PropertySet& props, const Symbol& key)
{
    props.SetKeyValue(key, Color(BitsFloat(R), BitsFloat(G), BitsFloat(B), BitsFloat(A)));
}

template <uint32_t X, uint32_t Y>
void WriteVector2(PropertySet& props, const Symbol& key)
{
    props.SetKeyValue(key, Vector2(BitsFloat(X), BitsFloat(Y)));
}

void WriteLightType(PropertySet& props, const Symbol& key)
{
    LightType type;
    type.mLightType = LightType::ePointLight;
    props.SetKeyValue(key, type);
}

void WriteGroups(PropertySet& props, const Symbol& key)
{
    Set<Symbol> groups;
    groups.insert(Symbol("default"));
    props.SetKeyValue(key, groups);
}

void WriteTexture(PropertySet& props, const Symbol& key)
{
    props.SetKeyValue(key, Handle<QXTexture>());
}

void WriteCellBlendMode(PropertySet& props, const Symbol& key)
{
    EnumLightCellBlendMode mode;
    mode.mVal = 0;
    props.SetKeyValue(key, mode);
}

using L = LightInstance;

// In the default file's order, which is also the order the callbacks are bound in.
const LightKeyRow kLightKeys[] = {
    {"Light Color", &MakeLightDelegate<&L::SetColor>,
     &WriteColor<FloatBits(1.0f), FloatBits(1.0f), FloatBits(1.0f), FloatBits(1.0f)>},
    {"Light Color Dark", &MakeLightDelegate<&L::SetColorDark>,
     &WriteColor<FloatBits(0.0f), FloatBits(0.0f), FloatBits(0.0f), FloatBits(1.0f)>},
    {"Light Intensity", &MakeLightDelegate<&L::SetIntensity>, &WriteFloat<FloatBits(1.0f)>},
    {"Light Intensity Diffuse", &MakeLightDelegate<&L::SetDiffuseIntensity>, &WriteFloat<FloatBits(1.0f)>},
    {"Light Intensity Specular", &MakeLightDelegate<&L::SetSpecularIntensity>, &WriteFloat<FloatBits(1.0f)>},
    {"Light Max Distance", &MakeLightDelegate<&L::SetMaxDistance>, &WriteFloat<FloatBits(2.0f)>},
    {"Light Min Distance", &MakeLightDelegate<&L::SetMinDistance>, &WriteFloat<FloatBits(0.01f)>},
    {"Light Shadow Max Distance", &MakeLightDelegate<&L::SetShadowMaxDistance>, &WriteFloat<FloatBits(100.0f)>},
    {"Light Shadow Distance Falloff", &MakeLightDelegate<&L::SetShadowDistanceFalloff>, &WriteFloat<FloatBits(0.05f)>},
    {"Light Shadow Cascades", &MakeLightDelegate<&L::SetShadowCascades>, &WriteInt<1>},
    {"Light Shadow Bias", &MakeLightDelegate<&L::SetShadowBias>, &WriteFloat<FloatBits(0.2f)>},
    {"Light Dimmer", &MakeLightDelegate<&L::SetDimmer>, &WriteFloat<FloatBits(1.0f)>},
    {"Light Color Correction", &MakeLightDelegate<&L::SetColorCorrection>, &WriteFloat<FloatBits(0.0f)>},
    {"Light Toon Priority", &MakeLightDelegate<&L::SetToonPriority>, &WriteFloat<FloatBits(1.0f)>},
    {"Light Toon Opacity", &MakeLightDelegate<&L::SetToonOpacity>, &WriteFloat<FloatBits(1.0f)>},
    {"Light Type", &MakeLightDelegate<&L::SetLightType>, &WriteLightType},
    {"Light Key Light", &MakeLightDelegate<&L::SetKeyLight>, &WriteBool<false>},
    {"Light Groups", &MakeLightDelegate<&L::SetGroups>, &WriteGroups},
    {"Dynamic on LightMap", &MakeLightDelegate<&L::SetDynamicOnLightMap>, &WriteBool<false>},
    {"Light Turned On", &MakeLightDelegate<&L::SetTurnedOn>, &WriteBool<true>},
    {"Light Wrap Around", &MakeLightDelegate<&L::SetWrapAround>, &WriteFloat<FloatBits(0.0f)>},
    {"Light Spot Inner Radius", &MakeLightDelegate<&L::SetSpotInnerRadius>, &WriteFloat<FloatBits(0.2f)>},
    {"Light Spot Outer Radius", &MakeLightDelegate<&L::SetSpotOuterRadius>, &WriteFloat<FloatBits(0.9f)>},
    {"Light Spot Texture", &MakeLightDelegate<&L::SetSpotTexture>, &WriteTexture},
    {"Light Spot Alpha Mode", &MakeLightDelegate<&L::SetSpotAlphaMode>, &WriteInt<1>},
    {"Light Spot Alpha", &MakeLightDelegate<&L::SetSpotAlpha>, &WriteFloat<FloatBits(1.0f)>},
    {"Light Render Layer", &MakeLightDelegate<&L::SetRenderLayer>, &WriteInt<0>},
    {"Light Spot Texture Translate", &MakeLightDelegate<&L::SetSpotTextureTranslate>,
     &WriteVector2<FloatBits(0.0f), FloatBits(0.0f)>},
    {"Light Spot Texture Scale", &MakeLightDelegate<&L::SetSpotTextureScale>,
     &WriteVector2<FloatBits(1.0f), FloatBits(1.0f)>},
    {"Light Spot Texture Shear", &MakeLightDelegate<&L::SetSpotTextureShear>,
     &WriteVector2<FloatBits(0.0f), FloatBits(0.0f)>},
    {"Light Spot Texture Shear Origin", &MakeLightDelegate<&L::SetSpotTextureShearOrigin>,
     &WriteVector2<FloatBits(1.0f), FloatBits(1.0f)>},
    {"Light Spot Texture Rotate", &MakeLightDelegate<&L::SetSpotTextureRotate>, &WriteFloat<FloatBits(0.0f)>},
    {"Light Spot Texture Rotate Origin", &MakeLightDelegate<&L::SetSpotTextureRotateOrigin>,
     &WriteVector2<FloatBits(1.0f), FloatBits(1.0f)>},
    {"Light Ambient Occlusion", &MakeLightDelegate<&L::SetAmbientOcclusion>, &WriteFloat<FloatBits(0.0f)>},
    {"Light Rim Intensity", &MakeLightDelegate<&L::SetRimIntensity>, &WriteFloat<FloatBits(0.0f)>},
    {"Light Rim Wrap Around", &MakeLightDelegate<&L::SetRimWrapAround>, &WriteFloat<FloatBits(0.0f)>},
    {"Light Rim Occlusion", &MakeLightDelegate<&L::SetRimOcclusion>, &WriteFloat<FloatBits(0.0f)>},
    {"Cell Blend Mode", &MakeLightDelegate<&L::SetCellBlendMode>, &WriteCellBlendMode},
    {"Cell Blend Weight", &MakeLightDelegate<&L::SetCellBlendWeight>, &WriteFloat<FloatBits(1.0f)>},
    {"Cell 0 Color", &MakeLightDelegate<&L::SetCellBand0Color>,
     &WriteColor<FloatBits(0.1f), FloatBits(0.1f), FloatBits(0.1f), FloatBits(1.0f)>},
    {"Cell 1 Color", &MakeLightDelegate<&L::SetCellBand1Color>,
     &WriteColor<FloatBits(0.3f), FloatBits(0.3f), FloatBits(0.3f), FloatBits(1.0f)>},
    {"Cell 2 Color", &MakeLightDelegate<&L::SetCellBand2Color>,
     &WriteColor<FloatBits(0.6f), FloatBits(0.6f), FloatBits(0.6f), FloatBits(1.0f)>},
    {"Cell 3 Color", &MakeLightDelegate<&L::SetCellBand3Color>,
     &WriteColor<FloatBits(1.0f), FloatBits(1.0f), FloatBits(1.0f), FloatBits(1.0f)>},
    {"NPR Specular Intensity", &MakeLightDelegate<&L::SetNPRSpecularIntensity>, &WriteFloat<FloatBits(1.0f)>},
    {"Light Static", &MakeLightDelegate<&L::SetStatic>, &WriteBool<false>},
    {"Cell Light Blend Mask", &MakeLightDelegate<&L::SetLightBlendMask>, &WriteFloat<FloatBits(0.0f)>},
};
static_assert(sizeof(kLightKeys) / sizeof(kLightKeys[0]) == 46, "the light module has 46 keys");

void SetupLightModule(Agent* pAgent)
{
    AttachLightInstance(pAgent, GetModulePropertyHandle(ModuleId::Light));
}
} // namespace

void WriteLightModuleDefaults(PropertySet& props)
{
    for (const LightKeyRow& row : kLightKeys)
        row.mpWriteDefault(props, Symbol(row.mpKey));
}

bool RegisterLightProperties(const Ptr<ResourceConcreteLocation>& location)
{
    PropertySet module;
    WriteLightModuleDefaults(module);
    return WritePropertySetToLocation(location, String(GetModulePropertyFileRow(ModuleId::Light).mpFileName), module);
}

LightInstance* AttachLightInstance(Agent* pAgent, const Handle<PropertySet>& moduleProps)
{
    Node* node = pAgent ? pAgent->GetNode() : nullptr;
    Scene* scene = pAgent ? pAgent->GetScene() : nullptr;
    PropertySet* props = pAgent ? pAgent->GetAgentProps() : nullptr;
    if (!node || !scene || !props || !props->IsMyParent(moduleProps, true))
        return nullptr;
    LightInstance* light = new LightInstance(pAgent);
    if (!light)
        return nullptr;
    for (const LightKeyRow& row : kLightKeys)
        if (FunctionBase* delegate = row.mpMakeDelegate(light))
            props->AddKeyCallback(Symbol(row.mpKey), delegate);
    props->CallAllCallbacks(static_cast<const void*>(light));
    scene->AddLight(light);
    node->AddListener(light);
    if (!node->AddObjData(Symbol(), light))
    {
        delete light;
        return nullptr;
    }
    return light;
}

bool InstallLightModule()
{
    SetAgentModuleSetup(ModuleId::Light, &SetupLightModule);
    return true;
}

void RemoveLightModule()
{
    SetAgentModuleSetup(ModuleId::Light, nullptr);
}
