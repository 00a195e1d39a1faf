#include "scene/agent/UniqueAgentName.h"

#include "scene/agent/Agent.h"

String& MakeUniqueAgentName(String& out, const String& agentName, const String& prefix)
{
    const String base = prefix + "_" + agentName;
    out = base;
    for (int32_t counter = 1; Agent::FindAgent(Symbol(out)) != nullptr; ++counter)
        out = String::Format("%s%d", base.c_str(), counter);
    return out;
}
