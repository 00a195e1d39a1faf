// Empty bodies of operations the per-view render calls whose owners land with the merge; they do
// nothing and answer the empty result. Removed at merge.

#include "mesh/RenderObject_Mesh.h"

SkeletonInstance* RenderObject_Mesh::FindSkeletonInstance()
{
    return nullptr;
}
void RenderObject_Mesh::UpdateTransform(const Transform&) {}
void RenderObject_Mesh::SampleLightProbes(Scene*) {}
void RenderObject_Mesh::RequestTextures(RenderFrameUpdateList*, bool) {}
void RenderObject_Mesh::PropagateRefreshFlags() {}
void RenderObject_Mesh::RefreshMaterials(RenderFrameUpdateList*, bool) {}
