// The particle affector module: its keys and defaults, the affector's binding to its agent and
// groups, and its set-up step.

#include "particles/ParticleAffector.h"

#include <new>

#include "core/math/Quaternion.h"
#include "core/math/Transform.h"
#include "meta/MetaDescriptionTables.h"
#include "particles/ParticleAffectorEnumKeys.h"
#include "particles/ParticleAffectorRegistry.h"
#include "properties/ModulePropertyFiles.h"
#include "properties/PropertyFileIO.h"
#include "scene/Scene.h"
#include "scene/agent/Agent.h"
#include "scene/agent/AgentModules.h"
#include "scene/agent/Node.h"
#include "scene/light/LightEnvKeyDelegate.h"

// Named rather than anonymous: unity builds join these helpers with their neighbours'.
namespace ParticleAffectorRows
{
using A = ParticleAffector;

struct AffectorKeyRow
{
    const char* mpKey;
    FunctionBase* (*mpMakeDelegate)(A* pAffector);
    void (*mpWriteDefault)(PropertySet& props, const Symbol& key);
};

// Values of any other type under a key are ignored: the delegate runs only with its own type.
template <auto Method>
FunctionBase* MakeDelegate(A* pAffector)
{
    return NewLightEnvKeyDelegate(pAffector, Method);
}

// Defaults in thousandths: float template arguments are not taken by every compiler the engine
// builds with.
template <int32_t Thousandths>
void WriteFloat(PropertySet& props, const Symbol& key)
{
    props.SetKeyValue(key, static_cast<float>(Thousandths) / 1000.0f);
}
template <int32_t Thousandths>
void WriteUniformVector(PropertySet& props, const Symbol& key)
{
    const float v = static_cast<float>(Thousandths) / 1000.0f;
    props.SetKeyValue(key, Vector3(v, v, v));
}
void WriteTrue(PropertySet& props, const Symbol& key)
{
    props.SetKeyValue(key, true);
}
void WriteNoGroups(PropertySet& props, const Symbol& key)
{
    props.SetKeyValue(key, Set<Symbol>());
}
void WriteAttractorType(PropertySet& props, const Symbol& key)
{
    WriteParticleEnumKey(props, key, GetMetaClassDescription<EnumParticleAffectorType>(), eParticleAffector_Attractor);
}

FunctionBase* MakeTypeDelegate(A* pAffector)
{
    return new ParticleEnumKeyDelegate<A>(pAffector, &A::SetType, GetMetaClassDescription<EnumParticleAffectorType>());
}

const AffectorKeyRow kKeys[] = {
    {"Affector - Groups", &MakeDelegate<&A::SetGroups>, &WriteNoGroups},
    {"Affector - Enabled", &MakeDelegate<&A::SetEnabled>, &WriteTrue},
    {"Affector - Type", &MakeTypeDelegate, &WriteAttractorType},
    {"Force - Strength", &MakeDelegate<&A::SetForceStrength>, &WriteFloat<1000>},
    {"Attractor - Strength", &MakeDelegate<&A::SetAttractorStrength>, &WriteFloat<1000>},
    {"Attractor - Life Drain", &MakeDelegate<&A::SetAttractorLifeDrain>, &WriteFloat<0>},
    {"Attractor - Max Distance", &MakeDelegate<&A::SetAttractorMaxDistance>, &WriteFloat<10000>},
    {"KillVolume - Extents", &MakeDelegate<&A::SetKillExtents>, &WriteUniformVector<500>},
    {"KillVolume - Kill Inside", &MakeDelegate<&A::SetKillInside>, &WriteTrue},
    {"Collider - Bounce", &MakeDelegate<&A::SetColliderBounce>, &WriteFloat<1000>},
    {"Collider - Life Drain", &MakeDelegate<&A::SetColliderLifeDrain>, &WriteFloat<0>},
    {"Collider - Size", &MakeDelegate<&A::SetColliderSize>, &WriteUniformVector<1000>},
};

// NaN compares unequal, so a NaN setting always counts as a change.
bool SameFloat(float a, float b)
{
    return a == b;
}

// Vector keys ignore changes too small to matter to a volume.
bool SameVector(const Vector3& a, const Vector3& b)
{
    return (a - b).LengthSquared() < 1e-8f;
}

float HeldDrain(float value)
{
    return value < 0.0f ? 0.0f : value;
}

bool SamePlacement(const ParticleAffectorPlacement& a, const ParticleAffectorPlacement& b)
{
    return a.mPosition == b.mPosition && a.mForward == b.mForward && a.mMatrix == b.mMatrix;
}

void SetupParticleAffectorModule(Agent* pAgent)
{
    ParticleAffector::SetupModule(pAgent, GetModulePropertyHandle(ModuleId::ParticleAffector));
}

void DescribeParticleAffector(MetaClassDescription* d)
{
    BeginDescription<ParticleAffector>(d, "ParticleAffector");
}
} // namespace ParticleAffectorRows

