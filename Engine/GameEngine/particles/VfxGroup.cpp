// The effect group module: its keys and defaults, the overrides it writes into its child emitters'
// keys, the way it turns them on, and its set-up step.

#include "particles/VfxGroup.h"

#include <new>

#include "core/math/Color.h"
#include "core/math/Quaternion.h"
#include "core/math/Vector3.h"
#include "core/text/String.h"
#include "core/text/Symbol.h"
#include "meta/MetaDescriptionTables.h"
#include "particles/ParticleAffectorEnumKeys.h"
#include "particles/ParticleAffectorRegistry.h"
#include "properties/ModulePropertyFiles.h"
#include "properties/PropertyFileIO.h"
#include "scene/Scene.h"
#include "scene/agent/Agent.h"
#include "scene/agent/AgentModules.h"
#include "scene/agent/Node.h"

// Named rather than anonymous: unity builds join these helpers with their neighbours'.
namespace VfxGroupRows
{
// How an override key holds its value and when it holds none.
enum class Kind
{
    Float,    // -1 for none
    Int,      // -1 for none
    Switch,   // int32: -1 none, else written as value != 0 into a bool key
    Name,     // Symbol: empty for none
    Text,     // String: empty for none
    Vector,   // Vector3: none while (0, 0, 0)
    Rotation, // Quaternion: none while the identity
    Tint,     // Color: none while white
};

struct OverrideRow
{
    const char* mpSuffix; // the group's key is "Emitters - " + suffix, the emitter's "Emitter - " + suffix
    Kind mKind;
};

const OverrideRow kOverrides[] = {
    {"Attach to Camera", Kind::Switch},  {"Attachment Node", Kind::Name},
    {"Effect Scale", Kind::Float},       {"Effect Scale Rand", Kind::Float},
    {"EnvLight Group", Kind::Int},       {"Fade Far End", Kind::Float},
    {"Fade Far Start", Kind::Float},     {"Fade Near End", Kind::Float},
    {"Fade Near Start", Kind::Float},    {"Force Linear Depth Write", Kind::Switch},
    {"Global Alpha", Kind::Float},       {"Global Speed Weight", Kind::Float},
    {"Global Tint", Kind::Tint},         {"Inherit Agent Scale", Kind::Switch},
    {"Lighting Enable", Kind::Switch},   {"Lighting Group", Kind::Name},
    {"Local Position", Kind::Vector},    {"Local Rotation", Kind::Rotation},
    {"Local Space", Kind::Switch},       {"Max Particles", Kind::Int},
    {"Particle Group", Kind::Name},      {"Pre Roll", Kind::Float},
    {"Render Depth Test", Kind::Switch}, {"Render Layer", Kind::Int},
    {"Soft Depth Test", Kind::Switch},   {"Spawn Burst Duration", Kind::Float},
    {"Spawn Delay", Kind::Float},        {"Spawn Volume Offset", Kind::Vector},
    {"Target Agent", Kind::Text},        {"Teleport Threshold", Kind::Float},
    {"Time Scale", Kind::Float},
};
constexpr size_t kOverrideCount = sizeof(kOverrides) / sizeof(kOverrides[0]);

struct OverrideKeys
{
    Symbol mGroup[kOverrideCount];
    Symbol mEmitter[kOverrideCount];
    OverrideKeys()
    {
        for (size_t i = 0; i < kOverrideCount; ++i)
        {
            mGroup[i] = Symbol((std::string("Emitters - ") + kOverrides[i].mpSuffix).c_str());
            mEmitter[i] = Symbol((std::string("Emitter - ") + kOverrides[i].mpSuffix).c_str());
        }
    }
};

const OverrideKeys& Keys()
{
    static const OverrideKeys sKeys;
    return sKeys;
}

const Symbol kEnabled("Emitters - Enabled");
const Symbol kTriggerEnable("Emitters - Trigger Enable");
const Symbol kEnableType("Enable Type");
const Symbol kSpawnAutomatic("Spawn - Automatic");
const Symbol kSpawnDelay("Spawn - Delay");
const Symbol kSpawnDelayRandomScale("Spawn - Delay Random Scale");
const Symbol kGroupPropertiesIndex("VFX Group Properties Index");
const Symbol kPropertiesIndex("VFX Properties Index");
const Symbol kEmitterEnabled("Emitter - Enabled");
const Symbol kEmitterTriggerEnable("Emitter - Trigger Enable");

template <class T>
bool ChildTakes(PropertySet& child, const Symbol& key)
{
    return child.GetKeyMetaClassDescription(key) == GetMetaClassDescription<T>();
}

// Writes the group's value of type T into the child's key when the group holds one and the
// child's key has that type.
template <class T, class Holds>
void PushValue(PropertySet& group, PropertySet& child, const Symbol& from, const Symbol& to, Holds holds)
{
    const T* value = group.GetKeyValue<T>(from);
    if (value != nullptr && holds(*value) && ChildTakes<T>(child, to))
        child.SetKeyValue(to, *value);
}

void PushSwitch(PropertySet& group, PropertySet& child, const Symbol& from, const Symbol& to)
{
    const int32_t* value = group.GetKeyValue<int32_t>(from);
    if (value == nullptr || *value == -1)
        return;
    if (ChildTakes<bool>(child, to))
        child.SetKeyValue(to, *value != 0);
    else if (ChildTakes<int32_t>(child, to))
        child.SetKeyValue(to, *value);
}

void PushRow(size_t i, PropertySet& group, PropertySet& child)
{
    const Symbol& from = Keys().mGroup[i];
    const Symbol& to = Keys().mEmitter[i];
    switch (kOverrides[i].mKind)
    {
    case Kind::Float: PushValue<float>(group, child, from, to, [](float v) { return v != -1.0f; }); break;
    case Kind::Int: PushValue<int32_t>(group, child, from, to, [](int32_t v) { return v != -1; }); break;
    case Kind::Switch: PushSwitch(group, child, from, to); break;
    case Kind::Name: PushValue<Symbol>(group, child, from, to, [](const Symbol& v) { return v != Symbol(); }); break;
    case Kind::Text: PushValue<String>(group, child, from, to, [](const String& v) { return !v.empty(); }); break;
    case Kind::Vector:
        PushValue<Vector3>(group, child, from, to, [](const Vector3& v) { return !(v == Vector3()); });
        break;
    case Kind::Rotation:
        PushValue<Quaternion>(group, child, from, to, [](const Quaternion& v) { return !(v == Quaternion()); });
        break;
    case Kind::Tint:
        PushValue<Color>(group, child, from, to, [](const Color& v) { return !(v == Color(1.0f, 1.0f, 1.0f, 1.0f)); });
        break;
    }
}

void WriteOverrideDefault(size_t i, PropertySet& props)
{
    const Symbol& key = Keys().mGroup[i];
    switch (kOverrides[i].mKind)
    {
    case Kind::Float: props.SetKeyValue(key, -1.0f); break;
    case Kind::Int:
    case Kind::Switch: props.SetKeyValue(key, int32_t{-1}); break;
    case Kind::Name: props.SetKeyValue(key, Symbol()); break;
    case Kind::Text: props.SetKeyValue(key, String()); break;
    case Kind::Vector: props.SetKeyValue(key, Vector3()); break;
    case Kind::Rotation: props.SetKeyValue(key, Quaternion()); break;
    case Kind::Tint: props.SetKeyValue(key, Color(1.0f, 1.0f, 1.0f, 1.0f)); break;
    }
}

template <class T>
T ValueOr(PropertySet& props, const Symbol& key, T fallback)
{
    const T* value = props.GetKeyValue<T>(key);
    return value != nullptr ? *value : fallback;
}

MetaClassDescription* EnableTypeDescription()
{
    return GetMetaClassDescription<EnumEmittersEnableType>();
}
MetaClassDescription* TriggerDescription()
{
    return GetMetaClassDescription<EnumEmitterTriggerEnable>();
}

// The group's keys whose change asks for the overrides again.
void BindKeys(VfxGroup* pGroup, PropertySet& props)
{
    const auto bind = [&](const Symbol& key) {
        if (FunctionBase* delegate = NewMethodDelegate<VfxGroup>(pGroup, &VfxGroup::MarkDirty))
            props.AddKeyCallback(key, delegate);
    };
    for (size_t i = 0; i < kOverrideCount; ++i)
        bind(Keys().mGroup[i]);
    bind(kTriggerEnable);
}

void SetupVfxGroupModule(Agent* pAgent)
{
    VfxGroup::SetupModule(pAgent, GetModulePropertyHandle(ModuleId::VfxGroup));
}

void DescribeVfxGroup(MetaClassDescription* d)
{
    BeginDescription<VfxGroup>(d, "VfxGroup");
}
} // namespace VfxGroupRows

