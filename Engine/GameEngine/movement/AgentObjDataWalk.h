#pragma once

// Visits the object of type T that each agent's node holds under the empty name, in the order of the
// engine's agent list. The next agent is taken before the visit, so a visit may end its own agent.

#include "core/text/Symbol.h"
#include "scene/agent/Agent.h"
#include "scene/agent/Node.h"

template <class T, class Visit>
void ForEachAgentObjData(Visit&& visit)
{
    for (Agent* agent = Agent::AllAgents().GetHead(); agent != nullptr;)
    {
        Agent* next = LinkedList<Agent, eAgentList_All>::Next(agent);
        Node* node = agent->GetNode();
        if (T* object = node != nullptr ? node->GetObjData<T>(Symbol()) : nullptr)
            visit(*object);
        agent = next;
    }
}
