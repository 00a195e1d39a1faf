#pragma once

// What the mesh render object's per-view render hands its GPU preparation and batch draws: one
// context per view the object is visible in, the object's draw record, and the level-of-detail
// projection of the reference camera. All of it lives for one render call (frame heap or stack).
//
// Owner of this header: the per-view render (culling, contexts, draw record). The GPU preparation
// fills the three words it keeps for itself.

#include <cstdint>

#include "core/math/Vector4.h"
#include "render/effects/DrawParameters.h"

class EffectParameterGroup;
class QXMeshData;
struct CameraViewValues;
struct RenderView;

struct MeshViewContext
{
    RenderView* mpView = nullptr;
    EffectParameterGroup* mpViewParameters = nullptr; // camera-facing objects only
    uint32_t mPrepareWords[3] = {};                   // the GPU preparation's
    Vector4 mPlanes[6];                               // object space; views that cull only
    uint32_t mViewWord = 0;
    uint32_t mPassWord = 0;
    float mDistance = 0.0f; // view-space depth of the bounding-sphere centre
    uint32_t mFlags = 0;
    uint8_t mbCameraFacing = 0;
    uint8_t mbCulled = 0;
};

struct MeshObjectDrawRecord
{
    DrawParameters mObjectParameters;
    int32_t mRigLightIndex = -1;
    uint32_t mDrawMask = 0xFFFFFFFFu;
    int32_t mMainViewIndex = -1;
    uint8_t mbVelocity = 0;
    uint8_t mbBrush = 0;
    uint8_t mbLinearDepth = 0;
};

// k = 1 / max(distance, 1e-6), s = 1 / tan(vertical fov / 2), h = target height; all 0 without a
// camera.
struct MeshLODProjection
{
    float mInverseDistance = 0.0f;
    float mProjectionScale = 0.0f;
    float mScreenSize = 0.0f;
};

// The projection of the reference camera at the object's distance; (0, 0, 0) without a camera or
// without a valid projection (a vertical angle that is not positive or whose tangent is not finite).
MeshLODProjection MakeMeshLODProjection(const CameraViewValues* pCamera, float distance);

// The skeleton's level of detail of the mesh data for the projection: without a positive k the
// first; otherwise, with t = the projected size of the data's bounding sphere (GetMeshProjectedSize)
// x lodScale (the object's scale times the global one), the data's level for t (a NaN t takes the
// first). Then the signed bias is added and the index clamped to the levels. -1 when the data has
// no levels or the projected size is below 1 pixel. Unlike the drawn level, a level without
// primitives still names its bones.
int32_t ChooseSkeletonMeshLOD(const QXMeshData& data, const MeshLODProjection& projection, float lodScale,
                              int32_t bias);