META_DESCRIPTION_GETTER(VfxGroup, &VfxGroupRows::DescribeVfxGroup)

VfxGroup::~VfxGroup()
{
    if (mbBoundToKeys)
        if (PropertySet* props = mpAgent != nullptr ? mpAgent->GetAgentProps() : nullptr)
            props->RemoveAllCallbacks(this, Symbol());
    SetRegistry(nullptr);
    mpAgent = nullptr;
}

VfxGroup* VfxGroup::SetupModule(Agent* pAgent, const Handle<PropertySet>& moduleProps)
{
    Node* node = pAgent != nullptr ? pAgent->GetNode() : nullptr;
    PropertySet* props = pAgent != nullptr ? pAgent->GetAgentProps() : nullptr;
    if (node == nullptr || props == nullptr || !props->IsMyParent(moduleProps, true))
        return nullptr;
    auto* group = new (std::nothrow) VfxGroup();
    if (group == nullptr)
        return nullptr;
    group->mpAgent = pAgent;
    VfxGroupRows::BindKeys(group, *props);
    group->mbBoundToKeys = true;
    Scene* scene = pAgent->GetScene();
    group->SetRegistry(GetParticleAffectorRegistry(scene != nullptr ? scene->GetParticleManager() : nullptr));
    if (!node->AddObjData(Symbol(), group))
    {
        delete group;
        return nullptr;
    }
    return group;
}

