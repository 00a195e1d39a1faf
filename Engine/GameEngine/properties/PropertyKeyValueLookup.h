#pragma once

// The key lookup of the callback rings (Callbacks::CallForObject and CallForObjects, in core): a
// key is found in the property set or through its parents, and not at all when the set that holds
// it is excluded from notifications. The property layer's start-up row installs it.

bool InstallPropertyKeyValueLookup();
void RemovePropertyKeyValueLookup();
