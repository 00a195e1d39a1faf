#pragma once

// The overlays category of script functions: showing, hiding and bumping an overlay, arming it for
// hitches, asking whether it is up, and the loading screen (the overlay of the "Loading Screen
// Overlay" preference) shown or given its delayed hide. An overlay argument is a resource name
// (the overlay extension added when it has none), a name Symbol or a resource script object; one
// that names no overlay makes each request do nothing and each question answer false. Contributed
// at the text layer's start, removed at its stop.

bool ContributeOverlayScriptFunctions();
void RemoveOverlayScriptFunctions();
