#pragma once

// The localisation's start and stop: the language indices of the localised texts' selectors and
// the text of language resource proxies.
bool StartLocalization();
void StopLocalization();
