// The selectable's lifetime, its place in the selectable list and its module keys.

#include "scene/select/Selectable.h"

#include <cstddef>
#include <cstring>
#include <new>

#include "core/math/Color.h"
#include "core/object/FunctionBase.h"
#include "core/text/Symbol.h"
#include "meta/MetaDescriptionTables.h"
#include "properties/ModulePropertyFiles.h"
#include "properties/PropertySet.h"
#include "scene/Scene.h"
#include "scene/agent/Agent.h"
#include "scene/agent/AgentModules.h"
#include "scene/agent/Node.h"

namespace
{
LinkedList<Selectable, 0> gSelectables;

const char kBlockerPrefix[] = "blocker";

// One selectable key: the operation its changes call (none for keys only the module carries) and
// its default in the module's property set.
struct SelectableKeyRow
{
    const char* key;
    FunctionBase* (*makeDelegate)(Selectable* pSelectable);
    void (*writeDefault)(PropertySet& props, const Symbol& key);
};

template <auto Method>
FunctionBase* MakeSelectableDelegate(Selectable* pSelectable)
{
    return NewMethodDelegate(pSelectable, Method);
}

// Values of a type that can be a template argument everywhere; the rows write the others themselves.
template <class T, auto... Values>
void WriteSelectableDefault(PropertySet& props, const Symbol& key)
{
    props.SetKeyValue(key, T(Values...));
}

// In the order the keys are written and the callbacks added.
const SelectableKeyRow kSelectableKeys[] = {
    {"Extents Min", &MakeSelectableDelegate<&Selectable::SetExtentsMin>,
     [](PropertySet& props, const Symbol& key) { props.SetKeyValue(key, Vector3(-0.5f, -0.5f, -0.5f)); }},
    {"Extents Max", &MakeSelectableDelegate<&Selectable::SetExtentsMax>,
     [](PropertySet& props, const Symbol& key) { props.SetKeyValue(key, Vector3(0.5f, 0.5f, 0.5f)); }},
    {"Selection Color", nullptr,
     [](PropertySet& props, const Symbol& key) { props.SetKeyValue(key, Color(1.0f, 1.0f, 0.0f, 1.0f)); }},
    {"Game Selectable", &MakeSelectableDelegate<&Selectable::OnGameSelectableChanged>,
     &WriteSelectableDefault<bool, true>},
    {"Selectable force draw", nullptr, &WriteSelectableDefault<bool, false>},
};
} // namespace

Selectable::Selectable()
{
    InsertIntoList();
}

Selectable::Selectable(const Selectable& other)
    : WeakPointerID(other), ListNode<Selectable, 0>(other), mBoundingBox(other.mBoundingBox), mpAgent(other.mpAgent),
      mSelectionOrder(other.mSelectionOrder), mbGameSelectable(other.mbGameSelectable)
{
}

Selectable::~Selectable()
{
    Agent* agent = mpAgent.Get();
    if (PropertySet* props = agent ? agent->GetAgentProps() : nullptr)
        props->RemoveAllCallbacks(this, Symbol());
    gSelectables.Remove(this);
    MarkSelectablePickCacheStale();
    mpAgent = nullptr;
}

LinkedList<Selectable, 0>& Selectable::List()
{
    return gSelectables;
}

bool Selectable::IsBlocker() const
{
    const Agent* agent = mpAgent.Get();
    return agent && std::strncmp(agent->GetName().c_str(), kBlockerPrefix, sizeof(kBlockerPrefix) - 1) == 0;
}

void Selectable::InsertIntoList()
{
    MarkSelectablePickCacheStale();
    if (!mbGameSelectable)
    {
        gSelectables.AddTail(this);
        return;
    }
    Selectable* before = gSelectables.GetHead();
    while (before && before->mbGameSelectable && before->IsBlocker())
        before = LinkedList<Selectable, 0>::Next(before);
    gSelectables.InsertBefore(this, before);
}

void Selectable::OnGameSelectableChanged(bool bGameSelectable)
{
    if (bGameSelectable == mbGameSelectable)
        return;
    mbGameSelectable = bGameSelectable;
    gSelectables.Remove(this);
    InsertIntoList();
}

void Selectable::AttachToAgent(Agent* pAgent)
{
    if (!pAgent)
        return;
    mpAgent = pAgent;
    MarkSelectablePickCacheStale();
    if (PropertySet* props = pAgent->GetAgentProps())
    {
        for (const SelectableKeyRow& row : kSelectableKeys)
            if (row.makeDelegate)
                props->AddKeyCallback(Symbol(row.key), row.makeDelegate(this));
        props->CallAllCallbacks(static_cast<const void*>(this));
    }
    float* const mins[] = {&mBoundingBox.mMin.x, &mBoundingBox.mMin.y, &mBoundingBox.mMin.z};
    float* const maxs[] = {&mBoundingBox.mMax.x, &mBoundingBox.mMax.y, &mBoundingBox.mMax.z};
    for (int axis = 0; axis < 3; ++axis)
        if (*maxs[axis] < *mins[axis] + kMinExtent)
            *maxs[axis] = *mins[axis] + kMinExtent;
}

Camera* Selectable::GetSceneCamera() const
{
    Agent* agent = mpAgent.Get();
    Scene* scene = agent ? agent->GetScene() : nullptr;
    return scene ? scene->GetCamera() : nullptr;
}

void WriteSelectableModuleDefaults(PropertySet& props)
{
    for (const SelectableKeyRow& row : kSelectableKeys)
        row.writeDefault(props, Symbol(row.key));
}

void SetupSelectableModule(Agent* pAgent)
{
    if (!pAgent || !pAgent->GetNode() || !AgentHasModule(pAgent, ModuleId::Selectable))
        return;
    Selectable* selectable = new (std::nothrow) Selectable();
    if (!selectable)
        return;
    selectable->AttachToAgent(pAgent);
    if (!pAgent->GetNode()->AddObjData(Symbol(), selectable))
        delete selectable;
}

bool InstallSelectableModule()
{
    SetAgentModuleSetup(ModuleId::Selectable, &SetupSelectableModule);
    return true;
}

void RemoveSelectableModule()
{
    SetAgentModuleSetup(ModuleId::Selectable, nullptr);
}

namespace
{
void DescribeSelectable(MetaClassDescription* d)
{
    static MetaMemberDescription sMembers[3];
    BeginDescription<Selectable>(d, "Selectable");
    // Members of a class with virtual bases: their offsets are fixed for this compiler.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
    AddMemberRows(d, sMembers,
                  {
                      {"mbGameSelectable", offsetof(Selectable, mbGameSelectable), &GetMetaClassDescription<bool>},
                      {"mSelectionOrder", offsetof(Selectable, mSelectionOrder), &GetMetaClassDescription<int32_t>},
                      {"mBoundingBox", offsetof(Selectable, mBoundingBox), &GetMetaClassDescription<BoundingBox>},
                  });
#pragma GCC diagnostic pop
}
} // namespace

META_DESCRIPTION_GETTER(Selectable, &DescribeSelectable)