void VfxGroup::SetRegistry(ParticleAffectorRegistry* pRegistry)
{
    if (pRegistry == mpRegistry)
        return;
    if (mpRegistry != nullptr)
        mpRegistry->RemoveVfxGroup(this);
    mpRegistry = pRegistry;
    if (mpRegistry != nullptr)
        mpRegistry->AddVfxGroup(this);
}

void VfxGroup::FindChildren(std::vector<Agent*>& out) const
{
    out.clear();
    Node* root = mpAgent != nullptr ? mpAgent->GetNode() : nullptr;
    if (root == nullptr)
        return;
    // Depth first below the group's node, without recursion: a deep hierarchy costs no stack.
    Node* node = root->mpFirstChild;
    while (node != nullptr)
    {
        Agent* agent = node->GetAgent();
        if (agent != nullptr && agent != mpAgent && agent->GetNode() == node &&
            AgentHasModule(agent, ModuleId::ParticleEmitter))
            out.push_back(agent);
        if (node->mpFirstChild != nullptr)
        {
            node = node->mpFirstChild;
            continue;
        }
        // Up to the nearest ancestor with a next sibling, never above the group's node.
        while (node != nullptr && node != root && node->mpNextSibling == nullptr)
            node = node->mpParent;
        node = node != nullptr && node != root ? node->mpNextSibling : nullptr;
    }
}

void VfxGroup::PushOverrides(PropertySet& group, Agent* pChild) const
{
    PropertySet* child = pChild->GetAgentProps();
    if (child == nullptr)
        return;
    for (size_t i = 0; i < VfxGroupRows::kOverrideCount; ++i)
        VfxGroupRows::PushRow(i, group, *child);
    MetaClassDescription* triggerType = VfxGroupRows::TriggerDescription();
    const int32_t trigger =
        ReadParticleEnumKey(group, VfxGroupRows::kTriggerEnable, triggerType, kVfxTriggerEnableDefault);
    if (trigger != kVfxTriggerEnableDefault &&
        HasParticleKeyOfType(*child, VfxGroupRows::kEmitterTriggerEnable, triggerType))
        WriteParticleEnumKey(*child, VfxGroupRows::kEmitterTriggerEnable, triggerType, trigger);
}

void VfxGroup::PushEnables()
{
    for (size_t i = 0; i < mChildren.size(); ++i)
    {
        PropertySet* child = mChildren[i]->GetAgentProps();
        if (child == nullptr || !VfxGroupRows::ChildTakes<bool>(*child, VfxGroupRows::kEmitterEnabled))
            continue;
        const bool chosen = miEnableType == eVfxEnable_All || static_cast<int32_t>(i) == miChosen;
        child->SetKeyValue(VfxGroupRows::kEmitterEnabled, mbOn && chosen);
    }
}

