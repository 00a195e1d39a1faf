// Empty bodies of operations another part of the mesh code provides, so that this part's tests
// link on their own; removed when the parts are joined.

#include "mesh/RenderObject_Mesh.h"

void RenderObject_Mesh::SetupBonePalettes(MeshInstance&, const Handle<Skeleton>&) {}
