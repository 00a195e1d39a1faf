// The light probe module: its keys and defaults, the probe's binding and its set-up step.

#include "scene/light/LightProbe.h"

#include <new>

#include "meta/MetaDescriptionTables.h"
#include "properties/ModulePropertyFiles.h"
#include "properties/PropertyFileIO.h"
#include "scene/Scene.h"
#include "scene/agent/Agent.h"
#include "scene/agent/AgentModules.h"
#include "scene/agent/Node.h"
#include "scene/light/LightEnvKeyDelegate.h"
#include "scene/light/LightManager.h"
#include "scene/render/RenderModuleKeys.h"

// Named rather than anonymous: unity builds join these helpers with their neighbours'.
namespace LightProbeRows
{
struct ProbeKeyRow
{
    const Symbol* mpKey;
    FunctionBase* (*mpMakeDelegate)(LightProbe* pProbe);
    void (*mpWriteDefault)(PropertySet& props, const Symbol& key);
};

template <auto Method>
FunctionBase* MakeDelegate(LightProbe* pProbe)
{
    return NewLightEnvKeyDelegate(pProbe, Method);
}

template <int32_t X, int32_t Y, int32_t Z>
void WriteVector3(PropertySet& props, const Symbol& key)
{
    props.SetKeyValue(key, Vector3(static_cast<float>(X), static_cast<float>(Y), static_cast<float>(Z)));
}

// Defaults in thousandths: float template arguments are not taken by every compiler the engine
// builds with.
template <int32_t Thousandths>
void WriteFloat(PropertySet& props, const Symbol& key)
{
    props.SetKeyValue(key, static_cast<float>(Thousandths) / 1000.0f);
}

void WriteFalse(PropertySet& props, const Symbol& key)
{
    props.SetKeyValue(key, false);
}

using P = LightProbe;
namespace K = LightProbeKeys;

const ProbeKeyRow kKeys[] = {
    {&K::kExtentsMin, &MakeDelegate<&P::SetExtentsMin>, &WriteVector3<-1, -1, -1>},
    {&K::kExtentsMax, &MakeDelegate<&P::SetExtentsMax>, &WriteVector3<1, 1, 1>},
    {&K::kLightmapResolutionScale, &MakeDelegate<&P::SetLightmapResolutionScale>, &WriteFloat<1000>},
    {&K::kEnableProbes, &MakeDelegate<&P::SetEnableProbes>, &WriteFalse},
    {&K::kExtentsReflection, &MakeDelegate<&P::SetExtentsReflection>, &WriteFalse},
    {&K::kExportReflectionDDS, &MakeDelegate<&P::SetExportReflectionDDS>, &WriteFalse},
};

void SetupLightProbeModule(Agent* pAgent)
{
    AttachLightProbe(pAgent, GetModulePropertyHandle(ModuleId::LightProbe));
}

void DescribeLightProbe(MetaClassDescription* d)
{
    BeginDescription<LightProbe>(d, "LightProbe");
}
} // namespace LightProbeRows

META_DESCRIPTION_GETTER(LightProbe, &LightProbeRows::DescribeLightProbe)

LightProbe::LightProbe(const LightProbe& other)
    : ListNode<LightProbe, 0>(other), mpScene(other.mpScene), mpAgent(other.mpAgent),
      mpLightManager(other.mpLightManager), mExtentsMin(other.mExtentsMin), mExtentsMax(other.mExtentsMax),
      mLightmapResolutionScale(other.mLightmapResolutionScale), mbEnableProbes(other.mbEnableProbes),
      mbExtentsReflection(other.mbExtentsReflection), mbExportReflectionDDS(other.mbExportReflectionDDS)
{
}

LightProbe::~LightProbe()
{
    Shutdown();
    mpScene = nullptr;
}

void LightProbe::Setup(Agent* pAgent)
{
    if (pAgent == nullptr || mbBound)
        return;
    mpAgent = pAgent;
    mpScene = pAgent->GetScene();
    mpLightManager = mpScene != nullptr ? mpScene->GetLightManager() : nullptr;
    mbBound = true;
    if (mpLightManager != nullptr)
        mpLightManager->AddLightProbe(this);
    PropertySet* props = pAgent->GetAgentProps();
    if (props == nullptr)
        return;
    for (const LightProbeRows::ProbeKeyRow& row : LightProbeRows::kKeys)
        if (FunctionBase* delegate = row.mpMakeDelegate(this))
            props->AddKeyCallback(*row.mpKey, delegate);
    props->CallAllCallbacks(static_cast<const void*>(this));
}

void LightProbe::Shutdown()
{
    if (mbBound)
    {
        if (PropertySet* props = mpAgent != nullptr ? mpAgent->GetAgentProps() : nullptr)
            props->RemoveAllCallbacks(this, Symbol());
        if (mpLightManager != nullptr)
            mpLightManager->RemoveLightProbe(this);
        mbBound = false;
    }
    mpAgent = nullptr;
    mpLightManager = nullptr;
}

Symbol LightProbe::GetAgentName() const
{
    return mpAgent != nullptr ? mpAgent->GetNameSymbol() : Symbol();
}

void WriteLightProbeModuleDefaults(PropertySet& props)
{
    for (const LightProbeRows::ProbeKeyRow& row : LightProbeRows::kKeys)
        row.mpWriteDefault(props, *row.mpKey);
}

bool RegisterLightProbeModule(const Ptr<ResourceConcreteLocation>& location)
{
    PropertySet module;
    WriteLightProbeModuleDefaults(module);
    return WritePropertySetToLocation(location, String(GetModulePropertyFileRow(ModuleId::LightProbe).mpFileName),
                                      module);
}

LightProbe* AttachLightProbe(Agent* pAgent, const Handle<PropertySet>& moduleProps)
{
    Node* node = pAgent != nullptr ? pAgent->GetNode() : nullptr;
    PropertySet* props = pAgent != nullptr ? pAgent->GetAgentProps() : nullptr;
    if (node == nullptr || props == nullptr || !props->IsMyParent(moduleProps, true))
        return nullptr;
    auto* probe = new (std::nothrow) LightProbe();
    if (probe == nullptr)
        return nullptr;
    probe->Setup(pAgent);
    if (!node->AddObjData(Symbol(), probe))
    {
        delete probe;
        return nullptr;
    }
    return probe;
}

bool InstallLightProbeModule()
{
    SetAgentModuleSetup(ModuleId::LightProbe, &LightProbeRows::SetupLightProbeModule);
    return true;
}

void RemoveLightProbeModule()
{
    SetAgentModuleSetup(ModuleId::LightProbe, nullptr);
}