META_DESCRIPTION_GETTER(ParticleAffector, &ParticleAffectorRows::DescribeParticleAffector)

ParticleAffector::~ParticleAffector()
{
    if (mbBoundToKeys)
        if (PropertySet* props = mpAgent != nullptr ? mpAgent->GetAgentProps() : nullptr)
            props->RemoveAllCallbacks(this, Symbol());
    SetRegistry(nullptr);
    mpAgent = nullptr;
}

ParticleAffector* ParticleAffector::SetupModule(Agent* pAgent, const Handle<PropertySet>& moduleProps)
{
    Node* node = pAgent != nullptr ? pAgent->GetNode() : nullptr;
    PropertySet* props = pAgent != nullptr ? pAgent->GetAgentProps() : nullptr;
    if (node == nullptr || props == nullptr || !props->IsMyParent(moduleProps, true))
        return nullptr;
    auto* affector = new (std::nothrow) ParticleAffector();
    if (affector == nullptr)
        return nullptr;
    affector->mpAgent = pAgent;
    for (const ParticleAffectorRows::AffectorKeyRow& row : ParticleAffectorRows::kKeys)
        if (FunctionBase* delegate = row.mpMakeDelegate(affector))
            props->AddKeyCallback(Symbol(row.mpKey), delegate);
    affector->mbBoundToKeys = true;
    props->CallAllCallbacks(static_cast<const void*>(affector));
    node->AddListener(affector);
    Scene* scene = pAgent->GetScene();
    affector->SetRegistry(GetParticleAffectorRegistry(scene != nullptr ? scene->GetParticleManager() : nullptr));
    if (!node->AddObjData(Symbol(), affector))
    {
        delete affector;
        return nullptr;
    }
    return affector;
}

void ParticleAffector::SetRegistry(ParticleAffectorRegistry* pRegistry)
{
    if (pRegistry == mpRegistry)
        return;
    if (mpRegistry != nullptr)
    {
        for (const Symbol& name : mGroups)
            LeaveGroup(name);
        mpRegistry->RemoveAffector(this);
    }
    mpRegistry = pRegistry;
    if (mpRegistry != nullptr)
    {
        mpRegistry->AddAffector(this);
        for (const Symbol& name : mGroups)
            JoinGroup(name);
    }
}

void ParticleAffector::ForgetRegistry()
{
    mpRegistry = nullptr;
}

void ParticleAffector::JoinGroup(const Symbol& name)
{
    if (mpRegistry != nullptr)
        if (ParticleAffectorGroup* group = mpRegistry->GetGroup(name))
            group->AddMember(&mSettings);
}

void ParticleAffector::LeaveGroup(const Symbol& name)
{
    if (mpRegistry != nullptr)
        if (ParticleAffectorGroup* group = mpRegistry->FindGroup(name))
            group->RemoveMember(&mSettings);
}

void ParticleAffector::SetGroups(const Set<Symbol>& groups)
{
    if (groups == mGroups)
        return;
    for (const Symbol& name : mGroups)
        if (groups.find(name) == groups.end())
            LeaveGroup(name);
    for (const Symbol& name : groups)
        if (mGroups.find(name) == mGroups.end())
            JoinGroup(name);
    mGroups = groups;
    Changed();
}

void ParticleAffector::SetEnabled(bool bEnabled)
{
    if (bEnabled != mSettings.mbEnabled)
    {
        mSettings.mbEnabled = bEnabled;
        Changed();
    }
}

