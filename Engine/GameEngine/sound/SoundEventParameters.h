#pragma once

// Which parameters of a Studio event the sound code may set on its own.

#include "fmod/FmodTypes.h"

// A game-controlled parameter that is not one of the chore trigger keys ("Stop Trigger",
// "LangRes Trigger", compared as Symbols): an ambience event gets a random value on each such
// parameter.
bool IsRandomizableEventParameter(const FMOD_STUDIO_PARAMETER_DESCRIPTION& parameter);
