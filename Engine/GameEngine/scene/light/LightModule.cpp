// The light module's keys (names, defaults, the setter each one's callback calls), its default file
// and its set-up step.

#include "scene/light/LightModule.h"

#include <bit>
#include <new>

#include "containers/Set.h"
#include "core/math/Color.h"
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

// Float defaults travel as their bit patterns (F(x)): the fuzz build's compiler takes no float
// template arguments.
constexpr uint32_t F(float value)
{
    return std::bit_cast<uint32_t>(value);
}
constexpr float V(uint32_t bits)
{
    return std::bit_cast<float>(bits);
}

template <uint32_t Value>
void WriteFloat(PropertySet& props, const Symbol& key)
{
    props.SetKeyValue(key, V(Value));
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
    props.SetKeyValue(key, Color(V(R), V(G), V(B), V(A)));
}

template <uint32_t X, uint32_t Y>
void WriteVector2(PropertySet& props, const Symbol& key)
{
    props.SetKeyValue(key, Vector2(V(X), V(Y)));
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
    {"Light Color", &MakeLightDelegate<&L::SetColor>, &WriteColor<F(1.0f), F(1.0f), F(1.0f), F(1.0f)>},
    {"Light Color Dark", &MakeLightDelegate<&L::SetColorDark>, &WriteColor<F(0.0f), F(0.0f), F(0.0f), F(1.0f)>},
    {"Light Intensity", &MakeLightDelegate<&L::SetIntensity>, &WriteFloat<F(1.0f)>},
    {"Light Intensity Diffuse", &MakeLightDelegate<&L::SetDiffuseIntensity>, &WriteFloat<F(1.0f)>},
    {"Light Intensity Specular", &MakeLightDelegate<&L::SetSpecularIntensity>, &WriteFloat<F(1.0f)>},
    {"Light Max Distance", &MakeLightDelegate<&L::SetMaxDistance>, &WriteFloat<F(2.0f)>},
    {"Light Min Distance", &MakeLightDelegate<&L::SetMinDistance>, &WriteFloat<F(0.01f)>},
    {"Light Shadow Max Distance", &MakeLightDelegate<&L::SetShadowMaxDistance>, &WriteFloat<F(100.0f)>},
    {"Light Shadow Distance Falloff", &MakeLightDelegate<&L::SetShadowDistanceFalloff>, &WriteFloat<F(0.05f)>},
    {"Light Shadow Cascades", &MakeLightDelegate<&L::SetShadowCascades>, &WriteInt<1>},
    {"Light Shadow Bias", &MakeLightDelegate<&L::SetShadowBias>, &WriteFloat<F(0.2f)>},
    {"Light Dimmer", &MakeLightDelegate<&L::SetDimmer>, &WriteFloat<F(1.0f)>},
    {"Light Color Correction", &MakeLightDelegate<&L::SetColorCorrection>, &WriteFloat<F(0.0f)>},
    {"Light Toon Priority", &MakeLightDelegate<&L::SetToonPriority>, &WriteFloat<F(1.0f)>},
    {"Light Toon Opacity", &MakeLightDelegate<&L::SetToonOpacity>, &WriteFloat<F(1.0f)>},
    {"Light Type", &MakeLightDelegate<&L::SetLightType>, &WriteLightType},
    {"Light Key Light", &MakeLightDelegate<&L::SetKeyLight>, &WriteBool<false>},
    {"Light Groups", &MakeLightDelegate<&L::SetGroups>, &WriteGroups},
    {"Dynamic on LightMap", &MakeLightDelegate<&L::SetDynamicOnLightMap>, &WriteBool<false>},
    {"Light Turned On", &MakeLightDelegate<&L::SetTurnedOn>, &WriteBool<true>},
    {"Light Wrap Around", &MakeLightDelegate<&L::SetWrapAround>, &WriteFloat<F(0.0f)>},
    {"Light Spot Inner Radius", &MakeLightDelegate<&L::SetSpotInnerRadius>, &WriteFloat<F(0.2f)>},
    {"Light Spot Outer Radius", &MakeLightDelegate<&L::SetSpotOuterRadius>, &WriteFloat<F(0.9f)>},
    {"Light Spot Texture", &MakeLightDelegate<&L::SetSpotTexture>, &WriteTexture},
    {"Light Spot Alpha Mode", &MakeLightDelegate<&L::SetSpotAlphaMode>, &WriteInt<1>},
    {"Light Spot Alpha", &MakeLightDelegate<&L::SetSpotAlpha>, &WriteFloat<F(1.0f)>},
    {"Light Render Layer", &MakeLightDelegate<&L::SetRenderLayer>, &WriteInt<0>},
    {"Light Spot Texture Translate", &MakeLightDelegate<&L::SetSpotTextureTranslate>, &WriteVector2<F(0.0f), F(0.0f)>},
    {"Light Spot Texture Scale", &MakeLightDelegate<&L::SetSpotTextureScale>, &WriteVector2<F(1.0f), F(1.0f)>},
    {"Light Spot Texture Shear", &MakeLightDelegate<&L::SetSpotTextureShear>, &WriteVector2<F(0.0f), F(0.0f)>},
    {"Light Spot Texture Shear Origin", &MakeLightDelegate<&L::SetSpotTextureShearOrigin>,
     &WriteVector2<F(1.0f), F(1.0f)>},
    {"Light Spot Texture Rotate", &MakeLightDelegate<&L::SetSpotTextureRotate>, &WriteFloat<F(0.0f)>},
    {"Light Spot Texture Rotate Origin", &MakeLightDelegate<&L::SetSpotTextureRotateOrigin>,
     &WriteVector2<F(1.0f), F(1.0f)>},
    {"Light Ambient Occlusion", &MakeLightDelegate<&L::SetAmbientOcclusion>, &WriteFloat<F(0.0f)>},
    {"Light Rim Intensity", &MakeLightDelegate<&L::SetRimIntensity>, &WriteFloat<F(0.0f)>},
    {"Light Rim Wrap Around", &MakeLightDelegate<&L::SetRimWrapAround>, &WriteFloat<F(0.0f)>},
    {"Light Rim Occlusion", &MakeLightDelegate<&L::SetRimOcclusion>, &WriteFloat<F(0.0f)>},
    {"Cell Blend Mode", &MakeLightDelegate<&L::SetCellBlendMode>, &WriteCellBlendMode},
    {"Cell Blend Weight", &MakeLightDelegate<&L::SetCellBlendWeight>, &WriteFloat<F(1.0f)>},
    {"Cell 0 Color", &MakeLightDelegate<&L::SetCellBand0Color>, &WriteColor<F(0.1f), F(0.1f), F(0.1f), F(1.0f)>},
    {"Cell 1 Color", &MakeLightDelegate<&L::SetCellBand1Color>, &WriteColor<F(0.3f), F(0.3f), F(0.3f), F(1.0f)>},
    {"Cell 2 Color", &MakeLightDelegate<&L::SetCellBand2Color>, &WriteColor<F(0.6f), F(0.6f), F(0.6f), F(1.0f)>},
    {"Cell 3 Color", &MakeLightDelegate<&L::SetCellBand3Color>, &WriteColor<F(1.0f), F(1.0f), F(1.0f), F(1.0f)>},
    {"NPR Specular Intensity", &MakeLightDelegate<&L::SetNPRSpecularIntensity>, &WriteFloat<F(1.0f)>},
    {"Light Static", &MakeLightDelegate<&L::SetStatic>, &WriteBool<false>},
    {"Cell Light Blend Mask", &MakeLightDelegate<&L::SetLightBlendMask>, &WriteFloat<F(0.0f)>},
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
