#pragma once

// The style idle module's start-up row: the descriptions of the Style module, the style idle
// manager's fade record and the style idle transitions resource; starting installs the module's
// agent set-up step, stopping removes it.

void RegisterStyleTypes();
bool StartStyleModule();
void StopStyleModule();
