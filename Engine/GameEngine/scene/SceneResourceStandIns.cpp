// The scene resources that handles and animated values name before their subsystems describe them
// (walk boxes stay here: walking sits above the layers that name them).

#include "resources/ResourceStandInDescription.h"
#include "scene/WalkBoxes.h"

RESOURCE_STAND_IN_GETTER(WalkBoxes, "wbox", 0)
