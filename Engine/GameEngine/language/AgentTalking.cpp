#include "language/AgentTalking.h"

namespace
{
AgentTalkingQuery sAgentTalkingQuery = nullptr;
} // namespace

void SetAgentTalkingQuery(AgentTalkingQuery query)
{
    sAgentTalkingQuery = query;
}

bool IsAgentTalking(Agent& agent)
{
    return sAgentTalkingQuery != nullptr && sAgentTalkingQuery(agent);
}
