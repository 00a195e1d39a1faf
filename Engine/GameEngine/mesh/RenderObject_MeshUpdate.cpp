// The mesh render object's update. STAND-IN until the mesh update lands: it makes no mesh
// instance and answers that it is done, so preparing and rendering stop early.

#include "mesh/RenderObject_Mesh.h"

bool RenderObject_Mesh::Update(RenderFrameUpdateList*, bool, Set<Handle<PropertySet>>*)
{
    return true;
}
