#include "movement/FootstepDetection.h"

#include "core/math/Quaternion.h"
#include "core/math/Transform.h"
#include "core/math/Vector3.h"
#include "scene/Scene.h"
#include "scene/WalkBoxes.h"
#include "scene/agent/Agent.h"
#include "scene/agent/Node.h"

bool FootstepFrameRuns(Agent* pAgent, float frameDelta)
{
    Scene* scene = pAgent != nullptr ? pAgent->GetScene() : nullptr;
    if (scene == nullptr || !scene->IsActive())
        return false;
    return scene->GetTimeScale() * frameDelta >= kFootstepMinFrameTime;
}

float FootHeightAboveRoot(Node& foot, Node& root)
{
    const Vector3 footPosition = foot.GetGlobalTransform().mTrans;
    const Transform& rootTransform = root.GetGlobalTransform();
    const Vector3 offset = footPosition - rootTransform.mTrans;
    return RotateVector(offset, rootTransform.mRot.Conjugate()).y;
}

int32_t FindFootstepMaterial(Agent* pAgent, const Vector3& position)
{
    constexpr int32_t kDefaultMaterial = 1;
    Scene* scene = pAgent != nullptr ? pAgent->GetScene() : nullptr;
    WalkBoxes* boxes = scene != nullptr ? scene->mhFootstepWalkBoxes.GetObject() : nullptr;
    if (boxes == nullptr)
        return kDefaultMaterial;
    Vector3 ground;
    if (!boxes->PosOnWalkBoxes(position, kFootstepMaterialRadius, &ground, false, -1.0f))
        return kDefaultMaterial;
    const int32_t tri = boxes->FindTriangle(ground);
    if (tri < 0 || tri >= boxes->mTris.GetSize())
        return kDefaultMaterial;
    return boxes->mTris[tri].mFootstepMaterial.mVal;
}
