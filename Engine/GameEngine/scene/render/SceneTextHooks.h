#pragma once

// What a scene asks of the markup text objects, which the text layer (above the scene layer) owns:
// forgetting an agent's laid-out text when a setting every layout depends on changes. The text
// layer fills the group when it starts and empties it when it stops. An empty slot does nothing,
// so an engine without the text layer simply has no layouts to forget.
//
// Main thread only.

class Agent;

struct SceneTextHooks
{
    // Marks the layout of the agent's text object out of date; nothing for an agent without one.
    void (*invalidateAgentTextLayout)(Agent* pAgent) = nullptr;
};

SceneTextHooks& GetSceneTextHooks();
