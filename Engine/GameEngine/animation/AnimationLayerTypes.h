#pragma once

// Start-up: describes the animation layer's resource types (the animation and chore stand-ins), so
// that their extensions find them.
void RegisterAnimationLayerTypes();
