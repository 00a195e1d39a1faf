#include "app/window/CursorPointOnAgent.h"

#include "app/input/Cursors.h"
#include "core/geometry/BoundingBox.h"
#include "core/math/Quaternion.h"
#include "core/math/Transform.h"
#include "scene/agent/Agent.h"
#include "scene/camera/Camera.h"
#include "scene/functions/AgentScreenScriptFunctions.h"
#include "scene/select/Selectable.h"

namespace
{

// How far the line of sight reaches from the camera.
constexpr float kCursorRayLength = 10000.0f;

Vector3 IntoPlacement(const Vector3& world, const Transform& placement)
{
    return RotateVector(world - placement.mTrans, placement.mRot.Conjugate());
}

} // namespace

bool FindSegmentEntryIntoBox(const BoundingBox& box, const Transform& boxPlacement, const Vector3& start,
                             const Vector3& end, Vector3& point)
{
    const Vector3 localStart = IntoPlacement(start, boxPlacement);
    const Vector3 localEnd = IntoPlacement(end, boxPlacement);
    const uint32_t startCode = box.ComputeOutcode(localStart);
    Vector3 local = localStart;
    if (startCode != 0)
    {
        const uint32_t endCode = box.ComputeOutcode(localEnd);
        float t = 0.0f;
        // Only the faces the ends lie on opposite sides of can be where the segment enters.
        if ((startCode & endCode) != 0 || !box.IntersectSegment(localStart, localEnd, startCode ^ endCode, local, t))
            return false;
    }
    point = RotateVector(local, boxPlacement.mRot) + boxPlacement.mTrans;
    return true;
}

Vector3 GetCursorPointOnAgent(Agent* pAgent)
{
    const Vector3 none(0.0f, 0.0f, 0.0f);
    Selectable* selectable = pAgent != nullptr ? GetAgentSelectable(pAgent) : nullptr;
    if (selectable == nullptr || !selectable->mbGameSelectable)
        return none;
    Camera* camera = GetAgentSceneCamera(pAgent);
    Agent* eye = camera != nullptr ? camera->GetAgent() : nullptr;
    if (eye == nullptr)
        return none;
    const PixelPosition cursor = GetCursorPosition(0);
    const Vector3 start = eye->GetWorldPosition();
    const Vector3 end = start + camera->ScreenPosToWorldRay(cursor.x, cursor.y) * kCursorRayLength;
    Vector3 point;
    return FindSegmentEntryIntoBox(selectable->mBoundingBox, pAgent->GetWorldTransform(), start, end, point) ? point
                                                                                                             : none;
}
