#pragma once

// The localisation's start and stop: the language indices of the localised texts' selectors.
bool StartLocalization();
void StopLocalization();
