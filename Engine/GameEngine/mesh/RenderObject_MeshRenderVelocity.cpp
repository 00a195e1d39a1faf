// The velocity (motion-blur) decision of a render: draws write velocity only while the main view
// has the velocity pass, the object and its camera allow motion blur, and no camera cut (another
// camera, a jump past the movement threshold, a turn past the rotation threshold) happened in the
// last 40 renders.

#include <algorithm>
#include <cmath>

#include "mesh/RenderObject_Mesh.h"
#include "render/frame/RenderGraphRecords.h"
#include "scene/camera/Camera.h"

namespace
{
constexpr int32_t kVelocityPassType = 11;
constexpr float kDegreesToRadians = 3.14159265358979f / 180.0f;

Vector3 Row(const Matrix4& m, int32_t row)
{
    return Vector3(m.m[row][0], m.m[row][1], m.m[row][2]);
}

// Whether the camera's move since its previous frame counts as a cut.
bool IsCameraCut(Camera& camera)
{
    if (camera.mbFXMotionBlurMovementThresholdEnabled)
    {
        const Vector3 moved = Row(camera.GetWorldMatrix(), 3) - Row(camera.mPrevWorldMatrix, 3);
        if (std::sqrt(moved.x * moved.x + moved.y * moved.y + moved.z * moved.z) >
            camera.mFXMotionBlurMovementThreshold)
            return true;
    }
    if (camera.mbFXMotionBlurRotationThresholdEnabled)
    {
        // Forward is (0, 0, 1) turned by the camera: the third row of its world matrix.
        const Vector3 now = Row(camera.GetWorldMatrix(), 2);
        const Vector3 before = Row(camera.mPrevWorldMatrix, 2);
        const float lengths = std::sqrt((now.x * now.x + now.y * now.y + now.z * now.z) *
                                        (before.x * before.x + before.y * before.y + before.z * before.z));
        const float cosine = lengths > 0.0f ? (now.x * before.x + now.y * before.y + now.z * before.z) / lengths : 1.0f;
        const float angle = std::acos(std::clamp(cosine, -1.0f, 1.0f));
        const float threshold = std::min(std::fabs(camera.mFXMotionBlurRotationThreshold), 180.0f) * kDegreesToRadians;
        if (angle > threshold)
            return true;
    }
    return false;
}
} // namespace

bool RenderObject_Mesh::DecideVelocity(const RenderView* pMainView, Camera* pMainCamera)
{
    if (pMainView == nullptr || !pMainView->HasPassType(kVelocityPassType) || !mbMotionBlurEnabled)
        return false;
    const bool enabled = pMainCamera != nullptr && pMainCamera->mbFXMotionBlurEnabled;
    bool velocity = enabled;
    if (enabled && (pMainCamera != mLastMainCamera.Get() || IsCameraCut(*pMainCamera)))
    {
        mMotionBlurHoldFrames = kMotionBlurHoldFrames;
        velocity = false;
    }
    if (mMotionBlurHoldFrames > 0)
    {
        --mMotionBlurHoldFrames;
        velocity = false;
    }
    return velocity;
}
