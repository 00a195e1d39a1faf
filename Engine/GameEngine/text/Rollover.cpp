#include "text/Rollover.h"

#include <new>

#include "core/math/Color.h"
#include "core/object/FunctionBase.h"
#include "meta/MetaDescriptionTables.h"
#include "properties/ModulePropertyFiles.h"
#include "properties/PropertyFileIO.h"
#include "render/D3DMesh.h"
#include "resources/HandleTypeSupport.h"
#include "scene/agent/Agent.h"
#include "scene/agent/AgentModules.h"
#include "scene/agent/Node.h"

namespace
{
const Symbol kCursorPropsKey("Rollover Cursor Props");

void SetupRolloverModule(Agent* agent)
{
    AttachRollover(agent, GetModulePropertyHandle(ModuleId::Rollover));
}

void DescribeRollover(MetaClassDescription* d)
{
    BeginDescription<Rollover>(d, "Rollover");
}
} // namespace

META_DESCRIPTION_GETTER(Rollover, &DescribeRollover)

Rollover::~Rollover()
{
    if (Agent* agent = mpAgent.Get())
        if (PropertySet* props = agent->GetAgentProps())
            props->RemoveAllCallbacks(this, Symbol());
    mhCursorProps.Clear();
    mpAgent = nullptr;
}

void Rollover::SetCursorProps(Handle<PropertySet> cursorProps)
{
    mhCursorProps = cursorProps;
}

bool RegisterRolloverModule(const Ptr<ResourceConcreteLocation>& location)
{
    PropertySet module;
    module.SetKeyValue(kCursorPropsKey, Handle<PropertySet>());
    module.SetKeyValue(Symbol("Rollover Mesh"), Handle<D3DMesh>());
    module.SetKeyValue(Symbol("Rollover Text"), String());
    module.SetKeyValue(Symbol("Rollover Text Color"), Color(0.0f, 0.0f, 0.0f, 1.0f));
    module.SetKeyValue(Symbol("Rollover Text Background Color"), Color(0.0f, 0.0f, 0.0f, 1.0f));
    return WritePropertySetToLocation(location, String(GetModulePropertyFileRow(ModuleId::Rollover).mpFileName),
                                      module);
}

Rollover* AttachRollover(Agent* agent, const Handle<PropertySet>& moduleProps)
{
    Node* node = agent != nullptr ? agent->GetNode() : nullptr;
    PropertySet* props = agent != nullptr ? agent->GetAgentProps() : nullptr;
    if (node == nullptr || props == nullptr || !props->IsMyParent(moduleProps, true))
        return nullptr;
    auto* rollover = new (std::nothrow) Rollover();
    if (rollover == nullptr)
        return nullptr;
    rollover->mpAgent = agent;
    if (FunctionBase* delegate = NewMethodDelegate<Rollover, Handle<PropertySet>>(rollover, &Rollover::SetCursorProps))
        props->AddKeyCallback(kCursorPropsKey, delegate);
    props->CallAllCallbacks(static_cast<const void*>(rollover));
    // The set the agent names stays loaded while it names it.
    rollover->mhCursorProps.GetObject();
    if (!node->AddObjData(Symbol(), rollover))
    {
        delete rollover;
        return nullptr;
    }
    return rollover;
}

Rollover* FindRollover(Agent* agent)
{
    Node* node = agent != nullptr ? agent->GetNode() : nullptr;
    return node != nullptr ? node->GetObjData<Rollover>(Symbol()) : nullptr;
}

bool FindRolloverCursorProps(Agent* agent, Handle<PropertySet>& cursorProps)
{
    Rollover* rollover = FindRollover(agent);
    if (rollover == nullptr)
        return false;
    cursorProps = rollover->mhCursorProps;
    return true;
}

bool InstallRolloverModule()
{
    SetAgentModuleSetup(ModuleId::Rollover, &SetupRolloverModule);
    return true;
}

void RemoveRolloverModule()
{
    SetAgentModuleSetup(ModuleId::Rollover, nullptr);
}
