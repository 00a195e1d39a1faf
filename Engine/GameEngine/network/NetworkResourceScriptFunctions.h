#pragma once

// The network resources' functions of the HTTP category: uploads of cached objects, downloads of
// the service's documents and their consumers. The network layer's start-up row contributes them
// and removes them at its stop.

bool ContributeNetworkResourceScriptFunctions();
void RemoveNetworkResourceScriptFunctions();
