// The trigger's lifetime, its place in the trigger list, its module keys and its description.

#include "scene/logic/Trigger.h"

#include <algorithm>
#include <cstddef>
#include <new>

#include "address/ResourceAddress.h"
#include "core/math/Color.h"
#include "core/math/Vector3.h"
#include "core/object/FunctionBase.h"
#include "core/text/Symbol.h"
#include "meta/MetaDescriptionTables.h"
#include "properties/ModulePropertyFiles.h"
#include "properties/PropertyFileIO.h"
#include "properties/PropertySet.h"
#include "scene/SceneOpenHooks.h"
#include "scene/agent/Agent.h"
#include "scene/agent/AgentModules.h"
#include "scene/agent/Node.h"
#include "scene/select/Selectable.h"

namespace
{
LinkedList<Trigger, 0> gTriggers;

// One key of the trigger module's set: the operation its changes call (none for the selectable
// keys whose defaults the module overrides) and its default.
struct TriggerKeyRow
{
    const char* key;
    FunctionBase* (*makeDelegate)(Trigger* pTrigger);
    void (*writeDefault)(PropertySet& props, const Symbol& key);
};

template <auto Method>
FunctionBase* MakeTriggerDelegate(Trigger* pTrigger)
{
    return NewMethodDelegate(pTrigger, Method);
}

void WriteEmptyTriggerText(PropertySet& props, const Symbol& key)
{
    props.SetKeyValue(key, String());
}

// In the order the keys are written and the callbacks added.
const TriggerKeyRow kTriggerKeys[] = {
    {"Game Selectable", nullptr, [](PropertySet& props, const Symbol& key) { props.SetKeyValue(key, false); }},
    {"Selection Color", nullptr,
     [](PropertySet& props, const Symbol& key) { props.SetKeyValue(key, Color(1.0f, 0.25f, 0.25f, 1.0f)); }},
    {"Extents Max", nullptr,
     [](PropertySet& props, const Symbol& key) { props.SetKeyValue(key, Vector3(0.5f, 0.25f, 0.5f)); }},
    {"Extents Min", nullptr,
     [](PropertySet& props, const Symbol& key) { props.SetKeyValue(key, Vector3(-0.5f, 0.0f, -0.5f)); }},
    {"Trigger Entered Callback", &MakeTriggerDelegate<&Trigger::SetEnteredCallback>, &WriteEmptyTriggerText},
    {"Trigger Exited Callback", &MakeTriggerDelegate<&Trigger::SetExitedCallback>, &WriteEmptyTriggerText},
    {"Trigger Target Name", &MakeTriggerDelegate<&Trigger::SetTargetName>, &WriteEmptyTriggerText},
    {"Trigger Enabled", &MakeTriggerDelegate<&Trigger::SetEnabled>,
     [](PropertySet& props, const Symbol& key) { props.SetKeyValue(key, true); }},
};
} // namespace

Trigger::Trigger()
{
    gTriggers.AddTail(this);
}

Trigger::Trigger(const Trigger& other)
    : WeakPointerID(other), ListNode<Trigger, 0>(other), mEnteredCallback(other.mEnteredCallback),
      mExitedCallback(other.mExitedCallback), mTargetName(other.mTargetName), mbEnabled(other.mbEnabled)
{
}

Trigger::~Trigger()
{
    Agent* agent = mpAgent.Get();
    if (PropertySet* props = agent ? agent->GetAgentProps() : nullptr)
        props->RemoveAllCallbacks(this, Symbol());
    gTriggers.Remove(this);
    mInside.clear();
    mpAgent = nullptr;
}

LinkedList<Trigger, 0>& Trigger::List()
{
    return gTriggers;
}

// Out of line: the weak pointer needs the whole agent class, which the header only declares.
Agent* Trigger::GetAgent() const
{
    return mpAgent.Get();
}

void Trigger::AttachToAgent(Agent* pAgent)
{
    if (!pAgent)
        return;
    mpAgent = pAgent;
    PropertySet* props = pAgent->GetAgentProps();
    if (!props)
        return;
    for (const TriggerKeyRow& row : kTriggerKeys)
        if (row.makeDelegate)
            props->AddKeyCallback(Symbol(row.key), row.makeDelegate(this));
    props->CallAllCallbacks(static_cast<const void*>(this));
}

