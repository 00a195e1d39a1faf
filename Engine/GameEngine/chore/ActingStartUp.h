#pragma once

// The acting data's start-up row: the descriptions of palettes, palette classes, style guides,
// their maps and references, and the containers that hold them.

void RegisterActingTypes();
// Engine shutdown: forgets the project's agent map (chore/ProjectAgentMap.h).
void StopActing();