void VfxGroup::Update(float step)
{
    PropertySet* props = mpAgent != nullptr ? mpAgent->GetAgentProps() : nullptr;
    if (props == nullptr)
        return;
    using namespace VfxGroupRows;

    std::vector<Agent*> children;
    FindChildren(children);
    if (children != mChildren)
    {
        mChildren.swap(children);
        mbOverridesDirty = true;
        mbEnablesDirty = true;
        if (miChosen >= static_cast<int32_t>(mChildren.size()))
            miChosen = -1;
    }

    // The group's own state: its switch, held back by the automatic spawn's delay.
    bool on = ValueOr<bool>(*props, kEnabled, true);
    if (ValueOr<bool>(*props, kSpawnAutomatic, false))
    {
        const float delay = ValueOr<float>(*props, kSpawnDelay, -1.0f);
        if (mDelayFactor < 0.0f)
        {
            const float r = static_cast<float>(mRandom.Next()) * (1.0f / 4294967296.0f);
            mDelayFactor = 1.0f + r * ValueOr<float>(*props, kSpawnDelayRandomScale, 0.0f);
        }
        // A step that is not a number or negative adds nothing to the wait.
        if (step > 0.0f)
            mElapsed += step;
        if (delay >= 0.0f && !(mElapsed >= delay * mDelayFactor))
            on = false;
    }

    const int32_t enableType = ReadParticleEnumKey(*props, kEnableType, EnableTypeDescription(), eVfxEnable_All);
    if (enableType != miEnableType)
    {
        miEnableType = enableType;
        mbEnablesDirty = true;
    }
    if (on != mbOn)
    {
        mbOn = on;
        mbEnablesDirty = true;
        // Each time the group turns on, Random draws a child and Sequential takes the next one.
        if (on && !mChildren.empty())
        {
            const int32_t count = static_cast<int32_t>(mChildren.size());
            if (miEnableType == eVfxEnable_Random)
                miChosen = static_cast<int32_t>(mRandom.Next() % static_cast<uint32_t>(count));
            else if (miEnableType == eVfxEnable_Sequential)
                miChosen = (miChosen + 1) % count;
        }
    }
    if (mbOn && miChosen < 0 && !mChildren.empty() && miEnableType != eVfxEnable_All)
    {
        miChosen = miEnableType == eVfxEnable_Random
                       ? static_cast<int32_t>(mRandom.Next() % static_cast<uint32_t>(mChildren.size()))
                       : 0;
        mbEnablesDirty = true;
    }

    if (mbOverridesDirty)
    {
        mbOverridesDirty = false;
        for (Agent* child : mChildren)
            PushOverrides(*props, child);
    }
    if (mbEnablesDirty)
    {
        mbEnablesDirty = false;
        PushEnables();
    }
}

void WriteVfxGroupModuleDefaults(PropertySet& props)
{
    using namespace VfxGroupRows;
    for (size_t i = 0; i < kOverrideCount; ++i)
        WriteOverrideDefault(i, props);
    props.SetKeyValue(kEnabled, true);
    WriteParticleEnumKey(props, kTriggerEnable, TriggerDescription(), kVfxTriggerEnableDefault);
    WriteParticleEnumKey(props, kEnableType, EnableTypeDescription(), eVfxEnable_All);
    props.SetKeyValue(kSpawnAutomatic, false);
    props.SetKeyValue(kSpawnDelay, -1.0f);
    props.SetKeyValue(kSpawnDelayRandomScale, 0.0f);
    props.SetKeyValue(kGroupPropertiesIndex, int32_t{-1});
    props.SetKeyValue(kPropertiesIndex, int32_t{-1});
}

bool RegisterVfxGroupModule(const Ptr<ResourceConcreteLocation>& location)
{
    PropertySet module;
    WriteVfxGroupModuleDefaults(module);
    return WritePropertySetToLocation(location, String(GetModulePropertyFileRow(ModuleId::VfxGroup).mpFileName),
                                      module);
}

bool InstallVfxGroupModule()
{
    SetAgentModuleSetup(ModuleId::VfxGroup, &VfxGroupRows::SetupVfxGroupModule);
    return true;
}

void RemoveVfxGroupModule()
{
    SetAgentModuleSetup(ModuleId::VfxGroup, nullptr);
}
