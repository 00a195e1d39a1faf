#pragma once

// The localisation's start and stop: the language indices of the localised texts' selectors and
// the text of language resource proxies, and the language script functions (a second start adds
// nothing).
bool StartLocalization();
void StopLocalization();
