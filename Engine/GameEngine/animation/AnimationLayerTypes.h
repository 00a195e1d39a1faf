#pragma once

// Start-up: describes the animation layer's resource types (the animation and chore stand-ins, so
// that their extensions find them), then contributes the animated value types to the master
// registration and runs it.
void RegisterAnimationLayerTypes();
