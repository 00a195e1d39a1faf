// The mesh render object's per-view work. STAND-IN until the per-view render lands: the object
// culls nothing in, starts no skeleton job and adds no draw.

#include "mesh/RenderObject_Mesh.h"

void RenderObject_Mesh::Cull(const RenderViewChain&, uint64_t*) {}

void RenderObject_Mesh::UpdateSkeleton(RenderJobHandleList&, LinearHeap&, bool, bool) {}

void RenderObject_Mesh::Render(const RenderViewChain&, uint64_t*, const RenderContext&) {}
