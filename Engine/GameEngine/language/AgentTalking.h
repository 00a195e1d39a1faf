#pragma once

// Whether an agent counts as talking when one of its lines starts: such an agent keeps the
// first-generation lip sync, whose clips play over its talking idle. The talking idle belongs to the
// walk animator, a layer above, which fills the slot at start-up; until then no agent talks.
//
// Main thread only.

class Agent;

using AgentTalkingQuery = bool (*)(Agent& agent);

// Fills the slot; null empties it.
void SetAgentTalkingQuery(AgentTalkingQuery query);
// The slot's answer for the agent, false while it is empty.
bool IsAgentTalking(Agent& agent);