bool Trigger::IsInside(const Selectable* pSelectable) const
{
    return pSelectable && std::any_of(mInside.begin(), mInside.end(), [pSelectable](const WeakPtr<Selectable>& entry) {
               return entry.Get() == pSelectable;
           });
}

void Trigger::RemoveSelectable(const Selectable* pSelectable)
{
    // Entries whose selectable died go as well.
    std::erase_if(mInside, [pSelectable](const WeakPtr<Selectable>& entry) {
        return entry.Get() == pSelectable || entry.Get() == nullptr;
    });
}

int32_t Trigger::GetInsideCount() const
{
    return static_cast<int32_t>(std::count_if(mInside.begin(), mInside.end(),
                                              [](const WeakPtr<Selectable>& entry) { return entry.Get() != nullptr; }));
}

void Trigger::ForgetAgent(Agent* pAgent)
{
    Node* node = pAgent ? pAgent->GetNode() : nullptr;
    const Selectable* selectable = node ? node->GetObjData<Selectable>(Symbol()) : nullptr;
    if (!selectable)
        return;
    for (Trigger* trigger = gTriggers.GetHead(); trigger; trigger = LinkedList<Trigger, 0>::Next(trigger))
        if (trigger->mpAgent.Get() != pAgent)
            trigger->RemoveSelectable(selectable);
}

void Trigger::ForgetAllInside()
{
    for (Trigger* trigger = gTriggers.GetHead(); trigger; trigger = LinkedList<Trigger, 0>::Next(trigger))
        trigger->mInside.clear();
}

void WriteTriggerModuleDefaults(PropertySet& props)
{
    for (const TriggerKeyRow& row : kTriggerKeys)
        row.writeDefault(props, Symbol(row.key));
}

bool RegisterTriggerModule(const Ptr<ResourceConcreteLocation>& location)
{
    PropertySet module;
    Handle<PropertySet> selectableModule;
    selectableModule.SetObject(ResourceAddress(GetModulePropertyFileRow(ModuleId::Selectable).mpFileName),
                               GetMetaClassDescription<PropertySet>());
    module.AddParent(selectableModule, false, false, false, false);
    WriteTriggerModuleDefaults(module);
    return WritePropertySetToLocation(location, String(GetModulePropertyFileRow(ModuleId::Trigger).mpFileName), module);
}

void SetupTriggerModule(Agent* pAgent)
{
    if (!pAgent || !pAgent->GetNode() || !AgentHasModule(pAgent, ModuleId::Trigger))
        return;
    Trigger* trigger = new (std::nothrow) Trigger();
    if (!trigger)
        return;
    trigger->AttachToAgent(pAgent);
    if (!pAgent->GetNode()->AddObjData(Symbol(), trigger))
        delete trigger;
}

bool InstallTriggerModule()
{
    SetAgentModuleSetup(ModuleId::Trigger, &SetupTriggerModule);
    GetSceneOpenHooks().triggers.clearSelectableEntries = &Trigger::ForgetAllInside;
    return true;
}

void RemoveTriggerModule()
{
    if (GetSceneOpenHooks().triggers.clearSelectableEntries == &Trigger::ForgetAllInside)
        GetSceneOpenHooks().triggers.clearSelectableEntries = nullptr;
    SetAgentModuleSetup(ModuleId::Trigger, nullptr);
}

namespace
{
void DescribeTrigger(MetaClassDescription* d)
{
    static MetaMemberDescription sMembers[4];
    BeginDescription<Trigger>(d, "Trigger");
    // Members of a class with virtual bases: their offsets are fixed for this compiler.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
    AddMemberRows(d, sMembers,
                  {
                      {"mEnteredCallback", offsetof(Trigger, mEnteredCallback), &GetMetaClassDescription<String>},
                      {"mExitedCallback", offsetof(Trigger, mExitedCallback), &GetMetaClassDescription<String>},
                      {"mTargetName", offsetof(Trigger, mTargetName), &GetMetaClassDescription<String>},
                      {"mbEnabled", offsetof(Trigger, mbEnabled), &GetMetaClassDescription<bool>},
                  });
#pragma GCC diagnostic pop
}
} // namespace

META_DESCRIPTION_GETTER(Trigger, &DescribeTrigger)
