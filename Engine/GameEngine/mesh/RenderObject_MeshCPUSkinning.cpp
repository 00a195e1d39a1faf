// The mesh's start of its CPU skinning each frame: the job that writes the skinned vertices of the
// instance into the output buffer its vertex state holds, from the skeleton's skinning matrices.

#include "mesh/CPUSkinningJob.h"
#include "mesh/RenderObject_Mesh.h"
#include "render/D3DMesh.h"
#include "skeleton/SkeletonInstance.h"

void RenderObject_Mesh::StartCPUSkinning(RenderFrameUpdateList& updates, MeshInstance& instance,
                                         MeshVertexStateInstance& vertexState, SkeletonInstance* pSkeleton)
{
    D3DMesh* mesh = instance.mhD3DMesh.GetObject();
    if (mesh == nullptr || !mesh->mMeshData.mpCPUSkinningData || !vertexState.mpVertexState || pSkeleton == nullptr)
        return;
    // Before the skeleton's first pose there are no matrices: every bone takes the identity.
    const Matrix4* matrices = pSkeleton->GetSkinningMatrices();
    QueueCPUSkinningJob(updates, instance.mCPUSkinning, *vertexState.mpVertexState, matrices,
                        matrices != nullptr ? pSkeleton->GetJointCount() : 0, *mesh->mMeshData.mpCPUSkinningData);
}
