// The cinematic light and rig modules' keys (names, defaults, the setter each one's callback calls),
// their default files and their set-up steps.

#include "scene/light/CinematicLightModules.h"

#include <new>

#include "core/math/Color.h"
#include "core/math/FloatBits.h"
#include "core/math/Vector3.h"
#include "core/object/FunctionBase.h"
#include "meta/EnumWrapperTables.h"
#include "properties/ModulePropertyFiles.h"
#include "properties/PropertyFileIO.h"
#include "scene/agent/Agent.h"
#include "scene/agent/AgentModules.h"
#include "scene/agent/Node.h"
#include "scene/light/CinematicLight.h"
#include "scene/light/CinematicLightRig.h"
#include "scene/render/RenderModuleKeys.h"

namespace
{
template <class T>
struct CinematicKeyRow
{
    const Symbol* mpKey;
    FunctionBase* (*mpMakeDelegate)(T* pObject);
    void (*mpWriteDefault)(PropertySet& props, const Symbol& key);
};

template <auto Method, class T>
FunctionBase* MakeCinematicDelegate(T* pObject)
{
    return NewMethodDelegate(pObject, Method);
}

template <uint32_t Bits>
void WriteCinematicFloat(PropertySet& props, const Symbol& key)
{
    props.SetKeyValue(key, BitsFloat(Bits));
}

template <bool Value>
void WriteCinematicBool(PropertySet& props, const Symbol& key)
{
    props.SetKeyValue(key, Value);
}

void WriteCinematicWhite(PropertySet& props, const Symbol& key)
{
    props.SetKeyValue(key, Color(1.0f, 1.0f, 1.0f, 1.0f));
}

void WriteCinematicBandThresholds(PropertySet& props, const Symbol& key)
{
    props.SetKeyValue(key, Vector3(0.1f, 0.3f, 0.6f));
}

void WriteCinematicHBAOAuto(PropertySet& props, const Symbol& key)
{
    EnumHBAOParticipationType value;
    value.mVal = 0;
    props.SetKeyValue(key, value);
}

void WriteCinematicEmptySymbol(PropertySet& props, const Symbol& key)
{
    props.SetKeyValue(key, Symbol());
}

using CinL = CinematicLight;
using CinR = CinematicLightRig;

// In the module's order, which is also the order the callbacks are bound in.
const CinematicKeyRow<CinL> kCinematicLightKeys[] = {
    {&CinLightKeys::kColor, &MakeCinematicDelegate<&CinL::SetColor, CinL>, &WriteCinematicWhite},
    {&CinLightKeys::kIntensity, &MakeCinematicDelegate<&CinL::SetIntensity, CinL>,
     &WriteCinematicFloat<FloatBits(1.0f)>},
    {&CinLightKeys::kDimmer, &MakeCinematicDelegate<&CinL::SetDimmer, CinL>, &WriteCinematicFloat<FloatBits(1.0f)>},
    {&CinLightKeys::kIntensityDiffuse, &MakeCinematicDelegate<&CinL::SetIntensityDiffuse, CinL>,
     &WriteCinematicFloat<FloatBits(1.0f)>},
    {&CinLightKeys::kIntensitySpecular, &MakeCinematicDelegate<&CinL::SetIntensitySpecular, CinL>,
     &WriteCinematicFloat<FloatBits(1.0f)>},
    {&CinLightKeys::kNPRBanding, &MakeCinematicDelegate<&CinL::SetNPRBanding, CinL>,
     &WriteCinematicFloat<FloatBits(1.0f)>},
    {&CinLightKeys::kNPRBandThresholds, &MakeCinematicDelegate<&CinL::SetNPRBandThresholds, CinL>,
     &WriteCinematicBandThresholds},
    {&CinLightKeys::kShadowIntensity, &MakeCinematicDelegate<&CinL::SetShadowIntensity, CinL>,
     &WriteCinematicFloat<FloatBits(1.0f)>},
    {&CinLightKeys::kOpacity, &MakeCinematicDelegate<&CinL::SetOpacity, CinL>, &WriteCinematicFloat<FloatBits(1.0f)>},
    {&CinLightKeys::kWrap, &MakeCinematicDelegate<&CinL::SetWrap, CinL>, &WriteCinematicFloat<FloatBits(0.0f)>},
    {&CinLightKeys::kEnabled, &MakeCinematicDelegate<&CinL::SetEnabled, CinL>, &WriteCinematicBool<true>},
    {&CinLightKeys::kHBAOParticipationType, &MakeCinematicDelegate<&CinL::SetHBAOParticipation, CinL>,
     &WriteCinematicHBAOAuto},
};
static_assert(sizeof(kCinematicLightKeys) / sizeof(kCinematicLightKeys[0]) == 12,
              "the cinematic light module has 12 keys");

const CinematicKeyRow<CinR> kCinematicRigKeys[] = {
    {&CinLightRigKeys::kLightAgentKey, &MakeCinematicDelegate<&CinR::SetLightAgentKey, CinR>,
     &WriteCinematicEmptySymbol},
    {&CinLightRigKeys::kLightAgentFill, &MakeCinematicDelegate<&CinR::SetLightAgentFill, CinR>,
     &WriteCinematicEmptySymbol},
    {&CinLightRigKeys::kLightAgentRim, &MakeCinematicDelegate<&CinR::SetLightAgentRim, CinR>,
     &WriteCinematicEmptySymbol},
    {&CinLightRigKeys::kIntensityEnvLight, &MakeCinematicDelegate<&CinR::SetIntensityEnvLight, CinR>,
     &WriteCinematicFloat<FloatBits(1.0f)>},
    {&CinLightRigKeys::kIntensityCinLight, &MakeCinematicDelegate<&CinR::SetIntensityCinLight, CinR>,
     &WriteCinematicFloat<FloatBits(1.0f)>},
    {&CinLightRigKeys::kShadowEnable, &MakeCinematicDelegate<&CinR::SetShadowEnable, CinR>, &WriteCinematicBool<false>},
    {&CinLightRigKeys::kShadowMaxDistance, &MakeCinematicDelegate<&CinR::SetShadowMaxDistance, CinR>,
     &WriteCinematicFloat<FloatBits(10.0f)>},
    {&CinLightRigKeys::kShadowSoftness, &MakeCinematicDelegate<&CinR::SetShadowSoftness, CinR>,
     &WriteCinematicFloat<FloatBits(0.3f)>},
};
static_assert(sizeof(kCinematicRigKeys) / sizeof(kCinematicRigKeys[0]) == 8,
              "the cinematic light rig module has 8 keys");

template <class T, size_t N>
void WriteCinematicDefaults(PropertySet& props, const CinematicKeyRow<T> (&rows)[N])
{
    for (const CinematicKeyRow<T>& row : rows)
        row.mpWriteDefault(props, *row.mpKey);
}

template <class T, size_t N>
void BindCinematicKeys(PropertySet& props, T* pObject, const CinematicKeyRow<T> (&rows)[N])
{
    for (const CinematicKeyRow<T>& row : rows)
        if (FunctionBase* delegate = row.mpMakeDelegate(pObject))
            props.AddKeyCallback(*row.mpKey, delegate);
}

bool WriteCinematicModuleFile(const Ptr<ResourceConcreteLocation>& location, ModuleId id, PropertySet& module)
{
    return WritePropertySetToLocation(location, String(GetModulePropertyFileRow(id).mpFileName), module);
}

// The object made, set up and handed to the node; null when the agent lacks the module or the
// object cannot be had or kept.
template <class T>
T* AttachCinematicModule(Agent* pAgent, const Handle<PropertySet>& moduleProps)
{
    Node* node = pAgent != nullptr ? pAgent->GetNode() : nullptr;
    PropertySet* props = pAgent != nullptr ? pAgent->GetAgentProps() : nullptr;
    if (node == nullptr || props == nullptr || !props->IsMyParent(moduleProps, true))
        return nullptr;
    T* object = new (std::nothrow) T();
    if (object == nullptr)
        return nullptr;
    object->Init(pAgent);
    if (!node->AddObjData(Symbol(), object))
    {
        delete object;
        return nullptr;
    }
    return object;
}

void SetupCinematicLightModule(Agent* pAgent)
{
    AttachCinematicLight(pAgent, GetModulePropertyHandle(ModuleId::CinLight));
}

void SetupCinematicLightRigModule(Agent* pAgent)
{
    AttachCinematicLightRig(pAgent, GetModulePropertyHandle(ModuleId::CinLightRig));
}
} // namespace

