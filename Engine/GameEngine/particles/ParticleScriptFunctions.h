#pragma once

// The particle script functions (category 53): an agent's particle emitter's live count, and its
// spawn counter read and cleared. The agent argument is a name (text or Symbol) or an agent script
// object; without the agent or an emitter on it both answer 0.

bool ContributeParticleScriptFunctions();
void RemoveParticleScriptFunctions();
