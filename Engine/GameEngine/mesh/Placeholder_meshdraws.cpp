// Link placeholders for the operations of other parts of the mesh work that the GPU preparation
// calls; their owners' bodies replace them.

#include "mesh/RenderObject_Mesh.h"

void RenderObject_Mesh::StartCPUSkinning(MeshInstance&, MeshVertexStateInstance&, SkeletonInstance*) {}
