// The render resources that handles and animated values name before the renderer describes them.

#include "render/D3DMesh.h"
#include "resources/ResourceStandInDescription.h"

RESOURCE_STAND_IN_GETTER(D3DMesh, "d3dmesh", MetaClassDescription::eFlag_RenderResource)
