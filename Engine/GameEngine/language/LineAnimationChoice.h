#pragma once

// The animation a playing line moves the speaker's mouth with: the line's own, else a mumble-mouth
// substitute (keyed on the agent's own chore resource, the agent's property, or the style idle in
// force at the line's block, from the older style guides or the newer style idle sets). A chore
// substitute is attached at once in place of lip sync. Main thread only.

#include "animation/Animation.h"
#include "resources/Handle.h"

class Agent;
class AttachToControllerInfo;
class ChoreAgentInst;
class ChoreResource;
class LanguageRes;

struct LineAnimationChoice
{
    Handle<Animation> mhAnimation;
    // A substitute animation was taken.
    bool mbMumble = false;
};

LineAnimationChoice ChooseLineAnimation(const LanguageRes& line, const ChoreAgentInst& agentInst,
                                        const ChoreResource& resource, Agent& agent, AttachToControllerInfo& effective);
