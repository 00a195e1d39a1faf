#pragma once

// The style idle settings of the global preferences (searched through their parents), read where
// they are used: a missing set or key, or a value of another type, gives the fallback. Transition
// times of -1 (within a millionth) mean "not set", and so does a NaN, which no setting can mean.

#include "core/text/Symbol.h"

float StyleIdlePrefFloat(Symbol key, float fallback);
bool StyleIdlePrefBool(Symbol key, bool fallback);
bool IsUnsetStyleIdleTime(float time);
