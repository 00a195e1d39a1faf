#include "language/LipSync2StyleIdle.h"

#include "chore/ProjectAgentMap.h"
#include "language/LipSync2.h"
#include "properties/EnginePropertyKeys.h"
#include "properties/PropertySet.h"
#include "scene/agent/Agent.h"
#include "scene/agent/Node.h"

Handle<PropertySet> LookUpAgentStyleIdleProps(const Agent& agent)
{
    const Handle<AgentMap> hMap = GetProjectAgentMap();
    const AgentMap* map = hMap.IsEmpty() ? nullptr : hMap.GetObject();
    return map != nullptr ? map->GetStyleIdles(agent.mName) : Handle<PropertySet>();
}

PropertySet* StyleIdleEntryIn(const Handle<PropertySet>& styleIdleProps, const String& idleName)
{
    if (styleIdleProps.IsEmpty() || !styleIdleProps.IsLoaded())
        return nullptr;
    PropertySet* set = styleIdleProps.GetObject();
    return set != nullptr ? set->GetKeyValuePropertySet(Symbol(idleName.c_str()), true) : nullptr;
}

PropertySet* LipSync2StyleIdleEntry(const Ptr<Agent>& agent)
{
    PropertySet* props = agent ? agent->GetAgentProps() : nullptr;
    const String* idle = props != nullptr ? props->GetKeyValue<String>(PropertyKeys::StyleIdle) : nullptr;
    Node* node = agent ? agent->GetNode() : nullptr;
    if (idle == nullptr || node == nullptr)
        return nullptr;
    const LipSync2* lipSync = node->GetObjData<LipSync2>(Symbol());
    return lipSync != nullptr ? StyleIdleEntryIn(lipSync->mhStyleIdleProps, *idle) : nullptr;
}
