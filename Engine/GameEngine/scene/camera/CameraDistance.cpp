#include "scene/camera/CameraDistance.h"

#include <algorithm>
#include <limits>

#include "scene/agent/Agent.h"
#include "scene/camera/Camera.h"

namespace
{
float CameraDistance(Agent* pAgent, Camera* pCamera)
{
    if (pCamera == nullptr)
        return std::numeric_limits<float>::infinity();
    const auto& carrier = pCamera->GetAgent();
    if (!carrier || carrier->GetNode() == nullptr)
        return std::numeric_limits<float>::infinity();
    return (carrier->GetWorldPosition() - pAgent->GetWorldPosition()).Length();
}
} // namespace

bool CompareCamerasByDistance(Agent* pAgent, Camera* pA, Camera* pB)
{
    if (pAgent == nullptr || pAgent->GetNode() == nullptr)
        return false;
    return CameraDistance(pAgent, pA) < CameraDistance(pAgent, pB);
}

void SortCamerasByDistance(Camera** begin, Camera** end, Agent* pAgent)
{
    if (begin == nullptr || end == nullptr || begin >= end)
        return;
    std::sort(begin, end, [pAgent](Camera* a, Camera* b) { return CompareCamerasByDistance(pAgent, a, b); });
}
