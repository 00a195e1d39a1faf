#pragma once

// The id of the legacy dialog instance whose chore is being started: the legacy dialog runtime sets
// it while it starts an instance's chore and puts it back to -1 afterwards, and the line players
// tag their controllers with it. -1 at every other time. Main thread only.

#include <cstdint>

int32_t GetLegacyDialogCurrentInstanceID();
void SetLegacyDialogCurrentInstanceID(int32_t id);
