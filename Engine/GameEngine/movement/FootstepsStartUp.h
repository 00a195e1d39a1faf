#pragma once

// The footstep modules' start-up row: the descriptions of their banks, their bank containers and the
// module objects; at its start the two modules' set-up steps, which its stop removes.

void RegisterFootstepTypes();
bool InstallFootstepModules();
void RemoveFootstepModules();
