#pragma once

// Start-up: describes the animation layer's resource types (the animation and chore stand-ins, so
// that their extensions find them), then contributes the animated value types to the master
// registration and runs it. It also fills the lower layers' slots that the animation layer answers
// (the mixers' dirty marks and script-enum operations, the Lua conversions of its values).
void RegisterAnimationLayerTypes();
// Empties those slots again.
void RemoveAnimationLayerHooks();
