#pragma once

// Stand-in for the walk-box resource (a scene's walkable area) until walk boxes are built: its
// described name and extension ("wbox"), so that handles and animated values can name walk boxes.
// Its description has no members and no object functions, so none is created or loaded yet; the
// full description comes with walking and navigation.

#include "resources/ResourceStandIn.h"

class WalkBoxes
{
};

RESOURCE_STAND_IN_DECLARATIONS(WalkBoxes, "WalkBoxes")
