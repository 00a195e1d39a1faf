#pragma once

// Stand-in for the mesh resource until meshes are built: its described name, extension ("d3dmesh")
// and render-resource flag, so that handles and animated mesh values can name meshes. Its
// description has no members and no object functions, so no mesh is created or loaded yet; the
// full description comes with the mesh renderer.

#include "resources/ResourceStandIn.h"

class D3DMesh
{
};

RESOURCE_STAND_IN_DECLARATIONS(D3DMesh, "D3DMesh")
