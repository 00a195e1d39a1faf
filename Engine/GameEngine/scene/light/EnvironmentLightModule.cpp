// The environment light module's keys (names, defaults, the callback each one binds), its default
// file, the baking test and its set-up step.

#include "scene/light/EnvironmentLightModule.h"

#include <new>

#include "core/math/Color.h"
#include "core/math/Vector3.h"
#include "meta/EnumWrapperTables.h"
#include "properties/ModulePropertyFiles.h"
#include "properties/PropertyFileIO.h"
#include "render/LightInternalData.h"
#include "render/config/RenderFeatures.h"
#include "scene/Scene.h"
#include "scene/agent/Agent.h"
#include "scene/agent/AgentModules.h"
#include "scene/agent/Node.h"
#include "scene/light/EnvironmentLight.h"
#include "scene/light/LightEnvFlagSets.h"
#include "scene/light/LightEnvKeyDelegate.h"
#include "scene/render/RenderModuleKeys.h"

// Named rather than anonymous: unity builds join these helpers with their neighbours'.
namespace EnvLightModuleRows
{
template <auto Method>
FunctionBase* MakeDelegate(EnvironmentLight* pLight)
{
    return NewLightEnvKeyDelegate(pLight, Method);
}

// Defaults in thousandths: float template arguments are not taken by every compiler the engine
// builds with.
template <int32_t Thousandths>
void WriteFloat(PropertySet& props, const Symbol& key)
{
    props.SetKeyValue(key, static_cast<float>(Thousandths) / 1000.0f);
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

template <class Enum, int32_t Value>
void WriteEnum(PropertySet& props, const Symbol& key)
{
    Enum value;
    value.mVal = Value;
    props.SetKeyValue(key, value);
}

template <class FlagSet, uint32_t Bits>
void WriteFlags(PropertySet& props, const Symbol& key)
{
    props.SetKeyValue(key, FlagSet(Bits));
}

void WriteWhite(PropertySet& props, const Symbol& key)
{
    props.SetKeyValue(key, Color(1.0f, 1.0f, 1.0f, 1.0f));
}

void WriteBandThresholds(PropertySet& props, const Symbol& key)
{
    props.SetKeyValue(key, Vector3(0.1f, 0.3f, 0.6f));
}

void WriteSymbol(PropertySet& props, const Symbol& key)
{
    props.SetKeyValue(key, Symbol());
}

void WriteInternalData(PropertySet& props, const Symbol& key)
{
    props.SetKeyValue(key, QXLightEnvInternalData());
}

using L = EnvironmentLight;
namespace K = EnvLightKeys;

const EnvironmentLightKeyRow kKeys[] = {
    {&K::kInternalData, &MakeDelegate<&L::SetInternalData>, &WriteInternalData},
    {&K::kType, &MakeDelegate<&L::SetType>, &WriteEnum<EnumQXLightEnvType, eLightEnvType_Point>},
    {&K::kMobility, &MakeDelegate<&L::SetMobility>, &WriteEnum<EnumQXLightEnvMobility, eLightEnvMobility_Stationary>},
    {&K::kColor, &MakeDelegate<&L::SetColor>, &WriteWhite},
    {&K::kIntensity, &MakeDelegate<&L::SetIntensity>, &WriteFloat<1000>},
    {&K::kIntensityDimmer, &MakeDelegate<&L::SetIntensityDimmer>, &WriteFloat<1000>},
    {&K::kIntensityDiffuse, &MakeDelegate<&L::SetIntensityDiffuse>, &WriteFloat<1000>},
    {&K::kIntensitySpecular, &MakeDelegate<&L::SetIntensitySpecular>, &WriteFloat<1000>},
    {&K::kNPRBanding, &MakeDelegate<&L::SetNPRBanding>, &WriteFloat<1000>},
    {&K::kNPRBandThresholds, &MakeDelegate<&L::SetNPRBandThresholds>, &WriteBandThresholds},
    {&K::kRadius, &MakeDelegate<&L::SetRadius>, &WriteFloat<5000>},
    {&K::kWrap, &MakeDelegate<&L::SetWrap>, &WriteFloat<0>},
    {&K::kOpacity, &MakeDelegate<&L::SetOpacity>, &WriteFloat<1000>},
    {&K::kPriority, &MakeDelegate<&L::SetPriority>, &WriteInt<0>},
    {&K::kDistanceFalloff, &MakeDelegate<&L::SetDistanceFalloff>, &WriteFloat<2000>},
    {&K::kSpotAngleInner, &MakeDelegate<&L::SetSpotAngleInner>, &WriteFloat<5000>},
    {&K::kSpotAngleOuter, &MakeDelegate<&L::SetSpotAngleOuter>, &WriteFloat<45000>},
    {&K::kShadowType, &MakeDelegate<&L::SetShadowType>, &WriteEnum<EnumQXLightEnvShadowType, 0>},
    {&K::kShadowQuality, &MakeDelegate<&L::SetShadowQuality>, &WriteEnum<EnumQXLightEnvShadowQuality, 0>},
    {&K::kShadowSoftness, &MakeDelegate<&L::SetShadowSoftness>, &WriteFloat<300>},
    {&K::kShadowNearClip, &MakeDelegate<&L::SetShadowNearClip>, &WriteFloat<200>},
    {&K::kShadowDepthBias, &MakeDelegate<&L::SetShadowDepthBias>, &WriteFloat<200>},
    {&K::kShadowGobo, &MakeDelegate<&L::SetShadowGobo>, &WriteSymbol},
    {&K::kGroups, &MakeDelegate<&L::SetGroups>, &WriteFlags<FlagsQXLightEnvGroupSet, FlagsQXLightEnvGroupSet::eGroup0>},
    {&K::kEnabled, &MakeDelegate<&L::SetEnabled>, &WriteBool<true>},
    {&K::kEnabledGroup, &MakeDelegate<&L::SetEnabledGroup>, &WriteBool<true>},
    {&K::kLODActive, &MakeDelegate<&L::SetLODActive>, &WriteFlags<QXLightEnvLOD, 0>},
    {&K::kLODBehavior, &MakeDelegate<&L::SetLODBehavior>, &WriteEnum<EnumQXLightEnvLODBehavior, eLightEnvLOD_Disable>},
    {&K::kHBAOParticipationType, &MakeDelegate<&L::SetHBAOParticipation>, &WriteEnum<EnumHBAOParticipationType, 0>},
};
static_assert(sizeof(kKeys) / sizeof(kKeys[0]) == 29, "the environment light module has 29 keys");

void SetupEnvironmentLightModule(Agent* pAgent)
{
    AttachEnvironmentLight(pAgent, GetModulePropertyHandle(ModuleId::EnvLight));
}

template <class T>
int32_t EnumKey(PropertySet& props, const Symbol& key, int32_t fallback)
{
    const T* value = props.GetKeyValue<T>(key);
    return value != nullptr ? value->mVal : fallback;
}
} // namespace EnvLightModuleRows

const EnvironmentLightKeyRow* GetEnvironmentLightKeyRows(size_t& count)
{
    count = sizeof(EnvLightModuleRows::kKeys) / sizeof(EnvLightModuleRows::kKeys[0]);
    return EnvLightModuleRows::kKeys;
}

void WriteEnvironmentLightModuleDefaults(PropertySet& props)
{
    for (const EnvironmentLightKeyRow& row : EnvLightModuleRows::kKeys)
        row.mpWriteDefault(props, *row.mpKey);
}

bool RegisterEnvironmentLightModule(const Ptr<ResourceConcreteLocation>& location)
{
    PropertySet module;
    WriteEnvironmentLightModuleDefaults(module);
    return WritePropertySetToLocation(location, String(GetModulePropertyFileRow(ModuleId::EnvLight).mpFileName),
                                      module);
}

bool SceneUsesBakedLighting(const Scene& scene)
{
    if (RenderFeatures::GetQualityLevel() != eRenderQuality_High)
        return true;
    return scene.mbLightEnvBakeEnabled && RenderFeatures::IsEnabled(eRenderFeature_BakeLit);
}

bool IsEnvironmentLightBakedAway(PropertySet& agentProps, int32_t quality)
{
    // Read as the module's defaults when the agent's set lacks a key: Point and Stationary.
    const int32_t type =
        EnvLightModuleRows::EnumKey<EnumQXLightEnvType>(agentProps, EnvLightKeys::kType, eLightEnvType_Point);
    if (type != eLightEnvType_Point && type != eLightEnvType_Spot)
        return false;
    if (EnvLightModuleRows::EnumKey<EnumQXLightEnvMobility>(agentProps, EnvLightKeys::kMobility,
                                                            eLightEnvMobility_Stationary) == eLightEnvMobility_Static)
        return true;
    const QXLightEnvLOD* lod = agentProps.GetKeyValue<QXLightEnvLOD>(EnvLightKeys::kLODActive);
    return lod != nullptr && lod->mFlags.Test(QXLightEnvLOD::BitForQuality(quality));
}

EnvironmentLight* AttachEnvironmentLight(Agent* pAgent, const Handle<PropertySet>& moduleProps)
{
    Node* node = pAgent != nullptr ? pAgent->GetNode() : nullptr;
    Scene* scene = pAgent != nullptr ? pAgent->GetScene() : nullptr;
    PropertySet* props = pAgent != nullptr ? pAgent->GetAgentProps() : nullptr;
    if (node == nullptr || scene == nullptr || props == nullptr || !props->IsMyParent(moduleProps, true))
        return nullptr;
    if (SceneUsesBakedLighting(*scene) && IsEnvironmentLightBakedAway(*props, RenderFeatures::GetQualityLevel()))
        return nullptr;
    auto* light = new (std::nothrow) EnvironmentLight();
    if (light == nullptr)
        return nullptr;
    light->Init(pAgent);
    if (!node->AddObjData(Symbol(), light))
    {
        delete light;
        return nullptr;
    }
    return light;
}

bool InstallEnvironmentLightModule()
{
    SetAgentModuleSetup(ModuleId::EnvLight, &EnvLightModuleRows::SetupEnvironmentLightModule);
    return true;
}

void RemoveEnvironmentLightModule()
{
    SetAgentModuleSetup(ModuleId::EnvLight, nullptr);
}