void WriteCinematicLightModuleDefaults(PropertySet& props)
{
    WriteCinematicDefaults(props, kCinematicLightKeys);
}

void WriteCinematicLightRigModuleDefaults(PropertySet& props)
{
    WriteCinematicDefaults(props, kCinematicRigKeys);
}

bool RegisterCinematicLightModule(const Ptr<ResourceConcreteLocation>& location)
{
    PropertySet module;
    WriteCinematicLightModuleDefaults(module);
    return WriteCinematicModuleFile(location, ModuleId::CinLight, module);
}

bool RegisterCinematicLightRigModule(const Ptr<ResourceConcreteLocation>& location)
{
    PropertySet module;
    WriteCinematicLightRigModuleDefaults(module);
    return WriteCinematicModuleFile(location, ModuleId::CinLightRig, module);
}

void BindCinematicLightKeys(PropertySet& props, CinematicLight* pLight)
{
    BindCinematicKeys(props, pLight, kCinematicLightKeys);
}

void BindCinematicLightRigKeys(PropertySet& props, CinematicLightRig* pRig)
{
    BindCinematicKeys(props, pRig, kCinematicRigKeys);
}

CinematicLight* AttachCinematicLight(Agent* pAgent, const Handle<PropertySet>& moduleProps)
{
    return AttachCinematicModule<CinematicLight>(pAgent, moduleProps);
}

CinematicLightRig* AttachCinematicLightRig(Agent* pAgent, const Handle<PropertySet>& moduleProps)
{
    return AttachCinematicModule<CinematicLightRig>(pAgent, moduleProps);
}

bool InstallCinematicLightModules()
{
    SetAgentModuleSetup(ModuleId::CinLight, &SetupCinematicLightModule);
    SetAgentModuleSetup(ModuleId::CinLightRig, &SetupCinematicLightRigModule);
    return true;
}

void RemoveCinematicLightModules()
{
    SetAgentModuleSetup(ModuleId::CinLight, nullptr);
    SetAgentModuleSetup(ModuleId::CinLightRig, nullptr);
}
