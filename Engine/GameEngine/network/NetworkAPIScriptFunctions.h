#pragma once

// Category 54, the network API: the web-service credential store, cloud sync of the player's data
// and of downloadable content, and JSON documents uploaded as network resources. The network
// layer's start-up row contributes them and removes them at its stop.

bool ContributeNetworkAPIScriptFunctions();
void RemoveNetworkAPIScriptFunctions();
