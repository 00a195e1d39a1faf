#pragma once

// The agent functions of the agents category (3) that need the upper layers: hiding and showing
// agents (recursively through their attachments), the agent of the scene camera, the mover switch,
// re-binding the skeleton and mesh, the lighting group of every texture, whether the mesh has an
// alpha-blended material, and the agent's playback controllers with their highest priority. Only
// AgentEnableMover reports (a missing agent); the others answer their empty results.

bool ContributeMeshAgentScriptFunctions();
void RemoveMeshAgentScriptFunctions();
