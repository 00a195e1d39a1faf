// The environment module: its keys and defaults, the environment's binding, the choice of the
// environment of a group and the set-up step.

#include "scene/light/Environment.h"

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
namespace EnvironmentRows
{
struct EnvironmentKeyRow
{
    const Symbol* mpKey;
    FunctionBase* (*mpMakeDelegate)(Environment* pEnvironment);
    void (*mpWriteDefault)(PropertySet& props, const Symbol& key);
};

template <auto Method>
FunctionBase* MakeDelegate(Environment* pEnvironment)
{
    return NewLightEnvKeyDelegate(pEnvironment, Method);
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

void WriteZero(PropertySet& props, const Symbol& key)
{
    props.SetKeyValue(key, int32_t(0));
}

void WriteWhite(PropertySet& props, const Symbol& key)
{
    props.SetKeyValue(key, Color(1.0f, 1.0f, 1.0f, 1.0f));
}

void WriteGroup0(PropertySet& props, const Symbol& key)
{
    props.SetKeyValue(key, FlagsQXLightEnvGroupSet(FlagsQXLightEnvGroupSet::eGroup0));
}

using E = Environment;
namespace K = EnvironmentKeys;

const EnvironmentKeyRow kKeys[] = {
    {&K::kEnabled, &MakeDelegate<&E::SetEnabled>, &WriteBool<true>},
    {&K::kPriority, &MakeDelegate<&E::SetPriority>, &WriteZero},
    {&K::kFogEnabled, &MakeDelegate<&E::SetFogEnabled>, &WriteBool<false>},
    {&K::kFogKeyLightEnabled, &MakeDelegate<&E::SetFogKeyLightEnabled>, &WriteBool<false>},
    {&K::kFogKeyLightOverrideColor, &MakeDelegate<&E::SetFogKeyLightOverrideColor>, &WriteBool<false>},
    {&K::kFogColor, &MakeDelegate<&E::SetFogColor>, &WriteWhite},
    {&K::kFogMaxOpacity, &MakeDelegate<&E::SetFogMaxOpacity>, &WriteFloat<1000>},
    {&K::kFogStartDistance, &MakeDelegate<&E::SetFogStartDistance>, &WriteFloat<0>},
    {&K::kFogHeight, &MakeDelegate<&E::SetFogHeight>, &WriteFloat<0>},
    {&K::kFogHeightFalloff, &MakeDelegate<&E::SetFogHeightFalloff>, &WriteFloat<1000>},
    {&K::kFogDensity, &MakeDelegate<&E::SetFogDensity>, &WriteFloat<1000>},
    {&K::kFogKeyLightPower, &MakeDelegate<&E::SetFogKeyLightPower>, &WriteFloat<8000>},
    {&K::kFogKeyLightIntensity, &MakeDelegate<&E::SetFogKeyLightIntensity>, &WriteFloat<1000>},
    {&K::kFogKeyLightColor, &MakeDelegate<&E::SetFogKeyLightColor>, &WriteWhite},
    {&K::kFogKeyLightStartDistance, &MakeDelegate<&E::SetFogKeyLightStartDistance>, &WriteFloat<0>},
    {&K::kGroups, &MakeDelegate<&E::SetGroups>, &WriteGroup0},
};
static_assert(sizeof(kKeys) / sizeof(kKeys[0]) == 16, "the environment module has 16 keys");

void SetupEnvironmentModule(Agent* pAgent)
{
    AttachEnvironment(pAgent, GetModulePropertyHandle(ModuleId::Environment));
}

void DescribeEnvironment(MetaClassDescription* d)
{
    BeginDescription<Environment>(d, "Environment");
}
} // namespace EnvironmentRows

META_DESCRIPTION_GETTER(Environment, &EnvironmentRows::DescribeEnvironment)

Environment::Environment(const Environment& other)
    : ListNode<Environment, 0>(other), mpScene(other.mpScene), mpAgent(other.mpAgent),
      mpLightManager(other.mpLightManager), mPriority(other.mPriority), mFogColor(other.mFogColor),
      mFogKeyLightColor(other.mFogKeyLightColor), mFogStartDistance(other.mFogStartDistance),
      mFogMaxOpacity(other.mFogMaxOpacity), mFogDensity(other.mFogDensity), mFogHeightFalloff(other.mFogHeightFalloff),
      mFogHeight(other.mFogHeight), mFogKeyLightIntensity(other.mFogKeyLightIntensity),
      mFogKeyLightPower(other.mFogKeyLightPower), mFogKeyLightStartDistance(other.mFogKeyLightStartDistance),
      mGroups(other.mGroups), mSwitches(other.mSwitches)
{
}

Environment::~Environment()
{
    Shutdown();
    mpScene = nullptr;
}

void Environment::Setup(Agent* pAgent)
{
    if (pAgent == nullptr || mbBound)
        return;
    mpAgent = pAgent;
    mpScene = pAgent->GetScene();
    mpLightManager = mpScene != nullptr ? mpScene->GetLightManager() : nullptr;
    mbBound = true;
    if (mpLightManager != nullptr)
        mpLightManager->AddEnvironment(this);
    PropertySet* props = pAgent->GetAgentProps();
    if (props == nullptr)
        return;
    for (const EnvironmentRows::EnvironmentKeyRow& row : EnvironmentRows::kKeys)
        if (FunctionBase* delegate = row.mpMakeDelegate(this))
            props->AddKeyCallback(*row.mpKey, delegate);
    props->CallAllCallbacks(static_cast<const void*>(this));
}

void Environment::Shutdown()
{
    if (mbBound)
    {
        if (PropertySet* props = mpAgent != nullptr ? mpAgent->GetAgentProps() : nullptr)
            props->RemoveAllCallbacks(this, Symbol());
        if (mpLightManager != nullptr)
            mpLightManager->RemoveEnvironment(this);
        mbBound = false;
    }
    mpAgent = nullptr;
    mpLightManager = nullptr;
}

Symbol Environment::GetAgentName() const
{
    return mpAgent != nullptr ? mpAgent->GetNameSymbol() : Symbol();
}

Environment* ChooseEnvironmentForGroup(const LinkedList<Environment, 0>& environments, int32_t groupBit)
{
    Environment* chosen = nullptr;
    for (Environment* environment = environments.GetHead(); environment != nullptr;
         environment = LinkedList<Environment, 0>::Next(environment))
    {
        if (!environment->IsEnabled() || !environment->IsInGroup(groupBit))
            continue;
        // Strictly higher: on a tie the one registered first keeps the group.
        if (chosen == nullptr || environment->mPriority > chosen->mPriority)
            chosen = environment;
    }
    return chosen;
}

void WriteEnvironmentModuleDefaults(PropertySet& props)
{
    for (const EnvironmentRows::EnvironmentKeyRow& row : EnvironmentRows::kKeys)
        row.mpWriteDefault(props, *row.mpKey);
}

bool RegisterEnvironmentModule(const Ptr<ResourceConcreteLocation>& location)
{
    PropertySet module;
    WriteEnvironmentModuleDefaults(module);
    return WritePropertySetToLocation(location, String(GetModulePropertyFileRow(ModuleId::Environment).mpFileName),
                                      module);
}

Environment* AttachEnvironment(Agent* pAgent, const Handle<PropertySet>& moduleProps)
{
    Node* node = pAgent != nullptr ? pAgent->GetNode() : nullptr;
    PropertySet* props = pAgent != nullptr ? pAgent->GetAgentProps() : nullptr;
    if (node == nullptr || props == nullptr || !props->IsMyParent(moduleProps, true))
        return nullptr;
    auto* environment = new (std::nothrow) Environment();
    if (environment == nullptr)
        return nullptr;
    environment->Setup(pAgent);
    if (!node->AddObjData(Symbol(), environment))
    {
        delete environment;
        return nullptr;
    }
    return environment;
}

bool InstallEnvironmentModule()
{
    SetAgentModuleSetup(ModuleId::Environment, &EnvironmentRows::SetupEnvironmentModule);
    return true;
}

void RemoveEnvironmentModule()
{
    SetAgentModuleSetup(ModuleId::Environment, nullptr);
}
