// What the mesh tells the light environment's step about itself as a shadow caster of the frame.

#include "mesh/RenderObject_Mesh.h"
#include "scene/light/ShadowFrameRecords.h"

bool RenderObject_Mesh::PrepareShadowCaster(ShadowCasterQuery& query)
{
    Vector3 centre;
    // Without world bounds yet there is nothing a shadow could be fitted to.
    if (!GetShadowBounds(nullptr, centre, query.mCorners))
        return false;
    query.mFlagWords[0] = mRenderCategory;
    query.mFlagWords[1] = mRenderCategoryMask;
    query.mbCastsShadows = PrepareForShadowCasting(mProgramGeneration);
    query.mStaticCounter = static_cast<uint32_t>(mStructuralChangeCount);
    query.mDynamicCounter = static_cast<uint32_t>(mChangeCount);
    query.mIdentity = static_cast<uint32_t>(mRenderObjectID);
    query.mGroupMask = mEnvLightShadowGroupMask;
    query.mpTile = HasCategory(kCategoryStatic) ? mpEnvironmentTile : nullptr;
    query.mpRig = GetCinLightRig();
    return true;
}
