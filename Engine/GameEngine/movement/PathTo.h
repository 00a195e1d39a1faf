#pragma once

// PathTo: the path-to module of an agent, kept on its node (type PathTo, empty name) when the agent
// has the module (its property set has "module_path_to.prop" among its parents). It answers the
// module's keys as the agent's property set holds them now, each with the module's default when the
// set has none: the walk radius the agent keeps from walls and corners, the direction (in the
// agent's own space) from which others use it, whether it may plan paths, and the longest path it
// accepts. Main thread only.

#include "core/math/Vector3.h"
#include "meta/MetaFwd.h"

class Agent;

class PathTo
{
public:
    static constexpr float kDefaultWalkRadius = 0.5f;
    static constexpr float kDefaultMaxPathLength = 1000.0f;

    PathTo() = default;
    PathTo(const PathTo&) = delete;
    PathTo& operator=(const PathTo&) = delete;

    // The agent is not counted: the module dies with its agent's node.
    void SetAgent(Agent* pAgent) { mpAgent = pAgent; }
    Agent* GetAgent() const { return mpAgent; }

    // "Walk Radius"; a negative or non-finite radius counts as 0.
    float GetWalkRadius() const;
    // "Use Direction", (0, 0, 1) by default.
    Vector3 GetUseDirection() const;
    // "Enable Pathing", true by default.
    bool IsPathingEnabled() const;
    // "Max Path Length"; a non-positive or non-finite length takes the default.
    float GetMaxPathLength() const;

    Agent* mpAgent = nullptr;
};

// "Max Path Length" of the agent's property set, with or without the module.
float AgentMaxPathLength(Agent* pAgent);
// The agent's path-to module, null when the agent has none on its node.
PathTo* GetAgentPathTo(Agent* pAgent);

// Start-up: the module's set-up step (a PathTo on the node of each agent that has the module).
void RegisterPathToType();
bool InstallPathToModule();
void RemovePathToModule();
// The set-up step itself, for an agent the module's pass reaches.
void SetupPathToModule(Agent* pAgent);

constexpr const char* MetaTypeNameOf(MetaTypeTag<PathTo>)
{
    return "PathTo";
}
template <>
MetaClassDescription* GetMetaClassDescription<PathTo>();