void ParticleAffector::SetType(int32_t type)
{
    if (type != mSettings.miType)
    {
        mSettings.miType = type;
        Changed();
    }
}

void ParticleAffector::SetFloat(float& field, float held)
{
    if (!ParticleAffectorRows::SameFloat(held, field))
    {
        field = held;
        Changed();
    }
}

void ParticleAffector::SetForceStrength(float value)
{
    SetFloat(mSettings.mForceStrength, value);
}
void ParticleAffector::SetAttractorStrength(float value)
{
    SetFloat(mSettings.mAttractorStrength, value);
}
void ParticleAffector::SetAttractorLifeDrain(float value)
{
    SetFloat(mSettings.mAttractorLifeDrain, ParticleAffectorRows::HeldDrain(value));
}
void ParticleAffector::SetAttractorMaxDistance(float value)
{
    SetFloat(mSettings.mAttractorMaxDistance, value);
}
void ParticleAffector::SetColliderBounce(float value)
{
    SetFloat(mSettings.mColliderBounce, value);
}
void ParticleAffector::SetColliderLifeDrain(float value)
{
    SetFloat(mSettings.mColliderLifeDrain, ParticleAffectorRows::HeldDrain(value));
}

void ParticleAffector::SetKillExtents(const Vector3& value)
{
    if (!ParticleAffectorRows::SameVector(value, mSettings.mKillExtents))
    {
        mSettings.mKillExtents = value;
        Changed();
    }
}

void ParticleAffector::SetKillInside(bool bInside)
{
    if (bInside != mSettings.mbKillInside)
    {
        mSettings.mbKillInside = bInside;
        Changed();
    }
}

void ParticleAffector::SetColliderSize(const Vector3& value)
{
    if (!ParticleAffectorRows::SameVector(value, mSettings.mColliderSize))
    {
        mSettings.mColliderSize = value;
        Changed();
    }
}

void ParticleAffector::SetPlacement(const ParticleAffectorPlacement& placement)
{
    if (!ParticleAffectorRows::SamePlacement(placement, mSettings.mPlacement))
    {
        mSettings.mPlacement = placement;
        Changed();
    }
}

void ParticleAffector::OnNodeInvalidated(Node*)
{
    mbPlacementStale = true;
}

void ParticleAffector::OnNodeParentChanged()
{
    mbPlacementStale = true;
}

void ParticleAffector::Update()
{
    if (mbPlacementStale)
    {
        mbPlacementStale = false;
        if (Node* node = GetNode())
        {
            const Transform& world = node->GetGlobalTransform();
            ParticleAffectorPlacement placement;
            placement.mPosition = world.mTrans;
            placement.mForward = RotateVector(Vector3(0.0f, 0.0f, 1.0f), world.mRot);
            placement.mMatrix.FromRotationTranslation(world.mRot, world.mTrans);
            SetPlacement(placement);
        }
    }
    if (!mbChanged)
        return;
    mbChanged = false;
    if (mpRegistry == nullptr)
        return;
    for (const Symbol& name : mGroups)
        if (ParticleAffectorGroup* group = mpRegistry->FindGroup(name))
            group->MarkDirty();
}

void WriteParticleAffectorModuleDefaults(PropertySet& props)
{
    for (const ParticleAffectorRows::AffectorKeyRow& row : ParticleAffectorRows::kKeys)
        row.mpWriteDefault(props, Symbol(row.mpKey));
}

bool RegisterParticleAffectorModule(const Ptr<ResourceConcreteLocation>& location)
{
    PropertySet module;
    WriteParticleAffectorModuleDefaults(module);
    return WritePropertySetToLocation(location, String(GetModulePropertyFileRow(ModuleId::ParticleAffector).mpFileName),
                                      module);
}

bool InstallParticleAffectorModule()
{
    SetAgentModuleSetup(ModuleId::ParticleAffector, &ParticleAffectorRows::SetupParticleAffectorModule);
    return true;
}

void RemoveParticleAffectorModule()
{
    SetAgentModuleSetup(ModuleId::ParticleAffector, nullptr);
}
